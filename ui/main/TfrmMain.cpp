#include "ui/main/TfrmMain.h"

#include "ui_TfrmMain.h"

#include "model/DesignFields.h"
#include "model/Locations.h"
#include "model/Summary.h"
#include "model/WeaponStorage.h"
#include "store/SearchText.h"
#include "store/StoreError.h"
#include "ui/compare/TfrmCompare.h"
#include "ui/crits/PlacementOffer.h"
#include "ui/crits/TfrmCrits.h"
#include "ui/details/TfrmDetail.h"
#include "ui/main/DesignEditor.h"
#include "ui/main/DesignFilterBar.h"
#include "ui/main/DesignListPanel.h"
#include "ui/main/EditHistory.h"
#include "ui/main/EquipmentPanel.h"
#include "ui/main/MainLayout.h"
#include "ui/main/RulesFilter.h"
#include "ui/misc/TfrmAbout.h"
#include "ui/misc/TfrmPleaseWait.h"
#include "ui/misc/TfrmSysInfo.h"
#include "ui/misc/TfrmTitle.h"
#include "ui/widgets/Accessibility.h"
#include "ui/widgets/ActivationRepaints.h"
#include "ui/widgets/ColourContrast.h"
#include "ui/widgets/DataControls.h"
#include "ui/widgets/ErrorGuard.h"
#include "ui/widgets/HintTracker.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/TDBCheckBoxNew.h"
#include "ui/widgets/TDBNavigatorSpec.h"
#include "ui/widgets/WaitCursor.h"

#include <QCloseEvent>
#include <QIntValidator>
#include <QLabel>
#include <QScreen>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>

