// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the registry operations on the SQLite store, in a temporary folder.
//   SavePoint            25 WriteRegString calls, as a save of all settings makes
//   StartupWalk/N        GetSubKeyName(root, path, 0, 1, 2, ...) until empty over N subkeys
//   WalkAfterChange/N    the same walk right after another connection changed the tree
//   ColdWalk/N           a new store (open, check of the file) and the walk
#include "regunit.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const std::string Root = "SOFTWARE\\Ondrevik\\Kestrune";

// A temporary store file for one benchmark, removed afterwards.
class TempStore {
public:
    TempStore() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrune-bench-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
        file_ = (dir_ / "registry.db").string();
        kr::UseRegistryFile(file_);
    }
    ~TempStore() {
        kr::UseRegistryFile(file_ + ".unused");  // closes the store
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    const std::string& File() const { return file_; }

private:
    std::filesystem::path dir_;
    std::string file_;
};

void SaveAll(int round) {
    const std::string config = Root + "\\Default settings";
    const std::string text = std::to_string(round);
    WriteRegString(HKEY_LOCAL_MACHINE, Root, "QuakeDir", "/home/player/games/quake");
    WriteRegString(HKEY_LOCAL_MACHINE, Root, "SelectedConfig", "0");
    for (int i = 0; i < 23; ++i) WriteRegString(HKEY_LOCAL_MACHINE, config, "Value" + std::to_string(i), text);
}

// One save point per repetition, so that the median is that of single save points.
void SavePoint(benchmark::State& state) {
    TempStore store;
    SaveAll(0);  // the file and the keys exist, as after the first start
    int round = 0;
    for (auto _ : state) SaveAll(++round);
}
BENCHMARK(SavePoint)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(200)->ReportAggregatesOnly(true);

void FillSubkeys(int count) {
    for (int i = 0; i < count; ++i)
        WriteRegString(HKEY_LOCAL_MACHINE, Root + "\\Configuration " + std::to_string(i), "GameType", "0");
}

int Walk() {
    int index = 0;
    while (!GetSubKeyName(HKEY_LOCAL_MACHINE, Root, index).empty()) ++index;
    return index;
}

void StartupWalk(benchmark::State& state) {
    TempStore store;
    FillSubkeys(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Walk());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(StartupWalk)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void WalkAfterChange(benchmark::State& state) {
    TempStore store;
    FillSubkeys(static_cast<int>(state.range(0)));
    sqlite3* other = nullptr;
    sqlite3_open(store.File().c_str(), &other);
    sqlite3_busy_timeout(other, 5000);
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3_exec(other, "UPDATE value SET type = type", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        benchmark::DoNotOptimize(Walk());
    }
    sqlite3_close(other);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(WalkAfterChange)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void ColdWalk(benchmark::State& state) {
    TempStore store;
    FillSubkeys(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        kr::UseRegistryFile(store.File());
        benchmark::DoNotOptimize(Walk());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(ColdWalk)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
