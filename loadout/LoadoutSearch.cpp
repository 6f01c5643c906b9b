#include "loadout/LoadoutSearch.h"

#include "loadout/LoadoutDesign.h"
#include "model/CriticalSlots.h"
#include "model/DesignAudit.h"
#include "model/DesignFields.h"
#include "model/DesignLoad.h"
#include "model/DesignRecord.h"
#include "model/EquipmentCatalog.h"
#include "model/Locations.h"
#include "model/NumberFormat.h"
#include "model/RuleMath.h"
#include "model/StructureRules.h"
#include "model/WeaponList.h"
#include "model/WeaponStorage.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QRegularExpression>

#include <glpk.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

int goalValue(const LoadoutGoal &goal, const DamageProfile &profile)
{
    if (goal.kind == LoadoutGoal::Kind::Turn)
        return profile.maxDamage;
    const int from = goal.kind == LoadoutGoal::Kind::Area ? 1 : goal.rangeFrom;
    const int to = goal.kind == LoadoutGoal::Kind::Area ? ProfileRanges : goal.rangeTo;
    qint64 sum = 0;
    for (int r = from; r <= to; ++r)
        sum += profile.entries[std::size_t(r)];
    return saturateToInt(sum);
}

namespace {

// The score the solver maximises is the goal's figure times this, less the
// number of items added: of two loadouts with the same figure the one with
// fewer items wins, and no count of items (at most 32) outweighs one point.
constexpr int ScoreScale = WeaponSlotCount + 1;

// The body location an item without slots is put in: any would take it.
constexpr int SlotlessLocation = 2;

QString tons(double value)
{
    return QString::number(value, 'f', 2);
}

// How an item adds to the damage profile, as damageWithAmmunition rates it.
enum class Role { None, Beam, Fed, Ammo };

struct Piece {
    Role role = Role::None;
    // Beam: its damage; fed weapon: its Ammo multiplier; ammunition: its damage.
    int figure = 0;
    // The clamped band; none when hi < lo.
    int lo = 0;
    int hi = -1;
};

Piece pieceOf(const EquipmentItem &item, int rangeMin, int rangeL)
{
    Piece piece;
    piece.lo = std::clamp(rangeMin, 0, ProfileRanges);
    piece.hi = std::clamp(rangeL, 0, ProfileRanges);
    if (item.kind == u"Ammo") {
        piece.role = item.damageToTarget > 0 ? Role::Ammo : Role::None;
        piece.figure = item.damageToTarget;
    } else if (item.kind == u"Weapon") {
        if (item.beamWeapon) {
            piece.role = item.damageToTarget != 0 ? Role::Beam : Role::None;
            piece.figure = item.damageToTarget;
        } else {
            piece.role = item.ammo != 0 ? Role::Fed : Role::None;
            piece.figure = item.ammo;
        }
    }
    return piece;
}

bool covers(const Piece &piece, int r)
{
    return piece.hi >= piece.lo && r >= piece.lo && r <= piece.hi;
}

// An item the search may add, with its figures as the list's cells read.
struct Candidate {
    const EquipmentItem *item = nullptr;
    Piece piece;
    double tons = 0.0;
    int heat = 0;
    int need = 0; // slots; 0 for none
    int upper = 0;
    int count = 0;       // column of the count
    QList<int> places;   // locations with room for one
    QList<int> xColumns; // per place: column of the count placed there
};

// A weapon (added or kept) whose damage follows the best ammunition.
struct FedTerm {
    int candidate = -1; // -1: a kept row, counted once
    const Piece *piece = nullptr;
};

// The chassis as the search sees it.
struct Chassis {
    double budget = 0.0;
    int baseHeat = 0;
    int kept = 0;
    std::array<int, LastSlotLocation + 1> freeSlots{};
    QList<Piece> keptPieces;
};

// A GLPK problem that frees itself.
struct ProblemDeleter {
    void operator()(glp_prob *p) const { glp_delete_prob(p); }
};
using Programme = std::unique_ptr<glp_prob, ProblemDeleter>;

class Builder {
public:
    explicit Builder(glp_prob *lp) : m_lp(lp) {}

