/*
 * Narrows a database read by audit outcome: the database applies the filter, and a predicate built
 * once per read audits the rows it hands over before they reach the visitor.
 */
#include "audit/DesignSelection.h"

#include "model/DesignAudit.h"

#include <memory>

std::function<bool(const DesignRecord &design)> rulesTest(const EquipmentCatalog &catalog,
                                                          DesignFilter::Choice obeysRules)
{
    if (obeysRules == DesignFilter::Choice::Any)
        return [](const DesignRecord &) { return true; };
    // Shared by the copies of the function object, which one thread uses.
    auto auditor = std::make_shared<DesignAuditor>(catalog);
    const bool wanted = obeysRules == DesignFilter::Choice::Yes;
    return [auditor, wanted](const DesignRecord &design) {
        // When wanted is false, a design with findings passes, since isEmpty() is then false as
        // well.
        return auditor->audit(design).isEmpty() == wanted;
    };
}

void forEachSelectedDesign(DesignDatabase &database, const DesignSelection &selection,
                           const std::function<void(StoredRow &&)> &visit)
{
    // Spares each row a call to a predicate that returns true.
    if (selection.obeysRules == DesignFilter::Choice::Any) {
        database.forEachDesign(selection.filter, visit);
        return;
    }
    const auto passes = rulesTest(database.catalog(), selection.obeysRules);
    database.forEachDesign(selection.filter, [&](StoredRow &&row) {
        if (passes(row))
            visit(std::move(row));
    });
}
