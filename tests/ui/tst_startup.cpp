#include "store/Dataset.h"
#include "store/StarterData.h"
#include "support/ScriptedPrompter.h"
#include "support/TmpfsDisk.h"
#include "ui/main/DesignWindows.h"
#include "ui/main/TfrmMain.h"
#include "ui/misc/TfrmPleaseWait.h"
#include "ui/widgets/TSpinButton.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

bool noticeIsUp()
{
    for (const QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == u"frmPleaseWait" && window->isVisible())
            return true;
    }
    return false;
}

// Notes, for every message, whether the "Reading Database" notice stood
// above it.
class WatchingPrompter : public ScriptedPrompter {
public:
    void message(Icon icon, const QString &caption, const QString &text) override
    {
        noticeUp.append(noticeIsUp());
        ScriptedPrompter::message(icon, caption, text);
    }
    QList<bool> noticeUp;
};

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                  QDir::NoDotAndDotDot);
}

} // namespace

// How the windows start for a new user: started from a home folder (whose
// parent nobody lets them write in), on a database that did not open, and
// what the "Reading Database" notice does meanwhile.
class tst_Startup : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void unwritableSimulatorFileStillShowsTheDesigns_data();
    void unwritableSimulatorFileStillShowsTheDesigns();
    void noticeStepsAsideForDialogs();
    void buttonsWithoutDatabaseSayWhy_data();
    void buttonsWithoutDatabaseSayWhy();
    void simulatorFileIsReadOncePerRun();

private:
    // The windows on database with the simulator's file where the working
    // folder puts it, once the start-up has run.
    void start(const QString &database);
    void stop();

    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_databasePath;
    QString m_workingFolder;
    WatchingPrompter m_prompter;
    std::unique_ptr<DesignWindows> m_windows;
    TfrmMain *m_window = nullptr;
    // Undone in reverse order at cleanup: mounts, permissions.
    QList<std::function<void()>> m_undo;
};

void tst_Startup::init()
{
    m_workingFolder = QDir::currentPath();
    m_folder = std::make_unique<QTemporaryDir>();
    m_databasePath = m_folder->filePath(u"designs.sqlite"_s);
    initDatabase(m_databasePath);
    m_prompter.clear();
    m_prompter.noticeUp.clear();
}

void tst_Startup::cleanup()
{
    stop();
    QDir::setCurrent(m_workingFolder);
    while (!m_undo.isEmpty())
        m_undo.takeLast()();
    m_folder.reset();
}

void tst_Startup::stop()
{
    m_window = nullptr;
    m_windows.reset();
}

void tst_Startup::start(const QString &database)
{
    m_windows = std::make_unique<DesignWindows>(
        m_prompter, database,
        DesignWindows::Options{.showsTitle = false, .configPath = {}, .settingsPath = {}});
    m_window = &m_windows->main();
    m_windows->show();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->sqlMechs().isOpen() || !m_prompter.asked().isEmpty(), 30000);
    // The start-up runs to its end before the test looks.
    QTest::qWait(50);
}

void tst_Startup::unwritableSimulatorFileStillShowsTheDesigns_data()
{
    QTest::addColumn<QString>("cause");
    QTest::newRow("read-only parent") << u"read-only"_s;
    QTest::newRow("pipe in the way") << u"pipe"_s;
    QTest::newRow("full disk") << u"full"_s;
}

