/*
 * Takes an objective and limits from the user, runs the loadout search on a worker thread and
 * lists what it found. The controls are gathered into a LoadoutProblem, the worker writes its
 * answer to m_pending, and searchEnded moves that into m_result on the window's thread, where the
 * list, figures, chart and chosen() read it. A non-null m_thread means a search is under way: it
 * bars a second one and decides which controls are enabled. The window raises the atomic m_cancel
 * while the worker runs, and waits for the worker before closing or being destroyed.
 */
#include "ui/main/SuggestLoadoutDialog.h"

#include "model/DesignFields.h"
#include "model/EquipmentCatalog.h"
#include "model/Locations.h"
#include "ui/details/DamageChart.h"
#include "ui/late/LateParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// "2 x Laser M (LT), Flamer (RA)": equal neighbours counted once.
QString itemsText(const Loadout &loadout, const EquipmentCatalog &catalog)
{
    QStringList parts;
    // A run of one gets an empty prefix, so a count shows only from two up.
    for (const LoadoutItemRun &run : loadoutItemRuns(loadout))
        parts.append(u"%1%2 (%3)"_s.arg(run.count > 1 ? u"%1 x "_s.arg(run.count) : QString(),
                                        catalog.EquipmentAbbrev(run.item.code),
                                        LocationCode(run.item.location)));
    return parts.join(u", "_s);
}

} // namespace

