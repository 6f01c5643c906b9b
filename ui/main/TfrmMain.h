#pragma once

#include "model/CriticalSlots.h"
#include "model/NumberFormat.h"
#include "model/WeaponList.h"
#include "store/DesignDatabase.h"
#include "store/DesignFilter.h"
#include "store/SimulatorConfig.h"

#include <QHash>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <memory>

namespace Ui {
class TfrmMain;
}
class DesignEditor;
class DesignFilterBar;
class DesignListPanel;
class RulesFilter;
class QShortcut;
class EditHistory;
class EquipmentPanel;
class HintTracker;
class MainLayout;
class Prompter;
struct Summary;
class TfrmCompare;
class TfrmCrits;
class TfrmDetail;
class TfrmHelp;
class PlacementOffer;

// The program's working window: the design list and its navigators, the
// editors of the current design and its live summary. The current design is
// the current row of sqlMechs; nothing about it is kept anywhere else.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    // The database opens when the window is first shown (FormShow), not here:
    // the window is drawn as soon as it can be.
    // databaseValue: the --database value, empty when none was given; the
    // alias KalvoranDB is resolved from it when the database opens.
    TfrmMain(Prompter &prompter, const QString &databaseValue, QWidget *parent = nullptr);
    ~TfrmMain() override;

    // How the Details and Criticals windows are had when their buttons are
    // clicked: made on the first click (DesignWindows), so a run that never
    // opens them never makes them.
    void setAccessoryWindows(std::function<TfrmDetail &()> detail,
                             std::function<TfrmCrits &()> crits);
    // The Details window's labels join those a recalculation writes; a
    // window joining after the first design showed is brought up to it.
    void setDetailWindow(TfrmDetail *window);
    void setCritsWindow(TfrmCrits *window);
    // The title window is modal; tests that drive the start-up turn it off.
    void setShowsTitle(bool shows) { m_showsTitle = shows; }
    // Where the simulator's configuration file is looked for.
    void setConfigPath(const QString &path) { m_configPath = path; }

    Dataset &sqlMechs() { return m_sqlMechs; }
    WeaponList &weapons() { return m_weapons; }
    CriticalSlots &criticals() { return m_criticals; }
    EditHistory &editHistory() { return *m_history; }
    const EquipmentCatalog &catalog() const { return m_database.catalog(); }
    const ConfigSettings &configSettings() const { return m_config; }
    bool IsEditing() const { return m_sqlMechs.isEditing(); }
    DesignFilterBar &filterBar() { return *m_filterBar; }
    QAction *filterBarAction() const { return m_toggleFilters; }
    RulesFilter &rulesFilter() { return *m_rulesFilter; }
    // Where the window's room goes and the widths the user gave the columns.
    MainLayout &mainLayout() { return *m_layout; }

    void FormShow();
    void OpenDatabase();
    // Every figure the windows show, worked out again: once per change of the
    // design, when the dataset tells of it.
    void UpdateInfo();
    // The installed items and the slot table from the slot fields; the
    // recalculation is the caller's.
    void LoadWeapons();
    void StoreWeapons();
    void DisplayHint(const QString &hint);
    // Opens the compare window on the designs of these keys (two to four),
    // the one it had made before if any; null when they cannot be read.
    TfrmCompare *compareDesigns(const QList<qint64> &keys);
    TfrmCompare *compareWindow() const;
    // Where the compare window stood when last closed (screen-checked), for
    // the first time it opens in this run; an invalid frame: where Qt puts it.
    void setCompareFrame(const QRect &frame) { m_compareFrame = frame; }

