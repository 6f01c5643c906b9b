#pragma once

#include "loadout/LoadoutSearch.h"
#include "model/DesignRecord.h"

#include <QDialog>
#include <QList>
#include <QLocale>

#include <atomic>
#include <memory>

class DamageChart;
class EquipmentCatalog;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QThread;

// "Suggest Loadout...": the goal and the limits, the search on a thread of
// its own (the window stays live, Cancel stops it), the best five loadouts
// with their figures and staircase, and Apply. The dialog works on a copy of
// the design as it stood when it opened and changes nothing itself: the
// window adds the chosen items once it is accepted.
class SuggestLoadoutDialog : public QDialog {
    Q_OBJECT
public:
    SuggestLoadoutDialog(const DesignRecord &design, const EquipmentCatalog &catalog,
                         const QLocale &locale, QWidget *parent = nullptr);
    ~SuggestLoadoutDialog() override;

    // After Apply: the loadout chosen, and whether it goes beside the
    // installed items or in their place.
    const Loadout *chosen() const;
    bool keepsItems() const;
    bool isSearching() const { return m_thread != nullptr; }
    const QList<Loadout> &loadouts() const { return m_result.loadouts; }

    void search();
    void cancelSearch();

protected:
    void reject() override;

private:
    LoadoutProblem problem() const;
    void showProgress(const LoadoutProgress &progress);
    void searchEnded();
    void showLoadout(int row);
    void updateControls();

    MemoryRecord m_design;
    const EquipmentCatalog &m_catalog;
    QLocale m_locale;
    std::atomic_bool m_cancel = false;
    // What the listed loadouts were searched for.
    bool m_searchedKeep = true;
    QThread *m_thread = nullptr;
    std::unique_ptr<LoadoutResult> m_pending;
    LoadoutResult m_result;

    QComboBox *m_goal;
    QSpinBox *m_from;
    QSpinBox *m_to;
    QCheckBox *m_limitHeat;
    QSpinBox *m_maxHeat;
    QDoubleSpinBox *m_reserve;
    QCheckBox *m_keepItems;
    QDoubleSpinBox *m_timeLimit;
    QPushButton *m_search;
    QPushButton *m_cancelSearch;
    QLabel *m_progress;
    QListWidget *m_list;
    QLabel *m_figures;
    DamageChart *m_chart;
    QPushButton *m_apply;
    QPushButton *m_close;
};
