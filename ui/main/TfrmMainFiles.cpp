// The "Files" menu: what leaves the database as a file (the record sheet, a
// design file of the current design) and what comes in (the designs of a
// design file). A design file is the format of docs/design-format.md, the
// one the commands read and write, so a design exported here imports on the
// command line and the other way round.
#include "ui/main/TfrmMain.h"

#include "ui/main/DesignFilterBar.h"

#include "ui_TfrmMain.h"

#include "model/DesignFields.h"
#include "model/Summary.h"
#include "model/WeaponStorage.h"
#include "store/DesignFile.h"
#include "store/DesignImport.h"
#include "store/SafeFile.h"
#include "store/Schema.h"
#include "store/SearchText.h"
#include "store/StoreError.h"
#include "ui/compare/TfrmCompare.h"
#include "ui/main/DesignFilterBar.h"
#include "ui/main/DesignListPanel.h"
#include "ui/main/EquipmentPanel.h"
#include "ui/sheet/RecordSheet.h"
#include "ui/widgets/ErrorGuard.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/WaitCursor.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalBlocker>

#include <algorithm>
#include <optional>

namespace {

// Where a file of the current design is suggested: the home folder, under
// the design's name with what no file system takes replaced.
QString suggestedPath(const QString &designName, const QString &fallback, const QString &suffix)
{
    const QString name = designName.trimmed();
    QString fileName = name.isEmpty() ? fallback : name;
    fileName.replace(QRegularExpression(QStringLiteral(R"([/\\:*?"<>|\x00-\x1f])")),
                     QStringLiteral("_"));
    return QDir(QDir::homePath()).filePath(fileName + suffix);
}

// A design's name as a question quotes it. It comes from a file and may hold
// anything: a line break would make lines of the question out of it, so the
// control characters show as their pictures, and a name of thousands of
// characters is cut (never inside a character).
QString quotedName(const QString &name)
{
    constexpr qsizetype Longest = 80;
    qsizetype end = std::min(name.size(), Longest);
    if (end < name.size() && name[end - 1].isHighSurrogate())
        --end;
    QString shown;
    shown.reserve(end + 3);
    shown += u'“';
    for (qsizetype i = 0; i < end; ++i) {
        const char16_t c = name[i].unicode();
        if (c < 0x20)
            shown += QChar(char16_t(0x2400 + c));
        else if (c == 0x7f)
            shown += QChar(char16_t(0x2421));
        else if (name[i].category() == QChar::Other_Control)
            shown += QChar(QChar::ReplacementCharacter);
        else
            shown += name[i];
    }
    if (end < name.size())
        shown += u'…';
    shown += u'”';
    return shown;
}

ImportConflict conflictRule(Prompter::Answer answer)
{
    switch (answer) {
    case Prompter::Answer::Replace:
        return ImportConflict::Replace;
    case Prompter::Answer::Skip:
        return ImportConflict::Skip;
    default:
        return ImportConflict::Rename;
    }
}

} // namespace

void TfrmMain::setUpFilesMenu()
{
    struct Item {
        QAction *action;
        void (TfrmMain::*handler)();
    };
    const Item items[] = {
        {ui->ExportRecordSheet1, &TfrmMain::ExportRecordSheet1Click},
        {ui->ExportDesign1, &TfrmMain::ExportDesign1Click},
        {ui->ImportDesigns1, &TfrmMain::ImportDesigns1Click},
        {ui->Print1, &TfrmMain::Print1Click},
        {ui->Compare1, &TfrmMain::Compare1Click},
    };
    for (const Item &item : items) {
        connect(item.action, &QAction::triggered, this,
                [this, handler = item.handler] { runWithDatabase([&] { (this->*handler)(); }); });
    }
}

bool TfrmMain::hasDesignToExport(const QString &verb)
{
    if (m_sqlMechs.isOpen() && !m_sqlMechs.isEmpty())
        return true;
    m_prompter.message(Prompter::Icon::Information, applicationTitle(),
                       QStringLiteral("There is no design to %1.").arg(verb));
    return false;
}

void TfrmMain::ExportRecordSheet1Click()
{
    if (!hasDesignToExport())
        return;
    // The design as the window shows it, edits not yet stored included: the
    // sheet is a picture of the screen, not of the database.
    const QString path = m_prompter.saveFileName(QStringLiteral("Export Record Sheet"),
                                                 suggestedPath(m_sqlMechs.text(Field::Name),
                                                               QStringLiteral("record-sheet"),
                                                               QStringLiteral(".pdf")),
                                                 QStringLiteral("PDF files (*.pdf)"));
    if (path.isEmpty())
        return;
    WaitCursor wait;
    const Summary summary = computeSummary(m_sqlMechs, m_weapons, catalog(), m_numberFormat);
    // On the paper the user's printers take, as `zentrovar sheet` chooses it.
    RecordSheet(m_sqlMechs, m_weapons, m_criticals, summary, catalog())
        .save(path, defaultSheetPaper(QLocale::system()));
    say(QStringLiteral("Record sheet written to %1.").arg(QDir::toNativeSeparators(path)));
}