TfrmMain::TfrmMain(Prompter &prompter, const QString &databaseValue, QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TfrmMain>()), m_prompter(prompter),
      m_databaseValue(databaseValue), m_configPath(defaultConfigPath())
{
    installLabelAccessibility();
    ui->setupUi(this);
    // The window follows the desktop's font; MainLayout scales the form's
    // positions, drawn for an 11-pixel font, to it.
    setFont(QFont());

    // FormCreate: hints go to the status bar's one panel; pop-up hints (the
    // navigators') stay for 10 seconds, which their buttons set themselves.
    m_hintPanel = new QLabel(QStringLiteral("Hint"), this);
    m_hintPanel->setObjectName(QStringLiteral("StatusBarPanel1"));
    m_hintPanel->setAccessibleName(QStringLiteral("Hint"));
    // The long hints need the bar's whole free width; a hint longer than
    // that must not widen the window.
    m_hintPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ui->StatusBar->addWidget(m_hintPanel, 1);
    m_problemText = new QLabel(this);
    m_problemText->setObjectName(QStringLiteral("lblProblem"));
    m_problemText->setAccessibleName(QStringLiteral("Database notice"));
    m_problemText->setTextFormat(Qt::PlainText);
    // A long reason must not widen the window: the label takes the room the
    // status bar has, and the whole text stands in its tooltip.
    m_problemText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_problemText->hide();
    m_tryAgain = new QPushButton(QStringLiteral("&Try again"), this);
    m_tryAgain->setObjectName(QStringLiteral("cmdTryAgain"));
    m_tryAgain->hide();
    ui->StatusBar->addPermanentWidget(m_problemText, 1);
    ui->StatusBar->addPermanentWidget(m_tryAgain);
    setUpEditState();
    m_hints = new HintTracker([this](const QString &hint) { DisplayHint(hint); }, this);
    m_hints->watch(this);

    m_designList = new DesignListPanel(
        ui->DBGrid1, m_sqlMechs, m_prompter, [this] { DBGrid1ColEnter(); }, this);
    connect(m_designList, &DesignListPanel::compareRequested, this,
            [this] { runWithDatabase([this] { Compare1Click(); }); });
    m_equipment = new EquipmentPanel({ui->DBGrid2, ui->grdWeapons, m_database, m_weapons,
                                      m_criticals, m_prompter,
                                      [this](const QString &message) { showSlotMessage(message); }},
                                     this);
    m_editor = new DesignEditor({m_sqlMechs, m_criticals, m_prompter, ui->OptionManyMessages,
                                 [this](const QString &words) { say(words); }},
                                this);
    m_history = new EditHistory({m_sqlMechs, m_weapons, m_criticals, m_database.catalog()}, this);
    m_placementOffer = new PlacementOffer(m_weapons, m_criticals, m_database.catalog(), this);
    connect(m_equipment, &EquipmentPanel::loaded, this,
            [this](int row, const QList<int> &locations) {
                if (m_frmCrits)
                    m_frmCrits->takeLoad(row, locations);
                else if (m_placementOffer)
                    m_placementOffer->takeLoad(row, locations);
            });
    // Whether to replace a design someone else changed meanwhile is the user's
    // call; the dataset asks, the Prompter shows the question.
    m_sqlMechs.setDeletedQuestion([this](const QString &text) {
        switch (m_prompter.deletedElsewhere(applicationTitle(), text)) {
        case Prompter::Answer::StoreAsNew:
            return Dataset::Deleted::StoreAsNew;
        case Prompter::Answer::Discard:
            return Dataset::Deleted::Discard;
        default:
            return Dataset::Deleted::Keep;
        }
    });
    m_sqlMechs.setConflictQuestion([this](const QString &text) {
        switch (m_prompter.changedElsewhere(applicationTitle(), text)) {
        case Prompter::Answer::Overwrite:
            return Dataset::Conflict::Overwrite;
        case Prompter::Answer::Reload:
            return Dataset::Conflict::Reload;
        default:
            return Dataset::Conflict::Cancel;
        }
    });
    collectSummaryLabels();
    setUpNavigators();
    setUpMenus();
    setUpShortcuts();
    setUpHandlers();
    setUpFilterBar();
    setUpEditors();
    ui->edIcon->setValidator(new QIntValidator(0, 9999, ui->edIcon));
    bindDataControls(ui->centralwidget, &m_sqlMechs, &m_prompter);
    m_history->watchControls(ui->centralwidget);
    describeControls(this);
    m_layout =
        new MainLayout(this, ui->centralwidget, ui->ScrollBox1, ui->pnlDesign,
                       {ui->DBGrid1, ui->DBGrid2, ui->grdWeapons}, {ui->DBGrid2, ui->grdWeapons});
    m_layout->setListBar(m_filterBar);
    skipActivationRepaintsOfSameColours(this);

    resize(m_layout->defaultWindowSize().boundedTo(screen() ? screen()->availableSize()
                                                            : m_layout->defaultWindowSize()));
    // Centred on the screen it opens on, as a program's main window is.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmMain::setAccessoryWindows(std::function<TfrmDetail &()> detail,
                                   std::function<TfrmCrits &()> crits)
{
    m_makeDetail = std::move(detail);
    m_makeCrits = std::move(crits);
}

void TfrmMain::setDetailWindow(TfrmDetail *window)
{
    m_frmDetail = window;
    if (window) {
        bindDataControls(window, &m_sqlMechs, &m_prompter);
        m_history->watchControls(window);
    }
    collectSummaryLabels();
    // Worked out afresh rather than kept from the last recalculation: every
    // change since raised one, so the figures are the same, and a click
    // need not copy a summary it will rarely be asked for.
    if (window && m_figuresShown) {
        if (m_numberFormat.locale() != locale())
            m_numberFormat = NumberFormat(locale());
        showSummary(computeSummary(m_sqlMechs, m_weapons, catalog(), m_numberFormat), window);
    }
}

void TfrmMain::setCritsWindow(TfrmCrits *window)
{
    m_frmCrits = window;
    if (window) {
        window->attach(m_sqlMechs, m_weapons, m_criticals, catalog(), m_prompter, m_placementOffer);
        // The window follows the items itself from now on.
        delete m_placementOffer;
        m_placementOffer = nullptr;
    }
}

