#include "ui/widgets/ControlGrounds.h"
#include "ui/widgets/GroupBoxFrames.h"
#include "ui/widgets/TextCellDelegate.h"

#include <QApplication>
#include <QBackingStore>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTableView>
#include <QTest>

#include <memory>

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
    void groundedControlsDrawAsQtDoes_data();
    void groundedControlsDrawAsQtDoes();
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

namespace {

enum class Change { Text, Resize, Move, MoveUnder, Palette, Style, Disable };

// Two boxes deep, as the armour table, with a figure in each and one box
// whose size follows the window's, so a resize changes what is under the
// figures.
struct BoxedFigures {
    // A widget given a style does not own it; it must outlive the window.
    std::unique_ptr<QStyle> style;
    QWidget window;
    QGroupBox *outer;
    QGroupBox *inner;
    QList<QLabel *> labels;
    // The labels, a line edit and a check box.
    QList<QWidget *> controls;

    BoxedFigures()
    {
        window.resize(240, 170);
        outer = new QGroupBox(u"Armor"_s, &window);
        inner = new QGroupBox(u"External"_s, outer);
        labels = {new QLabel(u"8"_s, inner), new QLabel(u"0.50"_s, inner),
                  new QLabel(u"Head"_s, outer)};
        labels[0]->setGeometry(6, 22, 30, 15);
        labels[1]->setGeometry(60, 22, 40, 15);
        labels[2]->setGeometry(6, 110, 60, 15);
        auto *edit = new QLineEdit(u"Harrow"_s, outer);
        edit->setGeometry(80, 106, 90, 20);
        auto *check = new QCheckBox(u"XL Engine"_s, inner);
        check->setGeometry(6, 50, 90, 18);
        controls = {labels[0], labels[1], labels[2], edit, check};
        // Of the two windows only one is active: neither takes the focus,
        // which would show a cursor and a focus frame in one of them.
        edit->setFocusPolicy(Qt::NoFocus);
        check->setFocusPolicy(Qt::NoFocus);
        layOut();
    }
    void layOut()
    {
        outer->setGeometry(4, 4, window.width() - 8, window.height() - 8);
        inner->setGeometry(8, 20, outer->width() - 16, 80);
    }
    void change(Change change)
    {
        switch (change) {
        case Change::Text:
            labels[0]->setText(u"10"_s);
            labels[1]->setText(u"0.63"_s);
            break;
        case Change::Resize:
            window.resize(300, 200);
            layOut();
            break;
        case Change::Move:
            labels[1]->move(110, 26);
            break;
        case Change::MoveUnder:
            // Under the check box, which is drawn over it.
            labels[1]->move(70, 40);
            break;
        case Change::Palette: {
            QPalette palette = window.palette();
            palette.setColor(QPalette::Window, QColor(0xd8, 0xe0, 0xc8));
            window.setPalette(palette);
            break;
        }
        case Change::Style:
            style.reset(QStyleFactory::create(u"Windows"_s));
            window.setStyle(style.get());
            for (QWidget *child : window.findChildren<QWidget *>())
                child->setStyle(style.get());
            break;
        case Change::Disable:
            inner->setEnabled(false);
            break;
        }
    }
    // What the window shows once its updates are drawn: its backing store,
    // where the grounds are copied from, rather than QWidget::render, which
    // draws everything anew.
    QImage shown()
    {
        QTest::qWait(1);
        QCoreApplication::processEvents();
        return static_cast<QImage *>(window.backingStore()->paintDevice())->copy();
    }
};

} // namespace

Q_DECLARE_METATYPE(Change)

void tst_CachedDrawing::groundedControlsDrawAsQtDoes_data()
{
    QTest::addColumn<Change>("change");
    QTest::newRow("new texts") << Change::Text;
    QTest::newRow("window resized") << Change::Resize;
    QTest::newRow("label moved") << Change::Move;
    QTest::newRow("label moved under a neighbour") << Change::MoveUnder;
    QTest::newRow("palette") << Change::Palette;
    QTest::newRow("style") << Change::Style;
    QTest::newRow("box disabled") << Change::Disable;
}

// A grounded control, drawn alone after the change, shows the ground Qt draws
// behind a plain one in the same state, and the boxes under it were not
// drawn for it.
void tst_CachedDrawing::groundedControlsDrawAsQtDoes()
{
    QFETCH(Change, change);
    BoxedFigures plain;
    BoxedFigures grounded;
    ControlGrounds grounds;
    for (QWidget *control : grounded.controls)
        grounds.ground(control);
    for (BoxedFigures *figures : {&plain, &grounded}) {
        figures->window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&figures->window));
    }
    QCOMPARE(grounded.shown(), plain.shown());
    for (const QWidget *control : grounded.controls)
        QVERIFY(grounds.grounded(control));

    plain.change(change);
    grounded.change(change);
    const QImage expected = plain.shown();
    QCOMPARE(grounded.shown(), expected);
    // A control over another cannot keep its ground: the one under it
    // draws there.
    for (const QWidget *control : grounded.controls) {
        if (change != Change::MoveUnder || control != grounded.controls[4])
            QVERIFY2(grounds.grounded(control), control->metaObject()->className());
    }

    // The texts change once more, now over the renewed grounds.
    int boxPaints = 0;
    struct Counter : QObject {
        int &paints;
        explicit Counter(int &paints) : paints(paints) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter(boxPaints);
    grounded.outer->installEventFilter(&counter);
    grounded.inner->installEventFilter(&counter);
    for (BoxedFigures *figures : {&plain, &grounded}) {
        figures->labels[0]->setText(u"12"_s);
        figures->labels[2]->setText(u"Center Torso"_s);
        static_cast<QLineEdit *>(figures->controls[3])->setText(u"Harrow II"_s);
        static_cast<QCheckBox *>(figures->controls[4])->setChecked(true);
    }
    QCOMPARE(grounded.shown(), plain.shown());
    // The check box left without its ground draws its box as Qt does.
    QCOMPARE(boxPaints == 0, change != Change::MoveUnder);
}

QTEST_MAIN(tst_CachedDrawing)
#include "tst_cacheddrawing.moc"
