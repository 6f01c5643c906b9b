#include "ui/widgets/DBComboBox.h"

#include "model/DesignRecord.h"
#include "ui/widgets/DataLink.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

DBComboBox::DBComboBox(QWidget *parent)
    : QComboBox(parent), m_link(new DataLink(this, [this] { showField(); }))
{
    setEditable(true);
    // Typed text is the field's value, not a new item of the list, and it is
    // written as typed: completing it would write text the user never chose.
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    connect(lineEdit(), &QLineEdit::textEdited, m_link, &DataLink::write);
    // A pick from the list (by mouse, wheel or arrow key) or Return.
    connect(this, &QComboBox::activated, this, &DBComboBox::writePick);
    showField();
}

void DBComboBox::setDataSource(Dataset *dataset)
{
    m_link->setDataSource(dataset);
}

void DBComboBox::setDataField(const QString &field)
{
    m_link->setDataField(field);
}

void DBComboBox::setPrompter(Prompter *prompter)
{
    m_link->setPrompter(prompter);
}

void DBComboBox::showPopup()
{
    if (m_link->canModify())
        QComboBox::showPopup();
}

void DBComboBox::keyPressEvent(QKeyEvent *event)
{
    if (!m_link->canModify()) {
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            event->ignore();
            return;
        default:
            break;
        }
    }
    QComboBox::keyPressEvent(event);
}

void DBComboBox::wheelEvent(QWheelEvent *event)
{
    if (!m_link->canModify()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void DBComboBox::showField()
{
    // A .ui file may turn the editing off; the box then has no line edit.
    if (QLineEdit *edit = lineEdit())
        edit->setReadOnly(!m_link->canModify());
    const QString text = fieldToText(m_link->value());
    if (text == currentText())
        return;
    setCurrentIndex(findText(text, Qt::MatchExactly));
    if (currentText() != text)
        setEditText(text);
}

void DBComboBox::writePick()
{
    // Return in an unchanged box is no change of the row.
    const QString text = currentText();
    if (m_link->canModify() && text != fieldToText(m_link->value()))
        m_link->write(text);
}
