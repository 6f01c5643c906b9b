#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <utility>

// The longest search text the program runs, in characters as the user sees
// them: an emoji counts one, though it takes two UTF-16 units. SQLite refuses
// a LIKE pattern of 50,000 bytes and more, and no name is anywhere near this long.
inline constexpr int MaxSearchLength = 200;

// How many UTF-16 units of `text` its first MaxSearchLength characters take:
// where a search box cuts what is pasted, never inside a character.
qsizetype searchTextLimit(QStringView text);

struct SearchTextCheck;

// A text the design and equipment searches can run: at most MaxSearchLength
// characters and no control character (a NUL ends the pattern the engine sees,
// so a lone NUL would match every design). It is checked once, where the text
// comes in, and every search takes this type, so no text reaches a query
// unchecked. '%' and '_' keep their LIKE meaning, a backslash matches itself
// (containsPattern). The empty text finds everything.
class SearchText {
public:
    SearchText() = default;

    // What the user typed in a search box or passed with --search, without the
    // white space at its ends, so a stray space never empties the result.
    static SearchTextCheck fromInput(const QString &input);
    // A design's Name as it is to be matched exactly afterwards (the record
    // sheet's --design): its spaces are part of it, so they are searched and
    // checked too.
    static SearchTextCheck fromExactName(const QString &name);

    const QString &text() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }

private:
    explicit SearchText(QString text) : m_text(std::move(text)) {}
    static SearchTextCheck checked(QString text);

    QString m_text;
};

// A text checked for a search: the search when it can run, otherwise why not,
// in words for the user ("The search text may be at most 200 characters long").
struct SearchTextCheck {
    std::optional<SearchText> search;
    QString problem;
};
