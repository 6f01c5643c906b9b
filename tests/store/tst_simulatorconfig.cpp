/*
 * Tests reading and writing an INI file byte by byte, and loading the simulator's settings from
 * such a file. The first group drives IniFile directly; the second calls ReadConfig with a
 * callback that collects the warnings, then compares warnings, settings and what is left on disk.
 * Data functions supply the rows, and some of them also create the folders, links and pipes their
 * rows point at. The test functions share one temporary folder and keep out of each other's way by
 * using different file names. The full-disk test also mounts a small disk below that folder and is
 * skipped where the mount fails.
 */
#include "store/IniFile.h"
#include "store/SimulatorConfig.h"
#include "store/StoreError.h"
#include "support/TmpfsDisk.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

using namespace Qt::StringLiterals;

namespace {

// The warnings name the file by this fixed relative spelling, whatever path the test passes to
// ReadConfig, so the expected text does not depend on the temporary folder.
const QString NotFound = u"..\\Kalvoran.INI not found, default one created."_s;

// The version is inserted as it was read, one character for each byte; a file without a version
// key is reported as "0.0". The bare carriage return is part of the expected text.
QString mismatch(const QString &version)
{
    return u"INI file version mismatch detected (INI file is version "_s + version +
           u")!\rBetter have a look at ..\\Kalvoran.INI"_s;
}

// The file a fresh installation must end up with, byte for byte.
const QByteArray DefaultFile = "[General]\r\n"
                               "Version=v2\xDF\r\n"
                               "\r\n"
                               "[SpriteAmount]\r\n"
                               "EffectSprites=5\r\n"
                               "MechSprites=4\r\n"
                               "GroundSprites=16\r\n"
                               "\r\n"
                               "[Directories]\r\n"
                               "Sprites=..\\Sprites\\\r\n"
                               "Audio=..\\Audio\\Default\\\r\n"_ba;

// A failed check in here returns from this helper alone: the test is marked as failed, but its
// caller runs on. The bytes reach the disk when the QFile is destroyed at the end, so the file is
// complete once the call returns.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A file that cannot be opened gives the same empty result as an empty file, so a test that must
// tell the two apart has to ask for existence as well.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A rewrite with identical bytes would still move the time, so both are
// checked; the time is set far back to make a rewrite visible at once.
const QDateTime LongAgo = QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);

// Must run after the last write of the test's own, which would move the time again. ReadWrite
// opens without truncating, where WriteOnly would empty the file just written; setFileTime needs
// the file to be open.
void ageFile(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(LongAgo, QFileDevice::FileModificationTime));
}

// The contents behind a junk line that brings the file to exactly size bytes,
// so only a reader that takes in the whole file finds them.
QByteArray paddedTo(qint64 size, const QByteArray &contents)
{
    // The 2 is the line end after the semicolons. For the 10 bytes of "[s]\r\nk=1\r\n" and a size
    // of 100 this gives 88 semicolons, 2 bytes of line end and the 10 bytes. The contents must be
    // at least 2 bytes shorter than the size.
    return QByteArray(size - contents.size() - 2, ';') + "\r\n"_ba + contents;
}

// Turns the settings into one list so that a single comparison covers the five fields and a
// failure prints the differing text. The expected lists in the data rows must keep this order:
// effect, mech and ground sprites, then the two folders.
QStringList describe(const ConfigSettings &s)
{
    return {QString::number(s.EffectSprites), QString::number(s.MechSprites),
            QString::number(s.GroundSprites), s.Sprites, s.Audio};
}

} // namespace

// Each private slot is run by Qt Test as a test function, and the slot of the same name ending in
// _data is run once before it to fill its table of rows.
class TestSimulatorConfig : public QObject {
    Q_OBJECT

private slots:
    void iniReadsLikeProfileFunctions_data();
    void iniReadsLikeProfileFunctions();
    void iniWriteKeepsOtherLines_data();
    void iniWriteKeepsOtherLines();
    void iniLeavesOversizeFileAlone();

