#include "ui/widgets/DBEdit.h"

#include "model/DesignRecord.h"
#include "ui/widgets/DataLink.h"

#include <QIntValidator>

DBEdit::DBEdit(QWidget *parent)
    : QLineEdit(parent), m_link(new DataLink(this, [this] { showField(); }))
{
    connect(this, &QLineEdit::textEdited, this, &DBEdit::writeText);
    showField();
}

void DBEdit::setDataSource(Dataset *dataset)
{
    m_link->setDataSource(dataset);
}

void DBEdit::setDataField(const QString &field)
{
    m_link->setDataField(field);
}

void DBEdit::setPrompter(Prompter *prompter)
{
    m_link->setPrompter(prompter);
}

void DBEdit::showField()
{
    setReadOnly(!m_link->canModify());
    const QString text = fieldToText(m_link->value());
    // Setting the same text again would move the cursor while the user types.
    if (text != this->text())
        setText(text);
}

void DBEdit::writeText(const QString &text)
{
    const auto *integers = qobject_cast<const QIntValidator *>(validator());
    if (!integers) {
        m_link->write(text);
        return;
    }
    if (text.trimmed().isEmpty()) {
        m_link->write(QVariant());
        return;
    }
    bool ok = false;
    const int number = integers->locale().toInt(text.trimmed(), &ok);
    // A sign typed on its way to a number is no value yet.
    if (ok)
        m_link->write(number);
}
