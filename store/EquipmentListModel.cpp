/*
 * Presents a list of equipment items as a table for a Qt view. The column table pairs a field name
 * with a heading; the names are resolved once to field descriptors, through which data() reads a
 * cell from the item of its row. The items are replaced only as a whole, so a row number is a
 * plain index into the stored list until the next reset.
 */
#include "store/EquipmentListModel.h"

#include "model/EquipmentFields.h"
#include "model/NumberFormat.h"

#include <QLocale>

#include <iterator>

namespace {

struct ListColumn {
    const char16_t *field;
    const char16_t *title;
};

// The columns of the list, in the order shown; the values come from the
// equipment field table.
constexpr ListColumn listColumns[] = {
    {u"Abbrev", u"Abbrev"},
    {u"Weight", u"Tons"},
    {u"Crits", u"Crits"},
    {u"HeatToUser", u"Heat"},
    {u"DamageToTarget", u"Damage"},
    {u"RangeMin", u"Min"},
    {u"RangeS", u"S"},
    {u"RangeM", u"M"},
    {u"RangeL", u"L"},
    {u"Ammo", u"Ammo"},
    {u"CV", u"CV"},
    {u"Description1", u"Description1"},
    {u"Description2", u"Description2"},
    {u"Cost", u"Cost"},
    {u"Era", u"Era"},
};
constexpr int ColumnCount = int(std::size(listColumns));

// Looked up once: data() runs for every visible cell on every repaint.
const QList<const EquipmentField *> &columnFields()
{
    // Keeps the order of listColumns, so one column number indexes both. A null entry would hold
    // its place, and data() shows it empty.
    static const QList<const EquipmentField *> fields = [] {
        QList<const EquipmentField *> list;
        for (const ListColumn &column : listColumns)
            list.append(findEquipmentField(QString::fromUtf16(column.field)));
        return list;
    }();
    return fields;
}

} // namespace

void EquipmentListModel::setItems(const QList<EquipmentItem> &items)
{
    beginResetModel();
    m_items = items;
    endResetModel();
}

const EquipmentItem *EquipmentListModel::itemAt(int row) const
{
    // Points into m_items, so it is good only until the next setItems().
    return row >= 0 && row < m_items.size() ? &m_items[row] : nullptr;
}

int EquipmentListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

int EquipmentListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant EquipmentListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    const EquipmentItem &item = m_items[index.row()];
    // value() gives null for a column out of range; the row is not checked, so the index must
    // belong to the current items.
    const EquipmentField *field = columnFields().value(index.column());
    if (!field)
        return QVariant();
    // Null unless the field is a float. One star unwraps the variant's member pointer, the other
    // applies it to the item.
    const auto *real = std::get_if<float EquipmentItem::*>(&field->member);
    // Numbers in the weapon grid's format, so the two lists read alike.
    return real ? QVariant(formatGeneral(item.**real, QLocale())) : field->get(item);
}

QVariant EquipmentListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QVariant();
    return section >= 0 && section < ColumnCount ? QString::fromUtf16(listColumns[section].title)
                                                 : QVariant();
}
