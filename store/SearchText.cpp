/*
 * Turns raw text into a SearchText or a message saying why it cannot run. Both entry points end in
 * checked; only fromInput trims first, so there white space at the ends does not count towards the
 * limit.
 */
#include "store/SearchText.h"

#include <algorithm>
#include <utility>

qsizetype searchTextLimit(QStringView text)
{
    qsizetype characters = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair counts once, at its first half; a lone surrogate counts as a character
        // of its own.
        const bool secondHalf = text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate();
        if (!secondHalf && ++characters > MaxSearchLength)
            return i;
    }
    return text.size();
}

SearchTextCheck SearchText::fromInput(const QString &input)
{
    return checked(input.trimmed());
}

SearchTextCheck SearchText::fromExactName(const QString &name)
{
    return checked(name);
}

SearchTextCheck SearchText::checked(QString text)
{
    if (searchTextLimit(text) < text.size())
        return {std::nullopt, QStringLiteral("The search text may be at most %1 characters long")
                                  .arg(MaxSearchLength)};
    if (std::any_of(text.begin(), text.end(),
                    [](QChar c) { return c.category() == QChar::Other_Control; }))
        return {std::nullopt, QStringLiteral("The search text may not contain control characters")};
    return {SearchText(std::move(text)), QString()};
}
