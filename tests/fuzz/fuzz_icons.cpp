// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds the icon readers damaged files: every cut of a set of good .ico files
// and Windows programs, then random changes of them and random bytes. Built
// with the address and undefined-behaviour sanitizers by tests/fuzz/run.sh;
// any crash or sanitizer report ends the run, a case that takes longer than
// a few seconds counts as a hang. Among the seeds are files of about 1 MB
// shaped to cost a careless reader time and memory.
#include "IconFiles.h"
#include "IconReaders.h"

#include "FuzzDriver.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using kr::test::IconSpec;

long long decoded = 0;  // cases that still gave an icon

void Exercise(const std::string& bytes) {
    std::optional<kr::IconImage> icons[5];
    icons[0] = kr::ReadIcoFile(bytes);
    for (int n = 0; n < 4; ++n) icons[n + 1] = kr::ReadPeIcon(bytes, n);
    kr::CountPeIcons(bytes);
    bool any = false;
    for (const auto& icon : icons) {
        if (!icon || icon->image.pixels.empty()) continue;
        any = true;
        const kr::RgbaImage preview = kr::ToPreview(icon->image);
        kr::EncodeBmp24(kr::GlyphFromPreview(preview));
    }
    if (any) ++decoded;
    kr::DesktopIconName(bytes);
}

}  // namespace

int main(int argc, char** argv) {
    std::string pngEntry = kr::test::IcoFile({{32, 32, 32, 0x102030}});
    pngEntry.replace(22, 8, std::string("\x89PNG\r\n\x1a\n", 8));
    kr::fuzz::Plan plan;
    plan.name = "fuzz_icons";
    plan.seeds = {
        kr::test::IcoFile({{16, 16, 4, 0xFF0000}, {32, 32, 8, 0x00FF00}, {48, 48, 32, 0x0000FF}}),
        kr::test::IcoFile({{32, 32, 24, 0x123456}}),
        pngEntry,
        kr::test::PeWithIconGroups({{{32, 32, 8, 0xFF0000}, {16, 16, 4, 0x00FF00}}, {{48, 48, 32, 0x0000FF}}}),
        kr::test::PeWithIconGroups({{{32, 32, 24, 0xABCDEF}}}),
        kr::test::PeWithIconGroups({}),
    };
    // Files of about 1 MB shaped against the readers' time and memory.
    for (auto& hostile : kr::test::HostileIconFiles()) plan.hostile.push_back(std::move(hostile.bytes));
    plan.interesting = {0, 1, 0x7F, 0x80, 0xFF, 0xFFFF, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 0x1000, 0x200};
    // Random bytes behind a program's or an icon file's first bytes.
    plan.randomFile = [](const auto& below) {
        std::string head = below(2) ? std::string("MZ") : std::string("\0\0\1\0", 4);
        for (std::size_t k = 0, n = below(8192); k < n; ++k) head += static_cast<char>(below(256));
        return head;
    };
    const kr::fuzz::Count count = kr::fuzz::Run(argc, argv, plan, Exercise);
    std::printf("fuzz_icons: %lld cases (%lld cuts of good files, %lld hostile and random; %lld still gave an icon), "
                "no crash, no hang, %.1f s\n",
                count.cases, count.cuts, count.cases - count.cuts, decoded, count.seconds);
    return 0;
}
