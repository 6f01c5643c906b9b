#include "support/WindowFixture.h"

#include "store/Dataset.h"
#include "store/StarterData.h"
#include "ui/main/TfrmMain.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

WindowFixture::WindowFixture() : m_databasePath(m_folder.filePath(QStringLiteral("designs.sqlite")))
{
    initDatabase(m_databasePath);
}

WindowFixture::~WindowFixture() = default;

void WindowFixture::addDesign(const QString &name, const QString &fields, const QString &text)
{
    QMap<QString, QVariant> row{{QStringLiteral("Name"), name}};
    for (const QString &pair : fields.split(u' ', Qt::SkipEmptyParts))
        row.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1).toInt());
    for (const QString &pair : text.split(u' ', Qt::SkipEmptyParts))
        row.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    const QStringList columns = row.keys();

    const QString connection = QStringLiteral("fixture");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(m_databasePath);
        QVERIFY(db.open());
        QSqlQuery insert(db);
        QVERIFY(insert.prepare(
            QStringLiteral("INSERT INTO Mechs (%1) VALUES (%2)")
                .arg(columns.join(QStringLiteral(", ")),
                     QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")))));
        for (const QVariant &value : row)
            insert.addBindValue(value);
        QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
    }
    QSqlDatabase::removeDatabase(connection);
}

void WindowFixture::start()
{
    m_windows = std::make_unique<DesignWindows>(
        m_prompter, m_databasePath,
        DesignWindows::Options{.showsTitle = false,
                               .configPath = m_folder.filePath(QStringLiteral("Kalvoran.INI"))});
    m_windows->show();
    QTRY_VERIFY(main().sqlMechs().isOpen());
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
    query.prepare(QStringLiteral("SELECT %1 FROM Mechs WHERE Name = ?").arg(field));
    query.addBindValue(name);
    if (!query.exec() || !query.next())
        return QStringLiteral("(none)");
    return query.value(0).toString();
}
