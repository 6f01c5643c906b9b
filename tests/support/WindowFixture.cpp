#include "support/WindowFixture.h"

#include "store/Dataset.h"
#include "store/StarterData.h"
#include "ui/crits/TfrmCrits.h"
#include "ui/details/TfrmDetail.h"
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

WindowFixture::~WindowFixture()
{
    // The Details and Criticals windows go first, as they do at the end of a run.
    m_crits.reset();
    m_detail.reset();
    m_main.reset();
}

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
    m_main = std::make_unique<TfrmMain>(m_prompter, m_databasePath);
    m_detail = std::make_unique<TfrmDetail>(m_main.get());
    m_crits = std::make_unique<TfrmCrits>(m_main.get());
    m_main->setDetailWindow(m_detail.get());
    m_main->setCritsWindow(m_crits.get());
    m_main->setShowsTitle(false);
    m_main->setConfigPath(m_folder.filePath(QStringLiteral("Kalvoran.INI")));
    m_main->show();
    QTRY_VERIFY(m_main->sqlMechs().isOpen());
    QTest::qWait(0);
    m_prompter.clear();
}

void WindowFixture::showDesign(const QString &name)
{
    m_main->findChild<QLineEdit *>(QStringLiteral("edSearch"))->setText(name);
    QTest::mouseClick(m_main->findChild<QAbstractButton *>(QStringLiteral("cmdSearch")),
                      Qt::LeftButton);
    QCOMPARE(m_main->sqlMechs().text(QStringLiteral("Name")), name);
}

void WindowFixture::clickNav(const char *navigator, const char *button)
{
    auto *nav = m_main->findChild<QWidget *>(QString::fromLatin1(navigator));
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
