// SPDX-License-Identifier: GPL-3.0-or-later
#include "Composer.h"
#include "text.h"

#include <gtest/gtest.h>

using kr::BuildCommandLine;
using kr::ClientOptions;
using kr::CommandInputs;

namespace {

// The first-start defaults with the executable QUAKE.EXE.
CommandInputs Defaults() {
    CommandInputs in;
    in.GameExeName = "QUAKE.EXE";
    in.SndQuality = "11025";
    in.ResSelect = "0320 x 200";
    in.BPPSelect = "08 bpp";
    in.LevelEdit = "start";
    in.GameType = 0;
    in.IpEdit = "192.168.0.1:26000";
    in.ServerType = "listen";
    in.NumOfPlayers = "8";
    return in;
}

std::string Build(const CommandInputs& in) {
    std::string out = "left over from before";
    BuildCommandLine(in, out);
    return out;
}

}  // namespace

TEST(Composer, WorkedExamples) {
    const std::string first = Build(Defaults());
    EXPECT_EQ(first, "QUAKE.EXE -sspeed 11025 -width 320 -height 200 -bpp 8 +exec kr.cfg +map start");
    EXPECT_EQ(first.size(), 77u);
    EXPECT_GE(first.size(), kr::MarqueeThreshold);

    CommandInputs quiet = Defaults();
    quiet.NOSound = true;
    quiet.LevelEdit = "";
    quiet.SndQuality = "";  // not converted at all when the sound is off
    const std::string second = Build(quiet);
    EXPECT_EQ(second, "QUAKE.EXE -nosound -width 320 -height 200 -bpp 8 +exec kr.cfg");
    EXPECT_EQ(second.size(), 61u);
    EXPECT_LT(second.size(), kr::MarqueeThreshold);
}

TEST(Composer, TableOfConfigurations) {
    struct Case {
        const char* name;
        void (*change)(CommandInputs&);
        const char* expected;
    };
    const Case cases[] = {
        {"client", [](CommandInputs& in) { in.GameType = 1; },
         "QUAKE.EXE -sspeed 11025 -width 320 -height 200 -bpp 8 +connect 192.168.0.1 -udpport 26000 +exec kr.cfg +map "
         "start"},
        {"server listen 8", [](CommandInputs& in) { in.GameType = 2; },
         "QUAKE.EXE -sspeed 11025 -width 320 -height 200 -bpp 8 -listen 8 +exec kr.cfg +map start"},
        {"server dedicated 16",
         [](CommandInputs& in) {
             in.GameType = 2;
             in.ServerType = "dedicated";
             in.NumOfPlayers = "16";
         },
         "QUAKE.EXE -sspeed 11025 -width 320 -height 200 -bpp 8 -dedicated 16 +exec kr.cfg +map start"},
        {"no game type selected", [](CommandInputs& in) { in.GameType = -1; },
         "QUAKE.EXE -sspeed 11025 -width 320 -height 200 -bpp 8 +exec kr.cfg +map start"},
        {"every option, texts with blanks as typed",
         [](CommandInputs& in) {
             in.NoCD = true;
             in.NOJoy = true;
             in.SndQuality = "08000";
             in.PatchPath = "my mod";
             in.ResSelect = "1024 x 768";
             in.BPPSelect = "16 bpp";
             in.LevelEdit = "e1m1 e1m2";
             in.Parameters = "-zone 512 +skill 3";
         },
         "QUAKE.EXE -nocdaudio -nojoy -sspeed 8000 -game my mod -width 1024 -height 768 -bpp 16 +exec kr.cfg "
         "+map e1m1 e1m2 -zone 512 +skill 3"},
        {"resolutions lose their leading zeros",
         [](CommandInputs& in) {
             in.ResSelect = "0640 x 480";
             in.BPPSelect = "24 bpp";
             in.LevelEdit = "";
         },
         "QUAKE.EXE -sspeed 11025 -width 640 -height 480 -bpp 24 +exec kr.cfg"},
        {"empty executable name", [](CommandInputs& in) { in.GameExeName = ""; },
         " -sspeed 11025 -width 320 -height 200 -bpp 8 +exec kr.cfg +map start"},
        {"a skill goes before the maps", [](CommandInputs& in) { in.Skill = 3; },
         "QUAKE.EXE -sspeed 11025 -width 320 -height 200 -bpp 8 +exec kr.cfg +skill 3 +map start"},
        {"easy is a skill too", [](CommandInputs& in) { in.Skill = 0; },
         "QUAKE.EXE -sspeed 11025 -width 320 -height 200 -bpp 8 +exec kr.cfg +skill 0 +map start"},
        {"a saved game leaves the maps out",
         [](CommandInputs& in) {
             in.SavedGame = "s3";
             in.Parameters = "-condebug";
         },
         "QUAKE.EXE -sspeed 11025 -width 320 -height 200 -bpp 8 +exec kr.cfg +load s3 -condebug"},
        {"a skill with a saved game, a client's too",
         [](CommandInputs& in) {
             in.GameType = 1;
             in.Skill = 1;
             in.SavedGame = "S0.SAV";
         },
         "QUAKE.EXE -sspeed 11025 -width 320 -height 200 -bpp 8 +connect 192.168.0.1 -udpport 26000 +exec kr.cfg "
         "+skill 1 +load S0.SAV"},
        {"a demo played in place of the map and the saved game",
         [](CommandInputs& in) {
             in.PlayDemo = "demo1";
             in.SavedGame = "s3";
             in.RecordDemo = "mine";
         },
         "QUAKE.EXE -sspeed 11025 -width 320 -height 200 -bpp 8 +exec kr.cfg +playdemo demo1"},
        {"a recording starts the first map itself",
         [](CommandInputs& in) {
             in.RecordDemo = "run1";
             in.LevelEdit = "e1m1 e1m2";
             in.Skill = 2;
         },
         "QUAKE.EXE -sspeed 11025 -width 320 -height 200 -bpp 8 +exec kr.cfg +skill 2 +record run1 e1m1"},
        {"no recording without a map of its own",
         [](CommandInputs& in) {
             in.RecordDemo = "run1";
             in.SavedGame = "s3";
         },
         "QUAKE.EXE -sspeed 11025 -width 320 -height 200 -bpp 8 +exec kr.cfg +load s3"},
        {"no recording of a map-less launch",
         [](CommandInputs& in) {
             in.RecordDemo = "run1";
             in.LevelEdit = "";
         },
         "QUAKE.EXE -sspeed 11025 -width 320 -height 200 -bpp 8 +exec kr.cfg"},
    };
    for (const Case& c : cases) {
        CommandInputs in = Defaults();
        c.change(in);
        EXPECT_EQ(Build(in), c.expected) << c.name;
    }
}