    void missingFileCreatesDefaultFile();
    void existingFileIsOnlyRead_data();
    void existingFileIsOnlyRead();
    void settingsComeFromOneReading();
    void integerValues_data();
    void integerValues();
    void unwritableLocationGivesDefaults_data();
    void unwritableLocationGivesDefaults();
    void unreadableFileGivesDefaults_data();
    void unreadableFileGivesDefaults();
    void fullDiskKeepsTheFile_data();
    void fullDiskKeepsTheFile();
    void defaultPathIsInParentOfWorkingFolder();

private:
    // Lives as long as the test object, so nodes made by a data function are still there when its
    // rows run. It is removed with its contents at the end.
    QTemporaryDir m_dir;
};

// Sections and keys are matched without regard to case, and the first match wins. The _ba literals
// carry their length, so a row may hold a zero byte without being cut off there.
void TestSimulatorConfig::iniReadsLikeProfileFunctions_data()
{
    QTest::addColumn<QByteArray>("file"); // null: no file at all
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QString General = u"General"_s, Version = u"Version"_s, s = u"s"_s, k = u"k"_s;
    const QString none = u"<default>"_s;

    QTest::newRow("missing file") << QByteArray() << General << Version << none;
    QTest::newRow("latin-1 byte") << "[General]\r\nVersion=v2\xDF\r\n"_ba << General << Version
                                  << u"v2\u00DF"_s;
    QTest::newRow("LF, no final newline") << "[a]\nk=1\n[s]\nk=2"_ba << s << k << u"2"_s;
    QTest::newRow("letter case") << "[GeNeRaL]\r\nVERSION=x\r\n"_ba << u"general"_s << u"version"_s
                                 << u"x"_s;
    // Blanks go from around the section name, the key and the value, but the one inside "v 2"
    // stays.
    QTest::newRow("blanks trimmed")
        << "  [ General ]  \r\n\t Version \t=  v 2 \t\r\n"_ba << General << Version << u"v 2"_s;
    // One pair of quotes is taken off after trimming, which is how a value can keep blanks at its
    // ends: the result is " a b " with both outer blanks.
    QTest::newRow("quotes dropped") << "[s]\r\nk=\" a b \"\r\n"_ba << s << k << u" a b "_s;
    QTest::newRow("first duplicate key") << "[s]\r\nk=1\r\nk=2\r\n"_ba << s << k << u"1"_s;
    QTest::newRow("first duplicate section")
        << "[s]\r\nk=1\r\n[S]\r\nk=2\r\nj=3\r\n"_ba << s << k << u"1"_s;
    // The search ends with the first section that matches, even if the key is not in it: j stands
    // in the second block only, so the default comes back.
    QTest::newRow("later duplicate section unseen")
        << "[s]\r\nk=1\r\n[S]\r\nk=2\r\nj=3\r\n"_ba << s << u"j"_s << none;
    QTest::newRow("key before any section") << "k=1\r\n[s]\r\nj=2\r\n"_ba << s << k << none;
    QTest::newRow("key of the next section") << "[s]\r\n[t]\r\nk=2\r\n"_ba << s << k << none;
    // Bytes come back as they are: no UTF-8 decoding, no halved backslashes.
    QTest::newRow("garbage around")
        << "\x00\xFF junk\r\n[s]\r\nno equals here\r\n\x01\x02=\x03\r\nk=\xC3\x9F\\\\x\\\r\n"_ba
        << s << k << u"\u00C3\u009F\\\\x\\"_s;
    // Without skipping the three mark bytes the first line would not read as a section, and k
    // would count as a key before any section.
    QTest::newRow("byte order mark") << "\xEF\xBB\xBF[s]\r\nk=1\r\n"_ba << s << k << u"1"_s;
}

