/*
 * Shows stored designs side by side in a table and a chart, and puts the same comparison on one
 * page for PDF and print. compare() reads the designs into m_columns, followCurrent() keeps those
 * columns in step with the main window, and both end in showColumns(), which rebuilds table and
 * chart. The window and paintPage() both take their rows from tableRows(), so texts, stars and
 * difference marks agree between screen and paper. exportPdf() and print() settle page size and
 * destination and leave the drawing to paintPage().
 */
#include "ui/compare/TfrmCompare.h"

#include "model/DesignAudit.h"
#include "model/DesignFields.h"
#include "model/DesignLoad.h"
#include "store/Dataset.h"
#include "store/SafeFile.h"
#include "store/StoreError.h"
#include "ui/compare/CompareChart.h"
#include "ui/compare/CompareRows.h"
#include "ui/sheet/RecordSheet.h"
#include "ui/widgets/Accessibility.h"
#include "ui/widgets/ErrorGuard.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/WaitCursor.h"

#include <QBuffer>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

const QString TfrmCompare::BestMark = u"\u2605"_s;
const QString TfrmCompare::DiffersMark = u"\u2260"_s;

namespace {

const QString findingsCaption = u"Construction rules"_s;

// The figures of a row as the table compares them: two designs whose texts
// read the same tie, though their figures differ below what is shown.
QList<QVariant> shownFigures(const QList<QVariant> &figures, const QStringList &texts)
{
    QList<QVariant> shown = figures;
    // indexOf() gives the first column with the same text, and a later one takes that column's
    // figure. With texts 12.3, 12.4, 12.3 and figures 12.31, 12.38, 12.34, the third figure
    // becomes 12.31 and ties with the first. Both lists must have the same length.
    for (qsizetype i = 1; i < shown.size(); ++i) {
        const qsizetype same = texts.indexOf(texts[i]);
        if (same < i)
            shown[i] = shown[same];
    }
    return shown;
}

struct TableRow {
    QString caption;
    QStringList texts;
    QList<int> best;
    bool differs = false;
};

} // namespace

// The dataset, the catalog and the prompter are kept as references and must outlive the window.
TfrmCompare::TfrmCompare(Dataset &designs, const EquipmentCatalog &catalog, Prompter &prompter,
                         QWidget *parent)
    : QDialog(parent), m_designs(designs), m_catalog(catalog), m_prompter(prompter),
      m_table(new QTableWidget(this)), m_chart(new CompareChart(this)),
      m_export(new QPushButton(u"Export &PDF..."_s, this)),
      m_print(new QPushButton(u"P&rint..."_s, this)), m_close(new QPushButton(u"&Close"_s, this))
{
    installLabelAccessibility();
    setObjectName(u"frmCompare"_s);
    setWindowTitle(u"Compare Designs"_s);
    // A window to keep open while the main window edits: not modal.
    setModal(false);
    resize(760, 900);

    m_table->setObjectName(u"grdCompare"_s);
    m_table->setAccessibleName(u"Figures of the compared designs"_s);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_table->setWordWrap(true);
    m_table->setTabKeyNavigation(false);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_chart->setObjectName(u"chtCompare"_s);
    m_chart->setMinimumHeight(240);
    m_export->setObjectName(u"cmdExportPdf"_s);
    m_print->setObjectName(u"cmdPrint"_s);
    m_close->setObjectName(u"cmdClose"_s);
    m_export->setToolTip(u"Write this comparison, table and chart, into a PDF file"_s);
    m_print->setToolTip(u"Print this comparison after a preview"_s);
    m_close->setToolTip(u"Close the compare window"_s);

    auto *legend = new QLabel(
        u"%1 best of the row    %2 the designs differ"_s.arg(BestMark, DiffersMark), this);
    legend->setObjectName(u"lblCompareMarks"_s);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(m_table);
    splitter->addWidget(m_chart);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setChildrenCollapsible(false);

    // A row of buttons, not a button box: Enter presses none of them, since
    // the window is there to be read and the table takes the arrows.
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_export);
    buttons->addWidget(m_print);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    for (QPushButton *button : {m_export, m_print, m_close})
        button->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(legend);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // exportPdf() reports a failed write by throwing, so the click runs it inside guard() and not
    // directly: an exception must not leave a Qt slot.
    connect(m_export, &QPushButton::clicked, this,
            [this] { guard(m_prompter, [this] { exportPdf(); }); });
    connect(m_print, &QPushButton::clicked, this,
            [this] { guard(m_prompter, [this] { print(); }); });
    describeControls(this);
}