TEST(Composer, ClientBranchEdgeCases) {
    struct Case {
        const char* ip;
        const char* options;
    };
    const Case cases[] = {
        {"192.168.0.1:26000", " +connect 192.168.0.1 -udpport 26000"},
        {"192.168.0.1", " +connect 192.168.0.1"},
        {"192.168.0.1:", " +connect 192.168.0.1"},
        {"server:26001", " +connect  -udpport 26001"},  // dotless host dropped, port kept
        {"", " +connect "},
        {":26000", " +connect  -udpport 26000"},
        {"1.2.3.4", " +connect 1.2.3.4"},
        {"host:1.2.3", " +connect  -udpport 1.2.3"},  // a dot after the colon saves nothing
        {"quake.example.org:2600012", " +connect quake.example.org -udpport 26000"},  // port cut to 5
        {"abcdefghij.klmnopqrstuvwxyz", " +connect abcdefghij.klmnopqr"},             // host cut to 19
        {"abcdefghijklmnopqrs.t:1", " +connect  -udpport 1"},                         // the dot lies beyond the cut
        {"a.b:c:d", " +connect a.b -udpport c:d"},                                    // the first colon splits
    };
    for (const Case& c : cases) EXPECT_EQ(ClientOptions(c.ip), c.options) << c.ip;
}

TEST(Composer, ComboWithoutSelectionThrowsAndKeepsWhatWasAppended) {
    struct Case {
        const char* name;
        void (*change)(CommandInputs&);
        const char* partial;
    };
    const Case cases[] = {
        {"sound quality",
         [](CommandInputs& in) {
             in.NoCD = true;
             in.SndQuality = "";
         },
         "QUAKE.EXE -nocdaudio"},
        {"resolution", [](CommandInputs& in) { in.ResSelect = ""; }, "QUAKE.EXE -sspeed 11025"},
        {"bits per pixel", [](CommandInputs& in) { in.BPPSelect = ""; },
         "QUAKE.EXE -sspeed 11025 -width 320 -height 200"},
    };
    for (const Case& c : cases) {
        CommandInputs in = Defaults();
        c.change(in);
        std::string out = "left over from before";
        EXPECT_THROW(BuildCommandLine(in, out), kr::Error) << c.name;
        EXPECT_EQ(out, c.partial) << c.name;
    }
}