void TestSimulatorConfig::iniReadsLikeProfileFunctions()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    const QString path = m_dir.filePath(u"read.ini"_s);
    // The rows share one file name, so the file of the row before has to go, or a row with a null
    // file would read that one.
    QFile::remove(path);
    if (!file.isNull())
        writeFile(path, file);

    // The default is a text that no row stores, so a key that was not found cannot be mistaken for
    // an empty value.
    QCOMPARE(IniFile(path, u"read.ini"_s).readString(section, key, u"<default>"_s), expected);
}

void TestSimulatorConfig::iniWriteKeepsOtherLines_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // Only the value of the first matching line changes: "VERSION = old ; x" keeps its spelling
    // and the blanks around the equals sign, while "; x" goes as part of the old value. The
    // duplicate below and the raw \xFF byte stay, and ß is written as the single byte \xDF.
    QTest::newRow("replace first of duplicates, keep spelling")
        << "; note \xFF\n[general]\nVERSION = old ; x\nVersion=dup\n[x]\n"_ba << u"General"_s
        << u"Version"_s << u"v2\u00DF"_s
        << "; note \xFF\n[general]\nVERSION = v2\xDF\nVersion=dup\n[x]\n"_ba;
    // The key joins the end of its section's lines, above the blank line that sets off the next
    // section, and takes over the file's CRLF.
    QTest::newRow("new key before the blank line")
        << "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n"_ba << u"a"_s << u"z"_s << u"..\\S\\"_s
        << "[a]\r\nx=1\r\nz=..\\S\\\r\n\r\n[b]\r\ny=2\r\n"_ba;
    // The last line must first get its missing line end, or the result would be "x=1z=2". The new
    // line ends in LF like the rest of the file.
    QTest::newRow("new key after a last line without newline")
        << "[a]\nx=1"_ba << u"a"_s << u"z"_s << u"2"_s << "[a]\nx=1\nz=2\n"_ba;
    // Three things are added in order: the line end missing after x=1, a blank line, then the
    // section with its key, all with the CRLF found in the file.
    QTest::newRow("new section after a blank line")
        << "junk\r\n[a]\r\nx=1"_ba << u"b"_s << u"y"_s << u"2"_s
        << "junk\r\n[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n"_ba;
    QTest::newRow("new section, blank line already there")
        << "[a]\nx=1\n\n"_ba << u"b"_s << u"y"_s << u"2"_s << "[a]\nx=1\n\n[b]\ny=2\n"_ba;
}

void TestSimulatorConfig::iniWriteKeepsOtherLines()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    const QString path = m_dir.filePath(u"write.ini"_s);
    writeFile(path, before);
    IniFile ini(path, u"write.ini"_s);
    ini.writeString(section, key, value);

    QCOMPARE(readFile(path), after);
    // The same object is asked again, so a write must also show in what it returns afterwards, not
    // just on disk.
    QCOMPARE(ini.readString(section, key, {}), value);
}

void TestSimulatorConfig::iniLeavesOversizeFileAlone()
{
    const QString path = m_dir.filePath(u"oversize.ini"_s);
    // One byte past the limit is the smallest size that is refused; the valid key at the very end
    // shows that the default below comes from the size and not from a missing key.
    const QByteArray file = paddedTo(IniFile::MaxFileSize + 1, "[s]\r\nk=1\r\n"_ba);
    writeFile(path, file);
    ageFile(path);

    IniFile ini(path, u"oversize.ini"_s);
    QVERIFY(ini.tooLarge());
    QCOMPARE(ini.readString(u"s"_s, u"k"_s, u"<default>"_s), u"<default>"_s);
    QString error;
    // Writing has to be refused too: an object that did not take in the old contents could only
    // write a file without them. If nothing is thrown, error stays empty and the comparison below
    // fails.
    try {
        ini.writeString(u"s"_s, u"k"_s, u"2"_s);
    } catch (const ConfigError &e) {
        error = e.message();
    }

    QCOMPARE(error, u"Unable to write to oversize.ini"_s);
    QCOMPARE(readFile(path), file);
    QCOMPARE(QFileInfo(path).lastModified(), LongAgo);
}

