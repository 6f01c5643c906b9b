#include "model/WeaponList.h"

#include "model/EquipmentCatalog.h"
#include "model/NumberFormat.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <iterator>

namespace {

constexpr std::array<const char16_t *, WeaponList::ColumnCount> headers{
    u"Name", u"Pos", u"Heat", u"Damage", u"Tons", u"Mn", u"S", u"M", u"L", u"CV", u"Cost", u"Code",
};
constexpr std::array<int, WeaponList::ColumnCount> widths{40, 30, 30, 50, 30, 20,
                                                          20, 20, 20, 20, 40, 30};

bool validColumn(int column)
{
    return column >= 0 && column < WeaponList::ColumnCount;
}

bool holdsWholeNumber(int column)
{
    switch (column) {
    case WeaponList::Heat:
    case WeaponList::Damage:
    case WeaponList::Mn:
    case WeaponList::S:
    case WeaponList::M:
    case WeaponList::L:
    case WeaponList::Cost:
        return true;
    default:
        return false;
    }
}

bool holdsRealNumber(int column)
{
    return column == WeaponList::Tons || column == WeaponList::CV;
}

// Heat, damage, ranges and many costs are small numbers, so their texts come
// from one constant table instead of an allocation per cell that the next load
// frees again. The cells wrap the table with QString::fromRawData: such a text
// owns nothing and counts no references, so lists in several threads share it
// without touching a common counter, and a cell that is changed later simply
// gets text of its own.
struct SmallDecimals {
    static constexpr int count = 1000;
    char16_t digits[count][3]{};
    unsigned char length[count]{};
};

constexpr SmallDecimals smallDecimals = [] {
    SmallDecimals built;
    for (int i = 0; i < SmallDecimals::count; ++i) {
        char16_t reversed[3]{};
        int n = 0;
        for (int rest = i; n == 0 || rest > 0; rest /= 10)
            reversed[n++] = char16_t(u'0' + rest % 10);
        for (int k = 0; k < n; ++k)
            built.digits[i][k] = reversed[n - 1 - k];
        built.length[i] = static_cast<unsigned char>(n);
    }
    return built;
}();

// The text QString::number(value) gives.
QString decimalText(int value)
{
    if (value >= 0 && value < SmallDecimals::count) {
        const auto i = std::size_t(value);
        return QString::fromRawData(reinterpret_cast<const QChar *>(smallDecimals.digits[i]),
                                    smallDecimals.length[i]);
    }
    // The same digits, without QString::number's trip through QLocale.
    char digits[16];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), value);
    return QString::fromLatin1(digits, written.ptr - digits);
}

int readInteger(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// Only digits and the locale's decimal point.
bool isPlainDecimal(QStringView text, QStringView decimalPoint)
{
    if (text.isEmpty() || decimalPoint.isEmpty())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] >= u'0' && text[i] <= u'9')
            continue;
        if (!text.sliced(i).startsWith(decimalPoint))
            return false;
        i += decimalPoint.size() - 1;
    }
    return true;
}

} // namespace

QString WeaponList::header(int column)
{
    return validColumn(column) ? QString::fromUtf16(headers[std::size_t(column)]) : QString();
}

int WeaponList::columnWidth(int column)
{
    return validColumn(column) ? widths[std::size_t(column)] : 0;
}

WeaponList::WeaponList(QObject *parent) : QAbstractTableModel(parent) {}

void WeaponList::setLocale(const QLocale &locale)
{
    m_format = NumberFormat(locale);
    m_generalCells.clear();
    for (Row &row : m_rows) {
        setFigures(row, Tons);
        setFigures(row, CV);
    }
}

void WeaponList::setFigures(Row &row, int column)
{
    const QString &text = row.text[std::size_t(column)];
    if (holdsWholeNumber(column))
        row.whole[std::size_t(column)] = readInteger(text);
    else if (holdsRealNumber(column))
        row.real[std::size_t(column)] = parseGeneral(text, m_format.locale());
}

// What parseGeneral reads from `text`, formatGeneral's text of `value`, without
// reading it where the answer is known: shortest digits that are plain digits
// and a decimal point read back as that very float (checked for every float,
// and in every locale Qt knows). A sign or an exponent is read from the text:
// some locales write them in a form their own reading refuses, and a few
// exponent texts read back as a neighbouring float.
float WeaponList::realFigure(float value, const QString &text) const
{
    if (std::isfinite(value) && !std::signbit(value) &&
        isPlainDecimal(text, m_format.decimalPoint()))
        return value;
    return parseGeneral(text, m_format.locale());
}

WeaponList::GeneralCell WeaponList::generalCell(float value)
{
    const quint32 bits = std::bit_cast<quint32>(value);
    if (const auto known = m_generalCells.constFind(bits); known != m_generalCells.constEnd())
        return *known;
    // Bounded, for a caller that writes ever new figures.
    if (m_generalCells.size() >= 4096)
        m_generalCells.clear();
    GeneralCell cell;
    cell.text = m_format.general(value);
    cell.figure = realFigure(value, cell.text);
    m_generalCells.insert(bits, cell);
    return cell;
}

