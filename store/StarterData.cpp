/*
 * Sets up a new design database: it creates the tables, then fills them with a starter equipment
 * catalogue and sample designs. The constant tables below hold the raw figures; each entry becomes
 * a list of values in column order, bound through one prepared statement per table. Setup ends in
 * initDatabase on an open connection, which checks for existing tables, creates the schema and
 * inserts the rows in one transaction. An SQLite database is built in a separate folder, closed,
 * and only then moved to its final name, while a server database is filled where it stands.
 * Failures travel as DatabaseError, and the setup functions close their connection before passing
 * one on.
 */
#include "store/StarterData.h"

#include "model/DesignFields.h"
#include "model/EquipmentFields.h"
#include "model/MovementRules.h"
#include "model/StructureRules.h"
#include "store/BuildFolder.h"
#include "store/DatabaseConnection.h"
#include "store/PathStatus.h"
#include "store/Schema.h"
#include "store/SqlSupport.h"
#include "store/StoreError.h"

#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <QVariant>

#include <array>
#include <atomic>

namespace {

// Every name and figure here is our own. The catalogue spans what the rules
// distinguish: beam weapons, weapons fed by ammunition with their ammunition,
// and other equipment; slot needs from 0 to 10, and two long ranges beyond the
// 32 of the damage profile.
struct StarterItem {
    const char16_t *code;
    const char16_t *abbrev;
    const char16_t *name;
    const char16_t *kind;
    bool beamWeapon;
    int ammo; // weapons: shots per attack; ammunition: shots per ton
    // Weapons fed by ammunition have 0 here, because their damage stands per shot in the
    // ammunition's own row: RD-5 has 0 and A-RD has 1. Beam weapons carry their full damage.
    int damageToTarget;
    // Negative for an item that takes heat away, as the Cooling Pod does with -2.
    int heatToUser;
    double weight;
    // Slots the item takes; 0 is a valid value, used by the Armour Plate.
    int crits;
    // Items without reach have 0 in all four. A single value may stand alone: the Probe Array has
    // only rangeL, set to 4.
    int rangeMin, rangeS, rangeM, rangeL;
    double cv;
    int cost;
    const char16_t *era;
    const char16_t *description1;
    const char16_t *description2;
};

// These texts are stored unchanged as the item's kind. Both sorts of weapon share the first one,
// so only beamWeapon tells a laser from a rail driver.
constexpr const char16_t *W = u"Weapon";
constexpr const char16_t *A = u"Ammo";
constexpr const char16_t *E = u"Equipment";

// clang-format off
constexpr StarterItem starterItems[] = {
    // Beam weapons
    {u"LSR-S", u"Laser S", u"Light Laser", W, true, 0, 3, 1, 0.5, 1, 0, 1, 2, 3, 9.2, 11000, u"3025",
     u"A compact laser for close defence.", u"Fits almost anywhere."},
    {u"LSR-M", u"Laser M", u"Medium Laser", W, true, 0, 5, 3, 1.0, 1, 0, 3, 6, 9, 46.0, 40000, u"3025",
     u"The workhorse beam of every line regiment.", u""},
    {u"LSR-L", u"Laser L", u"Long Laser", W, true, 0, 8, 8, 5.0, 2, 0, 5, 10, 15, 123.5, 100000, u"3025",
     u"Long focusing tube, slow to cool.", u""},
    {u"PLS-1", u"Pulse Laser 1", u"Pulse Laser, Class 1", W, true, 0, 3, 2, 1.0, 1, 0, 1, 2, 3, 12.1, 16000, u"IS",
     u"Fires in short bursts for a steadier aim.", u""},
    {u"PLS-2", u"Pulse Laser 2", u"Pulse Laser, Class 2", W, true, 0, 6, 4, 2.0, 1, 0, 2, 4, 6, 48.0, 60000, u"IS",
     u"", u""},
    {u"PLS-3", u"Pulse Laser 3", u"Pulse Laser, Class 3", W, true, 0, 9, 10, 7.0, 2, 0, 3, 7, 10, 119.0, 175000, u"IS",
     u"Heavy burst laser; needs generous cooling.", u""},
    {u"PCN", u"Particle Cannon", u"Particle Projection Cannon", W, true, 0, 10, 10, 7.0, 3, 3, 6, 12, 18, 176.0, 200000, u"3025",
     u"Ion stream weapon; its field needs room to form.", u"Poor at point-blank range."},
    {u"PCN-H", u"Heavy Particle C", u"Heavy Particle Cannon", W, true, 0, 15, 15, 10.0, 3, 3, 7, 14, 23, 229.5, 300000, u"IS",
     u"", u""},
    {u"FLM", u"Flamer", u"Flame Projector", W, true, 0, 2, 3, 1.0, 1, 0, 1, 2, 3, 5.0, 7500, u"3025",
     u"Sets targets and terrain alight.", u""},
    {u"CLS-M", u"C-Laser M", u"Clan Medium Laser", W, true, 0, 7, 5, 1.0, 1, 0, 5, 10, 15, 88.4, 80000, u"Clan",
     u"", u""},
    {u"CLS-L", u"C-Laser L", u"Clan Long Laser", W, true, 0, 10, 12, 4.0, 1, 0, 8, 15, 25, 248.6, 200000, u"Clan",
     u"Reaches further than any laser of the line.", u""},
    {u"ARC", u"Arc Projector", u"Arc Projector", W, true, 0, 6, 5, 2.5, 2, 1, 3, 6, 9, 51.7, 95000, u"Varnholt",
     u"Throws a guided lightning arc.", u"Weak at very short range."},
    {u"LNC", u"Lance Beam", u"Lance Beam Projector", W, true, 0, 12, 14, 9.5, 4, 2, 10, 20, 34, 301.2, 450000, u"NewTech",
     u"Experimental beam with extreme reach.", u""},
    {u"HAT", u"Shock Hatchet", u"Shock Hatchet", W, true, 0, 8, 0, 4.0, 4, 0, 1, 1, 1, 36.0, 40000, u"IS",
     u"A charged blade for close combat.", u""},
    // Weapons fed by ammunition
    {u"RD-5", u"Rail Driver 5", u"Rail Driver, 5 Rounds", W, false, 5, 0, 1, 8.0, 4, 3, 6, 12, 18, 70.5, 125000, u"3025",
     u"Magnetic slug thrower with a long barrel.", u""},
    {u"RD-10", u"Rail Driver 10", u"Rail Driver, 10 Rounds", W, false, 10, 0, 3, 12.0, 7, 0, 5, 10, 15, 123.0, 200000, u"3025",
     u"", u""},
    {u"RD-20", u"Rail Driver 20", u"Rail Driver, 20 Rounds", W, false, 20, 0, 7, 14.0, 10, 0, 3, 6, 9, 178.0, 300000, u"3025",
     u"Short-barrelled brawler's gun.", u"Fills a whole torso."},
    {u"MR-5", u"Missile Rack 5", u"Missile Rack, 5 Tubes", W, false, 5, 0, 2, 2.0, 1, 6, 7, 14, 21, 45.5, 30000, u"3025",
     u"Indirect-fire missiles.", u""},
    {u"MR-10", u"Missile Rack 10", u"Missile Rack, 10 Tubes", W, false, 10, 0, 4, 5.0, 2, 6, 7, 14, 21, 90.2, 100000, u"3025",
     u"", u""},
    {u"MR-15", u"Missile Rack 15", u"Missile Rack, 15 Tubes", W, false, 15, 0, 5, 7.0, 3, 6, 7, 14, 21, 136.4, 175000, u"3025",
     u"", u""},
    {u"MR-20", u"Missile Rack 20", u"Missile Rack, 20 Tubes", W, false, 20, 0, 6, 10.0, 5, 6, 7, 14, 21, 181.0, 250000, u"3025",
     u"The heaviest rack of the line.", u""},
    {u"DP-6", u"Dart Pod 6", u"Dart Pod, 6 Tubes", W, false, 6, 0, 4, 3.0, 2, 0, 3, 6, 9, 59.3, 40000, u"3025",
     u"Unguided darts for close range.", u""},
    {u"CG", u"Coil Gun", u"Coil Gun", W, false, 15, 0, 1, 15.0, 7, 2, 7, 15, 22, 320.8, 320000, u"IS",
     u"Accelerates a dense slug with no flash.", u"Heavy and hot-running capacitors."},
    {u"SM", u"Siege Mortar", u"Siege Mortar", W, false, 6, 0, 5, 11.5, 9, 6, 12, 24, 36, 210.6, 380000, u"Varnholt",
     u"Lobs heavy shells over any cover.", u"Cannot hit what stands close."},
    {u"CMR-10", u"C-Missile Rack 10", u"Clan Missile Rack, 10 Tubes", W, false, 10, 0, 4, 2.5, 1, 0, 7, 14, 21, 114.9, 240000, u"Clan",
     u"", u""},
    {u"RR", u"Rotary Repeater", u"Rotary Repeater", W, false, 12, 0, 2, 6.5, 6, 0, 4, 8, 12, 132.5, 260000, u"NewTech",
     u"Multi-barrel gun spun by its own motor.", u""},
    {u"CHG", u"Chain Gun", u"Chain Gun", W, false, 2, 0, 0, 0.5, 1, 0, 1, 2, 3, 5.2, 5000, u"3025",
     u"Anti-infantry gun.", u""},
    // Ammunition: one ton each; damage per shot
    {u"A-RD", u"Ammo Rail Driver", u"Rail Driver Rounds", A, false, 20, 1, 0, 1.0, 1, 0, 0, 0, 0, 0.0, 6000, u"3025",
     u"", u""},
    {u"A-MR", u"Ammo Missile Rack", u"Missile Rack Reloads", A, false, 120, 1, 0, 1.0, 1, 0, 0, 0, 0, 0.0, 30000, u"3025",
     u"", u""},
    {u"A-DP", u"Ammo Dart Pod", u"Dart Pod Darts", A, false, 15, 2, 0, 1.0, 1, 0, 0, 0, 0, 0.0, 27000, u"3025",
     u"", u""},
    {u"A-CG", u"Ammo Coil Gun", u"Coil Gun Slugs", A, false, 8, 1, 0, 1.0, 1, 0, 0, 0, 0, 0.0, 20000, u"IS",
     u"", u""},
    {u"A-SM", u"Ammo Siege Mortar", u"Siege Mortar Shells", A, false, 10, 3, 0, 1.0, 1, 0, 0, 0, 0, 0.0, 18000, u"Varnholt",
     u"High-explosive shells.", u""},
    {u"A-CMR", u"Ammo C-Missile", u"Clan Missile Rack Reloads", A, false, 120, 1, 0, 1.0, 1, 0, 0, 0, 0, 0.0, 30000, u"Clan",
     u"", u""},
    {u"A-RR", u"Ammo Repeater", u"Rotary Repeater Drums", A, false, 40, 1, 0, 1.0, 1, 0, 0, 0, 0, 0.0, 15000, u"NewTech",
     u"", u""},
    {u"A-CHG", u"Ammo Chain Gun", u"Chain Gun Belts", A, false, 200, 1, 0, 1.0, 1, 0, 0, 0, 0, 0.0, 1000, u"3025",
     u"", u""},
    // Other equipment
    {u"TC", u"Targeting Comp", u"Targeting Computer", E, false, 0, 0, 0, 3.0, 3, 0, 0, 0, 0, 30.0, 120000, u"IS",
     u"Steadies the aim of direct-fire weapons.", u""},
    {u"SNS", u"Sensor Mast", u"Sensor Mast", E, false, 0, 0, 0, 0.25, 1, 0, 0, 0, 0, 2.5, 15000, u"3025",
     u"", u""},
    {u"AP", u"Armour Plate", u"Bolt-on Armour Plate", E, false, 0, 0, 0, 1.0, 0, 0, 0, 0, 0, 4.0, 10000, u"3025",
     u"Extra plating that needs no slot.", u""},
    {u"CP", u"Cooling Pod", u"Coolant Pod", E, false, 0, 0, -2, 1.0, 1, 0, 0, 0, 0, 6.5, 25000, u"IS",
     u"Flushes coolant when the heat rises.", u""},
    {u"ECM", u"Scrambler Suite", u"Signal Scrambler Suite", E, false, 0, 0, 0, 1.5, 2, 0, 0, 0, 0, 61.0, 200000, u"IS",
     u"Hides nearby units from enemy sensors.", u""},
    {u"PRB", u"Probe Array", u"Active Probe Array", E, false, 0, 0, 0, 1.25, 2, 0, 0, 0, 4, 12.0, 150000, u"Clan",
     u"Finds hidden units within four hexes.", u""},
    {u"AMT", u"Interceptor", u"Interceptor Turret", E, false, 0, 0, 1, 0.5, 1, 0, 0, 0, 0, 32.0, 100000, u"IS",
     u"Shoots down incoming missiles.", u""},
    {u"CC", u"Command Console", u"Command Console", E, false, 0, 0, 0, 3.0, 1, 0, 0, 0, 0, 0.0, 500000, u"NewTech",
     u"", u""},
    {u"CRL", u"Comms Relay", u"Comms Relay", E, false, 0, 0, 0, 0.75, 1, 0, 0, 0, 0, 1.5, 50000, u"Clan",
     u"", u""},
    {u"FWS", u"Field Workshop", u"Field Workshop", E, false, 0, 0, 0, 8.0, 8, 0, 0, 0, 0, 0.0, 90000, u"Varnholt",
     u"Repairs other units between battles.", u""},
};
// clang-format on

// An installed item: its Code and the location index (0 = not placed).
struct Mount {
    // Null marks the end of a design's mounts. Elements a design does not list get this default,
    // so a short list needs no terminator of its own. The code is copied into the design without a
    // lookup in starterItems, so a new mount must use a code from that table.
    const char16_t *code = nullptr;
    int location = 0;
};

// The numbers are stored as they are in the design's position fields, so renumbering changes what
// the saved rows mean. The armor array follows the same order but starts at 0: RA is location 8
// and its armour is armor[7]. The enum is unscoped so that its names convert to Mount's int.
enum Loc { Unplaced = 0, H = 1, CT = 2, LT = 3, RT = 4, LL = 5, RL = 6, LA = 7, RA = 8 };

// Structure and the reactor rating follow from the tonnage and walking speed by
// the construction rules, so they are not written out here.
struct StarterDesign {
    const char16_t *name;
    const char16_t *era;
    // Must be a tonnage LookupInternalStructure has a row for, or designValues throws and the
    // whole fill fails. The engine rating is worked out from it as well.
    int tonnage;
    int walking;
    int jumpJets;
    int heatSinks;
    // H, CT, LT, RT, LL, RL, LA, RA, CTr, LTr, RTr: the order of the location indexes
    std::array<int, 11> armor;
    // Logical fields that are true, separated by blanks.
    const char16_t *flags;
    // "ModToHit=-1 ..."; every other modifier is 0.
    const char16_t *modifiers;
    // The sample designs use 0 to 9, a different one for each.
    int icon;
    const char16_t *description1;
    const char16_t *description2;
    // Filled from the front, since reading stops at the first empty entry. Cinderwake uses all
    // twelve places, so its list ends with the array and not at a null code.
    std::array<Mount, 12> mounts;
};

constexpr const char16_t *handsAndArms = u"LowerArmLeft LowerArmRight HandLeft HandRight";

// clang-format off
constexpr StarterDesign starterDesigns[] = {
    {u"Harrow", u"3025", 20, 8, 0, 10, {8, 9, 7, 7, 8, 8, 5, 5, 3, 2, 2},
     u"XLEngine LowerArmLeft LowerArmRight HandLeft HandRight CanTwist CanPunch CanKick CanEject",
     u"ModDetect=1", 0, u"Fast scout of the border patrols.", u"",
     {{{u"LSR-M", RA}, {u"LSR-M", LA}, {u"LSR-S", H}, {u"SNS", CT}, {u"FLM", LT}}}},
    {u"Skitterwick", u"IS", 25, 6, 0, 10, {8, 10, 8, 8, 8, 8, 6, 6, 4, 3, 3},
     u"Quad HasTurret CanTwist CanKick CanEject",
     u"ModRoughFall=-1", 1, u"Four-legged hunter with a missile turret.", u"Steady on rough ground.",
     {{{u"MR-5", LT}, {u"A-MR", LT}, {u"LSR-M", RT}, {u"LSR-M", RT}, {u"SNS", H}}}},
    {u"Vigil", u"IS", 35, 6, 6, 10, {8, 16, 12, 12, 10, 10, 9, 9, 4, 3, 3},
     u"EndoSteel LowerArmLeft LowerArmRight HandLeft HandRight CanTwist CanPunch CanKick CanEject",
     u"", 2, u"Jumping skirmisher.", u"",
     {{{u"PLS-2", RA}, {u"PLS-2", LA}, {u"LSR-M", CT}, {u"DP-6", LT}, {u"A-DP", LT}}}},
    {u"Bramblejack", u"3025", 45, 5, 0, 12, {9, 20, 15, 15, 15, 14, 12, 12, 6, 5, 5},
     u"LowerArmLeft LowerArmRight HandLeft HandRight CanTwist CanPunch CanKick CanEject",
     u"", 3, u"Dependable line trooper.", u"",
     {{{u"RD-5", RT}, {u"A-RD", RT}, {u"MR-5", LT}, {u"A-MR", LT}, {u"LSR-M", LA}, {u"LSR-M", RA}}}},
    {u"Cinderwake", u"Clan", 55, 5, 5, 12, {9, 26, 19, 19, 22, 21, 16, 16, 8, 6, 6},
     u"XLEngine EndoSteel Ferro DHS LowerArmLeft LowerArmRight CanTwist CanPunch CanKick CanEject",
     u"ModToHit=-1 ModHeat=1", 4, u"Raider with long-reaching lasers.", u"Runs hot when pressed.",
     {{{u"CLS-L", RA}, {u"CLS-L", LA}, {u"CLS-M", LA}, {u"CMR-10", LT}, {u"CMR-10", LT}, {u"A-CMR", LT},
       {u"A-CMR", RT}, {u"CLS-M", CT}, {u"CLS-M", CT}, {u"TC", RT}, {u"CP", RT}, {u"PRB", RT}}}},
    {u"Lanternfall", u"NewTech", 60, 6, 0, 10, {9, 26, 18, 18, 22, 22, 14, 14, 7, 5, 5},
     u"XLEngine LowerArmLeft LowerArmRight HandLeft CanTwist CanPunch CanKick",
     u"ModHeat=2", 5, u"Testbed for the lance beam.", u"",
     {{{u"LNC", RT}, {u"RR", LT}, {u"A-RR", LT}, {u"CP", RT}, {u"CP", RT}, {u"PLS-1", Unplaced}}}},
    {u"Tollkeeper", u"3025", 65, 4, 0, 16, {9, 28, 20, 20, 23, 24, 16, 16, 8, 6, 6},
     handsAndArms, u"", 6, u"Holds passes against all comers.", u"",
     {{{u"PCN", RA}, {u"PCN", LA}, {u"LSR-M", CT}, {u"LSR-M", CT}, {u"MR-10", LT}, {u"A-MR", LT}}}},
    {u"Quarrystone", u"IS", 75, 4, 0, 12, {9, 34, 24, 24, 25, 24, 22, 22, 10, 7, 7},
     u"LowerArmLeft LowerArmRight HandLeft HandRight MASC CanTwist CanPunch CanKick CanEject",
     u"ModToHitPhys=-1", 7, u"Coil gun carrier with an escort's electronics.", u"",
     {{{u"CG", RT}, {u"A-CG", RT}, {u"A-CG", RT}, {u"PLS-2", LA}, {u"PLS-2", LA}, {u"ECM", LT},
       {u"LSR-M", Unplaced}}}},
    {u"Bastion Hollow", u"Varnholt", 85, 4, 0, 15, {9, 40, 27, 27, 29, 28, 26, 26, 12, 8, 8},
     u"LowerArmLeft LowerArmRight HandLeft HandRight TSM CanTwist CanPunch CanKick",
     u"ModDamagePhys=1", 8, u"Siege walker.", u"Slow, patient and very hard to move.",
     {{{u"SM", LT}, {u"A-SM", LT}, {u"ARC", RA}, {u"ARC", LA}, {u"HAT", RA}, {u"AP", RT}}}},
    {u"Dreadhallow", u"3025", 100, 3, 0, 20, {9, 46, 32, 32, 36, 35, 32, 32, 14, 10, 10},
     handsAndArms, u"ModPilotEject=1 ModRepairCost=2", 9, u"Assault anchor of the line.", u"",
     {{{u"RD-20", RT}, {u"A-RD", RT}, {u"A-RD", RT}, {u"MR-20", LT}, {u"A-MR", LT}, {u"A-MR", LT},
       {u"LSR-L", LA}, {u"LSR-M", CT}, {u"LSR-M", CT}, {u"LSR-M", RA}, {u"FLM", LT}}}},
};
// clang-format on

QString str(const char16_t *text)
{
    // Reads up to the terminating zero and copies the text, so the result does not depend on the
    // literal's storage.
    return QString::fromUtf16(text);
}

// Builds the complete set of values for one design in two passes: first a default for each field
// in designFields(), then the design's own figures and those derived from them. Starting from
// defaults means a field that StarterDesign does not mention still reaches the database with a
// defined value.
QHash<QString, QVariant> designValues(const StarterDesign &design)
{
    QHash<QString, QVariant> values;
    for (const FieldDef &field : designFields()) {
        // Without this default, looking the column up in insertRows would give an invalid
        // QVariant, which Qt binds as SQL NULL. Text fields start as an empty string, the others
        // as 0.
        values.insert(field.name,
                      field.kind == FieldKind::Text ? QVariant(QString()) : QVariant(0));
    }
    // Overwrites the default of a known field. The check matters for flags and modifiers, whose
    // field names are plain text inside the tables: a misspelt one would otherwise add a key that
    // no column reads, and the design would quietly lose that property.
    const auto set = [&values, &design](const QString &field, const QVariant &value) {
        const FieldDef *def = findDesignField(field);
        if (!def)
            throw DatabaseError(QStringLiteral("Starter design %1 names an unknown field %2")
                                    .arg(str(design.name), field));
        values.insert(field, value);
    };

    set(Field::Name, str(design.name));
    set(Field::Era, str(design.era));
    set(Field::MaxTonnage, design.tonnage);
    set(Field::Walking, design.walking);
    set(Field::Engine, EngineRating(design.walking, design.tonnage));
    set(Field::JJ, design.jumpJets);
    set(Field::HS, design.heatSinks);
    set(Field::Icon, design.icon);
    set(Field::Description1, str(design.description1));
    set(Field::Description2, str(design.description2));

    // The tonnage picks the row for torso, arms and legs, while the head takes the constant
    // HeadStructure whatever the tonnage. Left and right share one value, so a single field each
    // covers side torsos, arms and legs.
    const std::optional<InternalStructure> structure = LookupInternalStructure(design.tonnage);
    if (!structure)
        throw DatabaseError(QStringLiteral("Starter design %1 has no structure row for %2 tons")
                                .arg(str(design.name))
                                .arg(design.tonnage));
    set(Field::InternalH, HeadStructure);
    set(Field::InternalCT, structure->centerTorso);
    set(Field::InternalT, structure->sideTorso);
    set(Field::InternalA, structure->arm);
    set(Field::InternalL, structure->leg);

    // Paired with design.armor by position alone, so both must keep the same order. For Harrow,
    // armor[0] = 8 goes to ArmorH, armor[8] = 3 to ArmorCTr and armor[10] = 2 to ArmorRTr.
    const std::array<const QString *, 11> armorFields{
        &Field::ArmorH,   &Field::ArmorCT,  &Field::ArmorLT, &Field::ArmorRT,
        &Field::ArmorLL,  &Field::ArmorRL,  &Field::ArmorLA, &Field::ArmorRA,
        &Field::ArmorCTr, &Field::ArmorLTr, &Field::ArmorRTr};
    for (std::size_t i = 0; i < armorFields.size(); ++i)
        set(*armorFields[i], design.armor[i]);

    // Only flags that are true are listed; a flag left out keeps the default 0. Each name must
    // match a design field exactly, or set() throws.
    const QString flags = str(design.flags);
    for (const QString &flag : flags.split(u' ', Qt::SkipEmptyParts))
        set(flag, 1);
    // Several designs have no modifiers. SkipEmptyParts then gives an empty list, where a plain
    // split would give one empty name that set() refuses.
    const QString modifiers = str(design.modifiers);
    // Cinderwake's "ModToHit=-1 ModHeat=1" splits into two parts; the text before the equals sign
    // is the field and the rest its number, giving -1 and 1. toInt() returns 0 for text that is
    // not a whole number, so write the figures as plain integers.
    for (const QString &modifier : modifiers.split(u' ', Qt::SkipEmptyParts))
        set(modifier.section(u'=', 0, 0), modifier.section(u'=', 1).toInt());

    // Slots count from 1 and are filled without gaps in the order of the mounts. Harrow's five
    // mounts take slots 1 to 5, and the slots after them keep their defaults.
    int slot = 1;
    for (const Mount &mount : design.mounts) {
        // The end is told by the missing code, not by location 0, because an unplaced item still
        // takes a slot: Lanternfall's PLS-1 is stored in slot 6 with position 0.
        if (!mount.code)
            break;
        set(weaponField(slot), str(mount.code));
        set(weaponPosField(slot), mount.location);
        ++slot;
    }
    return values;
}

// Turns a table entry into the type that equipmentFields() reads, so the starter rows take their
// column values through the same accessors as any other EquipmentItem.
EquipmentItem equipmentItem(const StarterItem &starter)
{
    EquipmentItem item;
    item.code = str(starter.code);
    item.abbrev = str(starter.abbrev);
    item.name = str(starter.name);
    item.kind = str(starter.kind);
    item.beamWeapon = starter.beamWeapon;
    item.ammo = starter.ammo;
    item.damageToTarget = starter.damageToTarget;
    item.heatToUser = starter.heatToUser;
    // Narrowing loses nothing for these weights, which are all multiples of a quarter ton and so
    // exact in a float. The cv values below are not: 9.2 becomes the nearest float.
    item.weight = float(starter.weight);
    item.crits = starter.crits;
    item.rangeMin = starter.rangeMin;
    item.rangeS = starter.rangeS;
    item.rangeM = starter.rangeM;
    item.rangeL = starter.rangeL;
    item.cv = float(starter.cv);
    item.cost = starter.cost;
    item.era = str(starter.era);
    item.description1 = str(starter.description1);
    item.description2 = str(starter.description2);
    return item;
}

// A table's statement for its starter rows; a failure says which rows.
RowInserter starterInserter(QSqlDatabase &db, const QString &table, const QStringList &columns,
                            const QString &rows)
{
    try {
        // The statement is prepared in the constructor, so a missing table or column shows up
        // here, before a single row is tried, and is caught below.
        return RowInserter(db, table, columns);
    } catch (const DatabaseError &error) {
        throw DatabaseError(QStringLiteral("Cannot store the %1: %2").arg(rows, error.message()));
    }
}

// Stops at the first row that fails. Rows stored before it stay in the open transaction, so the
// caller must hold a guard that rolls them back.
void insertRows(QSqlDatabase &db)
{
    // The values are bound by position, so equipmentFieldNames() and the equipmentFields() loop
    // below must run in the same order.
    RowInserter equipment = starterInserter(db, DesignTables::Equipment, equipmentFieldNames(),
                                            QStringLiteral("starter equipment"));
    for (const StarterItem &starter : starterItems) {
        const EquipmentItem item = equipmentItem(starter);
        QVariantList values;
        for (const EquipmentField &field : equipmentFields())
            values.append(field.get(item));
        try {
            equipment.insert(values);
        } catch (const DatabaseError &error) {
            // Adds the item's code to the engine's words, which alone would not tell which of the
            // many rows was refused.
            throw DatabaseError(QStringLiteral("Cannot store the starter item %1: %2")
                                    .arg(item.code, error.message()));
        }
    }

    // One list serves both the statement and each row, which keeps columns and values in step.
    const QStringList designColumns = designFieldNames();
    RowInserter mechs =
        starterInserter(db, DesignTables::Mechs, designColumns, QStringLiteral("sample designs"));
    for (const StarterDesign &design : starterDesigns) {
        // Called outside the try below, because its own errors already name the design.
        const QHash<QString, QVariant> values = designValues(design);
        QVariantList row;
        // A QHash has no fixed order, so the row is drawn from it column by column.
        for (const QString &column : designColumns)
            row.append(values.value(column));
        try {
            mechs.insert(row);
        } catch (const DatabaseError &error) {
            throw DatabaseError(QStringLiteral("Cannot store the sample design %1: %2")
                                    .arg(str(design.name), error.message()));
        }
    }
}

// Schema and starter data in a new SQLite file, closed again afterwards.
void initSqliteFile(const QString &path, const QString &shown, const QString &connectionName)
{
    // The error is kept as text and thrown at the end, so that closing and removing the connection
    // also happen when the setup fails.
    QString failure;
    try {
        QSqlDatabase db = openSqliteFile(path, shown, connectionName);
        try {
            initDatabase(db);
        } catch (const DatabaseError &error) {
            failure = error.message();
        }
        // The file has to be closed before createSqliteDatabase moves it: SQLite may still keep a
        // journal beside an open database, and Windows can refuse to rename a file that is in use.
        db.close();
        // Qt wants no QSqlDatabase object left on a connection when it is removed; it warns
        // otherwise, and queries on it stop working. Assigning an empty object lets go of this one
        // while db is still in scope.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
    } catch (const DatabaseError &error) {
        // Reached when opening failed. openSqliteFile has then removed the connection itself, so
        // nothing is left to clean up.
        failure = error.message();
    }
    if (!failure.isEmpty())
        throw DatabaseError(failure);
}

} // namespace

