/*
 * Builds the row of filter fields over the design list and turns their contents into a
 * DesignFilter on request. Number and choice fields report through changed() at once, text fields
 * through a single-shot timer that each keystroke restarts. The signal carries no values, so a
 * listener reads them back with filter() and obeysRules(). While clear() resets the fields a flag
 * mutes changed(), and one signal follows at the end.
 */
#include "ui/main/DesignFilterBar.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

using Choice = DesignFilter::Choice;
using Feature = DesignFilter::Feature;

// The spin box's lowest value reads "any": a filter of 0 tons or 0 MP would
// find every design anyway, so nothing is lost by giving it that meaning.
QSpinBox *numberBox(int maximum, const QString &name)
{
    // Created without a parent; adding it to the bar's grid layout gives it one, which then owns
    // it.
    auto *box = new QSpinBox;
    box->setRange(0, maximum);
    box->setSpecialValueText(u"any"_s);
    box->setAccessibleName(name);
    return box;
}

QComboBox *choiceBox(const QString &name)
{
    auto *box = new QComboBox;
    // "any" must stay the first entry: clear() returns to it by index 0. Reading goes by the
    // stored value instead, so the texts can change freely.
    box->addItem(u"any"_s, QVariant::fromValue(int(Choice::Any)));
    box->addItem(u"yes"_s, QVariant::fromValue(int(Choice::Yes)));
    box->addItem(u"no"_s, QVariant::fromValue(int(Choice::No)));
    box->setAccessibleName(name);
    return box;
}

Choice choiceOf(const QComboBox *box)
{
    return Choice(box->currentData().toInt());
}

// The minimum stands for no limit: with a range from 0, a box at 0 gives nothing and one at 55
// gives 55.
std::optional<int> numberOf(const QSpinBox *box)
{
    if (box->value() == box->minimum())
        return std::nullopt;
    return box->value();
}

// One feature's combo box: the label shown beside it, with its Alt key, and the accessible name.
struct FeatureField {
    Feature feature;
    const char16_t *label;
    const char16_t *name;
};

// The main window's own buttons and menus hold most letters; the bar takes
// the ones left and digits for the rest, so no Alt+letter reaches two things.
constexpr std::array<FeatureField, DesignFilter::FeatureCount> featureFields{{
    {Feature::XLEngine, u"&XL engine", u"Filter: XL engine"},
    {Feature::EndoSteel, u"Endo steel (&1)", u"Filter: Endo steel"},
    {Feature::DoubleHeatSinks, u"Dou&ble heat sinks", u"Filter: double heat sinks"},
    {Feature::Quad, u"&Quad", u"Filter: quad"},
    {Feature::Masc, u"MASC (&2)", u"Filter: MASC"},
    {Feature::Tsm, u"TSM (&3)", u"Filter: TSM"},
}};

} // namespace

