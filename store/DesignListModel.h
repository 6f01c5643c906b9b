#pragma once

#include <QAbstractTableModel>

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

    Dataset *m_dataset;
    // The row count views were last told of. The dataset changes its rows a
    // moment before it announces them (its state signal comes first), and a
    // view must never see a count it has not been told of.
    int m_rowCount;
    int m_indicatorRow = -1;
};