    int column(double lower, double upper, int kind, double objective = 0.0)
    {
        const int j = glp_add_cols(m_lp, 1);
        glp_set_col_kind(m_lp, j, kind);
        if (kind == GLP_BV) {
            if (lower == upper)
                glp_set_col_bnds(m_lp, j, GLP_FX, lower, upper);
        } else if (upper == lower) {
            glp_set_col_bnds(m_lp, j, GLP_FX, lower, upper);
        } else if (std::isinf(upper)) {
            glp_set_col_bnds(m_lp, j, GLP_LO, lower, 0.0);
        } else {
            glp_set_col_bnds(m_lp, j, GLP_DB, lower, upper);
        }
        glp_set_obj_coef(m_lp, j, objective);
        return j;
    }

    // sum coefficient * column <= / >= / == bound
    void row(const std::vector<std::pair<int, double>> &terms, int type, double bound)
    {
        const int i = glp_add_rows(m_lp, 1);
        glp_set_row_bnds(m_lp, i, type, type == GLP_LO || type == GLP_FX ? bound : 0.0,
                         type == GLP_UP || type == GLP_FX ? bound : 0.0);
        // GLPK aborts the process on a column named twice in a row: two
        // kept weapons of one kind add to the same switch.
        std::map<int, double> merged;
        for (const auto &[j, a] : terms)
            merged[j] += a;
        std::vector<int> index{0};
        std::vector<double> value{0.0};
        for (const auto &[j, a] : merged) {
            if (a == 0.0)
                continue;
            index.push_back(j);
            value.push_back(a);
        }
        glp_set_mat_row(m_lp, i, int(index.size() - 1), index.data(), value.data());
    }
    void atMost(const std::vector<std::pair<int, double>> &terms, double bound)
    {
        row(terms, GLP_UP, bound);
    }
    void atLeast(const std::vector<std::pair<int, double>> &terms, double bound)
    {
        row(terms, GLP_LO, bound);
    }
    void equal(const std::vector<std::pair<int, double>> &terms, double bound)
    {
        row(terms, GLP_FX, bound);
    }

private:
    glp_prob *m_lp;
};

struct SolveWatch {
    const LoadoutProblem *problem = nullptr;
    QElapsedTimer clock;
    qint64 lastReport = -1000;
    int loadout = 1;
    int itemLimit = 0;
    std::optional<double> bound;
    std::optional<double> found;
};

int figureOf(double score, int itemLimit)
{
    // score = ScoreScale * figure - items, 0 <= items <= itemLimit
    return int(std::floor((score + itemLimit + 1e-6) / ScoreScale));
}

void watchSearch(glp_tree *tree, void *info)
{
    auto &watch = *static_cast<SolveWatch *>(info);
    if (watch.problem->cancel && watch.problem->cancel->load()) {
        glp_ios_terminate(tree);
        return;
    }
    const int reason = glp_ios_reason(tree);
    if (reason == GLP_IBINGO)
        watch.found = glp_mip_obj_val(glp_ios_get_prob(tree));
    if (reason != GLP_ISELECT && reason != GLP_IBINGO)
        return;
    if (const int best = glp_ios_best_node(tree); best != 0)
        watch.bound = glp_ios_node_bound(tree, best);
    if (!watch.problem->progress || watch.clock.elapsed() - watch.lastReport < 200)
        return;
    watch.lastReport = watch.clock.elapsed();
    LoadoutProgress progress;
    progress.loadout = watch.loadout;
    if (watch.found)
        progress.found = figureOf(*watch.found, watch.itemLimit);
    if (watch.bound)
        progress.bound = figureOf(*watch.bound, watch.itemLimit);
    progress.seconds = double(watch.clock.elapsed()) / 1000.0;
    watch.problem->progress(progress);
}

QString goalWords(const LoadoutGoal &goal)
{
    switch (goal.kind) {
    case LoadoutGoal::Kind::Area:
        return u"over the ranges 1-32"_s;
    case LoadoutGoal::Kind::Turn:
        return u"in one turn"_s;
    case LoadoutGoal::Kind::Range:
        return goal.rangeFrom == goal.rangeTo
                   ? u"at range %1"_s.arg(goal.rangeFrom)
                   : u"at the ranges %1-%2"_s.arg(goal.rangeFrom).arg(goal.rangeTo);
    }
    return QString();
}

bool inGoal(const LoadoutGoal &goal, int r)
{
    return goal.kind != LoadoutGoal::Kind::Range || (r >= goal.rangeFrom && r <= goal.rangeTo);
}

// Items no design may carry, as the check finds them.
bool weightIsUsable(float weight)
{
    return !std::isnan(weight) && weight >= 0.0f && weight <= float(MaxTableTonnage);
}

LoadoutResult failure(const QString &message)
{
    LoadoutResult result;
    result.error = message;
    return result;
}

// What the programme is built from.
struct Setting {
    Chassis chassis;
    int itemLimit = 0;
    std::vector<Candidate> candidates;
    std::vector<std::vector<int>> classes;
    // The distinct damages of ammunition that may be installed, kept or
    // added, ascending, and those already kept.
    QList<int> ammoValues;
    QSet<int> ammoKept;
};

// The chassis the items go on: its weight left, its heat, its free slots and
// the items it keeps. Empty, or why no loadout can be suggested for it.
QString readChassis(const LoadoutProblem &problem, Chassis &chassis)
{
    const DesignRecord &design = *problem.design;
    const EquipmentCatalog &catalog = *problem.catalog;
    // The chassis as it stands, with the kept items or none, must obey the
    // rules already: nothing the search adds could mend it.
    const MemoryRecord bare = designWithLoadout(design, catalog, {}, problem.keepItems);
    if (const QList<Finding> findings = auditDesign(bare, catalog); !findings.isEmpty())
        return (u"The design breaks the construction rules before any item is added (%1), so no "
                "loadout can obey them"_s.arg(findings.first().reason));

    WeaponList keptList;
    CriticalSlots criticals;
    LoadWeapons(bare, catalog, keptList, criticals, {});
    {
        const WeightBudget weights = computeWeightBudget(bare, keptList);
        chassis.budget = double(weights.available) - problem.reserve;
        if (chassis.budget < 0.0)
            return (u"Only %1 t is still available, less than the reserve of %2 t"_s.arg(
                tons(weights.available), tons(problem.reserve)));
        // maxHeatBuildup floors at 0, which a limit of 0 or more never needs.
        const int jumpJets = bare.integer(Field::JJ);
        const int sinks = bare.integer(Field::HS);
        chassis.baseHeat = (jumpJets <= 0 ? 2 : std::max(jumpJets, 3)) -
                           (bare.logical(Field::DHS) ? 2 * sinks : sinks);
        for (int row = 0; row < keptList.count(); ++row) {
            chassis.baseHeat += keptList.cellInteger(row, WeaponList::Heat);
            const EquipmentItem *item = catalog.find(keptList.cell(row, WeaponList::Code));
            chassis.keptPieces.append(pieceOf(*item, keptList.cellInteger(row, WeaponList::Mn),
                                              keptList.cellInteger(row, WeaponList::L)));
        }
        chassis.kept = keptList.count();
        for (int location = FirstSlotLocation; location <= LastSlotLocation; ++location)
            chassis.freeSlots[std::size_t(location)] = criticals.CountFreeSlots(location);
    }
    if (chassis.kept >= WeaponSlotCount)
        return (u"The design already holds %1 items, the most it can store"_s.arg(WeaponSlotCount));
    if (problem.maxHeat && chassis.baseHeat > *problem.maxHeat &&
        std::none_of(catalog.items().cbegin(), catalog.items().cend(),
                     [](const EquipmentItem &item) { return item.heatToUser < 0; }))
        return (u"The design builds up %1 heat per turn before any item is added, above the limit "
                "of %2, and no item of the catalogue takes heat away"_s.arg(chassis.baseHeat)
                    .arg(*problem.maxHeat));

    return QString();
}

// The items that may be added, each with the most of it the chassis could
// take. An item that can add nothing to the goal (out of its ranges, a fed
// weapon without ammunition to be had, equipment that does not cool) is left
// out: with fewer items preferred, no best loadout holds one.
std::vector<Candidate> candidatesFor(const LoadoutProblem &problem, const Chassis &chassis,
                                     int itemLimit)
{
    const EquipmentCatalog &catalog = *problem.catalog;
    const LoadoutGoal &goal = problem.goal;
    // Every item as the list would show it: the rules read the cells.
    WeaponList cells;
    std::vector<Candidate> all;
    for (const EquipmentItem &item : catalog.items()) {
        if (item.crits == -1 || !weightIsUsable(item.weight))
            continue;
        const int row = cells.addEquipment(item, QString());
        Candidate c;
        c.item = &item;
        c.piece = pieceOf(item, cells.cellInteger(row, WeaponList::Mn),
                          cells.cellInteger(row, WeaponList::L));
        c.tons = double(cells.cellFloat(row, WeaponList::Tons));
        c.heat = cells.cellInteger(row, WeaponList::Heat);
        c.need = std::max(item.crits, 0);
        all.push_back(c);
    }

    const auto helpsGoal = [&goal](const Piece &piece) {
        for (int r = 1; r <= ProfileRanges; ++r) {
            if (inGoal(goal, r) && covers(piece, r))
                return true;
        }
        return false;
    };
    const bool coolingCounts = problem.maxHeat.has_value();
    const auto pays = [&](const Piece &piece, int heat) {
        if (coolingCounts && heat < 0)
            return true;
        return piece.figure > 0 && (piece.role == Role::Beam || piece.role == Role::Fed) &&
               helpsGoal(piece);
    };
    // Ammunition pays only for a fed weapon that adds to the goal; a fed
    // weapon only when some ammunition can be had.
    bool ammunitionAvailable = false;
    for (const Piece &piece : std::as_const(chassis.keptPieces))
        ammunitionAvailable = ammunitionAvailable || piece.role == Role::Ammo;
    for (const Candidate &c : all)
        ammunitionAvailable = ammunitionAvailable || c.piece.role == Role::Ammo;
    bool fedWeaponPays = false;
    for (const Piece &piece : std::as_const(chassis.keptPieces))
        fedWeaponPays = fedWeaponPays || (piece.role == Role::Fed && pays(piece, 0));
    for (const Candidate &c : all)
        fedWeaponPays = fedWeaponPays || (c.piece.role == Role::Fed && pays(c.piece, 0));
    fedWeaponPays = fedWeaponPays && ammunitionAvailable;

    int totalFree = 0;
    for (int location = FirstSlotLocation; location <= LastSlotLocation; ++location)
        totalFree += chassis.freeSlots[std::size_t(location)];
    std::vector<Candidate> candidates;
    for (Candidate &c : all) {
        const bool useful =
            (c.piece.role == Role::Ammo && fedWeaponPays) ||
            (c.piece.role == Role::Fed && fedWeaponPays && pays(c.piece, c.heat)) ||
            (c.piece.role != Role::Fed && c.piece.role != Role::Ammo && pays(c.piece, c.heat)) ||
            (coolingCounts && c.heat < 0);
        if (!useful)
            continue;
        int upper = itemLimit;
        if (c.tons > 0.0)
            upper = std::min<double>(upper, std::floor(chassis.budget / c.tons + 1e-9));
        if (c.need > 0) {
            upper = std::min(upper, totalFree / c.need);
            for (int location = FirstSlotLocation; location <= LastSlotLocation; ++location) {
                if (chassis.freeSlots[std::size_t(location)] >= c.need)
                    c.places.append(location);
            }
            if (c.places.isEmpty())
                upper = 0;
        }
        // Ammunition adds no damage by the ton: one of a kind is what counts,
        // more only fills the design.
        if (c.piece.role == Role::Ammo && !(coolingCounts && c.heat < 0))
            upper = std::min(upper, 1);
        if (upper <= 0)
            continue;
        c.upper = upper;
        candidates.push_back(c);
    }

    return candidates;
}

// The ranges that every item covers alike give one figure: one class of
// ranges per pattern of covering items.
std::vector<std::vector<int>> rangeClasses(const Chassis &chassis,
                                           const std::vector<Candidate> &candidates)
{
    std::vector<std::vector<int>> classes;
    {
        std::map<std::vector<bool>, std::size_t> seen;
        for (int r = 1; r <= ProfileRanges; ++r) {
            std::vector<bool> pattern;
            for (const Piece &piece : std::as_const(chassis.keptPieces))
                pattern.push_back(covers(piece, r));
            for (const Candidate &c : candidates)
                pattern.push_back(covers(c.piece, r));
            const auto [it, added] = seen.try_emplace(pattern, classes.size());
            if (added)
                classes.emplace_back();
            classes[it->second].push_back(r);
        }
    }

    return classes;
}

// What the solver is given: the counts and their places, the rules as rows,
// the best ammunition and the damage of each class of ranges, the goal, and
// one cut for each loadout found before.
void formulate(glp_prob *lp, const LoadoutProblem &problem, Setting &setting,
               const std::vector<std::vector<int>> &found)
{
    const LoadoutGoal &goal = problem.goal;
    const Chassis &chassis = setting.chassis;
    const int itemLimit = setting.itemLimit;
    std::vector<Candidate> &candidates = setting.candidates;
    const std::vector<std::vector<int>> &classes = setting.classes;
    const QList<int> &ammoValues = setting.ammoValues;
    const QSet<int> &ammoKept = setting.ammoKept;
    const int bestAmmo = ammoValues.isEmpty() ? 0 : ammoValues.last();
    glp_set_obj_dir(lp, GLP_MAX);
    Builder b(lp);

    std::vector<std::pair<int, double>> weightRow;
    std::vector<std::pair<int, double>> heatRow;
    std::vector<std::pair<int, double>> countRow;
    std::array<std::vector<std::pair<int, double>>, LastSlotLocation + 1> slotRows;
    for (Candidate &c : candidates) {
        c.count = b.column(0.0, c.upper, GLP_IV, -1.0);
        weightRow.emplace_back(c.count, c.tons);
        heatRow.emplace_back(c.count, c.heat);
        countRow.emplace_back(c.count, 1.0);
        c.xColumns.clear();
        if (c.need > 0) {
            std::vector<std::pair<int, double>> split{{c.count, 1.0}};
            for (const int location : std::as_const(c.places)) {
                const int most =
                    std::min(c.upper, chassis.freeSlots[std::size_t(location)] / c.need);
                const int x = b.column(0.0, most, GLP_IV);
                c.xColumns.append(x);
                split.emplace_back(x, -1.0);
                slotRows[std::size_t(location)].emplace_back(x, c.need);
            }
            b.equal(split, 0.0);
        }
    }
    b.atMost(weightRow, chassis.budget);
    if (problem.maxHeat)
        b.atMost(heatRow, double(*problem.maxHeat - chassis.baseHeat));
    b.atMost(countRow, itemLimit);
    for (int location = FirstSlotLocation; location <= LastSlotLocation; ++location) {
        if (!slotRows[std::size_t(location)].empty())
            b.atMost(slotRows[std::size_t(location)], chassis.freeSlots[std::size_t(location)]);
    }

    // The best ammunition installed: z[v] says some of damage v is, y[v]
    // that v is the largest such; exactly one y when any z.
    QHash<int, int> z;
    QHash<int, int> y;
    {
        std::vector<std::pair<int, double>> oneBest;
        for (const int v : std::as_const(ammoValues)) {
            const bool kept = ammoKept.contains(v);
            z.insert(v, b.column(kept ? 1.0 : 0.0, 1.0, GLP_BV));
            y.insert(v, b.column(0.0, 1.0, GLP_BV));
            oneBest.emplace_back(y[v], 1.0);
            std::vector<std::pair<int, double>> any{{z[v], 1.0}};
            int most = 0;
            for (const Candidate &c : candidates) {
                if (c.piece.role == Role::Ammo && c.piece.figure == v) {
                    any.emplace_back(c.count, -1.0);
                    most += c.upper;
                }
            }
            if (!kept) {
                b.atMost(any, 0.0); // z <= the count
                for (auto &term : any)
                    term.second = term.first == z[v] ? -double(most) : 1.0;
                b.atMost(any, 0.0); // the count <= most * z
            }
            b.atMost({{y[v], 1.0}, {z[v], -1.0}}, 0.0);
        }
        if (!oneBest.empty())
            b.atMost(oneBest, 1.0);
        for (const int u : std::as_const(ammoValues)) {
            std::vector<std::pair<int, double>> some = oneBest;
            some.emplace_back(z[u], -1.0);
            b.atLeast(some, 0.0);
            for (const int v : std::as_const(ammoValues)) {
                if (v < u)
                    b.atMost({{y[v], 1.0}, {z[u], 1.0}}, 1.0);
            }
        }
    }

    // The damage of every class of ranges, before the floor at 0.
    std::vector<FedTerm> fed;
    for (const Piece &piece : std::as_const(chassis.keptPieces)) {
        if (piece.role == Role::Fed)
            fed.push_back({-1, &piece});
    }
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (candidates[i].piece.role == Role::Fed)
            fed.push_back({int(i), &candidates[i].piece});
    }
    // p[f][v] = the fed weapon's count times y[v], linear through the
    // count's bounds since y is 0 or 1.
    std::vector<QHash<int, int>> product(fed.size());
    for (std::size_t f = 0; f < fed.size(); ++f) {
        if (fed[f].candidate < 0)
            continue;
        const Candidate &c = candidates[std::size_t(fed[f].candidate)];
        for (const int v : std::as_const(ammoValues)) {
            const int p = b.column(0.0, c.upper, GLP_CV);
            product[f].insert(v, p);
            b.atMost({{p, 1.0}, {y[v], -double(c.upper)}}, 0.0);
            b.atMost({{p, 1.0}, {c.count, -1.0}}, 0.0);
            b.atLeast({{p, 1.0}, {c.count, -1.0}, {y[v], -double(c.upper)}}, -double(c.upper));
        }
    }

