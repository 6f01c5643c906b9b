/*
 * Carries values between a control and a dataset field. Signals of the dataset end in refresh(),
 * which runs the control's callback, while write() goes the other way and holds m_writing so that
 * the signals it causes do not reach the control.
 */
#include "ui/widgets/DataLink.h"

#include "store/Dataset.h"
#include "ui/widgets/ErrorGuard.h"

#include <QScopedValueRollback>
#include <QWidget>

DataLink::DataLink(QWidget *control, std::function<void()> refresh)
    : QObject(control), m_control(control), m_refresh(std::move(refresh)), m_ownPrompter(control)
{
    setObjectName(QStringLiteral("dataLink"));
}

Dataset *DataLink::dataSource() const
{
    return m_dataset;
}

void DataLink::setDataSource(Dataset *dataset)
{
    // Every field write asks every control whether it shows that field; the
    // name is looked up once, not on each write.
    if (m_field.isEmpty())
        m_field = m_control->property("dataField").toString();
    // Without this, a link bound twice to one dataset would refresh twice for each signal.
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    if (dataset) {
        connect(dataset, &Dataset::dataChanged, this, &DataLink::fieldsChanged);
        connect(dataset, &Dataset::stateChanged, this, &DataLink::refresh);
        connect(dataset, &Dataset::updateData, this, &DataLink::updateData);
        // The QPointer is already null when destroyed() is emitted, so the control then shows a
        // null value.
        connect(dataset, &QObject::destroyed, this, &DataLink::refresh);
    }
    refresh();
}

void DataLink::setDataField(const QString &field)
{
    m_field = field;
    refresh();
}

QString DataLink::dataField() const
{
    return m_field.isEmpty() ? m_control->property("dataField").toString() : m_field;
}

bool DataLink::canModify() const
{
    return m_dataset && m_dataset->isEditing();
}

QVariant DataLink::value() const
{
    const QString field = dataField();
    if (!m_dataset || !m_dataset->isOpen() || field.isEmpty())
        return QVariant();
    return m_dataset->value(field);
}

bool DataLink::write(const QVariant &value)
{
    Dataset *dataset = m_dataset;
    if (!dataset)
        return false;
    const QString field = dataField();
    const bool written = guard(prompter(), [&] {
        // The rollback also runs when setValue() throws, so the flag is back before the refresh()
        // below, which would otherwise be skipped.
        const QScopedValueRollback writing(m_writing, true);
        dataset->setValue(field, value);
    });
    if (!written)
        refresh();
    return written;
}

void DataLink::fieldsChanged(const QStringList &fields)
{
    // An empty list stands for a change of any field.
    if (fields.isEmpty() || fields.contains(dataField(), Qt::CaseInsensitive))
        refresh();
}

void DataLink::refresh()
{
    if (!m_writing)
        m_refresh();
}
