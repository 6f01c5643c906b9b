/*
 * A flat Qt table model over a list of equipment items, replaced in one go and then read by row
 * and column.
 */
#pragma once

#include "model/EquipmentCatalog.h"

#include <QAbstractTableModel>

// The equipment list: the rows of the last equipment query, shown read-only.
class EquipmentListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setItems(const QList<EquipmentItem> &items);
    // Refers to the model's own list, so it shows the new rows after setItems().
    const QList<EquipmentItem> &items() const { return m_items; }
    // Null for a row out of range, such as -1.
    const EquipmentItem *itemAt(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QList<EquipmentItem> m_items;
};