SuggestLoadoutDialog::SuggestLoadoutDialog(const DesignRecord &design,
                                           const EquipmentCatalog &catalog, const QLocale &locale,
                                           QWidget *parent)
    : QDialog(parent), m_catalog(catalog), m_locale(locale)
{
    setObjectName(u"frmSuggestLoadout"_s);
    setWindowTitle(u"Suggest Loadout"_s);
    // Copied field by field into the dialog's own record, so the worker never reads the design the
    // window holds.
    for (const QString &name : designFieldNames())
        m_design.setValue(name, design.value(name));

    auto *form = new QFormLayout;
    m_goal = new QComboBox(this);
    m_goal->setObjectName(u"selGoal"_s);
    // The order matters: problem() and updateControls() tell the objectives apart by index, 1
    // being the one that uses the range boxes.
    m_goal->addItems({u"Area under the chart (ranges 1-32)"_s, u"Damage at the ranges below"_s,
                      u"Damage per turn"_s});
    auto *goalCaption = new QLabel(u"&Objective:"_s, this);
    goalCaption->setBuddy(m_goal);
    form->addRow(goalCaption, m_goal);

    auto *ranges = new QHBoxLayout;
    m_from = new QSpinBox(this);
    m_from->setObjectName(u"spnRangeFrom"_s);
    m_from->setRange(1, ProfileRanges);
    m_to = new QSpinBox(this);
    m_to->setObjectName(u"spnRangeTo"_s);
    m_to->setRange(1, ProfileRanges);
    // The other box already stands at its minimum of 1, so the span starts out covering every
    // range.
    m_to->setValue(ProfileRanges);
    auto *fromCaption = new QLabel(u"&From range:"_s, this);
    fromCaption->setBuddy(m_from);
    auto *toCaption = new QLabel(u"&to:"_s, this);
    toCaption->setBuddy(m_to);
    ranges->addWidget(m_from);
    ranges->addWidget(toCaption);
    ranges->addWidget(m_to);
    ranges->addStretch();
    form->addRow(fromCaption, ranges);

    m_limitHeat = new QCheckBox(u"&Heat per turn at most:"_s, this);
    m_limitHeat->setObjectName(u"chkMaxHeat"_s);
    m_maxHeat = new QSpinBox(this);
    m_maxHeat->setObjectName(u"spnMaxHeat"_s);
    m_maxHeat->setRange(0, 999);
    m_maxHeat->setAccessibleName(u"Most heat per turn"_s);
    form->addRow(m_limitHeat, m_maxHeat);

    m_reserve = new QDoubleSpinBox(this);
    m_reserve->setObjectName(u"spnReserve"_s);
    m_reserve->setRange(0.0, 100.0);
    m_reserve->setSingleStep(0.5);
    m_reserve->setDecimals(2);
    m_reserve->setSuffix(u" t"_s);
    auto *reserveCaption = new QLabel(u"&Reserve, tons left at least:"_s, this);
    reserveCaption->setBuddy(m_reserve);
    form->addRow(reserveCaption, m_reserve);

    m_timeLimit = new QDoubleSpinBox(this);
    m_timeLimit->setObjectName(u"spnTimeLimit"_s);
    m_timeLimit->setRange(0.5, 600.0);
    m_timeLimit->setValue(5.0);
    m_timeLimit->setSuffix(u" s"_s);
    auto *timeCaption = new QLabel(u"Time &limit:"_s, this);
    timeCaption->setBuddy(m_timeLimit);
    form->addRow(timeCaption, m_timeLimit);

    m_keepItems = new QCheckBox(u"&Keep the installed items"_s, this);
    m_keepItems->setObjectName(u"chkKeepItems"_s);
    m_keepItems->setChecked(true);
    form->addRow(QString(), m_keepItems);

    auto *searchRow = new QHBoxLayout;
    m_search = new QPushButton(u"&Search"_s, this);
    m_search->setObjectName(u"cmdSearchLoadouts"_s);
    m_search->setDefault(true);
    m_cancelSearch = new QPushButton(u"Ca&ncel Search"_s, this);
    m_cancelSearch->setObjectName(u"cmdCancelSearch"_s);
    m_progress = new QLabel(this);
    m_progress->setObjectName(u"lblProgress"_s);
    m_progress->setAccessibleName(u"Search progress"_s);
    searchRow->addWidget(m_search);
    searchRow->addWidget(m_cancelSearch);
    searchRow->addWidget(m_progress, 1);

    m_list = new QListWidget(this);
    m_list->setObjectName(u"lstLoadouts"_s);
    m_list->setAccessibleName(u"Loadouts found"_s);
    auto *listCaption = new QLabel(u"Loa&douts, best first:"_s, this);
    listCaption->setBuddy(m_list);
    m_figures = new QLabel(this);
    m_figures->setObjectName(u"lblLoadoutFigures"_s);
    m_figures->setAccessibleName(u"Figures of the loadout"_s);
    m_figures->setWordWrap(true);
    m_chart = new DamageChart(this);
    m_chart->setObjectName(u"chtLoadout"_s);
    m_chart->setAccessibleName(u"Damage by range of the loadout"_s);
    m_chart->setMinimumHeight(160);

    auto *buttons = new QHBoxLayout;
    m_apply = new QPushButton(u"&Apply"_s, this);
    m_apply->setObjectName(u"cmdApplyLoadout"_s);
    m_close = new QPushButton(u"&Close"_s, this);
    m_close->setObjectName(u"cmdClose"_s);
    buttons->addStretch();
    buttons->addWidget(m_apply);
    buttons->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(searchRow);
    layout->addWidget(listCaption);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_figures);
    layout->addWidget(m_chart, 1);
    layout->addLayout(buttons);
    resize(560, 640);

    connect(m_goal, &QComboBox::currentIndexChanged, this, [this] { updateControls(); });
    connect(m_limitHeat, &QCheckBox::toggled, this, [this] { updateControls(); });
    // The two range boxes push each other to keep from <= to. With 5 to 10 shown, raising from to
    // 20 sets to to 20; its own handler then finds 20 > 20 false, and the exchange stops there.
    connect(m_from, &QSpinBox::valueChanged, this, [this](int from) {
        if (m_to->value() < from)
            m_to->setValue(from);
    });
    connect(m_to, &QSpinBox::valueChanged, this, [this](int to) {
        if (m_from->value() > to)
            m_from->setValue(to);
    });
    connect(m_search, &QPushButton::clicked, this, &SuggestLoadoutDialog::search);
    connect(m_cancelSearch, &QPushButton::clicked, this, &SuggestLoadoutDialog::cancelSearch);
    connect(m_list, &QListWidget::currentRowChanged, this, &SuggestLoadoutDialog::showLoadout);
    // Apply is disabled during a search, so accepting never leaves a worker running.
    connect(m_apply, &QPushButton::clicked, this, &QDialog::accept);
    // The call is virtual and lands in the reject below, which ends a running search first.
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    updateControls();
}

SuggestLoadoutDialog::~SuggestLoadoutDialog()
{
    // The search reads the dialog's copy of the design and its flag. A search
    // whose end was not heard yet is this dialog's to delete.
    if (m_thread) {
        m_cancel = true;
        // A QThread must not be deleted while it runs. After a search whose end was handled,
        // m_thread is null and the thread has been left to deleteLater, so it is not deleted
        // twice.
        m_thread->wait();
        delete m_thread;
    }
}