void TestSimulatorConfig::missingFileCreatesDefaultFile()
{
    const QString path = m_dir.filePath(u"fresh.ini"_s);
    QStringList warnings;
    // Starts as true, so it proves nothing unless the callback ran; the comparison of the warnings
    // makes sure that it ran exactly once.
    bool existedDuringWarning = true;
    const ConfigSettings settings = ReadConfig(path, [&](const QString &warning) {
        warnings << warning;
        existedDuringWarning = QFile::exists(path);
    });

    QCOMPARE(warnings, QStringList{NotFound});
    // The warning says the file was made, so it is there by then.
    QVERIFY(existedDuringWarning);
    QCOMPARE(readFile(path), DefaultFile);
    QCOMPARE(describe(settings), describe(ConfigSettings()));
    // The check above would still pass if the built-in defaults changed together with the result.
    // This one pins them to literal values, the same as those in DefaultFile.
    QCOMPARE(describe(settings),
             QStringList({u"5"_s, u"4"_s, u"16"_s, u"..\\Sprites\\"_s, u"..\\Audio\\Default\\"_s}));
}

void TestSimulatorConfig::existingFileIsOnlyRead_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QStringList>("settings");

    const QStringList defaults = describe(ConfigSettings());
    const QStringList custom{u"7"_s, u"3"_s, u"32"_s, u"D:\\Art\\"_s, u"..\\Audio\\Loud\\"_s};
    const QByteArray values = "[SpriteAmount]\r\nEffectSprites=7\r\nMechSprites=3\r\n"
                              "GroundSprites=32\r\n[Directories]\r\nSprites=D:\\Art\\\r\n"
                              "Audio=..\\Audio\\Loud\\\r\n"_ba;

    QTest::newRow("current version")
        << "[General]\r\nVersion=v2\xDF\r\n"_ba + values << QStringList() << custom;
    // Folds several liberties into one file that must read the same as the tidy one: other letter
    // case, keys in another order, LF ends, none after the last line, and duplicates of which the
    // first counts (v2ß before v1, 32 before 1).
    QTest::newRow("hand-edited")
        << "\xFF\xFE garbage\n[general]\nversion = v2\xDF\nVersion=v1\n[spriteamount]\n"
           "mechsprites=3\nEffectSprites = 7\nnonsense\nGroundSprites=32\nGroundSprites=1\n"
           "[DIRECTORIES]\n  Audio\t= ..\\Audio\\Loud\\\nSprites=D:\\Art\\"_ba
        << QStringList() << custom;
    // A wrong version only warns; the settings are still taken from the file, as the custom list
    // shows.
    QTest::newRow("version lacks third character")
        << "[General]\r\nVersion=v2\r\n"_ba + values << QStringList{mismatch(u"v2"_s)} << custom;
    QTest::newRow("capital V") << "[General]\r\nVersion=V2\xDF\r\n"_ba + values
                               << QStringList{mismatch(u"V2\u00DF"_s)} << custom;
    // In UTF-8 the ß takes two bytes, C3 9F, which are read as two characters. The version
    // therefore differs from the expected one, and the warning shows both characters.
    QTest::newRow("version saved as UTF-8") << "[General]\r\nVersion=v2\xC3\x9F\r\n"_ba + values
                                            << QStringList{mismatch(u"v2\u00C3\u009F"_s)} << custom;
    QTest::newRow("no version key") << "[General]\r\nVersio=v2\xDF\r\n"_ba + values
                                    << QStringList{mismatch(u"0.0"_s)} << custom;
    // An empty file is an existing file: it brings the version warning, not the one about a
    // missing file, and is not filled with the defaults.
    QTest::newRow("empty file") << ""_ba << QStringList{mismatch(u"0.0"_s)} << defaults;
    const QByteArray current = "[General]\r\nVersion=v2\xDF\r\n"_ba + values;
    // Together with the next row this fixes the limit to the byte: MaxFileSize itself is still
    // read in full, one more is not read at all.
    QTest::newRow("at the size limit")
        << paddedTo(IniFile::MaxFileSize, current) << QStringList() << custom;
    QTest::newRow("one byte over the size limit")
        << paddedTo(IniFile::MaxFileSize + 1, current)
        << QStringList{u"..\\Kalvoran.INI is larger than 1 MB and was not read: default settings "
                       u"are used."_s}
        << defaults;
}