void TfrmMain::collectSummaryLabels()
{
    // Each label lives in one of the windows; the Details window joins later
    // than the main window, so the list is gathered again when it does.
    m_summaryLabels.clear();
    for (const QWidget *window :
         {static_cast<const QWidget *>(this), static_cast<const QWidget *>(m_frmDetail)}) {
        if (!window)
            continue;
        for (const QString &name : summaryLabelNames()) {
            if (auto *label = window->findChild<QLabel *>(name))
                m_summaryLabels.insert(name, label);
        }
    }
}

void TfrmMain::setUpHandlers()
{
    connect(&m_sqlMechs, &Dataset::stateChanged, this,
            [this](Dataset::State state) { srcMechsStateChange(state); });
    connect(&m_sqlMechs, &Dataset::dataChanged, this,
            [this](const QStringList &fields) { srcMechsDataChange(fields); });
    connect(&m_sqlMechs, &Dataset::updateData, this, [this] { srcMechsUpdateData(); });
    connect(&m_sqlMechs, &Dataset::stateChanged, this, [this] { showProblem(); });
    connect(&m_sqlMechs, &Dataset::dataChanged, this, [this] { showProblem(); });
    connect(m_tryAgain, &QAbstractButton::clicked, this,
            [this] { runGuarded([this] { cmdTryAgainClick(); }); });

    // Buttons and their click handlers. Every handler runs through the error
    // guard, so an exception ends in the error box, never in the event loop.
    struct Click {
        QAbstractButton *button;
        void (TfrmMain::*handler)();
    };
    // The searches open a database that did not open yet, and say why when
    // that fails again.
    const Click clicks[] = {
        {ui->cmdSearch, &TfrmMain::cmdSearchClick},
        {ui->cmdSearchEquipment, &TfrmMain::cmdSearchEquipmentClick},
    };
    for (const Click &click : clicks) {
        connect(click.button, &QAbstractButton::clicked, this,
                [this, handler = click.handler] { runGuarded([&] { (this->*handler)(); }); });
    }
    const Click needDatabase[] = {
        {ui->cmdShowDetails, &TfrmMain::cmdShowDetailsClick},
        {ui->cmdAllocateCrits, &TfrmMain::cmdAllocateCritsClick},
    };
    for (const Click &click : needDatabase) {
        connect(click.button, &QAbstractButton::clicked, this,
                [this, handler = click.handler] { runWithDatabase([&] { (this->*handler)(); }); });
    }
    // A line edit counts UTF-16 units and the search characters: the boxes
    // take the units the longest search can need, and cut what goes past
    // its characters.
    for (QLineEdit *box : {ui->edSearch, ui->edSearchEquipment}) {
        box->setMaxLength(2 * MaxSearchLength);
        connect(box, &QLineEdit::textChanged, box, [box](const QString &text) {
            if (const qsizetype limit = searchTextLimit(text); limit < text.size())
                box->setText(text.left(limit));
        });
    }
    connect(ui->edSearch, &QLineEdit::returnPressed, ui->cmdSearch, &QPushButton::click);
    connect(ui->edSearchEquipment, &QLineEdit::returnPressed, ui->cmdSearchEquipment,
            &QPushButton::click);
}

TfrmMain::~TfrmMain()
{
    m_database.close();
    // The controls and grids point at the dataset and the weapon list, which
    // are members: they must go first, and so must the compare window.
    delete m_frmCompare;
    delete centralWidget();
}

void TfrmMain::runGuarded(const std::function<void()> &handler)
{
    guard(m_prompter, handler);
}

QString TfrmMain::noDatabaseText() const
{
    if (m_database.isOpen() || m_openError.isEmpty())
        return {};
    return m_openError +
           QStringLiteral(".\n\nNo design can be shown or changed until the design database "
                          "opens. Once that is put right, \"Try again\" in the status bar opens "
                          "it; \"zentrovar --help\" tells how to choose another database.");
}

void TfrmMain::runWithDatabase(const std::function<void()> &handler)
{
    if (const QString why = noDatabaseText(); !why.isEmpty()) {
        m_prompter.message(Prompter::Icon::Warning, applicationTitle(), why);
        return;
    }
    runGuarded(handler);
}