TfrmCompare::~TfrmCompare() = default;

QChart *TfrmCompare::chart() const
{
    return m_chart->chart();
}

QList<qint64> TfrmCompare::keys() const
{
    QList<qint64> keys;
    for (const Column &column : m_columns)
        keys.append(column.key);
    return keys;
}

// The summary is passed in because its source differs: the loader's result for a stored design,
// the main window's own for the current one. The findings are worked out here from the record.
TfrmCompare::Column TfrmCompare::columnOf(qint64 key, const DesignRecord &design,
                                          const Summary &summary) const
{
    Column column;
    column.key = key;
    column.name = design.text(Field::Name).trimmed();
    if (column.name.isEmpty())
        column.name = u"(no name, key %1)"_s.arg(key);
    column.summary = summary;
    for (const Finding &finding : auditDesign(design, m_catalog))
        column.findings.append(finding.reason);
    return column;
}

void TfrmCompare::compare(const QList<qint64> &keys)
{
    m_columns.clear();
    DesignLoader loader(m_catalog, locale());
    // first() must not be asked for more than the list holds. The cut comes before the reading: of
    // five keys the fifth is dropped even when one of the first four has no stored row.
    for (const qint64 key : keys.first(std::min<qsizetype>(keys.size(), MaxDesigns))) {
        const std::optional<StoredRow> row = m_designs.storedRow(key);
        if (row)
            m_columns.append(columnOf(key, *row, loader.load(*row).summary));
    }
    // Forgetting the current design makes the next followCurrent() with a key count as a change of
    // design, so it reads the columns again and redraws.
    m_currentKey.reset();
    showColumns();
}

// Only refreshes m_columns; the caller redraws. A column is replaced once its new version is
// complete, so a DatabaseError on the way leaves the old one whole. A key with no stored row also
// keeps its column.
void TfrmCompare::reloadStored()
{
    DesignLoader loader(m_catalog, locale());
    for (Column &column : m_columns) {
        // This runs within the main window's recalculation, where a read
        // that fails (a connection lost) must not stop it: the design keeps
        // the figures it had, and the main window tells of the connection.
        try {
            if (const std::optional<StoredRow> row = m_designs.storedRow(column.key))
                column = columnOf(column.key, *row, loader.load(*row).summary);
        } catch (const DatabaseError &) {
        }
    }
}

// A recalculation of the same design redraws only if it has a column here. A change of design
// reloads the columns even if the new one is not among them, because the previous one may be. With
// columns 3 and 7 and the current design going from 3 to 7, both are read as stored, then 7 takes
// the main window's figures.
void TfrmCompare::followCurrent(std::optional<qint64> key, const DesignRecord &shown,
                                const Summary &summary)
{
    const bool anotherDesign = key != m_currentKey;
    m_currentKey = key;
    const bool showsCurrent = key && keys().contains(*key);
    if (!anotherDesign && !showsCurrent)
        return;
    // The design that was current may have been stored, or its edit dropped:
    // it shows as stored now.
    if (anotherDesign)
        reloadStored();
    // This must come after reloadStored(), which would otherwise overwrite the unsaved edits with
    // the stored row.
    for (Column &column : m_columns) {
        if (key && column.key == *key)
            column = columnOf(*key, shown, summary);
    }
    showColumns();
}

namespace {

// The columns come in as a deduced type because TfrmCompare::Column is private and a free function
// cannot name it. The findings row must stay last: showColumns() and paintPage() know it by its
// position and lay it out as text.
QList<TableRow> tableRows(const QList<CompareRow> &rows, const auto &columns)
{
    QList<TableRow> table;
    for (const CompareRow &row : rows) {
        TableRow shown{row.caption, {}, {}, false};
        QList<QVariant> figures;
        for (const auto &column : columns) {
            shown.texts.append(column.summary.label(row.label));
            figures.append(column.summary.figure(row.label));
        }
        // Best and differs are judged after this step, so neither mark appears for a difference
        // the reader cannot see.
        figures = shownFigures(figures, shown.texts);
        shown.best = bestColumns(row.better, figures);
        shown.differs = figuresDiffer(figures);
        table.append(shown);
    }
    TableRow findings{findingsCaption, {}, {}, false};
    for (const auto &column : columns)
        findings.texts.append(column.findings.isEmpty() ? u"obeyed"_s
                                                        : column.findings.join(u'\n'));
    // Searches for two neighbours that differ. Finding none means all texts are equal; with fewer
    // than two columns there is no pair and the row stays unmarked.
    findings.differs = std::adjacent_find(findings.texts.cbegin(), findings.texts.cend(),
                                          std::not_equal_to<>()) != findings.texts.cend();
    table.append(findings);
    return table;
}

QString cellText(const TableRow &row, int column)
{
    return row.best.contains(column) ? row.texts[column] + u' ' + TfrmCompare::BestMark
                                     : row.texts[column];
}

QString rowCaption(const TableRow &row)
{
    return row.differs ? row.caption + u' ' + TfrmCompare::DiffersMark : row.caption;
}

} // namespace