void TestSimulatorConfig::existingFileIsOnlyRead()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, warnings);
    QFETCH(QStringList, settings);

    const QString path = m_dir.filePath(u"existing.ini"_s);
    writeFile(path, file);
    ageFile(path);

    QStringList shown;
    const ConfigSettings read = ReadConfig(path, [&](const QString &w) { shown << w; });

    QCOMPARE(shown, warnings);
    QCOMPARE(describe(read), settings);
    // Whatever the warning, an existing file must keep both its bytes and its old time.
    QCOMPARE(readFile(path), file);
    QCOMPARE(QFileInfo(path).lastModified(), LongAgo);
}

// The user may leave the version warning open while the simulator rewrites
// the file; the settings must still be those of the file the warning was about.
void TestSimulatorConfig::settingsComeFromOneReading()
{
    const QString path = m_dir.filePath(u"changing.ini"_s);
    writeFile(path, "[General]\r\nVersion=v1\r\n[SpriteAmount]\r\nEffectSprites=7\r\n"_ba);

    QStringList shown;
    const ConfigSettings read = ReadConfig(path, [&](const QString &w) {
        shown << w;
        // Replaces the file in the middle of ReadConfig. DefaultFile says EffectSprites=5, so a
        // second reading after the warning would give 5 where the first file has 7.
        writeFile(path, DefaultFile);
    });

    QCOMPARE(shown, QStringList{mismatch(u"v1"_s)});
    QCOMPARE(read.EffectSprites, 7);
}

// The rows expecting 5 are refused values: 5 is the default for EffectSprites, and a number that
// does not parse as a whole gives way to it.
void TestSimulatorConfig::integerValues_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected");

    QTest::newRow("hex") << "0x10"_ba << 16;
    QTest::newRow("hex, capital X, mixed case digits") << "0XfF"_ba << 255;
    // The top of the int range, 2147483647, must still be accepted in hex.
    QTest::newRow("largest hex") << "0x7FFFFFFF"_ba << INT_MAX;
    QTest::newRow("decimal") << "42"_ba << 42;
    QTest::newRow("negative") << "-3"_ba << -3;
    QTest::newRow("letters") << "abc"_ba << 5;
    QTest::newRow("bare prefix") << "0x"_ba << 5;
    QTest::newRow("trailing letters") << "12abc"_ba << 5;
    // Qt's own base 16 conversion accepts a 0x prefix and a sign, so stripping one prefix and
    // passing on the rest would turn this row into 16 and the next into -1. Both must be refused.
    QTest::newRow("prefix twice") << "0x0x10"_ba << 5;
    QTest::newRow("sign after prefix") << "0x-1"_ba << 5;
    QTest::newRow("beyond int") << "99999999999"_ba << 5;
    QTest::newRow("empty") << ""_ba << 5;
}

void TestSimulatorConfig::integerValues()
{
    QFETCH(QByteArray, value);
    QFETCH(int, expected);

    const QString path = m_dir.filePath(u"integer.ini"_s);
    writeFile(path, "[General]\r\nVersion=v2\xDF\r\n[SpriteAmount]\r\nEffectSprites="_ba + value +
                        "\r\n"_ba);
    QStringList shown;
    const ConfigSettings read = ReadConfig(path, [&](const QString &w) { shown << w; });

    QCOMPARE(read.EffectSprites, expected);
    // The version matches, so a warning could only come from the number: a bad one is replaced
    // silently.
    QCOMPARE(shown, QStringList());
}