// Needs the tables to exist already. It can be called on its own or from within initDatabase,
// which creates them first.
void insertStarterData(QSqlDatabase &db)
{
    // The default Begin::Join makes both uses work: called alone, the rows get a transaction of
    // their own; called from initDatabase, the guard leaves the open transaction to its owner, so
    // the rows are not final until that one commits.
    TransactionGuard transaction(db);
    insertRows(db);
    try {
        // Only the commit needs the added words, since errors from insertRows already say what
        // could not be stored.
        transaction.commit();
    } catch (const DatabaseError &error) {
        throw DatabaseError(
            QStringLiteral("Cannot store the starter data: %1").arg(error.message()));
    }
}

void initDatabase(QSqlDatabase &db)
{
    // Tables and rows in one transaction: on a shared server nobody ever sees
    // empty tables, a failure leaves nothing behind, and of two programs
    // setting up the same database at once the second fails on the first's
    // tables instead of adding rows to them.
    TransactionGuard transaction(db, TransactionGuard::Begin::Write);
    // Asked after the transaction has begun. On SQLite the write lock is held by then, so no other
    // program can add tables between this check and createSchema. Throwing here lets the guard
    // roll back.
    if (hasDesignTables(db))
        throw DatabaseError(QStringLiteral("The database already holds design tables; they are "
                                           "left as they are"));
    // The schema comes first because preparing the insert statements needs the tables to be there.
    createSchema(db);
    insertStarterData(db);
    transaction.commit();
}

