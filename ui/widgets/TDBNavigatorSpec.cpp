/*
 * Builds a strip of tool buttons and turns each click into a move, an edit or a bookmark on a
 * dataset, or into a row change in an item view. A click goes to act(), which tries the refusal
 * text first, then the view, then the dataset; updateButtons() uses the same precedence to decide
 * what is enabled, so the two must change together. Signals of the connected dataset or model lead
 * back to updateButtons(). The button index ties everything together: the name table, the glyph
 * switch, the enabled table and the bit positions of the flags share one order.
 */
#include "ui/widgets/TDBNavigatorSpec.h"

#include "store/Dataset.h"
#include "ui/widgets/ErrorGuard.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>

#include <algorithm>
#include <bit>

namespace {

// Fixed texts of one button; the accessible name is a template that nameButtons() fills in.
struct ButtonInfo {
    // Becomes the button's object name.
    const char *name;
    // Serves both as the tooltip and as the button's "hint" property.
    const char *hint;
    // What assistive technology reads out: %1 a row, %2 rows, %3 the jump width.
    const char *accessibleName;
};

// In button order; the hints' spellings are the ones users of the program know.
constexpr std::array<ButtonInfo, TDBNavigatorSpec::ButtonCount> buttonInfo{{
    {"nbFirst", "Beggining of file", "First %1"},
    {"nbJumpBack", "Jump backward", "Jump back %3 %2"},
    {"nbPrior", "Previous record", "Previous %1"},
    {"nbNext", "Next record", "Next %1"},
    {"nbJumpForward", "Jump forward", "Jump forward %3 %2"},
    {"nbLast", "End of file", "Last %1"},
    {"nbInsert", "New record", "New %1"},
    {"nbDelete", "Delete record", "Delete %1"},
    {"nbEdit", "Edit record", "Edit %1"},
    {"nbPost", "Post changes", "Store changes"},
    {"nbCancel", "Cancel changes", "Cancel changes"},
    {"nbRefresh", "Refresh file", "Reload %2"},
    {"nbSetBookmark", "Set Bookmark", "Bookmark this %1"},
    {"nbGotoBookmark", "Goto Bookmark", "Go to the bookmarked %1"},
}};

// Works because the flags are consecutive single bits in button order: index 7 gives 1 << 7 =
// 0x0080, which is Delete.
TDBNavigatorSpec::Button buttonAt(int index)
{
    return TDBNavigatorSpec::Button(1 << index);
}

// Inverse of buttonAt(): the count of trailing zero bits is the index, so 0x0080 gives 7. The
// argument must be exactly one flag; a zero value would give 32, which is outside the button
// array.
int indexOf(TDBNavigatorSpec::Button button)
{
    return std::countr_zero(unsigned(button));
}

// A triangle pointing left, with its upright edge at x = right from y 2 to 10 and its tip halfway
// down at y 6. Coordinates are in the 12 by 12 glyph square.
QPolygonF triangleLeft(qreal right, qreal tip)
{
    return QPolygonF({QPointF(right, 2), QPointF(right, 10), QPointF(tip, 6)});
}

// Drawn rather than taken from the style or a font: every platform (and the
// offscreen one) then shows the same recognisable record glyphs.
QIcon drawGlyph(int index, const QColor &colour)
{
    constexpr int Size = 12;
    // The pixmap has 24 by 24 real pixels but a ratio of 2, so the drawing code below works in 12
    // by 12 units and the glyph stays sharp on high-density screens.
    QPixmap pixmap(Size * 2, Size * 2);
    pixmap.setDevicePixelRatio(2);
    // A new pixmap has undefined content, so it has to be cleared before a glyph is drawn over
    // part of it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const QPen stroke(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    // The forward buttons mirror the backward ones.
    const bool mirrored = index >= 3 && index <= 5;
    // Translating and then scaling by -1 maps x to 12 - x, so a tip at x 3 lands at x 9 and points
    // right. The index is folded onto its counterpart: 3 (next) becomes 2 (prior), 4 becomes 1 and
    // 5 becomes 0, which is why the switch has no cases 3 to 5.
    if (mirrored) {
        p.translate(Size, 0);
        p.scale(-1, 1);
        index = 5 - index;
    }
    switch (index) {
    case 0: // first / last
        p.drawRect(QRectF(2, 2, 1.5, 8));
        p.drawPolygon(triangleLeft(10, 4));
        break;
    case 1: // jump back / forward
        p.drawPolygon(triangleLeft(6, 1));
        p.drawPolygon(triangleLeft(11, 6));
        break;
    case 2: // prior / next
        p.drawPolygon(triangleLeft(9, 3));
        break;
    case 6: // insert
        p.drawRect(QRectF(5, 2, 2, 8));
        p.drawRect(QRectF(2, 5, 8, 2));
        break;
    case 7: // delete
        p.drawRect(QRectF(2, 5, 8, 2));
        break;
    case 8: // edit
        p.drawPolygon(QPolygonF({QPointF(2, 9), QPointF(10, 9), QPointF(6, 3)}));
        break;
    case 9: // post
        // The tick and the cross are open lines, so they need a pen; the filled glyphs are drawn
        // with the brush and no pen.
        p.setPen(stroke);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(2, 6), QPointF(5, 9), QPointF(10, 3)}));
        break;
    case 10: // cancel
        p.setPen(stroke);
        p.drawLine(QPointF(3, 3), QPointF(9, 9));
        p.drawLine(QPointF(9, 3), QPointF(3, 9));
        break;
    case 11: { // refresh
        p.setPen(QPen(colour, 1.5));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
        // This arc starts at the top and runs 270 degrees round to the right, leaving the upper
        // right quarter open for the arrowhead.
        p.drawArc(QRectF(2, 2, 8, 8), 90 * 16, 270 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPolygon(QPolygonF({QPointF(5, 0), QPointF(9, 2), QPointF(5, 4.5)}));
        break;
    }
    case 12: // set bookmark
        p.drawPolygon(QPolygonF(
            {QPointF(3, 1), QPointF(9, 1), QPointF(9, 11), QPointF(6, 8), QPointF(3, 11)}));
        break;
    case 13: // go to bookmark
        p.drawPolygon(QPolygonF(
            {QPointF(1, 1), QPointF(6, 1), QPointF(6, 11), QPointF(3.5, 8), QPointF(1, 11)}));
        p.drawPolygon(QPolygonF({QPointF(8, 3), QPointF(8, 9), QPointF(11.5, 6)}));
        break;
    default:
        break;
    }
    // Painting has to be finished before the pixmap is copied into the icon.
    p.end();
    return QIcon(pixmap);
}

