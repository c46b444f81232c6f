// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds the readers of the game's archives, maps and demos damaged files, and
// the install's plan the damaged archives' entries: every cut of a set of
// good pak files, zip archives, maps and demos, then random changes of them. Built with the address and
// undefined-behaviour sanitizers by tests/fuzz/run.sh; any crash or sanitizer report ends the run, a case that takes
// longer than a few seconds counts as a hang.
#include "Demos.h"
#include "GameArchives.h"
#include "GameData.h"
#include "GameMaps.h"
#include "MapTitle.h"
#include "PackInstall.h"

#include "FuzzDriver.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using kr::test::BspVersion;
using kr::test::Map;

long long titles = 0;  // cases that still gave a title
long long demos = 0;   // cases that still read as a demo

void Title(const kr::ByteSource& bsp) {
    const kr::MapTitleRead read = kr::ReadMapTitle(bsp);
    if (!read.title.empty()) ++titles;
    if (read.title.size() > kr::MaxTitleLength) std::abort();
}

void Exercise(const std::string& bytes) {
    kr::BytesSource source(bytes);
    Title(source);
    const kr::PakDirectory pak = kr::ReadPakDirectory(source);
    for (const kr::ArchiveEntry& entry : pak.entries) {
        if (entry.offset > bytes.size() || entry.size > bytes.size() - entry.offset) std::abort();
        kr::MapNameOfEntry(entry.name);
        kr::SliceSource bsp(source, entry.offset, entry.size);
        Title(bsp);
    }
    const kr::DemoHead demo = kr::ReadDemoHead(source);
    if (demo.error.empty()) {
        ++demos;
        if (demo.map.empty() || demo.title.size() > kr::MaxTitleLength) std::abort();
    }
    std::string error;
    if (const auto zip = kr::ZipArchive::FromBytes(bytes, &error)) {
        for (std::size_t i = 0; i < zip->Entries().size(); ++i) {
            kr::MapNameOfEntry(zip->Entries()[i].name);
            if (const auto bsp = zip->OpenEntry(i)) Title(*bsp);
            if (const auto dem = zip->OpenEntry(i)) kr::ReadDemoHead(*dem);
            // Unpacked whole, as an install does: never more than it states.
            std::uint64_t got = 0;
            const std::string problem = zip->CopyEntry(i, [&got](const char*, std::size_t n) {
                got += n;
                return true;
            });
            if (got > zip->Entries()[i].size || (problem.empty() && got != zip->Entries()[i].size)) std::abort();
        }
        // The plan never takes a name that leads out of its folder.
        const kr::PackPlan plan = kr::PlanZipPack(zip->AllNames(), zip->Entries(), bytes.size(), "fuzz");
        for (const kr::PackFile& file : plan.files)
            if (!kr::UnsafeEntryName(file.target).empty() || file.target.find("..") != std::string::npos) std::abort();
    }
    kr::WorldspawnMessage(bytes);
    kr::PlainTitle(bytes);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string small29 =
        kr::test::MapBytes(kr::test::Entities("The \xc7old Hall\\n\x12\x13"), BspVersion::Bsp29, 16);
    const std::string small2 = kr::test::MapBytes("{ \"message\" \"BSP2 map\" }", BspVersion::Bsp2, 8);
    const std::string small2r = kr::test::MapBytes("// c\n{ message \"2PSB\" }", BspVersion::Bsp2Reversed, 0);
    const std::vector<kr::test::ArchiveFile> files = {{"maps/e1m1.bsp", small29},
                                                      {"progs.dat", "code"},
                                                      {"maps/dm2.bsp", small2},
                                                      {"maps/x.bsp", small2r}};
    kr::fuzz::Plan plan;
    plan.name = "fuzz_maps";
    plan.seeds = {
        small29,
        small2,
        small2r,
        kr::test::PakBytes(files),
        kr::test::PakBytes({}),
        kr::test::Pk3Bytes(files),
        kr::test::DemoBytes(15, "Intro", "start"),
        kr::test::DemoBytes(999, "The \xc7old", "rmq1", false),
        kr::test::Pk3Bytes({{"Mod/progs.dat", "code"}, {"Mod/demo1.dem", kr::test::DemoBytes(666, "x", "e1m1")}}),
    };
    plan.interesting = {0,      1,          12,          29,          64,          0x7F,   0x80,  0xFF,
                        0xFFFF, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFC0u, 0xFFFFFFFFu, 0x1000, 0x4000};
    const kr::fuzz::Count count = kr::fuzz::Run(argc, argv, plan, Exercise);
    std::printf("fuzz_maps: %lld cases (%lld cuts of good files, %lld random; %lld titles, %lld demos still read), "
                "no crash, no hang, %.1f s\n",
                count.cases, count.cuts, count.cases - count.cuts, titles, demos, count.seconds);
    return 0;
}
