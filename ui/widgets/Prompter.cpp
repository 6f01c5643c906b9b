/*
 * Asks the user through modal dialogs and turns the button clicked into an Answer. Each question
 * builds its box on the stack, runs it with exec and then compares clickedButton with the buttons
 * it added, since custom buttons have no standard code to return. The comparisons have to come
 * after exec and before the box goes, because the box owns its buttons. Message boxes go through
 * PlainMessageBox, file names come from QFileDialog, and printing is passed on to the late parts.
 * If the parent window is gone, m_parent is null and the dialogs open without a parent.
 */
#include "ui/widgets/Prompter.h"

#include "ui/late/LateParts.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>

namespace {

// The texts quote names of designs and files, which may hold anything; a
// name that looks like markup must show as typed, not as markup. The box
// would otherwise guess (Qt::AutoText).
class PlainMessageBox : public QMessageBox {
public:
    // The format may be set after the text because nothing is shown before exec. A design named
    // "<b>Hull</b>" then appears with its tags.
    PlainMessageBox(Icon icon, const QString &caption, const QString &text, StandardButtons buttons,
                    QWidget *parent)
        : QMessageBox(icon, caption, text, buttons, parent)
    {
        setTextFormat(Qt::PlainText);
    }
};

} // namespace

void MessageBoxPrompter::message(Icon icon, const QString &caption, const QString &text)
{
    QMessageBox::Icon shown = QMessageBox::Information;
    // There is no default case, so a compiler can warn when a new Icon value is not mapped here.
    switch (icon) {
    case Icon::Information:
        break;
    case Icon::Warning:
        shown = QMessageBox::Warning;
        break;
    case Icon::Error:
        shown = QMessageBox::Critical;
        break;
    }
    PlainMessageBox box(shown, caption, text, QMessageBox::Ok, m_parent);
    box.exec();
}

Prompter::Answer MessageBoxPrompter::confirm(const QString &caption, const QString &text)
{
    PlainMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                        m_parent);
    // Enter pressed without thinking cancels, so the action asked about needs a deliberate OK.
    box.setDefaultButton(QMessageBox::Cancel);
    // Any result other than OK counts as Cancel, closing the box included.
    return box.exec() == QMessageBox::Ok ? Answer::Ok : Answer::Cancel;
}

Prompter::Answer MessageBoxPrompter::storeOrDiscard(const QString &caption, const QString &text)
{
    PlainMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, m_parent);
    QPushButton *store = box.addButton(QObject::tr("&Store"), QMessageBox::AcceptRole);
    QPushButton *discard = box.addButton(QObject::tr("&Discard"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(QObject::tr("&Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(store);
    // Escape and closing the box count as a click on Cancel, so neither of them discards the
    // changes.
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
    PlainMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::NoButton, m_parent);
    QPushButton *overwrite = box.addButton(QObject::tr("&Overwrite"), QMessageBox::AcceptRole);
    QPushButton *reload = box.addButton(QObject::tr("&Reload"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(QObject::tr("&Cancel"), QMessageBox::RejectRole);
    // Neither Enter nor Escape replaces someone else's work.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    // Only a click on Overwrite or Reload gives up one of the two versions; every other way out
    // ends in Cancel below.
    if (box.clickedButton() == overwrite)
        return Answer::Overwrite;
    if (box.clickedButton() == reload)
        return Answer::Reload;
    return Answer::Cancel;
}

Prompter::Answer MessageBoxPrompter::deletedElsewhere(const QString &caption, const QString &text)
{
    PlainMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::NoButton, m_parent);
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
    // The suffix comes from the suggested path: with "ship.pdf" suggested, a typed "copy" comes
    // back as "copy.pdf", while "copy.txt" stays as typed. A suggestion without an extension adds
    // none.
    if (!suffix.isEmpty())
        dialog.setDefaultSuffix(suffix);
    // The check for an empty list also protects constFirst below, which needs at least one entry.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString MessageBoxPrompter::openFileName(const QString &caption, const QString &folder,
                                         const QString &filter)
{
    return QFileDialog::getOpenFileName(m_parent, caption, folder, filter);
}

// Asks about one name clash; the caller has to honour forAll itself for the remaining designs, as
// nothing is remembered here between calls.
Prompter::Answer MessageBoxPrompter::importConflict(const QString &caption, const QString &text,
                                                    bool &forAll)
{
    PlainMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, m_parent);
    QPushButton *replace = box.addButton(QObject::tr("&Replace"), QMessageBox::DestructiveRole);
    QPushButton *keepBoth = box.addButton(QObject::tr("&Keep both"), QMessageBox::AcceptRole);
    QPushButton *skip = box.addButton(QObject::tr("&Skip"), QMessageBox::RejectRole);
    QPushButton *cancel = box.addButton(QObject::tr("&Cancel"), QMessageBox::RejectRole);
    // The box owns the check box once it is set.
    auto *all = new QCheckBox(QObject::tr("Do this for &all remaining designs"));
    box.setCheckBox(all);
    // Enter loses no design, stored or imported; Escape imports nothing.
    box.setDefaultButton(keepBoth);
    // Skip and Cancel both have the reject role, so the box could not tell by itself which of them
    // Escape means.
    box.setEscapeButton(cancel);
    box.exec();
    // Set on every path, so a value left over from an earlier question does not survive.
    forAll = false;
    Answer answer = Answer::Cancel;
    if (box.clickedButton() == replace)
        answer = Answer::Replace;
    else if (box.clickedButton() == keepBoth)
        answer = Answer::KeepBoth;
    else if (box.clickedButton() == skip)
        answer = Answer::Skip;
    // A ticked check box does not count with Cancel: forAll stays false, and the caller has to act
    // on the answer itself. The check box is read here, while the box that owns it still exists.
    if (answer != Answer::Cancel)
        forAll = all->isChecked();
    return answer;
}

// Hands over the arguments as they are and returns the result unchanged. paint is passed by
// reference, so what it captures has to stay alive until this call returns.
bool MessageBoxPrompter::printPage(const QString &caption, const QString &documentName,
                                   const QPageSize &initialPage,
                                   const std::function<void(QPainter &, const QPageSize &)> &paint)
{
    // Qt Print Support is one of the late parts, loaded the first time.
    return lateParts().printPage(m_parent, caption, documentName, initialPage, paint);
}