void TfrmMain::Print1Click()
{
    if (!hasDesignToExport(QStringLiteral("print")))
        return;
    // The page the export would write: the design as the window shows it.
    // The figures are copied here, so each time the preview paints again it
    // shows the same page.
    const RecordSheet sheet = [this] {
        WaitCursor wait;
        const Summary summary = computeSummary(m_sqlMechs, m_weapons, catalog(), m_numberFormat);
        return RecordSheet(m_sqlMechs, m_weapons, m_criticals, summary, catalog());
    }();
    // Laid out for Letter on Letter paper and for A4 on any other, where it
    // sits at the paper's top-left corner, as the preview shows before any
    // paper is used.
    const bool printed = m_prompter.printPage(
        QStringLiteral("Print Record Sheet"), m_sqlMechs.text(Field::Name),
        sheetPageSize(defaultSheetPaper(QLocale::system())),
        [&sheet](QPainter &painter, const QPageSize &page) {
            sheet.paint(painter, page.isEquivalentTo(sheetPageSize(SheetPaper::Letter))
                                     ? SheetPaper::Letter
                                     : SheetPaper::A4);
        });
    if (printed)
        say(QStringLiteral("Record sheet sent to the printer."));
}

void TfrmMain::Compare1Click()
{
    const QList<qint64> keys = m_designList->selectedKeys();
    if (keys.size() < TfrmCompare::MinDesigns || keys.size() > TfrmCompare::MaxDesigns) {
        m_prompter.message(Prompter::Icon::Information, applicationTitle(),
                           QStringLiteral("Select two to four designs in the list to compare "
                                          "them: Ctrl+click adds a design, Shift+click or "
                                          "Shift with the arrow keys a run of them."));
        return;
    }
    compareDesigns(keys);
}

TfrmCompare *TfrmMain::compareDesigns(const QList<qint64> &keys)
{
    // Made on first use and kept, so it opens again where the user left it.
    if (!m_frmCompare) {
        m_frmCompare = new TfrmCompare(m_sqlMechs, catalog(), m_prompter, this);
        if (m_compareFrame.isValid()) {
            m_frmCompare->resize(m_compareFrame.size());
            m_frmCompare->move(m_compareFrame.topLeft());
        }
    }
    if (!guard(m_prompter, [&] { m_frmCompare->compare(keys); }))
        return nullptr;
    m_frmCompare->show();
    m_frmCompare->raise();
    m_frmCompare->activateWindow();
    // The current design among them shows as this window shows it.
    const Summary summary = computeSummary(m_sqlMechs, m_weapons, catalog(), m_numberFormat);
    followInCompare(summary);
    return m_frmCompare;
}

TfrmCompare *TfrmMain::compareWindow() const
{
    return m_frmCompare;
}

void TfrmMain::followInCompare(const Summary &summary)
{
    // A hidden comparison is read afresh when it opens again.
    if (!m_frmCompare || !m_frmCompare->isVisible() || !m_sqlMechs.isOpen())
        return;
    // The design as the export has it: the items in the slot fields exactly
    // when a post would write them, so the rules are checked on what is shown.
    StoredRow row(m_sqlMechs.tableInfo(), m_sqlMechs.currentValues());
    if (postWritesItems())
        ::StoreWeapons(m_weapons, row);
    m_frmCompare->followCurrent(
        m_sqlMechs.state() == Dataset::State::Insert ? std::nullopt : m_sqlMechs.currentKey(), row,
        summary);
}

void TfrmMain::ExportDesign1Click()
{
    if (!hasDesignToExport())
        return;
    const QString path =
        m_prompter.saveFileName(QStringLiteral("Export Design"),
                                suggestedPath(m_sqlMechs.text(Field::Name),
                                              QStringLiteral("design"), QStringLiteral(".json")),
                                QStringLiteral("Design files (*.json)"));
    if (path.isEmpty())
        return;
    WaitCursor wait;
    // The design as the window shows it, as the record sheet has it. The
    // items reach the slot fields exactly when a post would write them, so
    // an edit of the name alone keeps a code the catalogue lacks, as its
    // post would.
    StoredRow row(m_sqlMechs.tableInfo(), m_sqlMechs.currentValues());
    if (postWritesItems())
        ::StoreWeapons(m_weapons, row);
    const Summary summary = computeSummary(m_sqlMechs, m_weapons, catalog(), m_numberFormat);
    QStringList names = summaryLabelNames();
    std::sort(names.begin(), names.end());
    QList<std::pair<QString, QString>> labels;
    labels.reserve(names.size());
    for (const QString &name : std::as_const(names))
        labels.append({name, summary.label(name)});

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    DesignFileWriter writer(
        buffer, DesignFileColumns::fromTable(m_database.connection(), DesignTables::Mechs));
    writer.write(row.values(), labels);
    writer.finish();

    const QString shown = QDir::toNativeSeparators(path);
    if (QString reason; !writeFileSafely(path, bytes, &reason)) {
        m_prompter.message(Prompter::Icon::Error, applicationTitle(),
                           QStringLiteral("Cannot write %1: %2.").arg(shown, reason));
        return;
    }
    say(QStringLiteral("Design written to %1.").arg(shown));
}

