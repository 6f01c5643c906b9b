#pragma once

#include "model/Summary.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <optional>

class CompareChart;
class Dataset;
class DesignRecord;
class EquipmentCatalog;
class Prompter;
class QChart;
class QPainter;
class QPushButton;
class QTableWidget;

// The compare window: two to four stored designs side by side, a column
// each and a row per figure of the summary and one with the construction
// rules they break, the best of each row marked in bold with a star, the
// rows that differ marked with "≠", and their damage staircases overlaid.
// It stays open beside the main window: the design the main window shows
// is shown as it shows it, edits included (followCurrent), the others as
// stored. Exports a PDF and prints the same page.
class TfrmCompare : public QDialog {
    Q_OBJECT
public:
    static constexpr int MinDesigns = 2;
    static constexpr int MaxDesigns = 4;
    // The marks of the table, the same on the page.
    static const QString BestMark;
    static const QString DiffersMark;

    TfrmCompare(Dataset &designs, const EquipmentCatalog &catalog, Prompter &prompter,
                QWidget *parent = nullptr);
    ~TfrmCompare() override;

    // The designs of these keys, in this order, as stored; a key the result
    // no longer holds is left out. Throws DatabaseError as a read does.
    void compare(const QList<qint64> &keys);
    // The main window's design after each of its recalculations: shown the
    // design as the window shows it (the items written into the slot fields
    // where a post would write them) and its summary. When another design
    // became current, the others are read again as stored (the one before
    // may have been stored or its edit dropped); one that cannot be read
    // keeps the figures it had.
    void followCurrent(std::optional<qint64> key, const DesignRecord &shown,
                       const Summary &summary);

    QList<qint64> keys() const;
    QTableWidget *figures() const { return m_table; }
    QChart *chart() const;

    // Both through the Prompter: the file name, the print dialog, the failure.
    void exportPdf();
    void print();
    // The comparison on one page of that size in points, the table above the
    // chart; the painter's device is the whole sheet, at its logical DPI.
    void paintPage(QPainter &painter, const QSizeF &page) const;

private:
    struct Column {
        qint64 key = 0;
        QString name;
        Summary summary;
        QStringList findings;
    };
    Column columnOf(qint64 key, const DesignRecord &design, const Summary &summary) const;
    void reloadStored();
    void showColumns();
    QString documentName() const;

    Dataset &m_designs;
    const EquipmentCatalog &m_catalog;
    Prompter &m_prompter;
    QTableWidget *m_table;
    CompareChart *m_chart;
    QPushButton *m_export;
    QPushButton *m_print;
    QPushButton *m_close;
    QList<Column> m_columns;
    std::optional<qint64> m_currentKey;
};
