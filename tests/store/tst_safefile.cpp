// writeFileSafely, the program's one way to put a file on disk: on a full disk
// the target keeps its old bytes, whatever the point at which the disk runs
// out, and a node that is no regular file is never replaced by one.
//
// ZENTROVAR_DISK_TRIALS repeats the sweep over the fill levels (1 by default).
#include "store/SafeFile.h"
#include "support/TmpfsDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writePlainFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Bytes no shorter file, nor another seed, could pass for.
QByteArray noise(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// What sits at path, without following a link: the kind of node, and where a
// link points.
QString node(const QString &path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return u"nothing"_s;
    switch (status.st_mode & S_IFMT) {
    case S_IFREG:
        return u"file"_s;
    case S_IFDIR:
        return u"folder"_s;
    case S_IFIFO:
        return u"pipe"_s;
    case S_IFSOCK:
        return u"socket"_s;
    case S_IFCHR:
        return u"character device %1,%2"_s.arg(major(status.st_rdev)).arg(minor(status.st_rdev));
    case S_IFLNK:
        return u"link to "_s + QFile::symLinkTarget(path);
    default:
        return u"other"_s;
    }
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                  QDir::NoDotAndDotDot);
}

} // namespace

class tst_SafeFile : public QObject {
    Q_OBJECT

private slots:
    void fullDiskAtEveryLevelKeepsTheOldFile_data();
    void fullDiskAtEveryLevelKeepsTheOldFile();
    void refusesWhatIsNoRegularFile_data();
    void refusesWhatIsNoRegularFile();
    void linkKeepsPointingAtTheNewFile_data();
    void linkKeepsPointingAtTheNewFile();
};

void tst_SafeFile::fullDiskAtEveryLevelKeepsTheOldFile_data()
{
    QTest::addColumn<int>("oldSize"); // -1: no old file
    QTest::addColumn<int>("newSize");

    // Qt buffers 16 KiB and hands larger blocks to the system at once, where
    // a short write comes back without an error; both ways are crossed here.
    QTest::newRow("new file within the buffer") << 3000 << 9000;
    QTest::newRow("new file just past the buffer") << 20000 << 16 * 1024 + 1;
    QTest::newRow("new file of many buffers") << 40000 << 100000;
    QTest::newRow("no old file") << -1 << 40000;
}

// The disk is filled to leave each number of free pages from none to more
// than the new file needs, and the write must then either succeed with
// exactly the new bytes or fail with the old file byte for byte as it was;
// no temporary file may stay behind to take the room.
void tst_SafeFile::fullDiskAtEveryLevelKeepsTheOldFile()
{
    QFETCH(int, oldSize);
    QFETCH(int, newSize);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const TmpfsDisk disk(folder.filePath(u"disk"_s), 256 * 1024);
    if (!disk.mounted())
        QSKIP(disk.skipReason().constData());
    const QString path = disk.filePath(u"target.bin"_s);
    const QByteArray oldBytes = oldSize < 0 ? QByteArray() : noise(oldSize, 1);
    const QByteArray newBytes = noise(newSize, 2);
    const QStringList expectedEntries = {u"filler"_s, u"target.bin"_s};

    constexpr qint64 Page = 4096;
    const int trials = std::max(1, qEnvironmentVariableIntValue("ZENTROVAR_DISK_TRIALS"));
    int succeeded = 0;
    int failed = 0;
    for (int trial = 0; trial < trials; ++trial) {
        for (qint64 room = 0; room <= newSize + 2 * Page; room += Page) {
            const QByteArray where =
                "room " + QByteArray::number(room) + " bytes, trial " + QByteArray::number(trial);
            QFile::remove(path);
            QFile::remove(disk.filePath(u"filler"_s));
            if (!oldBytes.isNull())
                QVERIFY2(writePlainFile(path, oldBytes), where);
            QVERIFY2(disk.leaveFree(room), where);

            QString reason;
            if (writeFileSafely(path, newBytes, &reason)) {
                ++succeeded;
                QVERIFY2(readFile(path) == newBytes, where);
                QCOMPARE(disk.entries(), expectedEntries);
            } else {
                ++failed;
                QVERIFY2(!reason.isEmpty(), where);
                QVERIFY2(QFile::exists(path) == !oldBytes.isNull(), where);
                QVERIFY2(readFile(path) == oldBytes, where);
                QCOMPARE(disk.entries(),
                         oldBytes.isNull() ? QStringList{u"filler"_s} : expectedEntries);
            }
            // A full disk is the only way this write fails.
            if (room == 0)
                QVERIFY2(reason == u"No space left on device"_s, where + ": " + reason.toUtf8());
        }
    }
    // Both ends of the sweep were reached: the levels span the failure.
    QVERIFY2(succeeded > 0 && failed > 0,
             qPrintable(u"%1 succeeded, %2 failed"_s.arg(succeeded).arg(failed)));
    qInfo("%d writes at %d fill levels: %d succeeded, %d kept the old file", succeeded + failed,
          (succeeded + failed) / trials, succeeded, failed);
}

