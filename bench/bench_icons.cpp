// SPDX-License-Identifier: GPL-3.0-or-later
// How long the icon readers take over the files shaped against them (about
// 1 MB each, made by tests/support/IconFiles), a good icon for comparison,
// and a good icon at the head of a sparse file of the size limit (256 MB).
#include "IconFiles.h"
#include "IconReaders.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Every reading the setup dialog may do on a file: as an .ico, as a program's
// first icon group, and the count of its groups.
void ReadAll(const kr::ByteSource& source) {
    benchmark::DoNotOptimize(kr::ReadIcoFile(source));
    benchmark::DoNotOptimize(kr::ReadPeIcon(source, 0));
    benchmark::DoNotOptimize(kr::CountPeIcons(source));
}

void Register() {
    for (const auto& file : kr::test::HostileIconFiles()) {
        benchmark::RegisterBenchmark(("memory: " + file.name).c_str(), [bytes = file.bytes](benchmark::State& state) {
            for (auto _ : state) ReadAll(kr::BytesSource(bytes));
            state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
        })->Unit(benchmark::kMillisecond);
    }
    const std::string good = kr::test::IcoFile({{16, 16, 8, 0xFF0000}, {32, 32, 32, 0x00FF00}, {48, 48, 32, 0x0000FF}});
    benchmark::RegisterBenchmark("memory: good icon.ico", [good](benchmark::State& state) {
        for (auto _ : state) ReadAll(kr::BytesSource(good));
    })->Unit(benchmark::kMillisecond);

    // From files on disk, each opened anew at every reading.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bench_icons." + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto files = kr::test::HostileIconFiles();
    files.push_back({"sparse 256 MB.ico", good});
    for (const auto& file : files) {
        const std::filesystem::path path = dir / file.name;
        std::ofstream(path, std::ios::binary).write(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
        if (file.name.rfind("sparse", 0) == 0) std::filesystem::resize_file(path, 256u << 20);
        benchmark::RegisterBenchmark(("file: " + file.name).c_str(), [path](benchmark::State& state) {
            for (auto _ : state) ReadAll(kr::FileSource(path.string()));
        })->Unit(benchmark::kMillisecond);
    }
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                        ("bench_icons." + std::to_string(::getpid())),
                                    ec);
    });
}

}  // namespace

int main(int argc, char** argv) {
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