void TfrmMain::setUpNavigators()
{
    using B = TDBNavigatorSpec::Button;
    struct Setup {
        TDBNavigatorSpec *navigator;
        TDBNavigatorSpec::Buttons buttons;
    };
    const Setup setups[] = {
        {ui->DBNavigatorSpec2,
         B::First | B::JumpBack | B::Prior | B::Next | B::JumpForward | B::Last},
        {ui->DBNavigatorSpec4, B::SetBookmark | B::GotoBookmark},
        {ui->DBNavigatorSpec1, B::Insert | B::Delete | B::Edit},
        {ui->DBNavigatorSpec3, B::Post | B::Cancel},
    };
    for (const Setup &setup : setups) {
        setup.navigator->setVisibleButtons(setup.buttons);
        setup.navigator->setRowNoun(QStringLiteral("design"), QStringLiteral("designs"));
        setup.navigator->setPrompter(&m_prompter);
        setup.navigator->setDataSource(&m_sqlMechs);
    }
    ui->DBNavigatorSpec2->setJump(4);
    // The equipment list's navigator; the list is not a live result set, so the
    // navigator has no data source yet and its buttons stay disabled, except
    // while the database is not open: then a click says why.
    ui->DBNavigatorSpec5->setVisibleButtons(B::First | B::Prior | B::Next | B::Last |
                                            B::SetBookmark | B::GotoBookmark);
    ui->DBNavigatorSpec5->setRowNoun(QStringLiteral("item"), QStringLiteral("items"));
    ui->DBNavigatorSpec5->setPrompter(&m_prompter);
}

void TfrmMain::setUpMenus()
{
    // "Lots of Messages" is a checkable action: a click inverts its tick by
    // itself, and the spin buttons read it.
    ui->OptionManyMessages->setCheckable(true);
    ui->OptionManyMessages->setChecked(false);
    // A menu's own hint lives on its action, which a .ui file cannot reach.
    ui->mnuFiles->menuAction()->setStatusTip(ui->mnuFiles->statusTip());
    setUpFilesMenu();
    connect(ui->Quit1, &QAction::triggered, this, [this] { Quit1Click(); });
    connect(ui->Systeminfo1, &QAction::triggered, this, [this] { Systeminfo1Click(); });
    connect(ui->About1, &QAction::triggered, this, [this] { About1Click(); });
    addHelpContents();
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // Once the window is on screen: the title window and the database follow.
    QTimer::singleShot(0, this, [this] { FormShow(); });
}

namespace {

// The accessory windows' fixed positions are drawn for an 11-pixel font,
// which they keep; only the main window scales its form to the desktop's.
void useFormFont(QWidget &window)
{
    QFont font = window.font();
    font.setPixelSize(11);
    window.setFont(font);
}

} // namespace

void TfrmMain::FormShow()
{
    if (m_showsTitle) {
        TfrmTitle title(this);
        useFormFont(title);
        title.exec();
    }
    // Its messages come before the notice, which would stand above them.
    runGuarded([this] { readSimulatorConfig(); });
    QString failure;
    {
        auto notice = std::make_unique<TfrmPleaseWait>(this);
        notice->showNow();
        try {
            OpenDatabase();
            m_sqlMechs.first();
        } catch (const std::exception &error) {
            failure = errorBoxText(error);
        }
    }
    // Said once the notice is gone, so it covers nothing.
    if (!failure.isEmpty())
        m_prompter.message(Prompter::Icon::Error, applicationTitle(), failure);
    if (m_database.isOpen() && m_sqlMechs.isReadOnly())
        m_prompter.message(Prompter::Icon::Information, applicationTitle(),
                           QStringLiteral("The design database %1 is read-only: designs can be "
                                          "browsed, not changed.")
                               .arg(resolveDatabaseLocation(m_databaseValue).displayName()));
}

