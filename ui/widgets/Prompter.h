#pragma once

// Every caption is the application's title.
#include "model/ProgramIdentity.h"

#include <QPageSize>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QPainter;

// Every message box and question of the program goes through this interface,
// handed to each window. The real one shows QMessageBox; tests script answers.
class Prompter {
public:
    enum class Icon { Information, Warning, Error };
    enum class Answer {
        Ok,
        Cancel,
        Store,
        Discard,
        Overwrite,
        Reload,
        StoreAsNew,
        Replace,
        KeepBoth,
        Skip
    };

    virtual ~Prompter() = default;

    // A message with an OK button.
    virtual void message(Icon icon, const QString &caption, const QString &text) = 0;
    // "Delete record?" and the like: OK or Cancel.
    virtual Answer confirm(const QString &caption, const QString &text) = 0;
    // Unsaved changes: Store, Discard or Cancel.
    virtual Answer storeOrDiscard(const QString &caption, const QString &text) = 0;
    // A design someone else changed while it was being edited: Overwrite,
    // Reload or Cancel. A prompter that cannot ask keeps the edit and writes
    // nothing, which loses no one's work.
    virtual Answer changedElsewhere(const QString &caption, const QString &text)
    {
        Q_UNUSED(caption);
        Q_UNUSED(text);
        return Answer::Cancel;
    }
    // A design someone else deleted while it was being edited: StoreAsNew or
    // Discard. A prompter that cannot ask keeps the edit (Cancel).
    virtual Answer deletedElsewhere(const QString &caption, const QString &text)
    {
        Q_UNUSED(caption);
        Q_UNUSED(text);
        return Answer::Cancel;
    }
    // The file to write something to, starting from suggestedPath; filter as
    // QFileDialog takes it ("PDF files (*.pdf)"). The empty text when the user
    // cancels; a prompter that cannot ask writes nothing.
    virtual QString saveFileName(const QString &caption, const QString &suggestedPath,
                                 const QString &filter)
    {
        Q_UNUSED(caption);
        Q_UNUSED(suggestedPath);
        Q_UNUSED(filter);
        return {};
    }
    // The file to read something from, starting in folder. The empty text
    // when the user cancels; a prompter that cannot ask opens nothing.
    virtual QString openFileName(const QString &caption, const QString &folder,
                                 const QString &filter)
    {
        Q_UNUSED(caption);
        Q_UNUSED(folder);
        Q_UNUSED(filter);
        return {};
    }
    // A design to import whose name a stored design has: Replace, KeepBoth
    // or Skip, forAll set when the answer holds for every name still to be
    // asked about. A prompter that cannot ask imports nothing (Cancel).
    virtual Answer importConflict(const QString &caption, const QString &text, bool &forAll)
    {
        Q_UNUSED(caption);
        Q_UNUSED(text);
        forAll = false;
        return Answer::Cancel;
    }
    // Prints one page through the system's print dialog, the printer set to
    // initialPage at first; documentName is what the print queue shows.
    // paint draws the page on painter, whose device is the whole sheet of the
    // printer's paper (its size given; the origin at the paper's top-left
    // corner, the logical DPI as the scale), as often as a preview needs it.
    // False when the user cancels; a prompter that cannot ask prints nothing.
    virtual bool printPage(const QString &caption, const QString &documentName,
                           const QPageSize &initialPage,
                           const std::function<void(QPainter &, const QPageSize &)> &paint)
    {
        Q_UNUSED(caption);
        Q_UNUSED(documentName);
        Q_UNUSED(initialPage);
        Q_UNUSED(paint);
        return false;
    }
};

class MessageBoxPrompter : public Prompter {
public:
    explicit MessageBoxPrompter(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    void message(Icon icon, const QString &caption, const QString &text) override;
    Answer confirm(const QString &caption, const QString &text) override;
    Answer storeOrDiscard(const QString &caption, const QString &text) override;
    Answer changedElsewhere(const QString &caption, const QString &text) override;
    Answer deletedElsewhere(const QString &caption, const QString &text) override;
    QString saveFileName(const QString &caption, const QString &suggestedPath,
                         const QString &filter) override;
    QString openFileName(const QString &caption, const QString &folder,
                         const QString &filter) override;
    Answer importConflict(const QString &caption, const QString &text, bool &forAll) override;
    // The preview first: what the page looks like on the paper is seen
    // before any is used, and its toolbar opens the print dialog.
    bool printPage(const QString &caption, const QString &documentName,
                   const QPageSize &initialPage,
                   const std::function<void(QPainter &, const QPageSize &)> &paint) override;

private:
    // The window may close before the prompter goes.
    QPointer<QWidget> m_parent;
};
