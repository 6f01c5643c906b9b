/*
 * Stands in for the user in tests: each message or question is first logged in m_asked, and a
 * question is then answered from a queue filled beforehand. Answers are used up in the order they
 * were scripted. Plain answers, file names, import conflicts and printers have separate queues, so
 * only the order within one queue matters.
 */
#include "support/ScriptedPrompter.h"

#include <QPainter>

#include <utility>

QStringList ScriptedPrompter::texts() const
{
    QStringList result;
    for (const Asked &a : m_asked)
        result.append(a.text);
    return result;
}

void ScriptedPrompter::message(Icon icon, const QString &caption, const QString &text)
{
    m_asked.append({QStringLiteral("message"), icon, caption, text});
    // The hook is moved out of the member before it runs, so a message raised inside it does not
    // start it again, and it may set a new hook for a later message. The entry is already logged,
    // so the hook can find it in asked().
    if (const std::function<void()> hook = std::exchange(m_whileMessage, {}))
        hook();
}

Prompter::Answer ScriptedPrompter::confirm(const QString &caption, const QString &text)
{
    m_asked.append({QStringLiteral("confirm"), Icon::Information, caption, text});
    return next();
}

Prompter::Answer ScriptedPrompter::storeOrDiscard(const QString &caption, const QString &text)
{
    m_asked.append({QStringLiteral("storeOrDiscard"), Icon::Information, caption, text});
    return next();
}

Prompter::Answer ScriptedPrompter::changedElsewhere(const QString &caption, const QString &text)
{
    m_asked.append({QStringLiteral("changedElsewhere"), Icon::Information, caption, text});
    return next();
}

Prompter::Answer ScriptedPrompter::deletedElsewhere(const QString &caption, const QString &text)
{
    m_asked.append({QStringLiteral("deletedElsewhere"), Icon::Information, caption, text});
    return next();
}

QString ScriptedPrompter::saveFileName(const QString &caption, const QString &suggestedPath,
                                       const QString &filter)
{
    Q_UNUSED(filter);
    m_asked.append({QStringLiteral("saveFileName"), Icon::Information, caption, suggestedPath});
    return m_fileNames.isEmpty() ? QString() : m_fileNames.takeFirst();
}

QString ScriptedPrompter::openFileName(const QString &caption, const QString &folder,
                                       const QString &filter)
{
    Q_UNUSED(filter);
    m_asked.append({QStringLiteral("openFileName"), Icon::Information, caption, folder});
    return m_fileNames.isEmpty() ? QString() : m_fileNames.takeFirst();
}

Prompter::Answer ScriptedPrompter::importConflict(const QString &caption, const QString &text,
                                                  bool &forAll)
{
    m_asked.append({QStringLiteral("importConflict"), Icon::Information, caption, text});
    // With nothing scripted forAll is set to false as well, so the caller's variable does not keep
    // an old value.
    const Conflict given =
        m_conflicts.isEmpty() ? Conflict{Answer::Cancel, false} : m_conflicts.takeFirst();
    forAll = given.forAll;
    return given.answer;
}

// One queue serves confirm, storeOrDiscard, changedElsewhere and deletedElsewhere, so an answer
// left over from a question that was not asked goes to the next of these, whatever its kind.
Prompter::Answer ScriptedPrompter::next()
{
    return m_answers.isEmpty() ? Answer::Cancel : m_answers.takeFirst();
}

QImage
ScriptedPrompter::pagePicture(const QPageSize &paper,
                              const std::function<void(QPainter &, const QPageSize &)> &paint)
{
    constexpr int Dpi = 100;
    QImage page(paper.sizePixels(Dpi), QImage::Format_RGB32);
    // QImage counts dots per metre, so 100 dpi becomes 100 / 0.0254, rounded to 3937. This keeps
    // fonts sized in points in scale with the page, which for Letter is 850 by 1100 pixels.
    page.setDotsPerMeterX(qRound(Dpi / 0.0254));
    page.setDotsPerMeterY(qRound(Dpi / 0.0254));
    // A new QImage holds undefined pixels; without the fill, two pictures of the same page could
    // differ.
    page.fill(Qt::white);
    QPainter painter(&page);
    paint(painter, paper);
    return page;
}

bool ScriptedPrompter::printPage(const QString &caption, const QString &documentName,
                                 const QPageSize &initialPage,
                                 const std::function<void(QPainter &, const QPageSize &)> &paint)
{
    m_asked.append(
        {QStringLiteral("printPage"), Icon::Information, caption, documentName, initialPage.key()});
    // Without a scripted printer paint is not called. Otherwise the page is made on the scripted
    // paper; initialPage is only logged.
    if (m_printers.isEmpty())
        return false;
    m_printed.append(pagePicture(m_printers.takeFirst(), paint));
    return true;
}
