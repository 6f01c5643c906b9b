#pragma once

#include "ui/widgets/Prompter.h"

#include <QList>

#include <functional>

// Records every message and question and answers from a script; a question
// with no scripted answer left is answered Cancel, so a test never hangs.
class ScriptedPrompter : public Prompter {
public:
    struct Asked {
        // "message", "confirm", "storeOrDiscard", "changedElsewhere",
        // "deletedElsewhere", "importConflict", "saveFileName" (its text is the
        // suggested path) or "openFileName" (its text is the folder)
        QString kind;
        Icon icon = Icon::Information;
        QString caption;
        QString text;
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
    std::function<void()> m_whileMessage;
};
