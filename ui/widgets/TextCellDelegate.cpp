#include "ui/widgets/TextCellDelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextOption>
#include <QWidget>

namespace {

// The style whose item drawing the cache follows step by step: the one the
// program runs with. Any other draws as it always did.
bool isFollowedStyle(const QStyle *style)
{
    return style && style->name().compare(u"fusion", Qt::CaseInsensitive) == 0;
}

// The style's layout of an item's text: lines as wide as the text area, one
// under the other. Given a height, it stops at the line after which the next
// would not fit, and says which that is when more text follows.
void layOutLines(QTextLayout &layout, int lineWidth, int maxHeight = -1,
                 int *lastVisibleLine = nullptr)
{
    if (lastVisibleLine)
        *lastVisibleLine = -1;
    qreal height = 0;
    layout.beginLayout();
    for (int i = 0;; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, height));
        height += line.height();
        if (maxHeight > 0 && lastVisibleLine && height + line.height() > maxHeight) {
            *lastVisibleLine = layout.createLine().isValid() ? i : -1;
            break;
        }
    }
    layout.endLayout();
}

QTextOption textOptionOf(const QStyleOptionViewItem &option)
{
    QTextOption textOption;
    textOption.setWrapMode(option.features & QStyleOptionViewItem::WrapText
                               ? QTextOption::WordWrap
                               : QTextOption::ManualWrap);
    textOption.setTextDirection(option.direction);
    textOption.setAlignment(QStyle::visualAlignment(option.direction, option.displayAlignment));
    return textOption;
}

} // namespace

size_t qHash(const TextCellDelegate::Key &key, size_t seed)
{
    return qHashMulti(seed, key.text, key.font, key.size.width(), key.size.height(), key.alignment,
                      key.elideMode, key.wrap);
}

TextCellDelegate::TextCellDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

TextCellDelegate::~TextCellDelegate() = default;

bool TextCellDelegate::drawsCached(const QStyleOptionViewItem &option)
{
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    // What the style lays out as one text filling the cell: no check box or
    // icon beside it, the text area the whole cell.
    const auto others =
        QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
    // QFontMetrics::elidedText treats this separator as a list of variants;
    // the style's elision does not.
    const QChar variants(0x9c);
    return isFollowedStyle(style) && !(option.features & others) &&
           !(option.state & (QStyle::State_HasFocus | QStyle::State_Editing)) &&
           option.showDecorationSelected && option.direction == Qt::LeftToRight &&
           option.decorationPosition == QStyleOptionViewItem::Left &&
           !option.text.contains(variants);
}

void TextCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QWidget *widget = cell.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    if (!drawsCached(cell)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    // The steps of the style's item drawing, in its order, with its clip.
    painter->save();
    painter->setClipRegion(painter->hasClipping() ? painter->clipRegion() & cell.rect
                                                  : QRegion(cell.rect));
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, widget);
    if (!cell.text.isEmpty()) {
        QPalette::ColorGroup group =
            cell.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(cell.state & QStyle::State_Active))
            group = QPalette::Inactive;
        painter->setPen(cell.palette.color(group, cell.state & QStyle::State_Selected
                                                      ? QPalette::HighlightedText
                                                      : QPalette::Text));
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect textRect = cell.rect.adjusted(margin, 0, -margin, 0);
        const Layout &layout = layoutFor(cell, textRect);
        layout.layout.draw(painter, QPointF(textRect.topLeft()) + layout.position);
    }
    painter->restore();
}

QSize TextCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QStyle *style = cell.widget ? cell.widget->style() : QApplication::style();
    const auto others =
        QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
    if (!isFollowedStyle(style) || (cell.features & others) ||
        index.data(Qt::SizeHintRole).isValid())
        return QStyledItemDelegate::sizeHint(option, index);
    // What the style's size reads: the text and its font, and the cell's
    // size where the text wraps within it.
    const bool wrap = cell.features & QStyleOptionViewItem::WrapText;
    const Key key{
        cell.text, cell.font, wrap ? cell.rect.size() : QSize(), 0, int(cell.decorationPosition),
        wrap};
    if (const auto found = m_sizes.constFind(key); found != m_sizes.cend())
        return *found;
    if (m_sizes.size() >= 4096)
        m_sizes.clear();
    return *m_sizes.insert(key, QStyledItemDelegate::sizeHint(option, index));
}

const TextCellDelegate::Layout &TextCellDelegate::layoutFor(const QStyleOptionViewItem &option,
                                                            const QRect &textRect) const
{
    const Key key{option.text,
                  option.font,
                  textRect.size(),
                  int(option.displayAlignment),
                  int(option.textElideMode),
                  bool(option.features & QStyleOptionViewItem::WrapText)};
    if (const auto found = m_layouts.constFind(key); found != m_layouts.cend())
        return **found;
    // Bounded: scrolling through a long list meets ever new texts.
    if (m_layouts.size() >= 4096)
        m_layouts.clear();

    // As the style elides: the text is laid out in the area, each line
    // wider than the area elided, and so is the last line that shows at
    // least half, when more follows. The lines are placed by the vertical
    // alignment of the text as laid out before the elision.
    const QTextOption textOption = textOptionOf(option);
    const QRect area(QPoint(0, 0), textRect.size());
    QTextLayout measured(option.text, option.font);
    measured.setTextOption(textOption);
    int lastVisibleLine = -1;
    layOutLines(measured, area.width(),
                option.displayAlignment & Qt::AlignVCenter ? area.height() : -1, &lastVisibleLine);
    const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, option.displayAlignment,
                                             measured.boundingRect().size().toSize(), area);
    QPointF position(0, placed.top());
    QString shown;
    qreal height = 0;
    for (int i = 0; i < measured.lineCount(); ++i) {
        const QTextLine line = measured.lineAt(i);
        height += line.height();
        if (height + placed.top() <= area.top()) {
            position.ry() += line.height();
            continue;
        }
        const bool tooWide = line.naturalTextWidth() > area.width();
        bool lastShown = lastVisibleLine == i;
        if (!tooWide && i + 1 < measured.lineCount()) {
            const int halfNext = int(height + measured.lineAt(i + 1).height() / 2);
            if (halfNext + placed.top() > area.height() + area.top())
                lastShown = true;
        }
        QString text = measured.text().mid(line.textStart(), line.textLength());
        if (tooWide || lastShown) {
            if (lastShown) {
                if (text.endsWith(QChar::LineSeparator))
                    text.chop(1);
                text += QChar(0x2026);
            }
            shown += QFontMetrics(option.font).elidedText(text, option.textElideMode, area.width());
            if (i < measured.lineCount() - 1 && !shown.endsWith(QChar::LineSeparator))
                shown += QChar::LineSeparator;
        } else {
            shown += text;
        }
        if (height + placed.top() >= area.bottom() ||
            (lastVisibleLine >= 0 && lastVisibleLine == i))
            break;
    }

    auto entry = std::make_shared<Layout>();
    entry->layout.setText(shown);
    entry->layout.setFont(option.font);
    entry->layout.setTextOption(textOption);
    // Else the shaped glyphs go at the end of the layout, and each drawing
    // shapes the text again.
    entry->layout.setCacheEnabled(true);
    layOutLines(entry->layout, area.width());
    entry->position = position;
    return **m_layouts.insert(key, std::move(entry));
}
