// SPDX-License-Identifier: GPL-3.0-or-later
// The tray menu's build (what runs each time the menu opens) on N
// configurations, the configurations grouped into menus that fit the screen:
//   TrayMenuBuild/N      TTrayIcon::BuildTrayMenu after a configuration was renamed: made anew
//   TrayMenuOpen/N       ... with nothing changed since the last opening: kept
//   OneMenu/N            for comparison, the N entries added to one menu and
//                        one radio group, as the menu was made before (the
//                        look-ups of both grow with N)
//   TrayMenuGroups/N     the layout alone (kr::TrayMenuGroups)
// On the offscreen platform (800 x 600): run as
//   QT_QPA_PLATFORM=offscreen build/bench/bench_traymenu
#include "Application.h"
#include "FileHelpers.h"
#include "Globals.h"
#include "MainFormular.h"
#include "RecordingOutside.h"
#include "ScriptedPrompts.h"
#include "StoredConfiguration.h"
#include "TempHome.h"
#include "TrayIcon.h"
#include "TrayMenu.h"
#include "regunit.h"

#include <QApplication>
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QMenu>
#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

// The main window on a temporary home, its list holding n configurations.
struct Launcher {
    kr::test::TempHome home;
    kr::test::ScriptedPrompts prompts;
    kr::test::RecordingOutside outside;
    explicit Launcher(int n) {
        const auto game = home.Dir("games/Quake");
        std::filesystem::create_directories(game / "id1");
        kr::test::MakeFile(game / "quake", true);
        WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, "QuakeDir", game.string());
        WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, "SelectedConfig", "0");
        kr::test::WriteConfig("Alpha", kr::test::FirstStartValues());
        kr::State() = {};
        kr::CreateForms(prompts, outside);
        TMainForm& main = *kr::Forms().MainForm;
        main.FirstActivation();
        QStringList names;
        for (int i = 1; i < n; ++i) names << QString("configuration %1").arg(i);
        main.ConfigSelect->addItems(names);
        main.TrayIcon1->BuildTrayMenu();
    }
    ~Launcher() { kr::DestroyForms(); }
    TMainForm& Main() { return *kr::Forms().MainForm; }
};

void TrayMenuBuild(benchmark::State& state) {
    Launcher launcher(static_cast<int>(state.range(0)));
    TMainForm& main = launcher.Main();
    const int last = main.ConfigSelect->count() - 1;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        main.ConfigSelect->setItemText(last, QString("renamed %1").arg(++round));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the last build's menus go
        state.ResumeTiming();
        main.TrayIcon1->BuildTrayMenu();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(TrayMenuBuild)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Complexity(benchmark::oN);

void TrayMenuOpen(benchmark::State& state) {
    Launcher launcher(static_cast<int>(state.range(0)));
    for (auto _ : state) launcher.Main().TrayIcon1->BuildTrayMenu();
}
BENCHMARK(TrayMenuOpen)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(10);

void OneMenu(benchmark::State& state) {
    std::vector<QAction*> actions;
    for (int i = 0; i < state.range(0); ++i) actions.push_back(new QAction(QString("configuration %1").arg(i)));
    for (auto _ : state) {
        QMenu menu;
        QActionGroup group(&menu);
        for (QAction* action : actions) {
            action->setCheckable(true);
            action->setActionGroup(&group);
            menu.addAction(action);
        }
        for (QAction* action : actions) action->setActionGroup(nullptr);
    }
    qDeleteAll(actions);
}
BENCHMARK(OneMenu)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

void TrayMenuGroups(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(kr::TrayMenuGroups(static_cast<int>(state.range(0)), 27));
}
BENCHMARK(TrayMenuGroups)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