// Started from a folder whose parent cannot take the simulator's file, the
// windows still open the database and show the first design, after one
// warning that says where the file should have gone and why it did not.
void tst_Startup::unwritableSimulatorFileStillShowsTheDesigns()
{
    QFETCH(QString, cause);
    QString parent = m_folder->filePath(u"install"_s);
    QVERIFY(QDir().mkpath(parent + u"/work"_s));
    QString reason;
    std::unique_ptr<TmpfsDisk> disk;
    if (cause == u"read-only") {
        if (::geteuid() != 0) {
            QVERIFY(QFile::setPermissions(parent, QFile::ReadOwner | QFile::ExeOwner));
            m_undo.append([parent] {
                QFile::setPermissions(parent,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            });
            reason = u"Permission denied"_s;
        } else {
            // The write bits do not stop root; a read-only view of the folder does.
            const QString view = m_folder->filePath(u"view"_s);
            QVERIFY(QDir().mkpath(view));
            const auto run = [](const QStringList &arguments) {
                return QProcess::execute(u"mount"_s, arguments) == 0;
            };
            if (!run({u"--bind"_s, parent, view}))
                QSKIP("a read-only view of a folder needs a bind mount");
            m_undo.append([view] { QProcess::execute(u"umount"_s, {view}); });
            if (!run({u"-o"_s, u"remount,bind,ro"_s, view}))
                QSKIP("the bind mount cannot be made read-only here");
            parent = view;
            reason = u"Read-only file system"_s;
        }
    } else if (cause == u"pipe") {
        QVERIFY(::mkfifo(QFile::encodeName(parent + u"/Kalvoran.INI"_s).constData(), 0600) == 0);
        reason = u"it is not a regular file (a device, pipe or socket); it is left as it is"_s;
    } else {
        parent = m_folder->filePath(u"disk"_s);
        disk = std::make_unique<TmpfsDisk>(parent, 64 * 1024);
        if (!disk->mounted())
            QSKIP(disk->skipReason().constData());
        QVERIFY(QDir().mkpath(parent + u"/work"_s));
        QVERIFY(disk->leaveFree(0));
        reason = u"No space left on device"_s;
    }
    const QStringList before = entriesOf(parent);
    QVERIFY(QDir::setCurrent(parent + u"/work"_s));

    start(m_databasePath);

    QCOMPARE(m_prompter.texts(),
             QStringList{u"..\\Kalvoran.INI could not be created at %1/Kalvoran.INI: %2; the "
                         u"default settings are used."_s.arg(parent, reason)});
    QCOMPARE(m_prompter.asked().first().icon, Prompter::Icon::Warning);
    QCOMPARE(m_prompter.noticeUp, QList<bool>{false});
    QVERIFY(m_window->sqlMechs().isOpen());
    QCOMPARE(m_window->sqlMechs().currentRow(), 0);
    const QString name = m_window->sqlMechs().text(u"Name"_s);
    QVERIFY(!name.isEmpty());
    QCOMPARE(m_window->findChild<QLineEdit *>(u"edName"_s)->text(), name);
    QVERIFY(m_window->findChild<QTableView *>(u"DBGrid1"_s)->model()->rowCount() > 1);
    QVERIFY(!m_window->findChild<QWidget *>(u"lblProblem"_s)->isVisible());
    QCOMPARE(m_window->configSettings().GroundSprites, ConfigSettings().GroundSprites);
    QCOMPARE(entriesOf(parent), before);
}

// The notice stays above every window, so it must make way for a dialog,
// or the user would answer a message box they cannot read.
void tst_Startup::noticeStepsAsideForDialogs()
{
    TfrmPleaseWait notice;
    notice.showNow();
    QVERIFY(notice.isVisible());

    QDialog first;
    first.show();
    QVERIFY(!notice.isVisible());
    auto second = std::make_unique<QDialog>();
    second->show();
    first.hide();
    QVERIFY2(!notice.isVisible(), "back while a dialog is still up");
    // Deleted without being hidden first.
    second.reset();
    QVERIFY(notice.isVisible());

    // A modal box, the way a message comes while the database opens.
    bool upDuringBox = true;
    QTimer::singleShot(0, this, [&] {
        upDuringBox = notice.isVisible();
        if (QWidget *box = QApplication::activeModalWidget())
            box->close();
    });
    QDialog box;
    box.exec();
    QVERIFY(!upDuringBox);
    QVERIFY(notice.isVisible());
}

void tst_Startup::buttonsWithoutDatabaseSayWhy_data()
{
    // A navigator's "name/button", a spin button (its up arrow), a menu
    // action or a push button.
    QTest::addColumn<QString>("control");
    QTest::newRow("new record") << u"DBNavigatorSpec1/nbInsert"_s;
    QTest::newRow("post changes") << u"DBNavigatorSpec3/nbPost"_s;
    QTest::newRow("set bookmark") << u"DBNavigatorSpec4/nbSetBookmark"_s;
    QTest::newRow("equipment navigator") << u"DBNavigatorSpec5/nbFirst"_s;
    QTest::newRow("spin button") << u"spnWalking"_s;
    QTest::newRow("Max Armor") << u"cmdMaxArmor"_s;
    QTest::newRow("Add") << u"cmdAddEquipment"_s;
    QTest::newRow("Remove") << u"cmdRemoveEquipment"_s;
    QTest::newRow("Details") << u"cmdShowDetails"_s;
    QTest::newRow("Allocate Criticals") << u"cmdAllocateCrits"_s;
    QTest::newRow("record sheet") << u"ExportRecordSheet1"_s;
}

// A window whose database did not open has nothing for these to act on; a
// click says so and what to do, and changes nothing.
void tst_Startup::buttonsWithoutDatabaseSayWhy()
{
    QFETCH(QString, control);
    QVERIFY(QDir().mkpath(m_folder->filePath(u"home/work"_s)));
    QVERIFY(QDir::setCurrent(m_folder->filePath(u"home/work"_s)));
    const QString missing = m_folder->filePath(u"missing.sqlite"_s);
    start(missing);
    QTRY_COMPARE_WITH_TIMEOUT(m_prompter.asked().size(), 2, 30000);
    const QString error = m_prompter.asked().last().text;
    QVERIFY2(error.contains(u"does not exist"_s), qPrintable(error));
    // The error comes once the notice is gone.
    QCOMPARE(m_prompter.noticeUp, QList<bool>({false, false}));
    m_prompter.clear();

    // Should a window open after all, it is closed rather than left waiting.
    QString opened;
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened = QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        }
    });
    closer.start(100);
    const QString name = control.section(u'/', 0, 0);
    const QString part = control.section(u'/', 1);
    if (auto *action = m_window->findChild<QAction *>(name)) {
        action->trigger();
    } else {
        QWidget *widget = m_window->findChild<QWidget *>(name);
        QVERIFY2(widget, qPrintable(name));
        QAbstractButton *button = nullptr;
        if (auto *spin = qobject_cast<TSpinButton *>(widget))
            button = spin->upButton();
        else if (!part.isEmpty())
            button = widget->findChild<QAbstractButton *>(part);
        else
            button = qobject_cast<QAbstractButton *>(widget);
        QVERIFY2(button, qPrintable(control));
        QVERIFY2(button->isEnabled(), qPrintable(control));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QTest::qWait(150);

    QCOMPARE(opened, QString());
    QCOMPARE(m_prompter.asked().size(), 1);
    const ScriptedPrompter::Asked said = m_prompter.asked().first();
    QCOMPARE(said.icon, Prompter::Icon::Warning);
    QVERIFY2(said.text.startsWith(error), qPrintable(said.text));
    QVERIFY2(said.text.contains(u"\"Try again\""_s), qPrintable(said.text));
    QVERIFY(!m_window->sqlMechs().isOpen());
}

// Once per run: a database that opens on a later try brings no second
// round of the simulator file's warnings.
void tst_Startup::simulatorFileIsReadOncePerRun()
{
    QVERIFY(QDir().mkpath(m_folder->filePath(u"home/work"_s)));
    QVERIFY(QDir::setCurrent(m_folder->filePath(u"home/work"_s)));
    const QString later = m_folder->filePath(u"later.sqlite"_s);
    start(later);
    QTRY_COMPARE_WITH_TIMEOUT(m_prompter.asked().size(), 2, 30000);
    QCOMPARE(m_prompter.texts().first(), u"..\\Kalvoran.INI not found, default one created."_s);
    QVERIFY(QFile::remove(m_folder->filePath(u"home/Kalvoran.INI"_s)));

    initDatabase(later);
    m_prompter.clear();
    QTest::mouseClick(m_window->findChild<QAbstractButton *>(u"cmdTryAgain"_s), Qt::LeftButton);
    QVERIFY(m_window->sqlMechs().isOpen());
    QCOMPARE(m_prompter.texts(), QStringList());
    QVERIFY(!QFile::exists(m_folder->filePath(u"home/Kalvoran.INI"_s)));
}

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