void TfrmCompare::showColumns()
{
    const QList<TableRow> rows = tableRows(compareRows(), m_columns);
    // clear() drops the old items and headers but keeps the table's size, so the counts are set
    // next, before any label or item needs its row and column to exist.
    m_table->clear();
    m_table->setColumnCount(int(m_columns.size()));
    m_table->setRowCount(int(rows.size()));
    QStringList names;
    for (const Column &column : std::as_const(m_columns))
        names.append(column.name);
    m_table->setHorizontalHeaderLabels(names);
    QList<CompareChart::Design> designs;
    for (const Column &column : std::as_const(m_columns))
        designs.append({column.name, column.summary.damagePoints});
    for (int r = 0; r < rows.size(); ++r) {
        const TableRow &row = rows[r];
        auto *header = new QTableWidgetItem(rowCaption(row));
        // A screen reader gets words in place of the marks.
        if (row.differs)
            header->setData(Qt::AccessibleTextRole, row.caption + u", the designs differ"_s);
        m_table->setVerticalHeaderItem(r, header);
        for (int c = 0; c < m_columns.size(); ++c) {
            auto *item = new QTableWidgetItem(cellText(row, c));
            item->setTextAlignment(r + 1 == rows.size() ? Qt::AlignLeft | Qt::AlignVCenter
                                                        : Qt::AlignRight | Qt::AlignVCenter);
            if (row.best.contains(c)) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
                item->setData(Qt::AccessibleTextRole, row.texts[c] + u", best"_s);
            }
            m_table->setItem(r, c, item);
        }
    }
    m_chart->show(designs);
    setWindowTitle(u"Compare Designs: "_s + names.join(u", "_s));
}

QString TfrmCompare::documentName() const
{
    QStringList names;
    for (const Column &column : m_columns)
        names.append(column.name);
    return u"Comparison of "_s + names.join(u", "_s);
}