    std::vector<int> entry(classes.size());
    std::vector<double> highest(classes.size());
    for (std::size_t k = 0; k < classes.size(); ++k) {
        const int r = classes[k].front();
        std::vector<std::pair<int, double>> sum;
        double constant = 0.0;
        double positive = 0.0;
        double negative = 0.0;
        const auto reach = [&](double most) { (most > 0 ? positive : negative) += most; };
        for (const Piece &piece : std::as_const(chassis.keptPieces)) {
            if (piece.role == Role::Beam && covers(piece, r)) {
                constant += piece.figure;
                reach(piece.figure);
            }
        }
        for (const Candidate &c : candidates) {
            if (c.piece.role == Role::Beam && covers(c.piece, r)) {
                sum.emplace_back(c.count, c.piece.figure);
                reach(double(c.piece.figure) * c.upper);
            }
        }
        for (std::size_t f = 0; f < fed.size(); ++f) {
            if (!covers(*fed[f].piece, r))
                continue;
            const int multiplier = fed[f].piece->figure;
            for (const int v : std::as_const(ammoValues)) {
                const double a = double(multiplier) * v;
                if (fed[f].candidate < 0)
                    sum.emplace_back(y[v], a);
                else
                    sum.emplace_back(product[f][v], a);
            }
            const int count =
                fed[f].candidate < 0 ? 1 : candidates[std::size_t(fed[f].candidate)].upper;
            reach(double(multiplier) * bestAmmo * count);
        }
        highest[k] = std::max(positive, 0.0) + 1.0;
        // entry = max(0, constant + sum): with nothing negative the sum
        // itself; otherwise a switch says whether the floor holds.
        const int e = b.column(0.0, highest[k], GLP_CV);
        entry[k] = e;
        sum.emplace_back(e, -1.0);
        if (negative < 0.0 || constant < 0.0) {
            // on = 1: e <= constant + sum; on = 0: e <= 0. The sum never
            // falls below constant + negative, so depth covers it.
            const double depth = std::max(0.0, -(constant + negative)) + 1.0;
            const int on = b.column(0.0, 1.0, GLP_BV);
            sum.emplace_back(on, -depth);
            b.atLeast(sum, -constant - depth);
            b.atMost({{e, 1.0}, {on, -highest[k]}}, 0.0);
        } else {
            b.equal(sum, -constant);
        }
    }