void WeaponList::ResetWeaponGrids()
{
    // Moving between designs without items empties an empty list; a reset
    // would have every grid on it drawn and sized again for nothing.
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int WeaponList::AddWeaponRow(const QString &name, const QString &pos, int heat, int damage,
                             float tons, int rangeMin, int rangeS, int rangeM, int rangeL, float cv,
                             int cost, const QString &code)
{
    return appendRow(name, pos, heat, damage, tons, rangeMin, rangeS, rangeM, rangeL, cv, cost,
                     decimalText(cost), code);
}

int WeaponList::appendRow(const QString &name, const QString &pos, int heat, int damage, float tons,
                          int rangeMin, int rangeS, int rangeM, int rangeL, float cv, int cost,
                          const QString &costText, const QString &code)
{
    const GeneralCell tonsCell = generalCell(tons);
    const GeneralCell cvCell = generalCell(cv);
    const int row = count();
    beginInsertRows(QModelIndex(), row, row);
    // Built in place: a row is a dozen texts and their figures, and moving a
    // finished one into the list cost as much again.
    Row &added = m_rows.emplaceBack();
    added.text = {name,
                  pos,
                  decimalText(heat),
                  decimalText(damage),
                  tonsCell.text,
                  decimalText(rangeMin),
                  decimalText(rangeS),
                  decimalText(rangeM),
                  decimalText(rangeL),
                  cvCell.text,
                  costText,
                  code};
    // A decimal integer's text reads back as the integer itself.
    added.whole[Heat] = heat;
    added.whole[Damage] = damage;
    added.whole[Mn] = rangeMin;
    added.whole[S] = rangeS;
    added.whole[M] = rangeM;
    added.whole[L] = rangeL;
    added.whole[Cost] = cost;
    added.real[Tons] = tonsCell.figure;
    added.real[CV] = cvCell.figure;
    endInsertRows();
    return row;
}

int WeaponList::addEquipment(const EquipmentItem &item, const QString &pos)
{
    const ItemTexts &texts = itemTexts(item);
    return appendRow(texts.abbrev, pos, item.heatToUser, item.damageToTarget, item.weight,
                     item.rangeMin, item.rangeS, item.rangeM, item.rangeL, item.cv, item.cost,
                     texts.cost, texts.code);
}

const WeaponList::ItemTexts &WeaponList::itemTexts(const EquipmentItem &item)
{
    const auto same = [](const QString &own, const QString &shared) {
        return own == shared && own.isNull() == shared.isNull();
    };
    auto found = m_itemTexts.find(&item);
    // An item read again (another catalogue) may sit where one of before did.
    if (found != m_itemTexts.end() && same(found->abbrev, item.abbrev) &&
        same(found->code, item.code) && found->costFigure == item.cost)
        return *found;
    if (found == m_itemTexts.end()) {
        if (m_itemTexts.size() >= 4096)
            m_itemTexts.clear();
        found = m_itemTexts.insert(&item, {});
    }
    // Copies of the characters, not of the catalogue's shared texts.
    found->abbrev = unsharedText(item.abbrev);
    found->code = unsharedText(item.code);
    found->costFigure = item.cost;
    found->cost = decimalText(item.cost);
    return *found;
}

void WeaponList::removeItem(int row)
{
    if (row < 0 || row >= count())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

WeaponList::Contents WeaponList::contents() const
{
    Contents contents;
    contents.m_rows = m_rows;
    return contents;
}

void WeaponList::restore(const Contents &contents)
{
    beginResetModel();
    // The figures come along as they were: read again from the text they
    // could differ from the figures the items were added with.
    m_rows = contents.m_rows;
    endResetModel();
}

bool WeaponList::Contents::operator==(const Contents &other) const
{
    return std::equal(m_rows.cbegin(), m_rows.cend(), other.m_rows.cbegin(), other.m_rows.cend(),
                      [](const Row &a, const Row &b) { return a.text == b.text; });
}

const QString &WeaponList::Contents::cell(int row, int column) const
{
    static const QString none;
    if (row < 0 || row >= count() || column < 0 || column >= ColumnCount)
        return none;
    return m_rows[row].text[std::size_t(column)];
}

const QString &WeaponList::cell(int row, int column) const
{
    static const QString none;
    if (row < 0 || row >= count() || !validColumn(column))
        return none;
    return m_rows[row].text[std::size_t(column)];
}

void WeaponList::setCell(int row, int column, const QString &text)
{
    if (row < 0 || row >= count() || !validColumn(column))
        return;
    Row &changedRow = m_rows[row];
    changedRow.text[std::size_t(column)] = text;
    setFigures(changedRow, column);
    const QModelIndex changed = index(row, column);
    emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
}

int WeaponList::cellInteger(int row, int column) const
{
    if (row >= 0 && row < count() && holdsWholeNumber(column))
        return m_rows[row].whole[std::size_t(column)];
    return readInteger(cell(row, column));
}

float WeaponList::cellFloat(int row, int column) const
{
    if (row >= 0 && row < count() && holdsRealNumber(column))
        return m_rows[row].real[std::size_t(column)];
    return parseGeneral(cell(row, column), m_format.locale());
}

int WeaponList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

int WeaponList::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant WeaponList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return cell(index.row(), index.column());
}

QVariant WeaponList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || !validColumn(section))
        return QAbstractTableModel::headerData(section, orientation, role);
    return header(section);
}

Qt::ItemFlags WeaponList::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