void tst_SafeFile::refusesWhatIsNoRegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder") << u"folder"_s;
    QTest::newRow("pipe") << u"pipe"_s;
    QTest::newRow("socket") << u"socket"_s;
    // As root, replacing a node is possible, and a write to /dev/null would
    // replace the system's; a twin of it in a test folder stands in for it.
    QTest::newRow("device node") << u"device"_s;
    QTest::newRow("link to a pipe") << u"link to pipe"_s;
}

void tst_SafeFile::refusesWhatIsNoRegularFile()
{
    QFETCH(QString, kind);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(u"target"_s);
    const QByteArray name = QFile::encodeName(path);
    int socketHandle = -1;
    if (kind == u"folder") {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == u"pipe") {
        QVERIFY(::mkfifo(name.constData(), 0600) == 0);
    } else if (kind == u"socket") {
        socketHandle = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(name.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        QVERIFY(::bind(socketHandle, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
    } else if (kind == u"device") {
        if (::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
            QSKIP("making a device node needs root");
    } else {
        const QString pipe = folder.filePath(u"pipe"_s);
        QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
        QVERIFY(QFile::link(pipe, path));
    }
    const QString before = node(path);
    const QStringList entriesBefore = entries(folder.path());

    QString reason;
    const bool written = writeFileSafely(path, "new bytes\n", &reason);
    if (socketHandle >= 0)
        ::close(socketHandle);

    QVERIFY(!written);
    QCOMPARE(reason, fileWriteRefusal(path));
    QVERIFY2(reason.startsWith(kind == u"folder" ? u"it is a folder"_s : u"it is not a regular"_s),
             qPrintable(reason));
    QCOMPARE(node(path), before);
    QCOMPARE(entries(folder.path()), entriesBefore);
}

void tst_SafeFile::linkKeepsPointingAtTheNewFile_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("link to a file") << true;
    QTest::newRow("link to a missing file") << false;
}

// The file the link names is what gets replaced (or made), as QSaveFile has
// always done; the link itself stays.
void tst_SafeFile::linkKeepsPointingAtTheNewFile()
{
    QFETCH(bool, targetExists);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir(folder.path()).mkdir(u"real"_s));
    const QString target = folder.filePath(u"real/sheet.pdf"_s);
    const QString link = folder.filePath(u"sheet.pdf"_s);
    if (targetExists)
        QVERIFY(writePlainFile(target, "old bytes\n"));
    QVERIFY(QFile::link(target, link));

    QString reason;
    QVERIFY2(writeFileSafely(link, "new bytes\n", &reason), qPrintable(reason));

    QCOMPARE(node(link), u"link to "_s + target);
    QCOMPARE(readFile(target), "new bytes\n"_ba);
    QCOMPARE(entries(folder.filePath(u"real"_s)), QStringList{u"sheet.pdf"_s});
    QCOMPARE(entries(folder.path()), QStringList({u"real"_s, u"sheet.pdf"_s}));
}

QTEST_GUILESS_MAIN(tst_SafeFile)
#include "tst_safefile.moc"