    // The goal over the classes.
    if (goal.kind == LoadoutGoal::Kind::Turn) {
        // The class whose damage counts is chosen: its share is at most
        // its entry, and nothing unless it is the chosen one. Bounding
        // each share by its own class's most keeps the relaxation far
        // tighter than one big-M bound on a single figure.
        std::vector<std::pair<int, double>> pick;
        for (std::size_t k = 0; k < classes.size(); ++k) {
            const int q = b.column(0.0, 1.0, GLP_BV);
            pick.emplace_back(q, 1.0);
            const int share = b.column(0.0, highest[k], GLP_CV, ScoreScale);
            b.atMost({{share, 1.0}, {entry[k], -1.0}}, 0.0);
            b.atMost({{share, 1.0}, {q, -highest[k]}}, 0.0);
        }
        b.equal(pick, 1.0);
    } else {
        for (std::size_t k = 0; k < classes.size(); ++k) {
            int ranges = 0;
            for (const int r : classes[k])
                ranges += inGoal(goal, r) ? 1 : 0;
            glp_set_obj_coef(lp, entry[k], double(ScoreScale) * ranges);
        }
    }

    // Each loadout found before must lose an item: neither it nor it with
    // items added comes again.
    for (const std::vector<int> &counts : found) {
        std::vector<std::pair<int, double>> fewer;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            if (counts[i] == 0)
                continue;
            const Candidate &c = candidates[i];
            const int d = b.column(0.0, 1.0, GLP_BV);
            fewer.emplace_back(d, 1.0);
            // count <= counts - 1 + upper (1 - d)
            b.atMost({{c.count, 1.0}, {d, double(c.upper)}}, counts[i] - 1.0 + c.upper);
        }
        b.atLeast(fewer, 1.0);
    }
}