void TfrmMain::readSimulatorConfig()
{
    if (m_configRead)
        return;
    m_configRead = true;
    m_config = ReadConfig(m_configPath, [this](const QString &warning) {
        m_prompter.message(Prompter::Icon::Warning, applicationTitle(), warning);
    });
}

void TfrmMain::OpenDatabase()
{
    WaitCursor wait;
    readSimulatorConfig();

    try {
        m_database.open(resolveDatabaseLocation(m_databaseValue));
        m_openError.clear();
    } catch (const StoreError &error) {
        m_openError = error.message();
        showProblem();
        throw;
    }
    m_equipment->showStartupList();
    showProblem();
}

void TfrmMain::openDatabaseIfClosed()
{
    if (m_database.isOpen())
        return;
    OpenDatabase();
    m_sqlMechs.first();
}

void TfrmMain::cmdTryAgainClick()
{
    if (!m_database.isOpen()) {
        openDatabaseIfClosed();
        return;
    }
    WaitCursor wait;
    m_sqlMechs.reload();
}

void TfrmMain::showProblem()
{
    QString problem;
    bool retry = false;
    if (!m_database.isOpen() && !m_openError.isEmpty()) {
        problem = m_openError;
        retry = true;
    } else if (!m_sqlMechs.loadError().isEmpty()) {
        problem = m_sqlMechs.loadError();
        retry = true;
    } else if (m_sqlMechs.isOpen() && m_sqlMechs.isReadOnly()) {
        problem = QStringLiteral("Read-only: designs can be browsed, not changed");
    }
    const QString refusal = noDatabaseText();
    for (TDBNavigatorSpec *navigator :
         {ui->DBNavigatorSpec1, ui->DBNavigatorSpec2, ui->DBNavigatorSpec3, ui->DBNavigatorSpec4,
          ui->DBNavigatorSpec5})
        navigator->setRefusal(refusal);
    if (m_problemText->text() != problem)
        m_problemText->setText(problem);
    m_problemText->setToolTip(problem);
    m_problemText->setVisible(!problem.isEmpty());
    m_tryAgain->setVisible(retry);
    showImportAllowed();
}

void TfrmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TfrmMain::FormResize()
{
    // The scroll area reaches to 73 pixels above the window's bottom (at a
    // window over 200 pixels high); MainLayout says where the rest goes.
    if (m_layout)
        m_layout->apply();
}

