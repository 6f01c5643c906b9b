#include "store/SearchText.h"

#include <QTest>

#include <type_traits>

using namespace Qt::StringLiterals;

// The one way from a text to a search is through the check.
static_assert(!std::is_constructible_v<SearchText, QString>);
static_assert(!std::is_convertible_v<QString, SearchText>);

// What the design and equipment searches accept, checked once where the text
// comes in: the window's boxes and --search trim it, the sheet's --design is a
// name matched exactly and keeps its spaces.
class tst_SearchText : public QObject {
    Q_OBJECT

private slots:
    void check_data();
    void check();
};

void tst_SearchText::check_data()
{
    QTest::addColumn<bool>("exactName");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("searched"); // what runs, when it runs
    QTest::addColumn<QString>("problem");  // empty when it runs

    const QString controls = u"The search text may not contain control characters"_s;
    const QString tooLong = u"The search text may be at most 200 characters long"_s;
    const QString a200(200, u'a');
    // Each takes two UTF-16 units and is one character.
    const QString emoji = u"\U0001F6E1"_s;
    const auto typed = [](const char *tag, const QString &input, const QString &searched,
                          const QString &problem) {
        QTest::newRow(tag) << false << input << searched << problem;
    };
    const auto name = [](const char *tag, const QString &input, const QString &searched,
                         const QString &problem) {
        QTest::newRow(tag) << true << input << searched << problem;
    };

    typed("ends trimmed", u" \tStrik \n"_s, u"Strik"_s, QString());
    typed("inner spaces kept", u"Iron  Hull"_s, u"Iron  Hull"_s, QString());
    typed("only spaces: everything", u"   "_s, QString(), QString());
    // Their meaning is the pattern's (containsPattern), not the check's.
    typed("wildcards and backslash kept", u"10%_\\"_s, u"10%_\\"_s, QString());
    // A NUL ends the pattern the engine sees; alone it would match every design.
    typed("lone NUL", QString(QChar(0)), QString(), controls);
    typed("NUL inside", u"Strik"_s + QChar(0) + u"zzz"_s, QString(), controls);
    typed("delete", u"Str\x7fiker"_s, QString(), controls);
    typed("line break inside", u"Str\nike"_s, QString(), controls);
    typed("200 characters", a200, a200, QString());
    typed("201 characters", a200 + u'a', QString(), tooLong);
    typed("200 once trimmed", u' ' + a200 + u' ', a200, QString());
    typed("200 emoji", emoji.repeated(200), emoji.repeated(200), QString());
    typed("201 emoji", emoji.repeated(201), QString(), tooLong);
    typed("emoji and a control character", emoji.repeated(199) + u"\x01"_s, QString(), controls);

    name("name keeps its spaces", u" Strik "_s, u" Strik "_s, QString());
    name("tab at the end of a name", u"Strik\t"_s, QString(), controls);
    name("201 with a space", a200 + u' ', QString(), tooLong);
}

void tst_SearchText::check()
{
    QFETCH(bool, exactName);
    QFETCH(QString, input);
    QFETCH(QString, searched);
    QFETCH(QString, problem);

    const SearchTextCheck check =
        exactName ? SearchText::fromExactName(input) : SearchText::fromInput(input);
    QCOMPARE(check.problem, problem);
    QCOMPARE(check.search.has_value(), problem.isEmpty());
    if (check.search) {
        QCOMPARE(check.search->text(), searched);
        QCOMPARE(check.search->isEmpty(), searched.isEmpty());
    }
}

QTEST_GUILESS_MAIN(tst_SearchText)
#include "tst_searchtext.moc"
