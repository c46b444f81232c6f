// SPDX-License-Identifier: GPL-3.0-or-later
// Tamblor's repair and check, and the opening of the store, beside their floors.
//   Update/N           "Update entries" on N configurations that each lack 10 values
//   UpdateFloor/N      the same repair as one SQLite transaction, statement by statement
//   Check/N            the diagnosis of N sound configurations (the scan runs to the end)
//   CheckFloor/N       the same reads as one SQLite read transaction
//   Open/N             a new store and its first read, on N configurations
//   OpenFloor/N        sqlite3_open and the same read
//   WholeCheck/N       what opening spends on reading the whole file (quick_check) of it
//   WindowReady/N      Tamblor's window shown and painted on N configurations
//   WindowDiagnosis/N  ... and until its diagnosis shows
//   BareWindow         a bare Qt window of the same size shown and painted
#include "MainForm.h"
#include "Prompts.h"
#include "Repair.h"
#include "regunit.h"

#include <QApplication>
#include <QThread>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
// Sets the program's operations beside floors that do comparable work through plain SQLite or Qt
// calls, so the difference shows what the program's own layers cost. Each benchmark on a store
// first has Trees write a seed file of N configurations. Those that only read use the seed itself,
// while the two repairs change a copy that Restore renews before each iteration with the clock
// stopped. The registry calls take no store argument, so UseRegistryFile has to point at the right
// file before them.
const std::string Root = kr::RootKeyPath;