// Works down the sheet in points, with y as the running edge: heading, legend, column names, table
// rows, then the chart in what is left. save() and restore() give the caller's painter back with
// its state unchanged.
void TfrmCompare::paintPage(QPainter &painter, const QSizeF &page) const
{
    const QList<TableRow> rows = tableRows(compareRows(), m_columns);
    const qreal margin = 36.0;
    const QRectF area(margin, margin, page.width() - 2 * margin, page.height() - 2 * margin);
    painter.save();
    // Laid out in points; a font's points already scale with the device, so
    // they shrink by as much as the painter grows.
    const qreal scale = painter.device()->logicalDpiY() / 72.0;
    painter.scale(painter.device()->logicalDpiX() / 72.0, scale);
    // At 1200 DPI the scale is 16.67, so an 11-point font is set to 0.66 points, which the device
    // and the painter's scaling together bring back to 11 on paper.
    const auto points = [scale](qreal size) { return size / scale; };
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);

    QFont font(u"DejaVu Sans"_s);
    font.setPointSizeF(points(11.0));
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRectF(area.left(), area.top(), area.width(), 16.0), Qt::AlignLeft,
                     documentName());
    font.setPointSizeF(points(7.0));
    font.setBold(false);
    painter.setFont(font);
    qreal y = area.top() + 20.0;
    painter.drawText(QRectF(area.left(), y, area.width(), 10.0), Qt::AlignLeft,
                     u"%1 best of the row    %2 the designs differ"_s.arg(BestMark, DiffersMark));
    y += 12.0;

    const qreal captionWidth = 120.0;
    // At least one column is assumed, so the width below is not divided by zero. With 523 points
    // of width and four columns each gets (523 - 120) / 4 = 100.75.
    const int count = std::max<int>(int(m_columns.size()), 1);
    const qreal columnWidth = (area.width() - captionWidth) / count;
    const qreal lineHeight = 9.6;
    // y is captured by reference, so the box follows the running position. It is inset by 2 points
    // on either side to keep neighbours apart.
    const auto cell = [&](int c) {
        return QRectF(area.left() + captionWidth + c * columnWidth + 2.0, y, columnWidth - 4.0,
                      lineHeight);
    };
    QFont bold = font;
    bold.setBold(true);
    painter.setFont(bold);
    for (int c = 0; c < m_columns.size(); ++c)
        painter.drawText(cell(c), Qt::AlignRight | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(m_columns[c].name, Qt::ElideRight,
                                                          int(columnWidth - 4.0)));
    y += lineHeight;
    painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    for (int r = 0; r < rows.size(); ++r) {
        const TableRow &row = rows[r];
        const bool last = r + 1 == rows.size();
        qreal height = lineHeight;
        // The findings wrap, so their row takes the height of its tallest cell, measured at the
        // width it is drawn in; other rows keep the fixed line height.
        if (last) {
            for (const QString &text : row.texts)
                height = std::max(height, painter
                                              .boundingRect(QRectF(0, 0, columnWidth - 4.0, 1000),
                                                            Qt::TextWordWrap, text)
                                              .height());
        }
        painter.setFont(font);
        painter.drawText(QRectF(area.left(), y, captionWidth, lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, rowCaption(row));
        for (int c = 0; c < m_columns.size(); ++c) {
            painter.setFont(row.best.contains(c) ? bold : font);
            QRectF box = cell(c);
            box.setHeight(height);
            painter.drawText(
                box, last ? Qt::AlignLeft | Qt::TextWordWrap : Qt::AlignRight | Qt::AlignVCenter,
                cellText(row, c));
        }
        y += height;
        // A grey line follows each fifth row (r = 4, 9, 14 and so on) and the last one.
        if (r % 5 == 4 || last) {
            painter.setPen(QPen(Qt::gray, 0.5));
            painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
            painter.setPen(Qt::black);
        }
    }
    y += 10.0;
    // The chart takes the height left over and is dropped where 80 points or fewer remain, as
    // after a long list of findings.
    if (area.bottom() - y > 80.0)
        m_chart->render(painter, QRectF(area.left(), y, area.width(), area.bottom() - y));
    painter.restore();
}

void TfrmCompare::exportPdf()
{
    QStringList names;
    for (const Column &column : std::as_const(m_columns))
        names.append(column.name);
    QString fileName = u"comparison "_s + names.join(u" - "_s);
    // Names may hold characters that file systems reject or read as part of a path, so each
    // becomes an underscore: "A/B" turns into "A_B".
    fileName.replace(QRegularExpression(uR"([/\\:*?"<>|\x00-\x1f])"_s), u"_"_s);
    const QString path = m_prompter.saveFileName(
        u"Export Comparison"_s, QDir(QDir::homePath()).filePath(fileName + u".pdf"_s),
        u"PDF files (*.pdf)"_s);
    if (path.isEmpty())
        return;
    WaitCursor wait;
    const QPageSize pageSize = sheetPageSize(defaultSheetPaper(QLocale::system()));
    // QPdfWriter ignores what its device's write() returns, so the bytes go
    // through a buffer and the safe file, which checks every one.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        // The painter and then the writer are gone before pdf.data() is read below, since the
        // document is complete only once painting has ended. The page is set up before the painter
        // starts, and without margins, because paintPage() counts from the sheet's corner and
        // keeps its own.
        QPdfWriter writer(&pdf);
        writer.setPageSize(pageSize);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(1200);
        writer.setTitle(documentName());
        QPainter painter(&writer);
        paintPage(painter, pageSize.size(QPageSize::Point));
    }
    QString reason;
    if (!writeFileSafely(path, pdf.data(), &reason))
        throw StoreError(u"Cannot write the comparison %1: %2"_s.arg(path, reason));
}

void TfrmCompare::print()
{
    const QPageSize initial = sheetPageSize(defaultSheetPaper(QLocale::system()));
    m_prompter.printPage(u"Print Comparison"_s, documentName(), initial,
                         [this](QPainter &painter, const QPageSize &page) {
                             // The page is laid out for the size handed to the callback, which
                             // need not be the initial one.
                             paintPage(painter, page.size(QPageSize::Point));
                         });
}
