// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of listing a game's maps with their titles, as the map chooser does,
// over game data written to a temporary folder once per run (warm file cache):
//   FullInstallation     id1 with pak0.pak (9 maps) and pak1.pak (31 maps), a
//                        mission pack with its own pak0.pak (17 maps); ~1 MB of
//                        geometry per map, an entity lump of ~300 entities
//   ThousandMapPak       one pak of 1,000 maps (64 KB of geometry each)
//   PakDirectoryOnly     the directory of the 1,000-map pak alone
//   ThousandDemos        the demo chooser's list: 1,000 loose demos of 64 KB in
//                        id1, with the three demos of a pak beside them
#include "Demos.h"
#include "GameArchives.h"
#include "GameData.h"
#include "GameMaps.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using kr::test::ArchiveFile;

namespace {

// An entity lump as the game's maps have them: the worldspawn, then many entities.
std::string Entities(const std::string& title) {
    std::string text = "{\n\"classname\" \"worldspawn\"\n\"wad\" \"gfx/base.wad\"\n\"message\" \"" + title +
                       "\"\n\"worldtype\" \"2\"\n\"sounds\" \"6\"\n}\n";
    for (int i = 0; i < 300; ++i)
        text += "{\n\"classname\" \"monster_ogre\"\n\"origin\" \"" + std::to_string(i * 16) +
                " 512 24\"\n\"angle\" \"90\"\n\"spawnflags\" \"768\"\n}\n";
    return text;
}

std::vector<ArchiveFile> Maps(const std::string& prefix, int count, std::size_t geometry) {
    std::vector<ArchiveFile> files = {{"progs.dat", std::string(400000, 'p')}, {"gfx.wad", std::string(200000, 'w')}};
    for (int i = 0; i < count; ++i) {
        const std::string name = prefix + std::to_string(i);
        files.push_back({"maps/" + name + ".bsp",
                         kr::test::MapBytes(Entities("The map " + name), kr::test::BspVersion::Bsp29, geometry)});
        files.push_back({"sound/" + name + ".wav", std::string(20000, 's')});
    }
    return files;
}

void Write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// The game data, made once for all benchmarks and removed at the end.
struct Data {
    fs::path root;
    Data() {
        std::string pattern = (fs::temp_directory_path() / "kestrune-bench-maps-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        constexpr std::size_t Megabyte = 1 << 20;
        Write(root / "quake/id1/pak0.pak", kr::test::PakBytes(Maps("e1m", 9, Megabyte)));
        Write(root / "quake/id1/pak1.pak", kr::test::PakBytes(Maps("dm", 31, Megabyte)));
        Write(root / "quake/hipnotic/pak0.pak", kr::test::PakBytes(Maps("hip", 17, Megabyte)));
        Write(root / "big/id1/pak0.pak", kr::test::PakBytes(Maps("m", 1000, 64 * 1024)));
        std::vector<ArchiveFile> pakDemos;
        for (int i = 1; i <= 3; ++i)
            pakDemos.push_back({"demo" + std::to_string(i) + ".dem", kr::test::DemoBytes(15, "Intro", "start")});
        Write(root / "demos/id1/pak0.pak", kr::test::PakBytes(pakDemos));
        for (int i = 0; i < 1000; ++i) {
            std::string demo = kr::test::DemoBytes(666, "The map " + std::to_string(i), "m" + std::to_string(i));
            demo.resize(64 * 1024, '\x01');
            Write(root / "demos/id1" / ("run" + std::to_string(i) + ".dem"), demo);
        }
    }
    ~Data() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

const Data& TheData() {
    static const Data data;
    return data;
}

void FullInstallation(benchmark::State& state) {
    const fs::path game = TheData().root / "quake";
    for (auto _ : state) {
        const kr::GameMapList list = kr::ListGameMaps(game.string(), (game / "hipnotic").string());
        if (list.maps.size() != 9 + 31 + 17) state.SkipWithError("wrong number of maps");
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(FullInstallation)->Unit(benchmark::kMillisecond);

void ThousandMapPak(benchmark::State& state) {
    const fs::path game = TheData().root / "big";
    for (auto _ : state) {
        const kr::GameMapList list = kr::ListGameMaps(game.string(), std::nullopt);
        if (list.maps.size() != 1000 || list.maps[0].title.empty()) state.SkipWithError("wrong maps");
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(ThousandMapPak)->Unit(benchmark::kMillisecond);

void PakDirectoryOnly(benchmark::State& state) {
    const std::string pak = (TheData().root / "big/id1/pak0.pak").string();
    for (auto _ : state) {
        const kr::FileSource file(pak);
        const kr::PakDirectory dir = kr::ReadPakDirectory(file);
        benchmark::DoNotOptimize(dir);
    }
}
BENCHMARK(PakDirectoryOnly)->Unit(benchmark::kMillisecond);

void ThousandDemos(benchmark::State& state) {
    const fs::path game = TheData().root / "demos";
    for (auto _ : state) {
        const kr::GameDemoList list = kr::ListGameDemos(game.string(), std::nullopt);
        if (list.demos.size() != 1003 || list.demos[0].map.empty()) state.SkipWithError("wrong demos");
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(ThousandDemos)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