DesignFilterBar::DesignFilterBar(QWidget *parent)
    : QFrame(parent), m_tonnageFrom(numberBox(200, u"Filter: tonnage from"_s)),
      m_tonnageTo(numberBox(200, u"Filter: tonnage up to"_s)), m_weightClass(new QComboBox),
      m_walking(numberBox(30, u"Filter: walking at least"_s)),
      m_jumping(numberBox(30, u"Filter: jumping at least"_s)), m_era(new QLineEdit),
      m_carries(new QLineEdit), m_obeys(choiceBox(u"Filter: obeys the construction rules"_s)),
      m_clear(new QPushButton(u"Clear (&4)"_s)), m_typing(new QTimer(this))
{
    setObjectName(u"filterBar"_s);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setAccessibleName(u"Design filters"_s);
    // Hidden explicitly, so that showing the parent window does not bring the bar up with it.
    hide();

    // Index 0 must be "any", ahead of the class names: filter() takes only a higher index as a
    // class.
    m_weightClass->addItem(u"any"_s);
    m_weightClass->addItems(weightClassNames());
    m_weightClass->setAccessibleName(u"Filter: weight class"_s);
    m_era->setAccessibleName(u"Filter: era"_s);
    m_carries->setAccessibleName(u"Filter: carries an item"_s);
    m_clear->setAccessibleName(u"Clear the filters"_s);
    // In a dialog, an auto-default button could be pressed by Enter in a text field and wipe what
    // was just typed.
    m_clear->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    int cell = 0;
    auto add = [&](const QString &text, QWidget *field) {
        auto *label = new QLabel(text);
        // The buddy makes the Alt+letter in the label move the focus to the field.
        label->setBuddy(field);
        // Four label and field pairs to a row, each taking two grid columns: cell 5 lands in row 1
        // with its label in column 2 and its field in column 3.
        const int row = cell / 4;
        const int column = (cell % 4) * 2;
        grid->addWidget(label, row, column);
        grid->addWidget(field, row, column + 1);
        ++cell;
    };
    add(u"Tonna&ge from"_s, m_tonnageFrom);
    add(u"Tonnage u&p to"_s, m_tonnageTo);
    add(u"&Weight class"_s, m_weightClass);
    add(u"Era (&year or name)"_s, m_era);
    add(u"Wal&king at least"_s, m_walking);
    add(u"&Jumping at least"_s, m_jumping);
    add(u"Carries (code or &name)"_s, m_carries);
    add(u"Obeys the r&ules"_s, m_obeys);
    for (const FeatureField &field : featureFields) {
        QComboBox *box = choiceBox(QString::fromUtf16(field.name));
        // Stored by the feature's own value, so the table's order decides only where the boxes
        // appear.
        m_features[std::size_t(field.feature)] = box;
        add(QString::fromUtf16(field.label), box);
    }
    // After eight fields and six features cell is 14, which puts the button in row 3, column 4,
    // across both columns of a pair.
    grid->addWidget(m_clear, cell / 4, (cell % 4) * 2, 1, 2, Qt::AlignLeft);

    m_typing->setSingleShot(true);
    m_typing->setInterval(TypingPauseMs);
    connect(m_typing, &QTimer::timeout, this, &DesignFilterBar::changed);
    for (QLineEdit *box : {m_era, m_carries}) {
        // textEdited comes only from the user's typing, not from clear() emptying the field. Each
        // key starts the pause over.
        connect(box, &QLineEdit::textEdited, m_typing, qOverload<>(&QTimer::start));
        // Enter does not wait for the pause.
        connect(box, &QLineEdit::returnPressed, this, [this] {
            // With no pause running the text has already been reported, so Enter does nothing
            // more. Stopping the timer first keeps the same change from being reported twice.
            if (m_typing->isActive()) {
                m_typing->stop();
                changed();
            }
        });
    }
    for (QSpinBox *box : {m_tonnageFrom, m_tonnageTo, m_walking, m_jumping})
        connect(box, &QSpinBox::valueChanged, this, &DesignFilterBar::changed);
    for (QComboBox *box : m_features)
        connect(box, &QComboBox::currentIndexChanged, this, &DesignFilterBar::changed);
    connect(m_weightClass, &QComboBox::currentIndexChanged, this, &DesignFilterBar::changed);
    connect(m_obeys, &QComboBox::currentIndexChanged, this, &DesignFilterBar::changed);
    connect(m_clear, &QPushButton::clicked, this, &DesignFilterBar::clear);
}

void DesignFilterBar::changed()
{
    // Setting a field back emits its change signal at once, while the flag is still set.
    if (!m_clearing)
        emit filterChanged();
}

// Both texts are checked before anything else is read, era first, so when both are unusable the
// problem named is the era's. A null problem is allowed for callers that need no reason.
std::optional<DesignFilter> DesignFilterBar::filter(const SearchText &name, QString *problem) const
{
    DesignFilter filter(name);
    for (auto [box, text] :
         {std::pair{m_era, &filter.era}, std::pair{m_carries, &filter.carries}}) {
        SearchTextCheck check = SearchText::fromInput(box->text());
        if (!check.search) {
            if (problem)
                *problem = check.problem;
            return std::nullopt;
        }
        *text = std::move(*check.search);
    }
    filter.tonnageFrom = numberOf(m_tonnageFrom);
    filter.tonnageTo = numberOf(m_tonnageTo);
    if (m_weightClass->currentIndex() > 0)
        filter.weightClass = m_weightClass->currentText();
    filter.walkingAtLeast = numberOf(m_walking);
    filter.jumpingAtLeast = numberOf(m_jumping);
    // The index here is the feature's value, as in the constructor's loop.
    for (std::size_t i = 0; i < DesignFilter::FeatureCount; ++i)
        filter.features[i] = choiceOf(m_features[i]);
    return filter;
}

DesignFilter::Choice DesignFilterBar::obeysRules() const
{
    return choiceOf(m_obeys);
}

// A text that no search takes counts as not empty, since filter() then returns nothing. The rules
// choice is asked separately because the DesignFilter does not hold it.
bool DesignFilterBar::isEmpty() const
{
    const std::optional<DesignFilter> own = filter(SearchText(), nullptr);
    return own && own->isEmpty() && obeysRules() == Choice::Any;
}

void DesignFilterBar::clear()
{
    {
        // The flag is restored at the end of this block, before the signal below, so a field
        // changed by a listener is reported as usual.
        QScopedValueRollback clearing(m_clearing, true);
        // A pause still running would otherwise end later and report a second change.
        m_typing->stop();
        for (QSpinBox *box : {m_tonnageFrom, m_tonnageTo, m_walking, m_jumping})
            box->setValue(box->minimum());
        for (QComboBox *box : m_features)
            box->setCurrentIndex(0);
        m_weightClass->setCurrentIndex(0);
        m_obeys->setCurrentIndex(0);
        m_era->clear();
        m_carries->clear();
    }
    // Emitted directly, and even when every field was already at "any".
    emit filterChanged();
}
