/*
 * Checks that exceptions end as one error box, by way of a direct guard() call and by way of an
 * event handler that throws inside the event loop. Both tests read the same scripted prompter,
 * which main() creates and also hands to the application, so each clears it first.
 */
#include "store/StoreError.h"
#include "support/ScriptedPrompter.h"
#include "ui/widgets/ErrorGuard.h"
#include "ui/widgets/GuardedApplication.h"

#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// An event handler that fails the way a database action does.
class Failing : public QObject {
public:
    bool event(QEvent *event) override
    {
        // Only the posted User event throws; other events keep their normal handling.
        if (event->type() == QEvent::User)
            throw DatabaseError(u"Dataset not in edit or insert mode"_s);
        return QObject::event(event);
    }
};

} // namespace

// Errors are shown one way everywhere: "message." in an error box captioned
// with the application title; nothing crosses the event loop.
class tst_ErrorGuard : public QObject {
    Q_OBJECT

public:
    explicit tst_ErrorGuard(ScriptedPrompter &prompter) : m_prompter(prompter) {}

private slots:
    void guardShowsMessageWithFullStop_data();
    void guardShowsMessageWithFullStop();
    void uncaughtErrorsReachTheGeneralHandler();

private:
    ScriptedPrompter &m_prompter;
};

void tst_ErrorGuard::guardShowsMessageWithFullStop_data()
{
    QTest::addColumn<bool>("storeError");
    QTest::addColumn<QString>("shown");
    QTest::newRow("database layer") << true << u"Record not found."_s;
    QTest::newRow("any other error") << false << u"bad thing."_s;
}

void tst_ErrorGuard::guardShowsMessageWithFullStop()
{
    QFETCH(bool, storeError);
    QFETCH(QString, shown);
    m_prompter.clear();
    bool after = false;
    const bool ok = guard(m_prompter, [&] {
        if (storeError)
            throw DatabaseError(u"Record not found"_s);
        throw std::runtime_error("bad thing");
        // Reached only if the throw did not leave the callback, which is what the flag detects.
        after = true;
    });
    QVERIFY(!ok);
    QVERIFY(!after);
    QCOMPARE(m_prompter.asked().size(), 1);
    QCOMPARE(m_prompter.asked()[0].icon, Prompter::Icon::Error);
    QCOMPARE(m_prompter.asked()[0].caption, u"Zentrovarer"_s);
    QCOMPARE(m_prompter.asked()[0].text, shown);
    // The counterpart: a callback that returns normally yields true.
    QVERIFY(guard(m_prompter, [] {}));
}

void tst_ErrorGuard::uncaughtErrorsReachTheGeneralHandler()
{
    m_prompter.clear();
    Failing failing;
    // The queue owns the event, which must therefore be allocated on the heap. The throw happens
    // later, during processEvents().
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    QCOMPARE(m_prompter.texts(), QStringList{u"Dataset not in edit or insert mode."_s});
}

int main(int argc, char **argv)
{
    // Declared before the application, so it outlives the object that holds its address.
    // QTEST_MAIN would create neither this application class nor the constructor argument.
    ScriptedPrompter prompter;
    GuardedApplication app(argc, argv);
    app.setPrompter(&prompter);
    tst_ErrorGuard test(prompter);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_errorguard.moc"
