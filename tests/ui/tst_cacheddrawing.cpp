#include "ui/widgets/GroupBoxFrames.h"
#include "ui/widgets/TextCellDelegate.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Counts the cells the cache drew, so that a look the cache gives up on
// cannot pass for one it draws like the style.
class CountingDelegate : public TextCellDelegate {
public:
    using TextCellDelegate::TextCellDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        if (drawsCached(cell))
            ++cached;
        TextCellDelegate::paint(painter, option, index);
    }
    mutable int cached = 0;
};

QImage drawn(QTableView &view)
{
    view.viewport()->repaint();
    return view.viewport()->grab().toImage();
}

} // namespace

// What is drawn from memory looks exactly as the style draws it: the main
// window must not change by a pixel for being drawn faster.
class tst_CachedDrawing : public QObject {
    Q_OBJECT

private slots:
    void cellsDrawAsTheStyle_data();
    void cellsDrawAsTheStyle();
    void groupBoxesDrawAsTheStyle_data();
    void groupBoxesDrawAsTheStyle();
};

void tst_CachedDrawing::cellsDrawAsTheStyle_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("wrap");

    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    const int right = Qt::AlignRight | Qt::AlignVCenter;
    const int top = Qt::AlignHCenter | Qt::AlignTop;
    // The grids wrap words (Qt's default): a long name is laid out on
    // several lines and shows the first, elided.
    for (const bool wrap : {true, false}) {
        const char *const how = wrap ? "wrapped" : "one line";
        QTest::addRow("fits, %s", how) << u"Harrow HRW-3"_s << left << 120 << false << wrap;
        QTest::addRow("elided, %s", how)
            << u"Harrow HRW-3 Assault Variant"_s << left << 50 << false << wrap;
        QTest::addRow("a word too wide, %s", how)
            << u"Harrow-HRW-3-Assault"_s << left << 50 << false << wrap;
        QTest::addRow("figure to the right, %s", how) << u"12.5"_s << right << 40 << false << wrap;
        QTest::addRow("figure elided, %s", how)
            << u"123456789.25"_s << right << 30 << false << wrap;
        QTest::addRow("centred at the top, %s", how)
            << u"LRM 15 Streak Pack"_s << top << 64 << false << wrap;
        QTest::addRow("bold, %s", how) << u"Cinder CND-1 Prime"_s << left << 64 << true << wrap;
        QTest::addRow("narrower than the margins, %s", how)
            << u"AC/10"_s << left << 3 << false << wrap;
        QTest::addRow("two lines, %s", how)
            << u"first line\nsecond"_s << left << 64 << false << wrap;
        QTest::addRow("empty, %s", how) << QString() << left << 64 << false << wrap;
    }
}

void tst_CachedDrawing::cellsDrawAsTheStyle()
{
    QFETCH(QString, text);
    QFETCH(int, alignment);
    QFETCH(int, width);
    QFETCH(bool, bold);
    QFETCH(bool, wrap);

    // Three rows of the same cell: plain, on alternate ground, selected.
    QStandardItemModel model(3, 1);
    for (int row = 0; row < 3; ++row) {
        auto *item = new QStandardItem(text);
        item->setTextAlignment(Qt::Alignment(alignment));
        if (bold) {
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
        }
        model.setItem(row, item);
    }
    QTableView view;
    view.setModel(&model);
    view.setAlternatingRowColors(true);
    view.setWordWrap(wrap);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setColumnWidth(0, width);
    view.verticalHeader()->setDefaultSectionSize(18);
    view.resize(width + 80, 120);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.selectionModel()->select(model.index(2, 0), QItemSelectionModel::Select);

    const QImage expected = drawn(view);
    auto *delegate = new CountingDelegate(&view);
    view.setItemDelegate(delegate);
    // Once laid out afresh, then from the cache.
    QCOMPARE(drawn(view), expected);
    QCOMPARE(drawn(view), expected);
    QVERIFY(delegate->cached > 0);
    // Measured as the style measures, twice for the cache.
    QStyledItemDelegate plain;
    QStyleOptionViewItem option;
    option.initFrom(view.viewport());
    option.rect = view.visualRect(model.index(0, 0));
    if (wrap)
        option.features |= QStyleOptionViewItem::WrapText;
    for (int round = 0; round < 2; ++round)
        QCOMPARE(delegate->sizeHint(option, model.index(0, 0)),
                 plain.sizeHint(option, model.index(0, 0)));
}

void tst_CachedDrawing::groupBoxesDrawAsTheStyle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<bool>("bold");

    QTest::newRow("titled") << u"Heat Sinks"_s << false << false;
    QTest::newRow("bold title") << u"Armor"_s << false << true;
    QTest::newRow("checkable") << u"Jump Jets"_s << true << false;
    QTest::newRow("no title") << QString() << false << false;
}

void tst_CachedDrawing::groupBoxesDrawAsTheStyle()
{
    QFETCH(QString, title);
    QFETCH(bool, checkable);
    QFETCH(bool, bold);
    if (!GroupBoxFrameStyle::follows(QApplication::style()->name()))
        QSKIP("The frames are drawn from memory under Fusion only");

    // A box inside a box, as the armour table has them, each holding a label.
    QWidget window;
    window.resize(220, 160);
    auto *outer = new QGroupBox(title, &window);
    outer->setGeometry(4, 4, 210, 150);
    outer->setCheckable(checkable);
    auto *inner = new QGroupBox(title, outer);
    inner->setGeometry(8, 24, 120, 80);
    if (bold) {
        QFont font = outer->font();
        font.setBold(true);
        outer->setFont(font);
    }
    auto *label = new QLabel(u"10"_s, inner);
    label->move(12, 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Whole, and as a label's repaint draws the boxes: its area alone.
    const QRegion labelArea(QRect(label->mapTo(&window, QPoint()), label->size()));
    const auto drawn = [&](const QRegion &region) {
        QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        window.render(&image, QPoint(), region);
        return image;
    };
    const QImage whole = drawn(QRegion(window.rect()));
    const QImage part = drawn(labelArea);

    GroupBoxFrameStyle style(QApplication::style()->name());
    for (QGroupBox *box : {outer, inner}) {
        box->setStyle(&style);
        box->installEventFilter(&style);
    }
    QCOMPARE(drawn(QRegion(window.rect())), whole);
    QCOMPARE(drawn(labelArea), part);
}

QTEST_MAIN(tst_CachedDrawing)
#include "tst_cacheddrawing.moc"