void TestSimulatorConfig::unwritableLocationGivesDefaults_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");

    // The folder's write bits do not stop root; the window test has a cause
    // that does.
    const QString readOnly = m_dir.filePath(u"read-only"_s);
    QVERIFY(QDir().mkpath(readOnly));
    // Reading and entering stay allowed, so the missing file can be looked for and only creating
    // it fails.
    QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner));
    if (::geteuid() != 0)
        QTest::newRow("read-only folder")
            << readOnly + u"/Kalvoran.INI"_s << u"Permission denied"_s;
    const QString plainFile = m_dir.filePath(u"plain-file"_s);
    writeFile(plainFile, "not a folder"_ba);
    QTest::newRow("parent is a file") << plainFile + u"/Kalvoran.INI"_s << u"Not a directory"_s;
    QTest::newRow("parent missing")
        << m_dir.filePath(u"no-such-folder/Kalvoran.INI"_s) << u"No such file or directory"_s;
    QTest::newRow("path is a folder") << m_dir.path() << u"it is a folder"_s;
    const QString notRegular =
        u"it is not a regular file (a device, pipe or socket); it is left as it is"_s;
    // A device that never ends must not be read until memory runs out.
    const QString endless = m_dir.filePath(u"endless.ini"_s);
    // The link is a node of its own in the test folder, so the test can check afterwards that it
    // was neither followed and replaced nor removed.
    QVERIFY(QFile::link(u"/dev/zero"_s, endless));
    QTest::newRow("path is an endless device") << endless << notRegular;
    // Reading a pipe would wait for a writer forever, and writing it would put
    // a plain file in its place.
    const QString pipe = m_dir.filePath(u"pipe.ini"_s);
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    QTest::newRow("path is a pipe") << pipe << notRegular;
}

// The file is the simulator's, not ours: a place where it cannot be kept is
// said once, with where and why, and the defaults stand in for it.
void TestSimulatorConfig::unwritableLocationGivesDefaults()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    // lstat looks at the node itself, so for endless.ini it reports a link, not the device behind
    // it. The result -1 means that nothing is there, which must also stay so for the rows where no
    // file can be made.
    const auto kindOfNode = [&path] {
        struct stat status {};
        return ::lstat(QFile::encodeName(path).constData(), &status) == 0
                   ? int(status.st_mode & S_IFMT)
                   : -1;
    };
    const int kindBefore = kindOfNode();

    QStringList shown;
    const ConfigSettings read = ReadConfig(path, [&](const QString &w) { shown << w; });

    // The whole list is compared, so the warning that a default file was created must not appear
    // beside this one.
    QCOMPARE(shown, QStringList{u"..\\Kalvoran.INI could not be created at %1: %2; the default "
                                u"settings are used."_s.arg(path, reason)});
    QCOMPARE(describe(read), describe(ConfigSettings()));
    QCOMPARE(kindOfNode(), kindBefore);
}

void TestSimulatorConfig::unreadableFileGivesDefaults_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");

    // Root reads a file whatever its permission bits, so this row would not fail as expected
    // there.
    if (::geteuid() != 0) {
        const QString locked = m_dir.filePath(u"locked.ini"_s);
        writeFile(locked, DefaultFile);
        QVERIFY(QFile::setPermissions(locked, QFile::WriteOwner));
        QTest::newRow("no read permission") << locked << u"Permission denied"_s;
    }
    // A regular file whose first byte cannot be read, whoever asks: the
    // reader's own memory at address 0.
    const QString failing = m_dir.filePath(u"failing.ini"_s);
    QVERIFY(QFile::link(u"/proc/self/mem"_s, failing));
    QTest::newRow("read fails") << failing << u"Input/output error"_s;
}

// Read as empty, the file would bring a version warning that blames its
// contents, and a start-up that writes nothing over it.
void TestSimulatorConfig::unreadableFileGivesDefaults()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);

    QStringList shown;
    const ConfigSettings read = ReadConfig(path, [&](const QString &w) { shown << w; });

    QCOMPARE(shown, QStringList{u"..\\Kalvoran.INI could not be read at %1: %2; the default "
                                u"settings are used."_s.arg(path, reason)});
    QCOMPARE(describe(read), describe(ConfigSettings()));
    // QFileInfo follows the link, so in both rows the path leads to a regular file: the failure
    // comes from reading it, not from the kind of node.
    QVERIFY(QFileInfo(path).isFile());
}

