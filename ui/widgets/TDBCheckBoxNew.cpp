#include "ui/widgets/TDBCheckBoxNew.h"

#include "model/DesignRecord.h"
#include "store/Dataset.h"
#include "ui/widgets/DataLink.h"
#include "ui/widgets/ErrorGuard.h"

#include <optional>

TDBCheckBoxNew::TDBCheckBoxNew(QWidget *parent)
    : QCheckBox(parent), m_link(new DataLink(this, [this] { showField(); }))
{
    connect(this, &QCheckBox::clicked, this, &TDBCheckBoxNew::handleClick);
    connect(m_link, &DataLink::updateData, this, &TDBCheckBoxNew::writePending);
}

void TDBCheckBoxNew::setDataSource(Dataset *dataset)
{
    m_link->setDataSource(dataset);
}

void TDBCheckBoxNew::setDataField(const QString &field)
{
    m_link->setDataField(field);
}

void TDBCheckBoxNew::setPrompter(Prompter *prompter)
{
    m_link->setPrompter(prompter);
}

void TDBCheckBoxNew::showField()
{
    // A value not yet written is what the user sees until it is.
    if (m_pending && m_link->canModify())
        return;
    m_pending = false;
    const QVariant value = m_link->value();
    const Qt::CheckState state = value.isNull()          ? Qt::PartiallyChecked
                                 : fieldToLogical(value) ? Qt::Checked
                                                         : Qt::Unchecked;
    // QCheckBox repaints on every setCheckState, the same state included, and
    // every recalculation and every move shows each box again.
    if (state != checkState())
        setCheckState(state);
}

void TDBCheckBoxNew::nextCheckState()
{
    if (!m_link->canModify())
        return;
    // A greyed box reads as false, so a click ticks it; it never cycles back to grey.
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    m_toggled = true;
}

void TDBCheckBoxNew::handleClick()
{
    if (!m_toggled)
        return;
    m_toggled = false;
    if (!m_afterClick) {
        m_pending = true;
        return;
    }
    // The box's write and the handler's writes are one change, so the windows
    // recalculate once for the click, after the handler.
    std::optional<Dataset::WriteBatch> batch;
    if (Dataset *dataset = m_link->dataSource())
        batch.emplace(*dataset);
    if (!m_link->write(checkState() == Qt::Checked))
        return;
    // Run a copy: the handler may replace itself or close the box's window.
    const std::function<void()> handler = m_afterClick;
    guard(m_link->prompter(), handler);
}

void TDBCheckBoxNew::focusOutEvent(QFocusEvent *event)
{
    writePending();
    QCheckBox::focusOutEvent(event);
}

void TDBCheckBoxNew::writePending()
{
    if (!m_pending)
        return;
    m_pending = false;
    if (m_link->canModify())
        m_link->write(checkState() == Qt::Checked);
}
