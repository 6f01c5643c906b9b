#pragma once

#include <QFont>
#include <QHash>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <memory>

// Draws a grid's plain text cells as the style's own item delegate does,
// pixel for pixel, but lays out and elides each text once: Qt shapes a
// cell's text five times over whenever the cell is drawn, which made the
// cells of the design list and the item grid half of what a move to
// another design costs. Cells the style would draw otherwise (a check box,
// an icon, the focus frame, an editor) and other styles than the one it
// follows are left to QStyledItemDelegate.
class TextCellDelegate : public QStyledItemDelegate {
public:
    explicit TextCellDelegate(QObject *parent = nullptr);
    ~TextCellDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // The style's size of a plain text cell, worked out once per text: the
    // main window sizes the item grid's name column to its names again for
    // every item a load appends.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Whether a cell of this look is drawn from the cache; for tests, which
    // hold the cache's drawing to the style's.
    static bool drawsCached(const QStyleOptionViewItem &option);

private:
    struct Key {
        QString text;
        QFont font;
        QSize size;
        int alignment;
        int elideMode;
        bool wrap;

        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &key, size_t seed);

    // A text laid out and elided in its cell, and where the style would
    // start drawing it, relative to the cell's text area.
    struct Layout {
        QTextLayout layout;
        QPointF position;
    };

    const Layout &layoutFor(const QStyleOptionViewItem &option, const QRect &textRect) const;

    mutable QHash<Key, std::shared_ptr<Layout>> m_layouts;
    mutable QHash<Key, QSize> m_sizes;
};