// Why the loadout, applied as a post stores it and loaded as check loads it,
// is not what the search promised; empty when it is.
QString faultOf(const LoadoutProblem &problem, const Chassis &chassis, Loadout &loadout,
                bool proven, int promised)
{
    const EquipmentCatalog &catalog = *problem.catalog;
    const MemoryRecord applied =
        designWithLoadout(*problem.design, catalog, loadout.items, problem.keepItems);
    DesignLoader loader(catalog, problem.locale);
    const LoadedDesign &loaded = loader.load(applied);
    loadout.summary = loaded.summary;
    loadout.objective = goalValue(problem.goal, loaded.summary.profile);
    loadout.proven = proven;
    const QList<Finding> findings = auditDesign(applied, catalog);
    QString fault;
    if (!findings.isEmpty())
        fault = findings.first().reason;
    else if (loaded.weapons.count() != chassis.kept + loadout.items.size())
        fault = u"%1 items listed, %2 expected"_s.arg(loaded.weapons.count())
                    .arg(chassis.kept + loadout.items.size());
    else if (double(loaded.summary.weights.available) < problem.reserve)
        fault = u"%1 t still available"_s.arg(tons(loaded.summary.weights.available));
    else if (problem.maxHeat && loaded.summary.maxHeat > *problem.maxHeat)
        fault = u"heat %1"_s.arg(loaded.summary.maxHeat);
    else if (loadout.objective < promised || (loadout.proven && loadout.objective != promised))
        fault = u"damage %1 where the search promised %2"_s.arg(loadout.objective).arg(promised);
    return fault;
}

} // namespace