// The main window has five navigators in one colour, so each glyph is drawn
// once per run rather than once per navigator.
QIcon glyph(int index, const QColor &colour)
{
    static QHash<std::pair<int, QRgb>, QIcon> drawn;
    // The colour is part of the key, so navigators with different button text colours get separate
    // icons. The index is the unfolded one, so prior and next are cached apart.
    const std::pair key(index, colour.rgba());
    auto found = drawn.constFind(key);
    if (found == drawn.cend())
        found = drawn.insert(key, drawGlyph(index, colour));
    return *found;
}

} // namespace

TDBNavigatorSpec::TDBNavigatorSpec(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QColor colour = palette().color(QPalette::ButtonText);
    for (int i = 0; i < ButtonCount; ++i) {
        auto *button = new QToolButton(this);
        const QString hint = QString::fromLatin1(buttonInfo[i].hint);
        button->setObjectName(QString::fromLatin1(buttonInfo[i].name));
        button->setIcon(glyph(i, colour));
        button->setIconSize(QSize(12, 12));
        button->setToolTip(hint);
        button->setToolTipDuration(10000);
        button->setProperty("hint", hint);
        // Pressing a record button must not pull the focus out of the editor
        // being filled in; Tab still reaches it, and Space presses it.
        button->setFocusPolicy(Qt::TabFocus);
        // Ignored: the widths come from the widget's width alone, shared evenly.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        // Equal stretch factors, together with the ignored size hints, give the visible buttons
        // equal shares of the width.
        layout->addWidget(button, 1);
        // Captured by value, so each connection keeps its own button after the loop has moved on.
        const Button which = buttonAt(i);
        connect(button, &QToolButton::clicked, this, [this, which] { act(which); });
        m_buttons[i] = button;
    }
    // Both calls go through the whole of m_buttons, so they have to come after the loop that fills
    // it.
    nameButtons();
    updateButtons();
}

void TDBNavigatorSpec::setRowNoun(const QString &row, const QString &rows)
{
    m_row = row;
    m_rows = rows;
    nameButtons();
}

void TDBNavigatorSpec::setJump(int rows)
{
    m_jump = rows;
    nameButtons();
}

