#include "model/WeaponList.h"

#include "model/EquipmentCatalog.h"
#include "model/NumberFormat.h"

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
    m_locale = locale;
}

void WeaponList::ResetWeaponGrids()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int WeaponList::AddWeaponRow(const QString &name, const QString &pos, int heat, int damage,
                             float tons, int rangeMin, int rangeS, int rangeM, int rangeL, float cv,
                             int cost, const QString &code)
{
    const int row = count();
    beginInsertRows(QModelIndex(), row, row);
    m_rows.append(Row{name, pos, QString::number(heat), QString::number(damage),
                      formatGeneral(tons, m_locale), QString::number(rangeMin),
                      QString::number(rangeS), QString::number(rangeM), QString::number(rangeL),
                      formatGeneral(cv, m_locale), QString::number(cost), code});
    endInsertRows();
    return row;
}

int WeaponList::addEquipment(const EquipmentItem &item, const QString &pos)
{
    return AddWeaponRow(item.abbrev, pos, item.heatToUser, item.damageToTarget, item.weight,
                        item.rangeMin, item.rangeS, item.rangeM, item.rangeL, item.cv, item.cost,
                        item.code);
}

void WeaponList::removeItem(int row)
{
    if (row < 0 || row >= count())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

const QString &WeaponList::cell(int row, int column) const
{
    static const QString none;
    if (row < 0 || row >= count() || !validColumn(column))
        return none;
    return m_rows[row][std::size_t(column)];
}

void WeaponList::setCell(int row, int column, const QString &text)
{
    if (row < 0 || row >= count() || !validColumn(column))
        return;
    m_rows[row][std::size_t(column)] = text;
    const QModelIndex changed = index(row, column);
    emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
}

int WeaponList::cellInteger(int row, int column) const
{
    bool ok = false;
    const int value = cell(row, column).trimmed().toInt(&ok);
    return ok ? value : 0;
}

float WeaponList::cellFloat(int row, int column) const
{
    return parseGeneral(cell(row, column), m_locale);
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
