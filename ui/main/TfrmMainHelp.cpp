// What the main window tells a newcomer without a message box: the state of
// the design in words (a click on an arrow before "Edit record" is the first
// thing that goes wrong for everybody), a word after a gesture whose effect
// cannot be seen (a store, a file written, a "Max Armor" that stopped short),
// and the user's guide behind F1.
#include "ui/main/TfrmMain.h"

#include "ui_TfrmMain.h"

#include "model/DesignFields.h"
#include "ui/misc/TfrmHelp.h"

#include <QAction>
#include <QStatusBar>

namespace {

// Long enough to be read after the click, short enough not to stand for
// what the window shows later.
constexpr int StatusWordsMs = 10000;

const QString browsingWords = QStringLiteral("Browsing: Edit record (▲, F2) to change this design");
const QString editingWords = QStringLiteral("Editing: ✓ or Ctrl+S stores, ✗ cancels");
const QString noDatabaseWords = QStringLiteral("No database open");
const QString notListedWords = QStringLiteral("No designs listed");
const QString noDesignWords = QStringLiteral("No design found: New record (+) starts one");
const QString readOnlyWords = QStringLiteral("Browsing: the database is read-only");
const QString unreadWords = QStringLiteral("Browsing: this design could not be read");

QString editStateWords(bool databaseOpen, const Dataset &designs)
{
    if (!databaseOpen)
        return noDatabaseWords;
    if (!designs.isOpen())
        return notListedWords;
    if (designs.isEditing())
        return editingWords;
    if (!designs.loadError().isEmpty())
        return unreadWords;
    if (designs.isReadOnly())
        return readOnlyWords;
    if (designs.isEmpty())
        return noDesignWords;
    return browsingWords;
}

} // namespace

void TfrmMain::setUpEditState()
{
    m_editState = new QLabel(this);
    m_editState->setObjectName(QStringLiteral("lblEditState"));
    m_editState->setAccessibleName(QStringLiteral("Edit state"));
    m_editState->setTextFormat(Qt::PlainText);
    // As wide as its longest words, so the hint beside it does not jump
    // whenever editing starts or ends.
    int widest = 0;
    for (const QString &words : {browsingWords, editingWords, noDatabaseWords, notListedWords,
                                 noDesignWords, readOnlyWords, unreadWords})
        widest = std::max(widest, m_editState->fontMetrics().horizontalAdvance(words));
    m_editState->setMinimumWidth(widest + 2 * m_editState->margin() + 8);
    // A permanent widget: the status bar's messages never cover it.
    ui->StatusBar->addPermanentWidget(m_editState);

    connect(&m_sqlMechs, &Dataset::rowsReset, this, [this] { showEditState(); });
    connect(&m_sqlMechs, &Dataset::stateChanged, this, [this] { showEditState(); });
    connect(&m_sqlMechs, &Dataset::dataChanged, this, [this] { showEditState(); });
    connect(&m_sqlMechs, &Dataset::stored, this, [this] { designStored(); });
    showEditState();
}

void TfrmMain::showEditState()
{
    const QString words = editStateWords(m_database.isOpen(), m_sqlMechs);
    if (m_editState->text() != words)
        m_editState->setText(words);
}

void TfrmMain::say(const QString &words)
{
    ui->StatusBar->showMessage(words, StatusWordsMs);
}

void TfrmMain::designStored()
{
    // The dataset has read the stored row back: this is the design as stored,
    // also when a move stored it on the way to another one.
    const QString name = m_sqlMechs.text(Field::Name);
    say(name.isEmpty() ? QStringLiteral("Stored the design without a name.")
                       : QStringLiteral("Stored “%1”.").arg(name));
}

void TfrmMain::addHelpContents()
{
    // First in the Help menu, where a newcomer looks; F1 anywhere in the window.
    auto *contents = new QAction(QStringLiteral("&Contents"), this);
    contents->setObjectName(QStringLiteral("Contents1"));
    contents->setShortcut(QKeySequence(Qt::Key_F1));
    contents->setStatusTip(QStringLiteral("The user's guide"));
    ui->mnuHelp->insertAction(ui->Systeminfo1, contents);
    ui->mnuHelp->insertSeparator(ui->Systeminfo1);
    connect(contents, &QAction::triggered, this, [this] { Contents1Click(); });
}

void TfrmMain::Contents1Click()
{
    if (!m_frmHelp)
        m_frmHelp = new TfrmHelp(this);
    m_frmHelp->show();
    m_frmHelp->raise();
    m_frmHelp->activateWindow();
}