// Builds the database under another name and moves it to path when complete, so a half-filled file
// never appears there. Whether a file that turns up at path meanwhile counts as an error is up to
// whenTaken.
void createSqliteDatabase(const QString &path, const QString &shown, const QString &connectionName,
                          WhenTaken whenTaken)
{
    QString failure;
    {
        // SQLite follows a link at the name it is given, and a folder shared
        // with others may hold links of theirs at any name that can be
        // guessed; in a folder of our own there are none.
        BuildFolder folder(path);
        if (!folder.isValid()) {
            failure = QStringLiteral("no folder to build it in can be made beside it (%1)")
                          .arg(folder.error());
        } else {
            try {
                // The file is built at the folder's path, but messages use shown, the name the
                // caller asked for and the only one a user would recognise.
                initSqliteFile(folder.filePath(), shown, connectionName);
            } catch (const DatabaseError &error) {
                failure = error.message();
            }
        }
        // Only a database that was built completely and closed is moved; after a failure, path is
        // not touched.
        if (failure.isEmpty()) {
            switch (folder.moveIntoPlace()) {
            case BuildFolder::Move::Moved:
                break;
            case BuildFolder::Move::Taken:
                // Unless refused, the other copy of the program was quicker;
                // its database is just as good.
                if (whenTaken == WhenTaken::Refuse)
                    failure = QStringLiteral(
                        "a file of that name appeared meanwhile; it is left as it is");
                // With any other whenTaken, failure is still empty and the function returns
                // normally, although the database at path is then not the one built here.
                break;
            case BuildFolder::Move::Failed:
                failure = QStringLiteral("the new file could not be moved into place");
                break;
            }
        }
    }
    if (!failure.isEmpty())
        throw DatabaseError(
            QStringLiteral("Cannot create the design database %1: %2").arg(shown, failure));
}