bool TfrmMain::event(QEvent *event)
{
    // Menu items report their hints as status tips.
    if (event->type() == QEvent::StatusTip) {
        DisplayHint(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TfrmMain::DisplayHint(const QString &hint)
{
    m_hintPanel->setText(hint);
}

bool TfrmMain::hasUnsavedChanges() const
{
    return m_sqlMechs.isEditing() && (m_sqlMechs.isModified() || m_equipment->weaponListChanged());
}

bool TfrmMain::settleUnsavedChanges()
{
    if (!hasUnsavedChanges())
        return true;
    const QString name = m_sqlMechs.text(Field::Name);
    const auto answer = m_prompter.storeOrDiscard(
        applicationTitle(),
        QStringLiteral("The design \"%1\" has changes that are not stored yet.\n"
                       "Store them?")
            .arg(name));
    switch (answer) {
    case Prompter::Answer::Store:
        // A design changed elsewhere may keep its edit (Cancel): then the user stays.
        return guard(m_prompter, [this] { m_sqlMechs.post(); }) && !m_sqlMechs.isEditing();
    case Prompter::Answer::Discard:
        return guard(m_prompter, [this] { m_sqlMechs.cancel(); });
    default:
        return false;
    }
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (!settleUnsavedChanges()) {
        event->ignore();
        return;
    }
    event->accept();
}

void TfrmMain::Quit1Click()
{
    close();
}

void TfrmMain::Systeminfo1Click()
{
    TfrmSysInfo window(this);
    useFormFont(window);
    window.exec();
}

void TfrmMain::About1Click()
{
    TfrmAbout window(this);
    useFormFont(window);
    window.exec();
}

// Each change made in the modal window is a step of its own; none is undone
// while the window is up.
void TfrmMain::cmdShowDetailsClick()
{
    if (!m_frmDetail && m_makeDetail)
        m_makeDetail();
    if (m_frmDetail)
        m_history->runGesture({}, [this] { m_frmDetail->exec(); });
}

void TfrmMain::cmdAllocateCritsClick()
{
    if (!m_frmCrits && m_makeCrits)
        m_makeCrits();
    if (m_frmCrits)
        m_history->runGesture({}, [this] { m_frmCrits->exec(); });
}

namespace {

// The search a box holds; nothing, once the user was told why not.
std::optional<SearchText> searchIn(Prompter &prompter, const QLineEdit &box)
{
    const SearchTextCheck check = SearchText::fromInput(box.text());
    if (!check.search)
        prompter.message(Prompter::Icon::Warning, applicationTitle(), check.problem + u'.');
    return check.search;
}

} // namespace

void TfrmMain::cmdSearchClick()
{
    // Refused before anything moves: the box keeps what was typed, and an
    // unsaved design is not asked about for a search that cannot run.
    const std::optional<DesignFilter> filter = currentFilter(true);
    if (!filter)
        return;
    ui->edSearch->setText(filter->name.text());
    if (!settleUnsavedChanges())
        return;
    WaitCursor wait;
    openDatabaseIfClosed();
    m_database.searchDesigns(*filter);
    narrowByRules();
}

std::optional<DesignFilter> TfrmMain::currentFilter(bool askByDialog)
{
    // The button asks as it always did; the bar changes as the user types,
    // so a dialog at every key would be in the way: the status bar tells.
    const SearchTextCheck name = SearchText::fromInput(ui->edSearch->text());
    if (!name.search) {
        if (askByDialog)
            m_prompter.message(Prompter::Icon::Warning, applicationTitle(), name.problem + u'.');
        else
            DisplayHint(name.problem + u'.');
        return std::nullopt;
    }
    if (m_filterBar->isHidden())
        return DesignFilter(*name.search);
    QString problem;
    std::optional<DesignFilter> filter = m_filterBar->filter(*name.search, &problem);
    if (!filter)
        DisplayHint(problem + u'.');
    return filter;
}

void TfrmMain::setUpFilterBar()
{
    m_filterBar = new DesignFilterBar(ui->DBGrid1->parentWidget());
    connect(m_filterBar, &DesignFilterBar::filterChanged, this,
            [this] { runGuarded([this] { applyFilters(); }); });

    m_rulesFilter = new RulesFilter(
        m_sqlMechs, m_database.catalog(),
        [this](const std::function<void()> &slice) { runGuarded(slice); }, this);
    m_stopRulesCheck = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_stopRulesCheck->setEnabled(false);
    connect(m_stopRulesCheck, &QShortcut::activated, m_rulesFilter, &RulesFilter::cancel);
    connect(m_rulesFilter, &RulesFilter::progress, this, [this](qsizetype done, qsizetype total) {
        DisplayHint(QStringLiteral("Checking the construction rules: %1 of %2 designs (Esc stops)")
                        .arg(done)
                        .arg(total));
    });
    connect(m_rulesFilter, &RulesFilter::cancelled, this, [this] {
        m_stopRulesCheck->setEnabled(false);
        DisplayHint(QStringLiteral("Checking the construction rules stopped."));
    });
    connect(m_rulesFilter, &RulesFilter::finished, this, [this](const QSet<qint64> &kept) {
        m_stopRulesCheck->setEnabled(false);
        runGuarded([&] {
            m_sqlMechs.keepOnlyKeys(kept);
            DisplayHint(QString());
        });
    });
    // An edit begun while the check runs would be left by the narrowing at
    // its end; the check gives way instead.
    connect(&m_sqlMechs, &Dataset::stateChanged, m_rulesFilter, [this](Dataset::State state) {
        if (state == Dataset::State::Edit || state == Dataset::State::Insert)
            m_rulesFilter->cancel();
    });

    // The button keeps its click; its menu opens on the right button, and
    // the key works from anywhere in the window.
    m_toggleFilters = new QAction(QStringLiteral("&Filters..."), this);
    m_toggleFilters->setCheckable(true);
    m_toggleFilters->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    addAction(m_toggleFilters);
    ui->cmdSearch->setContextMenuPolicy(Qt::ActionsContextMenu);
    ui->cmdSearch->addAction(m_toggleFilters);
    connect(m_toggleFilters, &QAction::toggled, this, [this](bool shown) { showFilterBar(shown); });
}

void TfrmMain::showFilterBar(bool shown)
{
    if (!m_filterBar->isHidden() == shown)
        return;
    m_filterBar->setVisible(shown);
    m_toggleFilters->setChecked(shown);
    if (shown) {
        m_filterBar->tonnageFromBox()->setFocus(Qt::ShortcutFocusReason);
    } else {
        // Filters nobody sees must not keep designs out of the list.
        if (!m_filterBar->isEmpty())
            runGuarded([this] { applyFilters(); });
        ui->DBGrid1->setFocus(Qt::ShortcutFocusReason);
    }
}

void TfrmMain::applyFilters()
{
    const std::optional<DesignFilter> filter = currentFilter(false);
    if (!filter)
        return;
    if (!settleUnsavedChanges())
        return;
    // -1: no design to keep in front (keys are positive).
    const qint64 current =
        m_sqlMechs.isOpen() ? m_sqlMechs.keyAt(m_sqlMechs.currentRow()).value_or(-1) : -1;
    WaitCursor wait;
    openDatabaseIfClosed();
    m_database.searchDesigns(*filter);
    // The design being looked at stays in front while the filters still
    // find it.
    if (current > 0 && m_sqlMechs.containsKey(current))
        m_sqlMechs.gotoBookmark(current);
    DisplayHint(QString());
    narrowByRules();
}

void TfrmMain::narrowByRules()
{
    const DesignFilter::Choice obeys =
        !m_filterBar->isHidden() ? m_filterBar->obeysRules() : DesignFilter::Choice::Any;
    if (obeys == DesignFilter::Choice::Any)
        m_rulesFilter->cancel();
    else
        startRulesCheck(obeys);
}

// After the SQL filters, so only the designs they found are audited.
void TfrmMain::startRulesCheck(DesignFilter::Choice obeys)
{
    m_sqlMechs.readAllKeys();
    QList<qint64> keys;
    keys.reserve(m_sqlMechs.rowCount());
    for (int row = 0; row < m_sqlMechs.rowCount(); ++row) {
        if (const std::optional<qint64> key = m_sqlMechs.keyAt(row))
            keys.append(*key);
    }
    m_stopRulesCheck->setEnabled(true);
    m_rulesFilter->start(std::move(keys), obeys == DesignFilter::Choice::Yes);
}

void TfrmMain::cmdSearchEquipmentClick()
{
    const std::optional<SearchText> search = searchIn(m_prompter, *ui->edSearchEquipment);
    if (!search)
        return;
    ui->edSearchEquipment->setText(search->text());
    openDatabaseIfClosed();
    m_equipment->searchEquipment(*search);
}

void TfrmMain::srcMechsStateChange(Dataset::State state)
{
    if (m_sqlMechs.isOpen() && state == Dataset::State::Insert)
        SetNewDesignDefaults();
}

void TfrmMain::SetNewDesignDefaults()
{
    m_equipment->resetForNewDesign();
    for (const auto &[field, value] : newDesignDefaults())
        m_sqlMechs.setValue(field, value);
}

void TfrmMain::srcMechsDataChange(const QStringList &fields)
{
    // The one place that recalculates: every gesture reaches here as one
    // change. The items are loaded when another row shows; a change of the
    // items alone (Add while browsing) must not load them back.
    if (fields.isEmpty()) {
        m_designList->selectCurrentDesignRow();
        if (!IsEditing())
            LoadWeapons();
    }
    UpdateInfo();
}

void TfrmMain::srcMechsUpdateData()
{
    // Slot fields stay exactly as stored unless the user changed the items:
    // a code the catalogue lacks or an odd position is nobody's edit.
    if (postWritesItems())
        StoreWeapons();
}

bool TfrmMain::postWritesItems() const
{
    return m_sqlMechs.isEditing() &&
           (m_sqlMechs.state() == Dataset::State::Insert || m_equipment->weaponListChanged());
}

void TfrmMain::DBGrid1ColEnter()
{
    if (m_sqlMechs.isOpen() && !IsEditing()) {
        LoadWeapons();
        m_sqlMechs.noteChange(installedItemsChange());
    }
}

void TfrmMain::showSlotMessage(const QString &message)
{
    m_prompter.message(Prompter::Icon::Error, applicationTitle(), message);
}

void TfrmMain::LoadWeapons()
{
    m_equipment->loadWeapons();
}

void TfrmMain::StoreWeapons()
{
    m_equipment->storeWeapons();
}

void TfrmMain::UpdateInfo()
{
    // Looked up again only when the window's locale changes.
    if (m_numberFormat.locale() != locale())
        m_numberFormat = NumberFormat(locale());
    const Summary summary = computeSummary(m_sqlMechs, m_weapons, catalog(), m_numberFormat);
    m_figuresShown = true;
    showSummary(summary, nullptr);
    showViolations(summary);
    followInCompare(summary);
    emit recalculated();
}

void TfrmMain::showSummary(const Summary &summary, const QWidget *window)
{
    if (m_frmDetail && (!window || window == m_frmDetail)) {
        if (auto *turret = m_frmDetail->findChild<QWidget *>(QStringLiteral("chkHasTurret")))
            turret->setEnabled(summary.turretEnabled);
        m_frmDetail->BeginDamageChart();
        for (int range = 1; range <= ProfileRanges; ++range)
            m_frmDetail->AddDamagePoint(range, summary.damagePoints[std::size_t(range - 1)]);
        m_frmDetail->FinishDamageChart();
    }
    for (auto it = m_summaryLabels.cbegin(); it != m_summaryLabels.cend(); ++it) {
        if (it.value() && (!window || it.value()->window() == window))
            it.value()->setText(summary.label(it.key()));
    }
}

void TfrmMain::showViolations(const Summary &summary)
{
    // A palette change ripples through the widget; most recalculations change
    // no mark, so only a change is applied.
    const auto mark = [](QLabel *label, bool broken) {
        if (label->property("broken").toBool() == broken)
            return;
        label->setProperty("broken", broken);
        QPalette palette = label->palette();
        const QPalette &around = label->parentWidget()->palette();
        // Pure red reads at 3.5:1 on a light window and worse on a dark one.
        palette.setColor(QPalette::WindowText,
                         broken ? readableOn(Qt::red, around.color(QPalette::Window))
                                : around.color(QPalette::WindowText));
        label->setPalette(palette);
    };
    mark(ui->lblWeightAvailable, summary.weights.available < 0.0f);

    struct ArmorValue {
        QLabel *front;
        QLabel *rear;
        const char16_t *code;
    };
    const ArmorValue values[] = {
        {ui->lblArmorH, nullptr, u"H"},           {ui->lblArmorCT, ui->lblArmorCTr, u"CT"},
        {ui->lblArmorLT, ui->lblArmorLTr, u"LT"}, {ui->lblArmorRT, ui->lblArmorRTr, u"RT"},
        {ui->lblArmorLA, nullptr, u"LA"},         {ui->lblArmorRA, nullptr, u"RA"},
        {ui->lblArmorLL, nullptr, u"LL"},         {ui->lblArmorRL, nullptr, u"RL"},
    };
    // Check's location-armor finding reads the same flags.
    for (const ArmorValue &value : values) {
        const bool over = summary.armorAt(LocationFromCode(QString::fromUtf16(value.code))).overCap;
        mark(value.front, over);
        if (value.rear)
            mark(value.rear, over);
    }
}