// Rebuilds the names from the templates, so it can run again after any change of noun or jump
// width. With a jump of 4 and the noun "designs" the second button reads "Jump back 4 designs";
// with a jump of 1 the singular is used. Plain replacement is used since QString::arg() fills the
// lowest-numbered marker present, which would put the row noun into the %2 of "Jump back %3 %2".
void TDBNavigatorSpec::nameButtons()
{
    for (int i = 0; i < ButtonCount; ++i) {
        QString name = QString::fromLatin1(buttonInfo[i].accessibleName);
        name.replace(QStringLiteral("%1"), m_row)
            .replace(QStringLiteral("%2"), m_jump == 1 ? m_row : m_rows)
            .replace(QStringLiteral("%3"), QString::number(m_jump));
        m_buttons[i]->setAccessibleName(name);
    }
}

QToolButton *TDBNavigatorSpec::button(Button which) const
{
    return m_buttons[indexOf(which)];
}

// The prompter set from outside is held as a plain pointer and not owned here, so it must outlive
// its use by this widget; with none set, the widget's own message boxes serve.
Prompter &TDBNavigatorSpec::prompter()
{
    return m_prompter ? *m_prompter : m_ownPrompter;
}

Dataset *TDBNavigatorSpec::dataSource() const
{
    return m_dataset;
}

void TDBNavigatorSpec::setDataSource(Dataset *dataset)
{
    // The former dataset must no longer drive these buttons; this also keeps a repeated call with
    // the same dataset from doubling the connections.
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    // A bookmark has meaning just for the dataset it was taken from.
    m_bookmark.reset();
    if (dataset) {
        connect(dataset, &Dataset::stateChanged, this, &TDBNavigatorSpec::updateButtons);
        connect(dataset, &Dataset::dataChanged, this, &TDBNavigatorSpec::updateButtons);
        connect(dataset, &Dataset::rowsReset, this, &TDBNavigatorSpec::updateButtons);
        connect(dataset, &Dataset::rowsAppended, this, &TDBNavigatorSpec::updateButtons);
        // QPointer is already null when destroyed is emitted, so updateButtons() then sees no
        // dataset and disables the buttons.
        connect(dataset, &QObject::destroyed, this, &TDBNavigatorSpec::updateButtons);
    }
    updateButtons();
}

void TDBNavigatorSpec::setView(QAbstractItemView *view)
{
    if (m_view) {
        disconnect(m_view, nullptr, this, nullptr);
        if (m_view->model())
            disconnect(m_view->model(), nullptr, this, nullptr);
    }
    m_view = view;
    // An index into the former view's model is of no use in the new one.
    m_viewBookmark = QPersistentModelIndex();
    if (view && view->model()) {
        QAbstractItemModel *model = view->model();
        connect(model, &QAbstractItemModel::modelReset, this, &TDBNavigatorSpec::updateButtons);
        connect(model, &QAbstractItemModel::rowsInserted, this, &TDBNavigatorSpec::updateButtons);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &TDBNavigatorSpec::updateButtons);
        connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
                &TDBNavigatorSpec::updateButtons);
    }
    updateButtons();
}

// Works out a target row, limits it to the list and makes it current. In a list of 25 rows, a jump
// of 10 from row 20 aims at 30 and ends on row 24. Without a current row, row is -1, so Next lands
// on row 0.
void TDBNavigatorSpec::actOnView(Button which)
{
    QAbstractItemModel *model = m_view->model();
    if (!model)
        return;
    const int count = model->rowCount();
    const int row = m_view->currentIndex().row();
    int target = row;
    switch (which) {
    case Button::First:
        target = 0;
        break;
    case Button::JumpBack:
        target = row - m_jump;
        break;
    case Button::Prior:
        target = row - 1;
        break;
    case Button::Next:
        target = row + 1;
        break;
    case Button::JumpForward:
        target = row + m_jump;
        break;
    case Button::Last:
        target = count - 1;
        break;
    case Button::SetBookmark:
        m_viewBookmark = m_view->currentIndex();
        break;
    // A persistent index follows its row when rows are inserted or removed above it, so the row is
    // read at the time of the jump.
    case Button::GotoBookmark:
        if (m_viewBookmark.isValid())
            target = m_viewBookmark.row();
        break;
    // The editing buttons have no meaning for a read-only list.
    default:
        return;
    }
    target = std::clamp(target, 0, count - 1);
    if (count > 0 && target != row) {
        // Keeps the current column while changing rows; with no current index the column is -1, so
        // column 0 is taken.
        const QModelIndex index =
            model->index(target, std::max(m_view->currentIndex().column(), 0));
        m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
        m_view->scrollTo(index);
    }
    // Setting a bookmark changes no row and emits no signal, so the Goto button would stay
    // disabled without this call.
    updateButtons();
}

