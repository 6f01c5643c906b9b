#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QVariant>

class Dataset;

// The design list: one row per design of the result set, one column per
// field of the list. Rows come from the dataset on demand, so the list of a
// million designs costs no more than the page on screen.
class DesignListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DesignListModel(Dataset *dataset, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    QString fieldAt(int column) const;

private:
    void reset();
    void rowUpdated(int row);
    QList<QVariant> shownTexts(int row) const;

    Dataset *m_dataset;
    // The row count views were last told of. The dataset changes its rows a
    // moment before it announces them (its state signal comes first), and a
    // view must never see a count it has not been told of.
    int m_rowCount;
    int m_indicatorRow = -1;
    // The texts of the row views were last told of, its cells and then its
    // indicator: an edit writes one field at a time, and a view told of the
    // whole row draws every cell of it again. Taken again whenever views
    // draw the row whole (another current row, a new state) and dropped
    // when the rows change; in between, the dataset tells of every change
    // of the row's values.
    int m_shownRow = -1;
    QList<QVariant> m_shownTexts;
};
