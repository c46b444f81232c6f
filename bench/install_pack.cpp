// SPDX-License-Identifier: GPL-3.0-or-later
// The measuring program of bench/install_pack.sh:
//   install_pack make DIR        writes a mod of 2,000 files and about 100 MB
//                                into DIR/mod (maps, sounds, models, a pak),
//                                bytes that deflate about as game data does
//   install_pack install ZIP DIR installs ZIP into the game folder DIR as the
//                                launcher does, and prints the seconds it took
#include "PackInstall.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

// Bytes of a small vocabulary with runs: about 3:1 under deflate, as maps and sounds.
std::string Bytes(std::mt19937& random, std::size_t size) {
    std::string bytes(size, '\0');
    std::uniform_int_distribution<int> pick(0, 63), run(1, 12);
    for (std::size_t i = 0; i < size;) {
        const char c = static_cast<char>(pick(random) * 3);
        for (int n = run(random); n > 0 && i < size; --n) bytes[i++] = c;
    }
    return bytes;
}

int Make(const fs::path& dir) {
    std::mt19937 random(12);
    const fs::path mod = dir / "mod";
    for (const char* sub : {"maps", "sound", "progs", "gfx"}) fs::create_directories(mod / sub);
    std::size_t total = 0;
    const auto write = [&](const fs::path& path, std::size_t size) {
        std::ofstream(path, std::ios::binary) << Bytes(random, size);
        total += size;
    };
    write(mod / "pak0.pak", 20u << 20);
    for (int i = 0; i < 100; ++i) write(mod / "maps" / ("map" + std::to_string(i) + ".bsp"), 500u << 10);
    for (int i = 0; i < 1899; ++i) {
        const char* sub = i % 3 == 0 ? "sound" : i % 3 == 1 ? "progs" : "gfx";
        write(mod / sub / ("file" + std::to_string(i) + ".dat"), 16u << 10);
    }
    std::printf("%zu files, %.1f MB\n", std::size_t(2000), static_cast<double>(total) / (1 << 20));
    return 0;
}

int Install(const std::string& zip, const std::string& gameDir) {
    const auto start = std::chrono::steady_clock::now();
    const kr::InstalledPack pack = kr::InstallPack(zip, gameDir);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%.3f\n", took.count());
    std::fprintf(stderr, "%zu files into %s\n", pack.record.files.size(), pack.path.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 3 && std::string(argv[1]) == "make") return Make(argv[2]);
        if (argc == 4 && std::string(argv[1]) == "install") return Install(argv[2], argv[3]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "install_pack: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: install_pack make DIR | install ZIP GAMEDIR\n");
    return 2;
}
