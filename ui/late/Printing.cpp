/*
 * Shows one page in a print preview and returns whether the dialog was accepted. The caller's
 * function draws the page anew for each paint request, at the page size the printer has at that
 * moment rather than the initial one.
 */
#include "ui/late/LatePartsTable.h"

#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

bool printPageWithPreview(QWidget *parent, const QString &caption, const QString &documentName,
                          const QPageSize &initialPage,
                          const std::function<void(QPainter &, const QPageSize &)> &paint)
{
    QPrinter printer(QPrinter::HighResolution);
    // The page keeps its own margins; the printer's would move and shrink it.
    printer.setFullPage(true);
    printer.setPageSize(initialPage);
    printer.setDocName(documentName);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(caption);
    // Capturing paint by reference holds because exec() below blocks until the dialog closes.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&paint](QPrinter *target) {
                         QPainter painter;
                         // When painting cannot start, the caller's function is not run.
                         if (painter.begin(target))
                             paint(painter, target->pageLayout().pageSize());
                     });
    return preview.exec() == QDialog::Accepted;
}