signals:
    // After each UpdateInfo: a gesture recalculates once, which tests count.
    void recalculated();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void setUpNavigators();
    void setUpMenus();
    void setUpHandlers();
    // The keys of the record buttons and menu items (TfrmMainKeys.cpp).
    void setUpShortcuts();

    // The handlers keep the names of their control and event. Each is a short
    // slot that hands the work to the object of its concern.
    void FormResize();
    // The "Files" menu (TfrmMainFiles.cpp): files out of the database and into it.
    void setUpFilesMenu();
    void ExportRecordSheet1Click();
    void ExportDesign1Click();
    void ImportDesigns1Click();
    void Print1Click();
    void Compare1Click();
    void Quit1Click();
    void Systeminfo1Click();
    void About1Click();
    void Contents1Click();
    void cmdSearchClick();
    // The filter bar over the design list: opened and closed, and its
    // filters run together with the name search.
    void setUpFilterBar();
    void showFilterBar(bool shown);
    void applyFilters();
    // The bar's rules filter on the result the SQL filters found.
    void narrowByRules();
    void startRulesCheck(DesignFilter::Choice obeys);
    // The name search and the bar's filters; nothing, once the status bar
    // tells why not.
    std::optional<DesignFilter> currentFilter(bool askByDialog);
    void cmdSearchEquipmentClick();
    void cmdShowDetailsClick();
    void cmdAllocateCritsClick();
    void srcMechsStateChange(Dataset::State state);
    void srcMechsDataChange(const QStringList &fields);
    void srcMechsUpdateData();
    void DBGrid1ColEnter();
    void SetNewDesignDefaults();
    void cmdTryAgainClick();

    // The editing handlers (TfrmMainEditing.cpp).
    void setUpEditors();
    // "&Edit": undo and redo within the edit.
    void setUpEditMenu();
    void showEditSteps();
    void spnMaxTonnageUpClick();
    void spnMaxTonnageDownClick();
    void spnWalkingUpClick();
    void spnWalkingDownClick();
    void spnJumpJetsUpClick();
    void spnJumpJetsDownClick();
    void spnJumpingUpClick();
    void spnHeatSinksUpClick();
    void spnHeatSinksDownClick();
    void spnArmorHeadUpClick();
    void spnArmorHeadDownClick();
    void spnArmorLeftArmUpClick();
    void spnArmorLeftArmDownClick();
    void spnArmorRightArmUpClick();
    void spnArmorRightArmDownClick();
    void spnArmorLeftLegUpClick();
    void spnArmorLeftLegDownClick();
    void spnArmorRightLegUpClick();
    void spnArmorRightLegDownClick();
    void spnArmorCTUpClick();
    void spnArmorCTDownClick();
    void spnArmorCTrUpClick();
    void spnArmorCTrDownClick();
    void spnArmorLTUpClick();
    void spnArmorLTDownClick();
    void spnArmorLTrUpClick();
    void spnArmorLTrDownClick();
    void spnArmorRTUpClick();
    void spnArmorRTDownClick();
    void spnArmorRTrUpClick();
    void spnArmorRTrDownClick();
    void chkMASCAfterClick();
    void chkTSMAfterClick();
    void chkLeftArmAfterClick();
    void chkRightArmAfterClick();
    void chkLeftHandAfterClick();
    void chkRightHandAfterClick();
    void cmdMaxArmorClick();
    void cmdSuggestLoadoutClick();
    void cmdAddEquipmentClick();
    void cmdRemoveEquipmentClick();

    // Unsaved work is never dropped without a word: asks Store, Discard or
    // Cancel. True when the caller may go on.
    bool settleUnsavedChanges();
    bool hasUnsavedChanges() const;
    // After a start whose database did not open (a server that was down),
    // the next search or "Try again" opens it.
    void openDatabaseIfClosed();
    // The status bar says what keeps the design from being edited: a
    // database that did not open, a design that could not be read (with
    // "Try again"), a database that may only be read.
    void showProblem();
    void showSlotMessage(const QString &message);
    // Says so when there is none.
    bool hasDesignToExport(const QString &verb = QStringLiteral("export"));
    // Makes the design current, showing every design when the search shown
    // leaves it out.
    void showImportedDesign(qint64 key);
    // A read-only database takes no imports: the menu item says so by being
    // disabled.
    void showImportAllowed();
    // Whether a post writes the installed items into the slot fields: for a
    // new design, or when the items changed. Otherwise the stored slots stay.
    bool postWritesItems() const;

    // What the window tells a newcomer without a box (TfrmMainHelp.cpp): the
    // edit state in words, what a gesture did that shows no change of its
    // own, and the user's guide.
    void setUpEditState();
    void addHelpContents();
    void showEditState();
    void say(const QString &words);
    void designStored();
    void runGuarded(const std::function<void()> &handler);
    // The simulator's configuration file, once per run: a later try to open
    // the database does not warn about it again.
    void readSimulatorConfig();
    // Why there are no designs and what to do, while the database did not
    // open; empty otherwise.
    QString noDatabaseText() const;
    // For the buttons that need the database: without one they say why
    // instead of doing nothing.
    void runWithDatabase(const std::function<void()> &handler);
    void collectSummaryLabels();
    // The figures of summary in the labels within window (all of them when
    // null), and the Details window's chart and turret box.
    void showSummary(const Summary &summary, const QWidget *window);
    // Red marks what breaks a rule: negative tons still available, armour
    // above its location's cap.
    void showViolations(const Summary &summary);
    // The compare window shows the current design as this window does.
    void followInCompare(const Summary &summary);

    std::unique_ptr<Ui::TfrmMain> ui;
    Prompter &m_prompter;
    QString m_databaseValue;
    QString m_configPath;
    DesignDatabase m_database{DatabaseAlias};
    // The live design query, by the name the handlers know it by.
    Dataset &m_sqlMechs = m_database.designs();
    WeaponList m_weapons;
    NumberFormat m_numberFormat;
    CriticalSlots m_criticals;
    // The labels a recalculation writes, in this window and the Details window.
    // The Details window may go before this one does.
    QHash<QString, QPointer<QLabel>> m_summaryLabels;
    ConfigSettings m_config;
    DesignListPanel *m_designList = nullptr;
    DesignFilterBar *m_filterBar = nullptr;
    RulesFilter *m_rulesFilter = nullptr;
    QShortcut *m_stopRulesCheck = nullptr;
    QAction *m_toggleFilters = nullptr;
    EquipmentPanel *m_equipment = nullptr;
    DesignEditor *m_editor = nullptr;
    EditHistory *m_history = nullptr;
    MainLayout *m_layout = nullptr;
    HintTracker *m_hints = nullptr;
    QLabel *m_hintPanel = nullptr;
    QLabel *m_problemText = nullptr;
    QPushButton *m_tryAgain = nullptr;
    QLabel *m_editState = nullptr;
    QString m_openError;
    QPointer<TfrmDetail> m_frmDetail;
    QPointer<TfrmCrits> m_frmCrits;
    std::function<TfrmDetail &()> m_makeDetail;
    std::function<TfrmCrits &()> m_makeCrits;
    // What the Criticals window offers, until it is made.
    PlacementOffer *m_placementOffer = nullptr;
    // Whether UpdateInfo has run: until then the labels keep the form's
    // texts, in a window made later too.
    bool m_figuresShown = false;
    // Made on first use and kept, so it opens again where the reader left it.
    QPointer<TfrmHelp> m_frmHelp;
    QPointer<TfrmCompare> m_frmCompare;
    QRect m_compareFrame;
    bool m_configRead = false;
    bool m_showsTitle = true;
    bool m_shown = false;
};
