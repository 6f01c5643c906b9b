/*
 * Builds a starter database in a temporary folder, lets a test add designs to it, then opens the
 * program's windows on it and drives them by clicks. Designs go in first, then start() opens the
 * windows; searching, clicking and reading back need those windows or their connection, until
 * stop() destroys them. The checks are QtTest macros, so a failed one returns from the helper
 * while the calling test runs on.
 */
#include "support/WindowFixture.h"

#include "store/Dataset.h"
#include "store/Schema.h"
#include "store/SqlSupport.h"
#include "store/StarterData.h"
#include "store/StoreError.h"
#include "ui/main/TfrmMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

void useFormFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(11);
    QApplication::setFont(font);
}

WindowFixture::WindowFixture() : m_databasePath(m_folder.filePath(QStringLiteral("designs.sqlite")))
{
    useFormFont();
    initDatabase(m_databasePath);
}

WindowFixture::~WindowFixture() = default;

void WindowFixture::addDesign(const QString &name, const QString &fields, const QString &text)
{
    QVariantMap row{{QStringLiteral("Name"), name}};
    // "MaxTonnage=50 EndoSteel=1" gives two integer entries; a value that is no number is stored
    // as 0.
    for (const QString &pair : fields.split(u' ', Qt::SkipEmptyParts))
        row.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1).toInt());
    // A text may hold further = signs but no space, since the string is split at spaces first.
    for (const QString &pair : text.split(u' ', Qt::SkipEmptyParts))
        row.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));

    const QString connection = QStringLiteral("fixture");
    QString failure;
    try {
        QSqlDatabase db = openSqliteFile(m_databasePath, m_databasePath, connection);
        insertRow(db, DesignTables::Mechs, row);
    } catch (const DatabaseError &error) {
        failure = error.message();
    }
    // Qt wants no QSqlDatabase copy left when a connection is removed, and db went with the try
    // block. The check waits until after this because QVERIFY2 returns on failure.
    QSqlDatabase::removeDatabase(connection);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void WindowFixture::stop()
{
    m_windows.reset();
}

void WindowFixture::start(const QString &settingsPath)
{
    m_windows = std::make_unique<DesignWindows>(
        m_prompter, m_databasePath,
        DesignWindows::Options{.showsTitle = false,
                               .configPath = m_folder.filePath(QStringLiteral("Kalvoran.INI")),
                               .settingsPath = settingsPath});
    m_windows->show();
    QTRY_VERIFY_WITH_TIMEOUT(main().sqlMechs().isOpen(), 30000);
    // One more round of events lets messages already queued reach the prompter before it is
    // cleared.
    QTest::qWait(0);
    m_prompter.clear();
}

void WindowFixture::showDesign(const QString &name)
{
    main().findChild<QLineEdit *>(QStringLiteral("edSearch"))->setText(name);
    QTest::mouseClick(main().findChild<QAbstractButton *>(QStringLiteral("cmdSearch")),
                      Qt::LeftButton);
    QCOMPARE(main().sqlMechs().text(QStringLiteral("Name")), name);
}

void WindowFixture::clickNav(const char *navigator, const char *button)
{
    auto *nav = main().findChild<QWidget *>(QString::fromLatin1(navigator));
    QVERIFY2(nav, navigator);
    auto *b = nav->findChild<QAbstractButton *>(QString::fromLatin1(button));
    QVERIFY2(b && b->isEnabled(), button);
    QTest::mouseClick(b, Qt::LeftButton);
}

QString WindowFixture::stored(const QString &name, const QString &field) const
{
    QSqlQuery query(QSqlDatabase::database(QStringLiteral("KalvoranDB")));
    // A column name cannot be bound, so field goes into the SQL as it stands. A stored NULL comes
    // back as an empty string, unlike the "(none)" of a missing row.
    query.prepare(QStringLiteral("SELECT %1 FROM Mechs WHERE Name = ?").arg(field));
    query.addBindValue(name);
    if (!query.exec() || !query.next())
        return QStringLiteral("(none)");
    return query.value(0).toString();
}