LoadoutResult searchLoadouts(const LoadoutProblem &problem)
{
    // GLPK keeps its working memory per thread until told to let it go, so a
    // search on a thread of its own would leave it behind; nothing else of
    // the program uses GLPK. Made first, so it goes after every programme.
    const struct GlpkEnvironment {
        ~GlpkEnvironment() { glp_free_env(); }
    } environment;
    const EquipmentCatalog &catalog = *problem.catalog;
    const LoadoutGoal &goal = problem.goal;

    if (std::none_of(catalog.items().cbegin(), catalog.items().cend(),
                     [](const EquipmentItem &item) { return item.kind == u"Weapon"; }))
        return failure(
            u"The equipment catalogue holds no weapon, so there is nothing to suggest"_s);
    if (problem.maxHeat && *problem.maxHeat < 0)
        return failure(u"The heat limit must be 0 or more"_s);
    if (!(problem.reserve >= 0.0))
        return failure(u"The reserve must be 0 t or more"_s);

    Setting setting;
    if (const QString problemWithIt = readChassis(problem, setting.chassis);
        !problemWithIt.isEmpty())
        return failure(problemWithIt);
    setting.itemLimit = WeaponSlotCount - setting.chassis.kept;
    setting.candidates = candidatesFor(problem, setting.chassis, setting.itemLimit);
    setting.classes = rangeClasses(setting.chassis, setting.candidates);
    // The distinct damages of ammunition that may be installed, kept or added.
    for (const Piece &piece : std::as_const(setting.chassis.keptPieces)) {
        if (piece.role == Role::Ammo) {
            setting.ammoKept.insert(piece.figure);
            if (!setting.ammoValues.contains(piece.figure))
                setting.ammoValues.append(piece.figure);
        }
    }
    for (const Candidate &c : setting.candidates) {
        if (c.piece.role == Role::Ammo && !setting.ammoValues.contains(c.piece.figure))
            setting.ammoValues.append(c.piece.figure);
    }
    std::sort(setting.ammoValues.begin(), setting.ammoValues.end());

    LoadoutResult result;
    QElapsedTimer clock;
    clock.start();
    std::vector<std::vector<int>> found; // counts per candidate of each loadout

    for (int rank = 1; rank <= problem.loadouts; ++rank) {
        // The solver may finish without a single call back.
        if (problem.cancel && problem.cancel->load()) {
            result.cancelled = true;
            break;
        }
        const double left = problem.timeLimitSeconds - double(clock.elapsed()) / 1000.0;
        if (left <= 0.0 && rank > 1) {
            result.timedOut = true;
            break;
        }
        Programme programme(glp_create_prob());
        glp_prob *lp = programme.get();
        formulate(lp, problem, setting, found);

        glp_iocp parameters;
        glp_init_iocp(&parameters);
        parameters.msg_lev = GLP_MSG_OFF;
        parameters.presolve = GLP_ON;
        parameters.mip_gap = 0.0;
        parameters.tm_lim = std::max(1, int(std::lround(std::max(left, 0.0) * 1000.0)));
        SolveWatch watch;
        watch.problem = &problem;
        watch.clock.start();
        watch.loadout = rank;
        watch.itemLimit = setting.itemLimit;
        parameters.cb_func = watchSearch;
        parameters.cb_info = &watch;
        const int ret = glp_intopt(lp, &parameters);
        const int status = glp_mip_status(lp);
        const bool solved = status == GLP_OPT || status == GLP_FEAS;
        const bool cancelled = problem.cancel && problem.cancel->load();
        if (!solved) {
            if (cancelled) {
                result.cancelled = true;
                break;
            }
            if (ret == GLP_ETMLIM || ret == GLP_ESTOP) {
                result.timedOut = true;
                if (rank == 1)
                    return failure(u"No loadout was found within the time limit of %1 s"_s.arg(
                        problem.timeLimitSeconds));
                break;
            }
            if (rank == 1) {
                if (problem.maxHeat)
                    return failure(
                        u"No loadout keeps \"Max. Heat per Turn\" at %1 or below: the "
                        "design builds up %2 before any item is added"_s.arg(*problem.maxHeat)
                            .arg(std::max(setting.chassis.baseHeat, 0)));
                return failure(u"No loadout obeys the construction rules"_s);
            }
            break;
        }

        std::vector<int> counts(setting.candidates.size());
        Loadout loadout;
        int added = 0;
        for (std::size_t i = 0; i < setting.candidates.size(); ++i) {
            const Candidate &c = setting.candidates[i];
            counts[i] = int(std::lround(glp_mip_col_val(lp, c.count)));
            added += counts[i];
            if (c.need == 0) {
                for (int n = 0; n < counts[i]; ++n)
                    loadout.items.append({c.item->code, SlotlessLocation});
                continue;
            }
            for (qsizetype p = 0; p < c.places.size(); ++p) {
                const int placed = int(std::lround(glp_mip_col_val(lp, c.xColumns[p])));
                for (int n = 0; n < placed; ++n)
                    loadout.items.append({c.item->code, c.places[p]});
            }
        }
        const double score = glp_mip_obj_val(lp);
        const int promised = int(std::lround((score + added) / ScoreScale));
        if (added == 0) {
            if (rank > 1)
                break;
            // Only a proof says that nothing helps; the time limit says less.
            if (status != GLP_OPT)
                return failure(u"No loadout that adds to the damage %1 was found within the time "
                               "limit of %2 s"_s.arg(goalWords(goal))
                                   .arg(problem.timeLimitSeconds));
            return failure(promised == 0
                               ? u"No loadout of this catalogue deals any damage %1 within these "
                                 "limits"_s.arg(goalWords(goal))
                               : u"No item of the catalogue adds to the damage %1 within these "
                                 "limits"_s.arg(goalWords(goal)));
        }
        if (rank > 1 && promised == 0)
            break;

        // The loadout as check and the window see it.
        const QString fault =
            faultOf(problem, setting.chassis, loadout, status == GLP_OPT, promised);
        if (!fault.isEmpty())
            return failure(u"The search's loadout %1 does not hold up when applied (%2); this is a "
                           "fault of the search, please report it"_s.arg(rank)
                               .arg(fault));
        if (!loadout.proven) {
            const double boundScore = watch.bound.value_or(score);
            loadout.bound = std::max(loadout.objective, figureOf(boundScore, setting.itemLimit));
            loadout.gap = loadout.bound > 0
                              ? double(loadout.bound - loadout.objective) / double(loadout.bound)
                              : 0.0;
        } else {
            loadout.bound = loadout.objective;
        }
        result.loadouts.append(loadout);
        found.push_back(counts);
        if (cancelled) {
            result.cancelled = true;
            break;
        }
        if (ret == GLP_ETMLIM) {
            result.timedOut = true;
            break;
        }
    }
    return result;
}
