// Replays every checked-in corpus file through its fuzz target, so an input
// that once crashed stays fixed in the ordinary build, without clang.
#include "FuzzTargets.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

using Entry = int (*)(const std::uint8_t *, std::size_t);
// The entry column carries a function pointer through QTest's data table, which needs the type
// known to Qt's metatype system.
Q_DECLARE_METATYPE(Entry)

class TestFuzzCorpus : public QObject {
    Q_OBJECT

private slots:
    void replay_data();
    void replay();
};

void TestFuzzCorpus::replay_data()
{
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<QString>("path");

    const std::pair<QString, Entry> targets[] = {
        {u"inifile"_s, fuzzIniFile}, {u"design"_s, fuzzDesign}, {u"designfile"_s, fuzzDesignFile}};
    for (const auto &[target, entry] : targets) {
        const QDir corpus(QStringLiteral(FUZZ_CORPUS_DIR) + u'/' + target);
        const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
        // Without this check, a wrong path or an empty folder would add no rows, and that target
        // would go unreplayed unnoticed.
        QVERIFY2(!files.isEmpty(), qPrintable(corpus.path() + u" holds no inputs"_s));
        for (const QString &file : files)
            QTest::addRow("%s/%s", qPrintable(target), qPrintable(file))
                << entry << corpus.filePath(file);
    }
}

void TestFuzzCorpus::replay()
{
    QFETCH(Entry, entry);
    QFETCH(QString, path);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray input = file.readAll();
    // The targets return 0 whenever they return at all, so what is really tested is that this call
    // comes back.
    QCOMPARE(
        entry(reinterpret_cast<const std::uint8_t *>(input.constData()), std::size_t(input.size())),
        0);
}

// The application object made here is the one foreignTable() finds, so it does not create its own.
QTEST_GUILESS_MAIN(TestFuzzCorpus)
#include "tst_fuzzcorpus.moc"