const Loadout *SuggestLoadoutDialog::chosen() const
{
    // The row is -1 when nothing is selected, which gives null. The pointer leads into m_result
    // and is good only until the next search replaces it or the dialog goes.
    const int row = m_list->currentRow();
    return row >= 0 && row < m_result.loadouts.size() ? &m_result.loadouts[row] : nullptr;
}

bool SuggestLoadoutDialog::keepsItems() const
{
    // The tick as it was when the search started: the box can be changed again while the loadouts
    // found under the old setting are still listed.
    return m_searchedKeep;
}

LoadoutProblem SuggestLoadoutDialog::problem() const
{
    LoadoutProblem problem;
    problem.design = &m_design;
    problem.catalog = &m_catalog;
    // Index 0, the area under the chart, sets nothing and keeps the goal a LoadoutProblem starts
    // with.
    switch (m_goal->currentIndex()) {
    case 1:
        problem.goal = {LoadoutGoal::Kind::Range, m_from->value(), m_to->value()};
        break;
    case 2:
        problem.goal = {LoadoutGoal::Kind::Turn, 1, ProfileRanges};
        break;
    default:
        break;
    }
    // Without the tick, maxHeat stays as a new LoadoutProblem has it, whatever the disabled box
    // shows.
    if (m_limitHeat->isChecked())
        problem.maxHeat = m_maxHeat->value();
    problem.reserve = m_reserve->value();
    problem.keepItems = m_keepItems->isChecked();
    problem.timeLimitSeconds = m_timeLimit->value();
    problem.locale = m_locale;
    // Design, catalogue and flag are passed as pointers, so copies of the problem still refer to
    // this dialog's members, and the dialog must outlive the search.
    problem.cancel = &m_cancel;
    return problem;
}

void SuggestLoadoutDialog::search()
{
    if (m_thread)
        return;
    // Emptied before the list, because clearing the list can call showLoadout, which must not find
    // the old loadouts any more.
    m_result = {};
    m_list->clear();
    m_figures->clear();
    m_chart->begin();
    m_chart->finish();
    // Lowered before the thread starts; left raised by an earlier cancel, it would stop the new
    // search too.
    m_cancel = false;
    m_progress->setText(u"Searching..."_s);
    LoadoutProblem asked = problem();
    m_searchedKeep = asked.keepItems;
    // The progress crosses to the window's thread; the dialog waits for the
    // search before it goes, so `this` outlives every call.
    asked.progress = [this](const LoadoutProgress &progress) {
        QMetaObject::invokeMethod(
            this, [this, progress] { showProgress(progress); }, Qt::QueuedConnection);
    };
    // The solver is one of the late parts: looked up here, so a missing
    // library is told on the window's thread before any search starts.
    const auto search = lateParts().searchLoadouts;
    // The worker alone writes here while it runs, and searchEnded reads it only after the thread
    // has finished, so m_result needs no lock.
    m_pending = std::make_unique<LoadoutResult>();
    m_thread =
        QThread::create([asked, search, pending = m_pending.get()] { *pending = search(asked); });
    // The signal comes from the worker but the dialog lives on the window's thread, so searchEnded
    // is queued and runs there.
    connect(m_thread, &QThread::finished, this, &SuggestLoadoutDialog::searchEnded);
    m_thread->start();
    updateControls();
}

void SuggestLoadoutDialog::cancelSearch()
{
    // Only raises the flag and returns. The controls stay in their searching state until the
    // worker stops and searchEnded runs.
    m_cancel = true;
}

void SuggestLoadoutDialog::reject()
{
    // Blocks the window until the worker has returned. The queued searchEnded may still come
    // afterwards; m_thread is left set so that either it or the destructor disposes of the thread.
    if (m_thread) {
        m_cancel = true;
        m_thread->wait();
    }
    QDialog::reject();
}

void SuggestLoadoutDialog::showProgress(const LoadoutProgress &progress)
{
    // A report arriving after searchEnded would overwrite the closing message, so it is dropped.
    if (!m_thread)
        return;
    // Both figures are optional and appended when known, as in "Loadout 2: searching, 3.5 s, best
    // so far 40, at most 52".
    QString text = u"Loadout %1: searching, %2 s"_s.arg(progress.loadout)
                       .arg(m_locale.toString(progress.seconds, 'f', 1));
    if (progress.found)
        text += u", best so far %1"_s.arg(*progress.found);
    if (progress.bound)
        text += u", at most %1"_s.arg(*progress.bound);
    m_progress->setText(text);
}

