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
        // "deletedElsewhere" or "saveFileName" (its text is the suggested path)
        QString kind;
        Icon icon = Icon::Information;
        QString caption;
        QString text;
    };

    void script(Answer answer) { m_answers.append(answer); }
    // The answer of the next file question; none left answers as Cancel does.
    void scriptFileName(const QString &path) { m_fileNames.append(path); }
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
    }

    void message(Icon icon, const QString &caption, const QString &text) override;
    Answer confirm(const QString &caption, const QString &text) override;
    Answer storeOrDiscard(const QString &caption, const QString &text) override;
    Answer changedElsewhere(const QString &caption, const QString &text) override;
    Answer deletedElsewhere(const QString &caption, const QString &text) override;
    QString saveFileName(const QString &caption, const QString &suggestedPath,
                         const QString &filter) override;

private:
    Answer next();
    QList<Asked> m_asked;
    QList<Answer> m_answers;
    QStringList m_fileNames;
    std::function<void()> m_whileMessage;
};
