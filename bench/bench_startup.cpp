// Start-up as a person waits for it, on the offscreen platform: from creating
// the windows, as main does, to the first design drawn, on 10 designs and on
// a million, beside the yardstick of the same run: a bare main window with
// one label, created, shown and drawn.
#include "bench/DesignFixtures.h"
#include "bench/SilentPrompter.h"
#include "store/Dataset.h"
#include "store/StarterData.h"
#include "ui/main/DesignWindows.h"
#include "ui/main/TfrmMain.h"
#include "ui/widgets/Prompter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTemporaryDir>

#include <memory>

namespace {

// The starter database, which holds ten designs.
const QString &starterDatabase()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.filePath(QStringLiteral("designs.sqlite"));
        initDatabase(file);
        return file;
    }();
    return path;
}

void launch(benchmark::State &state, const QString &database)
{
    QTemporaryDir folder;
    SilentPrompter prompter;
    for (auto _ : state) {
        auto windows = std::make_unique<DesignWindows>(
            prompter, database,
            DesignWindows::Options{.showsTitle = false,
                                   .configPath = folder.filePath(QStringLiteral("Kalvoran.INI")),
                                   .settingsPath = {}});
        Dataset &designs = windows->main().sqlMechs();
        windows->show();
        while (!designs.isOpen())
            QApplication::processEvents();
        // The first design is current once the database is open; this draws it.
        QApplication::processEvents();
        benchmark::DoNotOptimize(designs.text(QStringLiteral("Name")));
        state.PauseTiming();
        windows.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_LaunchOnTenDesigns(benchmark::State &state)
{
    launch(state, starterDatabase());
}
BENCHMARK(BM_LaunchOnTenDesigns)->Unit(benchmark::kMillisecond);

void BM_LaunchOnMillionDesignsFirstShown(benchmark::State &state)
{
    launch(state, millionDesigns().path());
}
BENCHMARK(BM_LaunchOnMillionDesignsFirstShown)->Unit(benchmark::kMillisecond);

// The yardstick: the least a Qt program shows.
void BM_MinimalWindow(benchmark::State &state)
{
    for (auto _ : state) {
        auto window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QLabel(QStringLiteral("Zentrovar")));
        window->show();
        QApplication::processEvents();
        state.PauseTiming();
        window.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MinimalWindow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