// Hidden buttons still exist and keep their enabled state up to date, so showing one later needs
// no refresh.
void TDBNavigatorSpec::setVisibleButtons(Buttons buttons)
{
    m_visible = buttons;
    for (int i = 0; i < ButtonCount; ++i)
        m_buttons[i]->setVisible(buttons.testFlag(buttonAt(i)));
}

void TDBNavigatorSpec::setRefusal(const QString &text)
{
    if (text == m_refusal)
        return;
    m_refusal = text;
    updateButtons();
}

void TDBNavigatorSpec::act(Button which)
{
    // Comes before the view and the dataset, so a refusal holds even when both are set.
    if (!m_refusal.isEmpty()) {
        prompter().message(Prompter::Icon::Warning, applicationTitle(), m_refusal);
        return;
    }
    if (m_view) {
        actOnView(which);
        return;
    }
    Dataset *dataset = m_dataset;
    if (!dataset)
        return;
    // Asked before anything is touched; any answer other than Ok leaves the record alone.
    if (which == Button::Delete &&
        prompter().confirm(applicationTitle(), QStringLiteral("Delete record?")) !=
            Prompter::Answer::Ok)
        return;

    // A handler of the dataset's signals may close the window this navigator sits in.
    const QPointer<TDBNavigatorSpec> alive(this);
    // The dataset calls run inside guard() so that an error ends in the prompter instead of
    // leaving the click handler.
    guard(prompter(), [&] {
        switch (which) {
        case Button::First:
            dataset->first();
            break;
        case Button::JumpBack:
            dataset->moveBy(-m_jump);
            break;
        case Button::Prior:
            dataset->prior();
            break;
        case Button::Next:
            dataset->next();
            break;
        case Button::JumpForward:
            dataset->moveBy(m_jump);
            break;
        case Button::Last:
            dataset->last();
            break;
        case Button::Insert:
            dataset->insert();
            break;
        case Button::Delete:
            dataset->remove();
            break;
        case Button::Edit:
            dataset->edit();
            break;
        case Button::Post:
            dataset->post();
            break;
        case Button::Cancel:
            dataset->cancel();
            break;
        case Button::Refresh:
            dataset->refresh();
            break;
        case Button::SetBookmark:
            m_bookmark = dataset->bookmark();
            break;
        case Button::GotoBookmark:
            if (m_bookmark)
                dataset->gotoBookmark(*m_bookmark);
            break;
        }
    });
    if (alive)
        updateButtons();
}

void TDBNavigatorSpec::updateButtons()
{
    // A disabled button receives no clicks, so all must be enabled for act() to show the refusal
    // text.
    if (!m_refusal.isEmpty()) {
        for (QToolButton *button : m_buttons)
            button->setEnabled(true);
        return;
    }
    if (m_view) {
        const int count = m_view->model() ? m_view->model()->rowCount() : 0;
        const int row = m_view->currentIndex().row();
        // Without a current row every move has somewhere to go.
        const bool back = count > 0 && row != 0;
        // With 5 rows, row 4 gives false and row 3 true; an empty list gives false for both
        // directions.
        const bool forward = count > 0 && row < count - 1;
        for (int i = 0; i < ButtonCount; ++i)
            m_buttons[i]->setEnabled(false);
        for (Button b : {Button::First, Button::JumpBack, Button::Prior})
            button(b)->setEnabled(back);
        for (Button b : {Button::Next, Button::JumpForward, Button::Last})
            button(b)->setEnabled(forward);
        button(Button::SetBookmark)->setEnabled(row >= 0);
        button(Button::GotoBookmark)->setEnabled(m_viewBookmark.isValid());
        return;
    }
    const Dataset *dataset = m_dataset;
    // Every later query is joined to this flag with &&, so a missing or closed dataset is not
    // asked about its rows and all buttons come out disabled.
    const bool open = dataset && dataset->isOpen();
    const bool editing = open && dataset->isEditing();
    const bool back = open && !dataset->atFirst();
    const bool forward = open && !dataset->atLast();

    // Entries are matched to buttons by position, so they must stay in button order.
    const bool enabled[ButtonCount] = {
        back,
        back,
        back,
        forward,
        forward,
        forward,
        open && !dataset->isReadOnly(),
        // During an insertion, delete discards the new row.
        open && !dataset->isReadOnly() && (editing || !dataset->isEmpty()),
        // Edit on an empty result starts a new row, so it stays available;
        // a row that could not be read is not edited.
        open && !editing && dataset->canEdit(),
        editing,
        editing,
        open,
        open && dataset->bookmark().has_value(),
        open && m_bookmark.has_value(),
    };
    for (int i = 0; i < ButtonCount; ++i)
        m_buttons[i]->setEnabled(enabled[i]);
}