void SuggestLoadoutDialog::searchEnded()
{
    if (!m_thread)
        return;
    m_thread->deleteLater();
    m_thread = nullptr;
    // Must come before the list is filled, since selecting a row reads m_result.
    m_result = std::move(*m_pending);
    m_pending.reset();
    // Read from the controls again, which gives the goal searched for: they have been disabled
    // since the search began and are enabled only at the end of this method.
    const LoadoutGoal goal = problem().goal;
    for (qsizetype n = 0; n < m_result.loadouts.size(); ++n) {
        const Loadout &loadout = m_result.loadouts[n];
        m_list->addItem(u"%1. %2 %3, %4: %5"_s.arg(n + 1)
                            .arg(loadoutGoalName(goal))
                            .arg(loadout.objective)
                            .arg(loadoutQuality(loadout), itemsText(loadout, m_catalog)));
    }
    // What was found is listed in every case; only the message differs. An error outranks a
    // cancel, and a cancel outranks the time limit.
    if (!m_result.error.isEmpty())
        m_progress->setText(m_result.error + u'.');
    else if (m_result.cancelled)
        m_progress->setText(m_result.loadouts.isEmpty()
                                ? u"Cancelled before a loadout was found."_s
                                : u"Cancelled; the loadouts found so far are listed."_s);
    else if (m_result.timedOut)
        m_progress->setText(u"The time limit ended the search."_s);
    else
        m_progress->setText(u"Done."_s);
    // Selecting the best loadout reaches showLoadout through currentRowChanged, which fills the
    // figures and the chart.
    if (!m_result.loadouts.isEmpty())
        m_list->setCurrentRow(0);
    // Needed even with nothing found, when no row change would bring the controls back.
    updateControls();
}

void SuggestLoadoutDialog::showLoadout(int row)
{
    // Comes before the early return, so Apply is also switched off when the selection goes away.
    updateControls();
    m_chart->begin();
    // Row -1 arrives when the list loses its current row; the chart is then finished without
    // points.
    if (row < 0 || row >= m_result.loadouts.size()) {
        m_figures->clear();
        m_chart->finish();
        return;
    }
    const Summary &s = m_result.loadouts[row].summary;
    // Ranges count from 1 and the array from 0: range 1 is damagePoints[0].
    for (int r = 1; r <= ProfileRanges; ++r)
        m_chart->addPoint(r, s.damagePoints[std::size_t(r - 1)]);
    m_chart->finish();
    m_figures->setText(
        u"Still Available %1 t, Max. Heat per Turn %2, Max. Damage per Turn %3, Weapon Range "
        "%4 - %5, Optimal Range %6 - %7, Cost %8"_s.arg(
            s.label(u"lblWeightAvailable"_s), s.label(u"lblMaxHeatBuildup"_s),
            s.label(u"lblMaxDamage"_s), s.label(u"lblMinRange"_s), s.label(u"lblMaxRange"_s),
            s.label(u"lblOptRangeMin"_s), s.label(u"lblOptRangeMax"_s),
            s.label(u"lblCostTotal"_s)));
}

void SuggestLoadoutDialog::updateControls()
{
    // Relies on m_thread being set or cleared before the call, as search and searchEnded do.
    const bool searching = m_thread != nullptr;
    const bool ranged = m_goal->currentIndex() == 1;
    for (QWidget *control :
         std::initializer_list<QWidget *>{m_goal, m_limitHeat, m_reserve, m_timeLimit, m_keepItems})
        control->setEnabled(!searching);
    // The boxes count only for the ranged objective, so they are enabled for that one alone.
    m_from->setEnabled(!searching && ranged);
    m_to->setEnabled(!searching && ranged);
    m_maxHeat->setEnabled(!searching && m_limitHeat->isChecked());
    m_search->setEnabled(!searching);
    m_cancelSearch->setEnabled(searching);
    // During a search m_result is empty, and afterwards a row must be selected, so accepting by
    // this button always leaves chosen() non-null.
    m_apply->setEnabled(!searching && chosen() != nullptr);
}
