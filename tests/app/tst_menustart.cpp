#include "ProgramRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;

// The windows started as the menu entry starts them: from the home folder,
// whose parent is no user's to write in.
class tst_MenuStart : public QObject {
    Q_OBJECT

private slots:
    void simulatorFileGoesWhereTheStartSays_data();
    void simulatorFileGoesWhereTheStartSays();
};

void tst_MenuStart::simulatorFileGoesWhereTheStartSays_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Relative to the folder that holds the home folder.
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("notThere");

    QTest::newRow("from a shell") << QStringList() << u"Kalvoran.INI"_s
                                  << u"home/.local/share/Zentrovarer/Kalvoran.INI"_s;
    QTest::newRow("from the menu")
        << QStringList{u"--from-menu"_s} << u"home/.local/share/Zentrovarer/Kalvoran.INI"_s
        << u"Kalvoran.INI"_s;
}

// The program writes the file and then waits on its message box, so it is
// ended once the file is there.
void tst_MenuStart::simulatorFileGoesWhereTheStartSays()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    QFETCH(QString, notThere);
    QTemporaryDir top;
    const QString home = top.filePath(u"home"_s);
    QVERIFY(QDir().mkpath(home));

    QProcess program;
    program.setProcessEnvironment(programEnvironment(home));
    program.setWorkingDirectory(home);
    program.start(QStringLiteral(ZENTROVAR_PROGRAM),
                  arguments + QStringList{u"--no-splash"_s, u"-platform"_s, u"offscreen"_s});
    QVERIFY(program.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(top.filePath(expected)) && waited.elapsed() < 30000 &&
           program.state() == QProcess::Running)
        QThread::msleep(50);
    program.kill();
    program.waitForFinished();

    QVERIFY2(QFile::exists(top.filePath(expected)), program.readAllStandardError().constData());
    QVERIFY(!QFile::exists(top.filePath(notThere)));
}

QTEST_GUILESS_MAIN(tst_MenuStart)
#include "tst_menustart.moc"
