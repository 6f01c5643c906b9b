/*
 * Shows a field's value as label text; the link calls showField() for every refresh, and nothing
 * is ever written back.
 */
#include "ui/widgets/DBText.h"

#include "model/DesignRecord.h"
#include "ui/widgets/DataLink.h"

DBText::DBText(QWidget *parent)
    : QLabel(parent), m_link(new DataLink(this, [this] { showField(); }))
{
}

void DBText::setDataSource(Dataset *dataset)
{
    m_link->setDataSource(dataset);
}

void DBText::setDataField(const QString &field)
{
    m_link->setDataField(field);
}

void DBText::showField()
{
    setText(fieldToText(m_link->value()));
}
