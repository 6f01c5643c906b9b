#pragma once

#include "ui/widgets/Prompter.h"

#include <QImage>
#include <QList>
#include <QPageSize>

#include <functional>

// Records every message and question and answers from a script; a question
// with no scripted answer left is answered Cancel, so a test never hangs.
class ScriptedPrompter : public Prompter {
public:
    struct Asked {
        // "message", "confirm", "storeOrDiscard", "changedElsewhere",
        // "deletedElsewhere", "importConflict", "saveFileName" (its text is the
        // suggested path), "openFileName" (its text is the folder) or
        // "printPage" (its text is the document's name)
        QString kind;
        Icon icon = Icon::Information;
        QString caption;
        QString text;
        // printPage: the paper the printer was set to first (QPageSize::key()).
        QString paper = {};
    };

    void script(Answer answer) { m_answers.append(answer); }
    // The answer of the next file question, to save or to open; none left
    // answers as Cancel does.
    void scriptFileName(const QString &path) { m_fileNames.append(path); }
    // The answer of the next import question and its "for all" box.
    void scriptConflict(Answer answer, bool forAll = false)
    {
        m_conflicts.append({answer, forAll});
    }
    // The answer of the next print question: printed on this paper, into
    // printed(); none left answers as Cancel does.
    void scriptPrinter(const QPageSize &paper) { m_printers.append(paper); }
    // The pages printed, each as pagePicture() makes it.
    const QList<QImage> &printed() const { return m_printed; }
    // A page painted as a printer of that paper would take it, at a resolution
    // that shows each line of text yet keeps a comparison quick.
    static QImage pagePicture(const QPageSize &paper,
                              const std::function<void(QPainter &, const QPageSize &)> &paint);
    // Runs while a message is up, as a person's click would in its nested
    // event loop (once; the hook is dropped after it ran).
    void whileMessageShows(std::function<void()> hook) { m_whileMessage = std::move(hook); }
    const QList<Asked> &asked() const { return m_asked; }
    QStringList texts() const;
    void clear()
    {
        m_asked.clear();
        m_answers.clear();
        m_fileNames.clear();
        m_conflicts.clear();
        m_printers.clear();
        m_printed.clear();
    }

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
    bool printPage(const QString &caption, const QString &documentName,
                   const QPageSize &initialPage,
                   const std::function<void(QPainter &, const QPageSize &)> &paint) override;

private:
    struct Conflict {
        Answer answer;
        bool forAll;
    };
    Answer next();
    QList<Asked> m_asked;
    QList<Answer> m_answers;
    QStringList m_fileNames;
    QList<Conflict> m_conflicts;
    QList<QPageSize> m_printers;
    QList<QImage> m_printed;
    std::function<void()> m_whileMessage;
};