void TfrmMain::ImportDesigns1Click()
{
    // The menu item is disabled then; a database found read-only since is refused too.
    if (m_sqlMechs.isReadOnly()) {
        m_prompter.message(Prompter::Icon::Information, applicationTitle(),
                           QStringLiteral("The design database %1 is read-only: designs cannot "
                                          "be imported into it.")
                               .arg(resolveDatabaseLocation(m_databaseValue).displayName()));
        return;
    }
    const QString path =
        m_prompter.openFileName(QStringLiteral("Import Designs"), QDir::homePath(),
                                QStringLiteral("Design files (*.json);;All files (*)"));
    if (path.isEmpty())
        return;
    const QString shown = QDir::toNativeSeparators(path);
    const auto refuse = [&](const StoreError &error) {
        m_prompter.message(Prompter::Icon::Error, applicationTitle(),
                           QStringLiteral("Cannot import %1: %2.").arg(shown, error.message()));
    };

    // The whole file is checked before the unsaved design is asked about:
    // a file that cannot be imported changes nothing, that design included.
    QSqlDatabase db = m_database.connection();
    std::optional<DesignFileColumns> columns;
    QVector<ReadDesign> designs;
    try {
        WaitCursor wait;
        m_sqlMechs.reconnectIfLost(QStringLiteral("Cannot read the design table"));
        db = m_database.connection();
        columns = DesignFileColumns::fromTable(db, DesignTables::Mechs);
        designs = readDesignFile(path, *columns);
    } catch (const StoreError &error) {
        refuse(error);
        return;
    }
    // The result set is opened again afterwards, which would drop the edit.
    if (!settleUnsavedChanges())
        return;

    ImportRules rules;
    // A name stored by someone else while the questions were up.
    rules.otherwise = ImportConflict::Rename;
    try {
        std::optional<ImportConflict> forAll;
        for (const QString &name : conflictingNames(db, DesignTables::Mechs, designs, *columns)) {
            if (forAll) {
                rules.byName.insert(name, *forAll);
                continue;
            }
            bool all = false;
            const Prompter::Answer answer = m_prompter.importConflict(
                applicationTitle(),
                QStringLiteral("A design named %1 is already in the database.\n\n"
                               "Replace it with the one in the file, keep both (the imported "
                               "one under a new name), or skip the imported one?")
                    .arg(quotedName(name)),
                all);
            if (answer != Prompter::Answer::Replace && answer != Prompter::Answer::KeepBoth &&
                answer != Prompter::Answer::Skip) {
                say(QStringLiteral("Import cancelled: nothing was stored."));
                return;
            }
            rules.byName.insert(name, conflictRule(answer));
            if (all)
                forAll = conflictRule(answer);
        }
    } catch (const StoreError &error) {
        refuse(error);
        return;
    }

    ImportResult result;
    try {
        WaitCursor wait;
        result = importDesigns(db, DesignTables::Mechs, designs, *columns, rules, catalog());
    } catch (const StoreError &error) {
        refuse(error);
        return;
    }
    {
        // Opened again as a refresh does, which starts the edit history
        // afresh: an import is no step of any edit.
        WaitCursor wait;
        m_sqlMechs.refresh();
        if (result.firstKey)
            showImportedDesign(*result.firstKey);
        // The refresh brought back the designs the rules filter had left
        // out, and the new ones are yet to be checked.
        narrowByRules();
    }
    const QString summary = result.summaryText() + u'.';
    say(summary);
    if (const QString unknown = result.unknownCodesText(); !unknown.isEmpty())
        m_prompter.message(Prompter::Icon::Information, applicationTitle(),
                           summary + QStringLiteral("\n\n") + unknown + u'.');
}

void TfrmMain::showImportedDesign(qint64 key)
{
    // A search that leaves the design out gives way to the whole list.
    if (!m_sqlMechs.containsKey(key)) {
        ui->edSearch->clear();
        {
            const QSignalBlocker quiet(m_filterBar);
            m_filterBar->clear();
        }
        m_database.searchDesigns(*SearchText::fromInput(QString()).search);
    }
    m_sqlMechs.gotoBookmark(key);
}

void TfrmMain::showImportAllowed()
{
    ui->ImportDesigns1->setEnabled(
        !(m_database.isOpen() && m_sqlMechs.isOpen() && m_sqlMechs.isReadOnly()));
}
