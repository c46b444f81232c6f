// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds the reader of Steam's key-value files (libraryfolders.vdf,
// appmanifest_*.acf) and the reader of Heroic's install paths damaged texts:
// every cut of good files, then random changes of them and of hostile ones
// (blocks nested far deeper than the limit, a text that never ends). Built
// with the address and undefined-behaviour sanitizers; a crash, a sanitizer
// report or a case longer than a few seconds ends the run.
#include "platform/installations.h"
#include "platform/vdf.h"

#include "FuzzDriver.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

long long readWhole = 0;  // cases that still read whole

// Walks every entry, as the search of the libraries does.
std::size_t Walk(const kr::platform::VdfNode& node, std::size_t depth) {
    if (depth > kr::platform::VdfLimits{}.maxDepth + 1) std::abort();  // the limit did not hold
    std::size_t count = 1;
    for (const kr::platform::VdfNode& child : node.children) count += Walk(child, depth + 1);
    kr::platform::VdfValue(node, "path");
    kr::platform::VdfChild(node, "AppState");
    return count;
}

void Exercise(const std::string& bytes) {
    const kr::platform::VdfRead vdf = kr::platform::ReadVdf(bytes);
    if (vdf.root) {
        ++readWhole;
        Walk(*vdf.root, 0);
    } else if (vdf.error.empty()) {
        std::abort();  // a refusal always says why
    }
    kr::platform::HeroicInstallPaths(bytes);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string libraries =
        "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"/home/p/.local/share/Steam\"\n"
        "\t\t\"apps\"\n\t\t{\n\t\t\t\"2310\"\t\t\"1186\"\n\t\t}\n\t}\n"
        "\t\"1\"\t\"/mnt/Steam Library\"\n}\n";
    const std::string manifest = "// c\n\"AppState\" { \"appid\" \"2310\" \"installdir\" \"Qu\\\"ake\\\\\" [$LINUX] "
                                 "bare word \"UserConfig\" { } }";
    const std::string heroic = "{\"installed\":[{\"install_path\": \"/home/p/Games/Heroic/Quake \\\"x\\\"\"}]}";
    kr::fuzz::Plan plan;
    plan.name = "fuzz_vdf";
    plan.seeds = {libraries, manifest, heroic};
    plan.hostile = {std::string(100000, '{'), "a " + std::string(200000, '"'), std::string(50000, '[')};
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "k { ";
    plan.hostile.push_back(deep);
    const kr::fuzz::Count count = kr::fuzz::Run(argc, argv, plan, Exercise);
    std::printf("fuzz_vdf: %lld cases (%lld cuts of good files, %lld random; %lld still read whole), "
                "no crash, no hang, %.1f s\n",
                count.cases, count.cuts, count.cases - count.cuts, readWhole, count.seconds);
    return 0;
}
