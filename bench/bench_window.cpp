// The main window as a person uses it, on the offscreen platform: one spin
// click (write, recalculation, label updates), "Max Armor" from bare structure
// on a 100-ton design, and moving to the next design (load and recalculation),
// each on designs carrying 32 installed items; the record sheet of the
// current design, from its figures to the finished PDF. The launch is
// bench_startup's.
#include "bench/DesignFixtures.h"
#include "bench/SilentPrompter.h"
#include "model/Summary.h"
#include "store/Dataset.h"
#include "store/Schema.h"
#include "store/SearchText.h"
#include "store/SqlSupport.h"
#include "store/StarterData.h"
#include "ui/main/DesignWindows.h"
#include "ui/main/StoredSheets.h"
#include "ui/main/TfrmMain.h"
#include "ui/sheet/RecordSheet.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/TSpinButton.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

namespace {

const char16_t *const armorFields[] = {u"ArmorH",   u"ArmorCT",  u"ArmorLT", u"ArmorRT",
                                       u"ArmorLL",  u"ArmorRL",  u"ArmorLA", u"ArmorRA",
                                       u"ArmorCTr", u"ArmorLTr", u"ArmorRTr"};

// A starter database with two 100-ton designs at the end, each with 32 items
// (half of them fed by ammunition), and the window open on it.
class Workbench {
public:
    Workbench()
    {
        const QString path = m_folder.filePath(QStringLiteral("designs.sqlite"));
        initDatabase(path);
        {
            QSqlDatabase db = openSqliteFile(path, path, QStringLiteral("bench-fill"));
            const char16_t *const codes[] = {u"LSR-M", u"MR-5", u"A-MR", u"FLM"};
            for (const char *name : {"Heavy One", "Heavy Two"}) {
                QVariantMap row{{QStringLiteral("Name"), QString::fromLatin1(name)},
                                {QStringLiteral("MaxTonnage"), 100},
                                {QStringLiteral("InternalH"), 3},
                                {QStringLiteral("InternalCT"), 31},
                                {QStringLiteral("InternalT"), 21},
                                {QStringLiteral("InternalA"), 17},
                                {QStringLiteral("InternalL"), 21},
                                {QStringLiteral("Walking"), 3},
                                {QStringLiteral("Engine"), 300},
                                {QStringLiteral("HS"), 10}};
                for (int n = 1; n <= 32; ++n) {
                    row.insert(QStringLiteral("Weapon%1").arg(n), QString::fromUtf16(codes[n % 4]));
                    row.insert(QStringLiteral("Weapon%1Pos").arg(n), 2 + n % 7);
                }
                insertRow(db, DesignTables::Mechs, row);
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench-fill"));

        windows = std::make_unique<DesignWindows>(
            prompter, path,
            DesignWindows::Options{.showsTitle = false,
                                   .configPath = m_folder.filePath(QStringLiteral("Kalvoran.INI")),
                                   .settingsPath = {}});
        window = &windows->main();
        windows->show();
        while (!window->sqlMechs().isOpen())
            QApplication::processEvents();
        window->sqlMechs().last();
    }

    template <class T> T *find(const char *name)
    {
        return window->findChild<T *>(QString::fromLatin1(name));
    }

    SilentPrompter prompter;
    std::unique_ptr<DesignWindows> windows;
    TfrmMain *window = nullptr;

private:
    QTemporaryDir m_folder;
};

std::unique_ptr<Workbench> &workbenchSlot()
{
    static std::unique_ptr<Workbench> bench;
    return bench;
}

Workbench &workbench()
{
    std::unique_ptr<Workbench> &bench = workbenchSlot();
    if (!bench)
        bench = std::make_unique<Workbench>();
    return *bench;
}

// The windows share one connection name, as the program has one main window:
// the workbench's windows go before a launch opens its own.
void closeWorkbench()
{
    workbenchSlot().reset();
}

void BM_SpinClick(benchmark::State &state)
{
    Workbench &bench = workbench();
    Dataset &design = bench.window->sqlMechs();
    design.edit();
    TSpinButton *sinks = bench.find<TSpinButton>("spnHeatSinks");
    bool up = true;
    for (auto _ : state) {
        (up ? sinks->upButton() : sinks->downButton())->click();
        up = !up;
    }
    design.cancel();
}
BENCHMARK(BM_SpinClick)->Unit(benchmark::kMicrosecond);

void BM_MaxArmorFromBareStructure(benchmark::State &state)
{
    Workbench &bench = workbench();
    Dataset &design = bench.window->sqlMechs();
    design.edit();
    QAbstractButton *maxArmor = bench.find<QAbstractButton>("cmdMaxArmor");
    for (auto _ : state) {
        state.PauseTiming();
        for (const char16_t *field : armorFields)
            design.setInteger(QString::fromUtf16(field), 0);
        state.ResumeTiming();
        maxArmor->click();
    }
    state.counters["points"] = design.integer(QStringLiteral("ArmorCT")) > 0 ? 1 : 0;
    design.cancel();
}
BENCHMARK(BM_MaxArmorFromBareStructure)->Unit(benchmark::kMillisecond);

void BM_NextDesign(benchmark::State &state)
{
    Workbench &bench = workbench();
    Dataset &design = bench.window->sqlMechs();
    bool forward = false;
    for (auto _ : state) {
        forward ? design.next() : design.prior();
        forward = !forward;
    }
    // Back on the last design: a run of an odd count would otherwise leave the
    // next run, and the benchmarks after it, one design further back each time.
    design.last();
}
BENCHMARK(BM_NextDesign)->Unit(benchmark::kMicrosecond);

// What "Export Record Sheet" does once the file is chosen, into memory.
void BM_RecordSheet(benchmark::State &state)
{
    Workbench &bench = workbench();
    TfrmMain &window = *bench.window;
    window.sqlMechs().last();
    for (auto _ : state) {
        const Summary summary =
            computeSummary(window.sqlMechs(), window.weapons(), window.catalog(), QLocale());
        QBuffer pdf;
        pdf.open(QIODevice::WriteOnly);
        RecordSheet(window.sqlMechs(), window.weapons(), window.criticals(), summary,
                    window.catalog())
            .writePdf(pdf);
        state.counters["bytes"] = double(pdf.size());
    }
    state.counters["items"] = window.weapons().count();
}
BENCHMARK(BM_RecordSheet)->Unit(benchmark::kMillisecond);

// What `zentrovar sheet --search` does for a hundred varied designs once the
// database is open: each read, loaded and summed, then all of them as one
// PDF, into memory.
void BM_RecordSheetsOfHundredDesigns(benchmark::State &state)
{
    static const DesignFile hundred(100);
    DesignDatabase database(QStringLiteral("bench-sheets"));
    database.open(hundred.location());
    qsizetype pages = 0;
    for (auto _ : state) {
        const StoredSheets found =
            storedSheets(database, SearchText(), QLocale(), MaxSheetsInOneFile);
        QBuffer pdf;
        pdf.open(QIODevice::WriteOnly);
        RecordSheet::writePdf(pdf, found.sheets);
        pages = found.sheets.size();
        state.counters["bytes"] = double(pdf.size());
    }
    state.counters["pages"] = double(pages);
}
BENCHMARK(BM_RecordSheetsOfHundredDesigns)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Its windows must go while the application still exists.
    closeWorkbench();
    return 0;
}
