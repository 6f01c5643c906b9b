#include "ui/widgets/Prompter.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

void MessageBoxPrompter::message(Icon icon, const QString &caption, const QString &text)
{
    switch (icon) {
    case Icon::Information:
        QMessageBox::information(m_parent, caption, text);
        break;
    case Icon::Warning:
        QMessageBox::warning(m_parent, caption, text);
        break;
    case Icon::Error:
        QMessageBox::critical(m_parent, caption, text);
        break;
    }
}

Prompter::Answer MessageBoxPrompter::confirm(const QString &caption, const QString &text)
{
    const auto button = QMessageBox::question(
        m_parent, caption, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
    return button == QMessageBox::Ok ? Answer::Ok : Answer::Cancel;
}

Prompter::Answer MessageBoxPrompter::storeOrDiscard(const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, m_parent);
    QPushButton *store = box.addButton(QObject::tr("&Store"), QMessageBox::AcceptRole);
    QPushButton *discard = box.addButton(QObject::tr("&Discard"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(QObject::tr("&Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(store);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == store)
        return Answer::Store;
    if (box.clickedButton() == discard)
        return Answer::Discard;
    return Answer::Cancel;
}

Prompter::Answer MessageBoxPrompter::changedElsewhere(const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::NoButton, m_parent);
    QPushButton *overwrite = box.addButton(QObject::tr("&Overwrite"), QMessageBox::AcceptRole);
    QPushButton *reload = box.addButton(QObject::tr("&Reload"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(QObject::tr("&Cancel"), QMessageBox::RejectRole);
    // Neither Enter nor Escape replaces someone else's work.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == overwrite)
        return Answer::Overwrite;
    if (box.clickedButton() == reload)
        return Answer::Reload;
    return Answer::Cancel;
}

Prompter::Answer MessageBoxPrompter::deletedElsewhere(const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::NoButton, m_parent);
    QPushButton *storeAsNew =
        box.addButton(QObject::tr("Store as a &new design"), QMessageBox::AcceptRole);
    QPushButton *discard =
        box.addButton(QObject::tr("&Discard my changes"), QMessageBox::DestructiveRole);
    // Enter keeps the work; closing the box keeps editing.
    box.setDefaultButton(storeAsNew);
    box.exec();
    if (box.clickedButton() == storeAsNew)
        return Answer::StoreAsNew;
    if (box.clickedButton() == discard)
        return Answer::Discard;
    return Answer::Cancel;
}

QString MessageBoxPrompter::saveFileName(const QString &caption, const QString &suggestedPath,
                                         const QString &filter)
{
    QFileDialog dialog(m_parent, caption, suggestedPath, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without its extension still gets the one the filter names.
    const QString suffix = QFileInfo(suggestedPath).suffix();
    if (!suffix.isEmpty())
        dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
