// SPDX-License-Identifier: GPL-3.0-or-later
#include "Composer.h"
#include "ConfigChoices.h"
#include "text.h"

#include <gtest/gtest.h>

#include <iterator>
#include <utility>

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

// Every item of the display and sound lists gives its numbers: the old ones
// what they always gave, today's their four-digit widths and heights, the
// desktop's item the screen's size, or no size where none is known.
TEST(Composer, EveryItemOfTheDisplayAndSoundListsGivesItsNumbers) {
    const kr::ScreenSize desktop{2560, 1600};
    struct Case {
        int item;
        const char* size;
    };
    const Case resolutions[] = {
        {0, " -width 320 -height 200"},    {1, " -width 320 -height 400"},    {2, " -width 360 -height 400"},
        {3, " -width 512 -height 384"},    {4, " -width 640 -height 400"},    {5, " -width 640 -height 480"},
        {6, " -width 800 -height 600"},    {7, " -width 1024 -height 768"},   {8, " -width 1280 -height 720"},
        {9, " -width 1366 -height 768"},   {10, " -width 1600 -height 900"},  {11, " -width 1920 -height 1080"},
        {12, " -width 1920 -height 1200"}, {13, " -width 2560 -height 1440"}, {14, " -width 3440 -height 1440"},
        {15, " -width 3840 -height 2160"}, {16, " -width 2560 -height 1600"},
    };
    ASSERT_EQ(std::size(resolutions), kr::choices::Resolution.size());
    for (const Case& c : resolutions) {
        CommandInputs in = Defaults();
        in.ResSelect = kr::choices::Resolution[static_cast<std::size_t>(c.item)];
        in.Desktop = desktop;
        EXPECT_EQ(Build(in), std::string("QUAKE.EXE -sspeed 11025") + c.size + " -bpp 8 +exec kr.cfg +map start")
            << in.ResSelect;
    }

    CommandInputs unknown = Defaults();
    unknown.ResSelect = kr::choices::DesktopSize;
    EXPECT_EQ(Build(unknown), "QUAKE.EXE -sspeed 11025 -bpp 8 +exec kr.cfg +map start");

    const char* const bpp[] = {" -bpp 8", " -bpp 16", " -bpp 24", " -bpp 32"};
    ASSERT_EQ(std::size(bpp), kr::choices::BitsPerPixel.size());
    const char* const sound[] = {" -sspeed 8000", " -sspeed 11025", " -sspeed 22050", " -sspeed 44100",
                                 " -sspeed 48000"};
    ASSERT_EQ(std::size(sound), kr::choices::SoundQuality.size());
    for (std::size_t i = 0; i < std::size(bpp); ++i) {
        CommandInputs in = Defaults();
        in.BPPSelect = kr::choices::BitsPerPixel[i];
        EXPECT_NE(Build(in).find(std::string(bpp[i]) + " +exec"), std::string::npos) << in.BPPSelect;
    }
    for (std::size_t i = 0; i < std::size(sound); ++i) {
        CommandInputs in = Defaults();
        in.SndQuality = kr::choices::SoundQuality[i];
        EXPECT_NE(Build(in).find(std::string(sound[i]) + " -width"), std::string::npos) << in.SndQuality;
    }
}

// Fullscreen or a window after the display's options; the engine's choice,
// chosen or never chosen, adds nothing.
TEST(Composer, FullscreenOrAWindow) {
    const std::pair<int, const char*> cases[] = {
        {-1, "QUAKE.EXE -sspeed 11025 -width 320 -height 200 -bpp 8 +exec kr.cfg +map start"},
        {0, "QUAKE.EXE -sspeed 11025 -width 320 -height 200 -bpp 8 +exec kr.cfg +map start"},
        {1, "QUAKE.EXE -sspeed 11025 -width 320 -height 200 -bpp 8 -fullscreen +exec kr.cfg +map start"},
        {2, "QUAKE.EXE -sspeed 11025 -width 320 -height 200 -bpp 8 -window +exec kr.cfg +map start"},
    };
    for (const auto& [mode, expected] : cases) {
        CommandInputs in = Defaults();
        in.DisplayMode = mode;
        EXPECT_EQ(Build(in), expected) << mode;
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