// A store file made once per benchmark and copied anew where a run changes it.
class Trees {
public:
    Trees() {
        std::string pattern = (fs::temp_directory_path() / "kestrune-bench-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
    }
    // The store is switched to another name first, so that the files in use are closed when the
    // folder goes. The error_code overload keeps a failed removal from throwing out of the
    // destructor.
    ~Trees() {
        kr::UseRegistryFile((dir_ / "unused.db").string());
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // N configurations of values the launcher loads; each lacks its last
    // `lacking` values.
    void Make(int count, int lacking) {
        kr::UseRegistryFile(Seed());
        {
            // One transaction spans all the writes, and the inner block ends it before the store
            // is switched away from the seed.
            kr::StoreTransaction scope(kr::StoreTransaction::Writing);
            WriteRegString(HKEY_LOCAL_MACHINE, Root, "QuakeDir", "/games/quake");
            const auto& names = kr::repair::RepairValueNames;
            // Names and defaults are matched by index. With 25 names and 10 lacking, v would run
            // from 0 to 14; adding lacking to v instead of subtracting it from the size avoids an
            // unsigned wrap below zero.
            for (int i = 0; i < count; ++i)
                for (std::size_t v = 0; v + lacking < names.size(); ++v)
                    WriteRegString(HKEY_LOCAL_MACHINE, kr::ConfigurationKeyPath("Configuration " + std::to_string(i)),
                                   names[v], kr::repair::RepairDefaults[v]);
        }
        kr::UseRegistryFile(Store());  // closes the seed, folding its journal in
    }
    // The store file as it was made, with no connection open on it.
    void Restore() {
        kr::UseRegistryFile((dir_ / "unused.db").string());
        fs::copy_file(Seed(), Store(), fs::copy_options::overwrite_existing);
        // Journal files left by the last copy belong to its contents, and SQLite could apply them
        // to the new one. Removing a file that isn't there is no error.
        for (const char* journal : {"-wal", "-shm"}) fs::remove(Store() + journal);
    }
    std::string Seed() const { return (dir_ / "seed.db").string(); }
    std::string Store() const { return (dir_ / "registry.db").string(); }

private:
    fs::path dir_;
};

void Update(benchmark::State& state) {
    Trees trees;
    trees.Make(static_cast<int>(state.range(0)), 10);
    for (auto _ : state) {
        state.PauseTiming();
        // A repair fills the gaps, so without a fresh copy the second iteration would find nothing
        // to add. 1,000 configurations lacking 10 values each give 10,000 to add per iteration.
        trees.Restore();
        kr::UseRegistryFile(trees.Store());
        state.ResumeTiming();
        kr::repair::UpdateEntries({});
    }
}
BENCHMARK(Update)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: one transaction that asks for each value and adds the missing ones.
void UpdateFloor(benchmark::State& state) {
    Trees trees;
    trees.Make(static_cast<int>(state.range(0)), 10);
    const std::string block(255, '\0');
    for (auto _ : state) {
        state.PauseTiming();
        trees.Restore();
        state.ResumeTiming();
        // The clock runs from here to the close, so opening the file, preparing the statements and
        // the commit all count.
        sqlite3* db = nullptr;
        sqlite3_open(trees.Store().c_str(), &db);
        // IMMEDIATE takes the write lock at the start rather than at the first INSERT.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt *keys, *has, *add;
        sqlite3_prepare_v2(db, "SELECT id FROM key WHERE parent = (SELECT id FROM key WHERE name = 'Kestrune')", -1,
                           &keys, nullptr);
        sqlite3_prepare_v2(db, "SELECT 1 FROM value WHERE key = ? AND name = ?", -1, &has, nullptr);
        // No columns are named, so the values depend on the table's column order: key, name, the
        // constant 1, then the data.
        sqlite3_prepare_v2(db, "INSERT INTO value VALUES (?, ?, 1, ?)", -1, &add, nullptr);
        while (sqlite3_step(keys) == SQLITE_ROW) {
            const auto id = sqlite3_column_int64(keys, 0);
            for (const char* name : kr::repair::RepairValueNames) {
                sqlite3_bind_int64(has, 1, id);
                sqlite3_bind_text(has, 2, name, -1, SQLITE_STATIC);
                const bool there = sqlite3_step(has) == SQLITE_ROW;
                // A statement must be reset before it can be bound again; the result is already
                // kept in there.
                sqlite3_reset(has);
                if (there) continue;
                sqlite3_bind_int64(add, 1, id);
                sqlite3_bind_text(add, 2, name, -1, SQLITE_STATIC);
                // SQLITE_STATIC makes SQLite use the caller's bytes without a copy, so block is
                // made outside the loop and outlasts the statement.
                sqlite3_bind_blob(add, 3, block.data(), 255, SQLITE_STATIC);
                sqlite3_step(add);
                sqlite3_reset(add);
            }
        }
        // sqlite3_close refuses to close a connection that still has statements, so they are
        // finalized first.
        for (auto* st : {keys, has, add}) sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
}
BENCHMARK(UpdateFloor)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

void Check(benchmark::State& state) {
    Trees trees;
    trees.Make(static_cast<int>(state.range(0)), 0);
    kr::UseRegistryFile(trees.Seed());
    for (auto _ : state) {
        const auto diagnosis = kr::repair::Diagnose();
        // With another finding the scan might have stopped early, and its time would not be that
        // of a full check.
        if (diagnosis.finding != kr::repair::Finding::NoErrors) state.SkipWithError("not a sound tree");
    }
}
BENCHMARK(Check)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void CheckFloor(benchmark::State& state) {
    Trees trees;
    trees.Make(static_cast<int>(state.range(0)), 0);
    sqlite3* db = nullptr;
    sqlite3_open_v2(trees.Seed().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *keys, *has;
    sqlite3_prepare_v2(db, "SELECT id FROM key WHERE parent = (SELECT id FROM key WHERE name = 'Kestrune')", -1, &keys,
                       nullptr);
    sqlite3_prepare_v2(db, "SELECT 1 FROM value WHERE key = ? AND name = ?", -1, &has, nullptr);
    for (auto _ : state) {
        // BEGIN alone takes no lock; the first SELECT starts the read, and from then until COMMIT
        // all look-ups see one state of the file.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        int found = 0;
        while (sqlite3_step(keys) == SQLITE_ROW) {
            const auto id = sqlite3_column_int64(keys, 0);
            for (const char* name : kr::repair::RepairValueNames) {
                sqlite3_bind_int64(has, 1, id);
                sqlite3_bind_text(has, 2, name, -1, SQLITE_STATIC);
                found += sqlite3_step(has) == SQLITE_ROW;
                sqlite3_reset(has);
            }
            for (const char* name : kr::repair::ObsoleteValueNames) {
                sqlite3_bind_int64(has, 1, id);
                sqlite3_bind_text(has, 2, name, -1, SQLITE_STATIC);
                found += sqlite3_step(has) == SQLITE_ROW;
                sqlite3_reset(has);
            }
        }
        // The statements are prepared once and serve every iteration, so keys goes back to its
        // first row here.
        sqlite3_reset(keys);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(found);
    }
    for (auto* st : {keys, has}) sqlite3_finalize(st);
    sqlite3_close(db);
}
BENCHMARK(CheckFloor)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void Open(benchmark::State& state) {
    Trees trees;
    trees.Make(static_cast<int>(state.range(0)), 0);
    for (auto _ : state) {
        // The path is the same each time; the benchmark relies on this call starting a new store,
        // so that each iteration pays for an opening.
        kr::UseRegistryFile(trees.Seed());
        benchmark::DoNotOptimize(ReadRegString(HKEY_LOCAL_MACHINE, Root, "QuakeDir"));
    }
}
BENCHMARK(Open)->Arg(20)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void OpenFloor(benchmark::State& state) {
    Trees trees;
    trees.Make(static_cast<int>(state.range(0)), 0);
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open(trees.Seed().c_str(), &db);
        sqlite3_stmt* st = nullptr;
        // sqlite3_open puts off reading the file; the schema is first read while this statement is
        // prepared.
        sqlite3_prepare_v2(db,
                           "SELECT data FROM value WHERE name = 'QuakeDir' AND key = "
                           "(SELECT id FROM key WHERE name = 'Kestrune')",
                           -1, &st, nullptr);
        benchmark::DoNotOptimize(sqlite3_step(st));
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
}
BENCHMARK(OpenFloor)->Arg(20)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void WholeCheck(benchmark::State& state) {
    Trees trees;
    trees.Make(static_cast<int>(state.range(0)), 0);
    sqlite3* db = nullptr;
    sqlite3_open_v2(trees.Seed().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        // The 1 ends the check at the first error. On a sound file the single row comes only once
        // the check is through, so one step does all the work. The connection stays open across
        // iterations, so later ones may find pages in its cache.
        sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &st, nullptr);
        benchmark::DoNotOptimize(sqlite3_step(st));
        sqlite3_finalize(st);
    }
    // The file's size stands beside the time: 204,800 bytes show as 200.
    state.counters["KiB"] = static_cast<double>(fs::file_size(trees.Seed())) / 1024;
    sqlite3_close(db);
}
BENCHMARK(WholeCheck)->Arg(20)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void WindowReady(benchmark::State& state, bool untilDiagnosis) {
    Trees trees;
    trees.Make(static_cast<int>(state.range(0)), 0);
    kr::UseRegistryFile(trees.Seed());
    kr::QtPrompts prompts;
    for (auto _ : state) {
        THauptForm form(prompts);
        form.show();
        QApplication::processEvents();
        // repaint draws at once instead of queueing a paint event, so the drawing falls within the
        // measured time.
        form.repaint();
        // For Ready the condition is false at once. For Diagnosis the loop keeps handling events
        // until the work ends; the sleep of 100 microseconds spares the processor and can delay
        // the end by about as much.
        while (untilDiagnosis && form.Working()) {
            QApplication::processEvents();
            QThread::usleep(100);
        }
        // Work still going on after a Ready measurement is waited out with the clock stopped, so
        // it can't reach into the next iteration. The form is destroyed at the end of the loop
        // body, after ResumeTiming, so its destruction is timed.
        state.PauseTiming();
        while (form.Working()) QApplication::processEvents();
        form.close();
        state.ResumeTiming();
    }
}
// Registered as WindowReady/Ready, with false passed for untilDiagnosis; the next line passes
// true.
BENCHMARK_CAPTURE(WindowReady, Ready, false)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(WindowReady, Diagnosis, true)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BareWindow(benchmark::State& state) {
    for (auto _ : state) {
        QWidget window;
        window.setFixedSize(427, 91);
        window.show();
        QApplication::processEvents();
        window.repaint();
        window.close();
    }
}
BENCHMARK(BareWindow)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

// A main of its own instead of BENCHMARK_MAIN, since a QApplication must exist before the first
// QWidget and outlast the last. The platform has to be set before it is built.
int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
