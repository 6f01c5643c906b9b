/*
 * Presents a Dataset's rows as a read-only table, reading cell texts from the dataset each time a
 * view asks. The dataset's signals drive it: a reset or an append changes the row count held here,
 * while row, state and current-row signals become the narrowest redraw that can be worked out.
 * That rests on a snapshot of one row's texts, compared with fresh ones at each update. Row checks
 * use the held count, since the dataset's own may already be ahead of what views know.
 */
#include "store/DesignListModel.h"

#include "model/DesignFields.h"
#include "store/Dataset.h"

DesignListModel::DesignListModel(Dataset *dataset, QObject *parent)
    : QAbstractTableModel(parent), m_dataset(dataset), m_rowCount(dataset->rowCount())
{
    connect(dataset, &Dataset::rowsReset, this, &DesignListModel::reset);
    connect(dataset, &Dataset::rowUpdated, this, &DesignListModel::rowUpdated);
    // An append that does not start exactly at the held count cannot be told as an insertion, so
    // it falls back to a full reset. With 100 rows held, 100 to 149 is inserted; 120 to 149
    // resets.
    connect(dataset, &Dataset::rowsAppended, this, [this](int first, int last) {
        // Keys read after the open come at the end; an insertion reads them
        // all before its row is counted, so none arrive behind it.
        if (first != m_rowCount || last < first) {
            reset();
            return;
        }
        beginInsertRows(QModelIndex(), first, last);
        m_rowCount = m_dataset->rowCount();
        endInsertRows();
    });
    // Dropping the snapshot makes rowUpdated announce the whole row and its indicator. A current
    // row beyond the held count is ignored there.
    connect(dataset, &Dataset::stateChanged, this, [this] {
        m_shownRow = -1;
        rowUpdated(m_dataset->currentRow());
    });
    connect(dataset, &Dataset::dataChanged, this, [this](const QStringList &fields) {
        if (!fields.isEmpty())
            return;
        // The row indicator follows the current row.
        const int previous = m_indicatorRow;
        m_indicatorRow = m_dataset->currentRow();
        // Views draw the current row anew, as it reads now.
        m_shownRow = -1;
        if (m_indicatorRow >= 0 && m_indicatorRow < rowCount()) {
            m_shownRow = m_indicatorRow;
            m_shownTexts = shownTexts(m_indicatorRow);
        }
        if (previous >= 0 && previous < rowCount())
            emit headerDataChanged(Qt::Vertical, previous, previous);
        if (m_indicatorRow >= 0 && m_indicatorRow < rowCount())
            emit headerDataChanged(Qt::Vertical, m_indicatorRow, m_indicatorRow);
    });
}

void DesignListModel::reset()
{
    beginResetModel();
    m_shownRow = -1;
    m_rowCount = m_dataset->rowCount();
    m_indicatorRow = m_dataset->currentRow();
    endResetModel();
}

// Announces what changed in a row since the snapshot, then makes the fresh texts the new snapshot.
// With no snapshot of this row, all of it is announced. If columns 1, 2 and 4 differ, views are
// told of 1 to 2 and then of 4.
void DesignListModel::rowUpdated(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    const int columns = columnCount();
    QList<QVariant> texts = shownTexts(row);
    if (row != m_shownRow || texts.size() != m_shownTexts.size()) {
        emit dataChanged(index(row, 0), index(row, columns - 1));
        emit headerDataChanged(Qt::Vertical, row, row);
    } else {
        // Each run of changed cells is told apart: a view draws the whole
        // range it is told of.
        for (int first = 0; first < columns; ++first) {
            if (texts[first] == m_shownTexts[first])
                continue;
            int last = first;
            while (last + 1 < columns && texts[last + 1] != m_shownTexts[last + 1])
                ++last;
            emit dataChanged(index(row, first), index(row, last));
            // The column after last is unchanged or past the end, so the loop's increment may skip
            // it.
            first = last;
        }
        // The entry after the last cell is the row's indicator, as shownTexts appends it.
        if (texts[columns] != m_shownTexts[columns])
            emit headerDataChanged(Qt::Vertical, row, row);
    }
    m_shownRow = row;
    m_shownTexts = std::move(texts);
}

QList<QVariant> DesignListModel::shownTexts(int row) const
{
    const int columns = columnCount();
    QList<QVariant> texts;
    texts.reserve(columns + 1);
    for (int column = 0; column < columns; ++column)
        texts.append(data(index(row, column)));
    texts.append(headerData(row, Qt::Vertical));
    return texts;
}

int DesignListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int DesignListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(designListFields().size());
}

QString DesignListModel::fieldAt(int column) const
{
    const auto &fields = designListFields();
    return column >= 0 && column < fields.size() ? fields[column].name : QString();
}

QVariant DesignListModel::data(const QModelIndex &index, int role) const
{
    // No tool tips: in this window only the navigators pop hints up.
    if (!index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    const FieldDef &field = designListFields()[index.column()];
    const QVariant value = m_dataset->rowValue(index.row(), field.name);
    // A null value shows as empty text, and must be caught before the logical branch would turn it
    // into True or False.
    if (value.isNull())
        return QString();
    if (field.kind == FieldKind::Logical)
        return fieldToLogical(value) ? QStringLiteral("True") : QStringLiteral("False");
    return fieldToText(value);
}

QVariant DesignListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return designListTitle(fieldAt(section));
    if (section != m_dataset->currentRow())
        return QString();
    switch (m_dataset->state()) {
    case Dataset::State::Edit:
        return QStringLiteral("I");
    case Dataset::State::Insert:
        return QStringLiteral("*");
    default:
        return QStringLiteral("\u25B6");
    }
}