// Chooses the way by the kind of location. An SQLite path goes to the overload that builds a new
// file; a server database must already exist to be connected to, and is filled over a connection
// opened just for this.
void initDatabase(const DatabaseLocation &location)
{
    if (location.kind == DatabaseLocation::Kind::SQLite) {
        initDatabase(location.path);
        return;
    }
    // Qt replaces a connection when another is added under the same name, so each call needs its
    // own. The atomic counter keeps the names apart even when threads call at once, and the
    // "server" in the name keeps them apart from the SQLite ones below.
    static std::atomic<int> counter{0};
    const QString connectionName = QStringLiteral("zentrovar-init-server-%1").arg(++counter);
    QString failure;
    {
        // An error in opening goes to the caller as it is, without the "Cannot set up" text added
        // below.
        QSqlDatabase db = openDatabase(location, connectionName);
        try {
            initDatabase(db);
        } catch (const DatabaseError &error) {
            failure = error.message();
        }
        db.close();
    }
    // Stands after the block on purpose: db has gone out of scope by now, as Qt requires before a
    // connection is removed.
    QSqlDatabase::removeDatabase(connectionName);
    if (!failure.isEmpty())
        throw DatabaseError(QStringLiteral("Cannot set up the design database %1: %2")
                                .arg(location.displayName(), failure));
}