void TestSimulatorConfig::fullDiskKeepsTheFile_data()
{
    QTest::addColumn<QByteArray>("before"); // null: no file yet

    QTest::newRow("missing file") << QByteArray();
    QTest::newRow("existing file") << DefaultFile;
}

// A failed write must leave the file as it was, or missing, so that the next
// start still finds the real settings or writes the defaults again; the user
// hears that the file could not be written, not that its version is "0.0".
void TestSimulatorConfig::fullDiskKeepsTheFile()
{
    QFETCH(QByteArray, before);

    // The row's tag is part of the folder name, which gives each row a mount point of its own.
    const TmpfsDisk disk(m_dir.filePath(u"full-disk-%1"_s.arg(QTest::currentDataTag())), 16 * 1024);
    if (!disk.mounted())
        QSKIP(disk.skipReason().constData());
    const QString path = disk.filePath(u"Kalvoran.INI"_s);
    if (!before.isNull())
        writeFile(path, before);
    // Has to come after the old file is written, since no room is left for it afterwards.
    QVERIFY(disk.leaveFree(0));

    QStringList shown;
    QString error;
    QString reason;
    try {
        // Two routes to the same failure. ReadConfig writes only when the file is missing, and
        // reports the failure as a warning; an existing file is therefore written through IniFile,
        // which throws a ConfigError with the message and the system's reason kept apart.
        if (before.isNull())
            ReadConfig(path, [&](const QString &w) { shown << w; });
        else
            IniFile(path, configDisplayName()).writeString(u"General"_s, u"Version"_s, u"v3"_s);
    } catch (const ConfigError &e) {
        error = e.message();
        reason = e.reason();
    }

    if (before.isNull()) {
        QCOMPARE(shown, QStringList{u"..\\Kalvoran.INI could not be created at %1: No space left "
                                    u"on device; the default settings are used."_s.arg(path)});
    } else {
        QCOMPARE(error, u"Unable to write to ..\\Kalvoran.INI"_s);
        QCOMPARE(reason, u"No space left on device"_s);
    }
    // Needed beside the comparison of bytes, because readFile returns the same for a missing file
    // and for one left behind empty.
    QCOMPARE(QFile::exists(path), !before.isNull());
    QCOMPARE(readFile(path), before);
    // No half-written temporary file is left to take the room.
    QCOMPARE(disk.entries(), before.isNull() ? QStringList{u"filler"_s}
                                             : QStringList({u"filler"_s, u"Kalvoran.INI"_s}));
}

void TestSimulatorConfig::defaultPathIsInParentOfWorkingFolder()
{
    const QString before = QDir::currentPath();
    // The working folder is reported with links resolved, so the expected path must be resolved as
    // well, in case the temporary folder is reached through a link.
    const QString root = QFileInfo(m_dir.path()).canonicalFilePath();
    QVERIFY(QDir(root).mkpath(u"install/bin"_s));

    QVERIFY(QDir::setCurrent(root + u"/install/bin"_s));
    const QString inBin = defaultConfigPath();
    // The root has no parent, so the path must stay at the root itself.
    QVERIFY(QDir::setCurrent(u"/"_s));
    const QString atRoot = defaultConfigPath();
    // Goes back before the results are compared, because a failed comparison returns at once and
    // would leave the process in the root folder.
    QVERIFY(QDir::setCurrent(before));

    QCOMPARE(inBin, root + u"/install/Kalvoran.INI"_s);
    QCOMPARE(atRoot, u"/Kalvoran.INI"_s);
}

// Runs the slots with a core application and no window system, so no display is needed.
QTEST_GUILESS_MAIN(TestSimulatorConfig)
#include "tst_simulatorconfig.moc"