// Checks the path first, so that the usual mistakes get a clear message before anything is
// created, then leaves the building to createSqliteDatabase.
void initDatabase(const QString &sqlitePath)
{
    const QFileInfo info(sqlitePath);
    // Makes a relative name absolute once, so the checks, the messages and the build all mean the
    // same file.
    const QString path = info.absoluteFilePath();
    const QString shown = shownFileName(path);
    const PathKind kind = pathKind(path);
    // Tested before the general check below, which would also refuse a folder but call it an
    // existing file.
    if (kind == PathKind::Folder)
        throw DatabaseError(QStringLiteral("%1 is a folder, not a database file").arg(shown));
    // Whatever the file holds, it is not ours to add tables to; a link that
    // points nowhere is refused too, as the move would not follow it.
    if (kind != PathKind::Missing || isSymbolicLink(path))
        throw DatabaseError(QStringLiteral("%1 already exists; init-db makes a new design "
                                           "database and leaves existing files as they are")
                                .arg(shown));
    // Only the file is created, never the folder it goes in; a mistyped folder name is reported
    // instead.
    if (pathKind(info.absolutePath()) != PathKind::Folder)
        throw DatabaseError(
            QStringLiteral("The folder %1 does not exist").arg(shownFileName(info.absolutePath())));

    static std::atomic<int> counter{0};
    // The checks above can be out of date by the time the file is moved. Refuse covers that gap: a
    // file that appeared in between is reported as an error, not taken for the new database.
    createSqliteDatabase(path, shown, QStringLiteral("zentrovar-init-%1").arg(++counter),
                         WhenTaken::Refuse);
}
