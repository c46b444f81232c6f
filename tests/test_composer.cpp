// SPDX-License-Identifier: GPL-3.0-or-later
#include "Composer.h"
#include "ConfigChoices.h"
#include "ConsoleWords.h"
#include "QuakeConsole.h"
#include "StoredCommand.h"
#include "platform/commandline.h"
#include "text.h"

#include <gtest/gtest.h>

#include <iterator>
#include <utility>
#include <algorithm>
#include <vector>

using kr::BuildCommandLine;
using kr::ClientOptions;
using kr::CommandInputs;

namespace {

// The first-start defaults with the executable QUAKE.EXE.
CommandInputs Defaults() {
    // The members not set here keep the values CommandInputs starts with, and the expected lines
    // below count on those adding nothing: no -nocdaudio, no -game, no +skill, no +load. A new
    // member whose starting value put text on the line would break nearly every comparison in
    // these tests.
    CommandInputs in;
    in.GameExeName = "QUAKE.EXE";
    in.SndQuality = "11025";
    // The leading zero is part of the list's text and is dropped on the way out: "0320 x 200"
    // becomes -width 320 -height 200.
    in.ResSelect = "0320 x 200";
    in.BPPSelect = "08 bpp";
    in.LevelEdit = "start";
    in.GameType = 0;
    // The address, the server type and the number of players are filled in although GameType 0
    // uses none of them. A case can then turn the launch into a client (1) or a server (2) by
    // changing GameType alone.
    in.IpEdit = "192.168.0.1:26000";
    in.ServerType = "listen";
    in.NumOfPlayers = "8";
    return in;
}

std::string Build(const CommandInputs& in) {
    // The string starts out filled so that a composer which appended without clearing it first
    // would fail every exact comparison. An empty string here would hide that.
    std::string out = "left over from before";
    BuildCommandLine(in, out);
    return out;
}

}  // namespace

// The two lines are also measured, because MarqueeThreshold is compared with their lengths: it has
// to lie above 61 and at most at 77. A change to any option's text moves these counts.
TEST(Composer, WorkedExamples) {
    const std::string first = Build(Defaults());
    EXPECT_EQ(first, "QUAKE.EXE -sspeed 11025 -width 320 -height 200 -bpp 8 +exec kr.cfg +map start");
    // 9 for the name, 14 for the sound, 11 and 12 for width and height, 7 for the depth, 13 for
    // +exec kr.cfg and 11 for +map start make 77.
    EXPECT_EQ(first.size(), 77u);
    EXPECT_GE(first.size(), kr::MarqueeThreshold);

    CommandInputs quiet = Defaults();
    // With the sound on, the empty SndQuality set below would make BuildCommandLine throw
    // kr::Error, so this flag has to keep the composer from reading it.
    quiet.NOSound = true;
    quiet.LevelEdit = "";
    quiet.SndQuality = "";  // not converted at all when the sound is off
    const std::string second = Build(quiet);
    EXPECT_EQ(second, "QUAKE.EXE -nosound -width 320 -height 200 -bpp 8 +exec kr.cfg");
    EXPECT_EQ(second.size(), 61u);
    EXPECT_LT(second.size(), kr::MarqueeThreshold);
}

// Whole lines are compared, so each case fixes the order of the options as well as their text:
// sound, patch directory, display, network, the script, then skill, what to play, and last the
// free parameters.
TEST(Composer, TableOfConfigurations) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table may not capture anything. Each one
        // states just how its case differs from Defaults().
        void (*change)(CommandInputs&);
        const char* expected;
    };
    const Case cases[] = {
        // A client plays the server's map: no map of its own.
        {"client", [](CommandInputs& in) { in.GameType = 1; },
         "QUAKE.EXE -sspeed 11025 -width 320 -height 200 -bpp 8 +connect 192.168.0.1 -udpport 26000 +exec kr.cfg"},
        {"server listen 8", [](CommandInputs& in) { in.GameType = 2; },
         "QUAKE.EXE -sspeed 11025 -width 320 -height 200 -bpp 8 -listen 8 +exec kr.cfg +map start"},
        {"server dedicated 16",
         [](CommandInputs& in) {
             // Type 2 is the server: ServerType gives the option's name and NumOfPlayers its
             // number, here -dedicated 16. They stand before +exec, while the map still follows
             // it.
             in.GameType = 2;
             in.ServerType = "dedicated";
             in.NumOfPlayers = "16";
         },
         "QUAKE.EXE -sspeed 11025 -width 320 -height 200 -bpp 8 -dedicated 16 +exec kr.cfg +map start"},
        {"no game type selected", [](CommandInputs& in) { in.GameType = -1; },
         "QUAKE.EXE -sspeed 11025 -width 320 -height 200 -bpp 8 +exec kr.cfg +map start"},
        {"every option, the patch directory one word, the other texts as typed",
         [](CommandInputs& in) {
             in.NoCD = true;
             in.NOJoy = true;
             // Zeros in front go here as they do for the resolution: "08000" becomes -sspeed 8000.
             in.SndQuality = "08000";
             in.PatchPath = "my mod";
             in.ResSelect = "1024 x 768";
             in.BPPSelect = "16 bpp";
             // Both maps follow a single +map as typed, which makes them two arguments of one
             // console command. The patch directory above, in contrast, gets quotes because it
             // holds a blank.
             in.LevelEdit = "e1m1 e1m2";
             in.Parameters = "-zone 512 +skill 3";
         },
         "QUAKE.EXE -nocdaudio -nojoy -sspeed 8000 -game \"my mod\" -width 1024 -height 768 -bpp 16 +exec kr.cfg "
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
             // The map "start" from Defaults() is still set, but +load takes its place. The name
             // goes out as typed, with or without .SAV, and the parameters still come last.
             in.SavedGame = "s3";
             in.Parameters = "-condebug";
         },
         "QUAKE.EXE -sspeed 11025 -width 320 -height 200 -bpp 8 +exec kr.cfg +load s3 -condebug"},
        {"a client's skill, and no saved game: loading one would leave the server",
         [](CommandInputs& in) {
             // The client keeps the skill, which stands behind +exec, while its +connect stands in
             // front of it. The saved game and the default map are both left out.
             in.GameType = 1;
             in.Skill = 1;
             in.SavedGame = "S0.SAV";
         },
         "QUAKE.EXE -sspeed 11025 -width 320 -height 200 -bpp 8 +connect 192.168.0.1 -udpport 26000 +exec kr.cfg "
         "+skill 1"},
        {"a server's saved game",
         [](CommandInputs& in) {
             in.GameType = 2;
             in.SavedGame = "S0.SAV";
         },
         "QUAKE.EXE -sspeed 11025 -width 320 -height 200 -bpp 8 -listen 8 +exec kr.cfg +load S0.SAV"},
        {"a demo played in place of the map and the saved game",
         [](CommandInputs& in) {
             // All of the map, the saved game, the demo to play and the demo to record are set
             // here. The played demo wins and nothing of the other three reaches the line.
             in.PlayDemo = "demo1";
             in.SavedGame = "s3";
             in.RecordDemo = "mine";
         },
         "QUAKE.EXE -sspeed 11025 -width 320 -height 200 -bpp 8 +exec kr.cfg +playdemo demo1"},
        {"a recording starts the first map itself",
         [](CommandInputs& in) {
             // +record takes the demo's name and one map, the first word of LevelEdit. With "e1m1
             // e1m2" the second map is dropped and no +map follows, but the skill still has to
             // come before the command that starts the map.
             in.RecordDemo = "run1";
             in.LevelEdit = "e1m1 e1m2";
             in.Skill = 2;
         },
         "QUAKE.EXE -sspeed 11025 -width 320 -height 200 -bpp 8 +exec kr.cfg +skill 2 +record run1 e1m1"},
        {"no recording without a map of its own",
         [](CommandInputs& in) {
             // A saved game outranks a recording, since +record needs a map to start and the saved
             // game has pushed the maps out.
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
        // The inputs are made anew for each case, so that no change leaks into the next one.
        CommandInputs in = Defaults();
        c.change(in);
        EXPECT_EQ(Build(in), c.expected) << c.name;
    }
}

// Every item of the display and sound lists gives its numbers: the old ones
// what they always gave, today's their four-digit widths and heights, the
// desktop's item the screen's size, or no size where none is known.
TEST(Composer, EveryItemOfTheDisplayAndSoundListsGivesItsNumbers) {
    // This size matches none of the fixed items 0 to 15 (the nearest is 2560 x 1440), so just the
    // desktop's item can give the expected 2560 and 1600.
    const kr::ScreenSize desktop{2560, 1600};
    struct Case {
        // The position in kr::choices::Resolution. The expected sizes depend on that list's order,
        // so an item inserted in the middle has to be entered at the same place here.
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
    // An item added to the list without a row here stops the test. It also has to be an ASSERT,
    // because the loop below would otherwise go on to index a list that may be shorter than the
    // table.
    ASSERT_EQ(std::size(resolutions), kr::choices::Resolution.size());
    for (const Case& c : resolutions) {
        CommandInputs in = Defaults();
        in.ResSelect = kr::choices::Resolution[static_cast<std::size_t>(c.item)];
        // The screen's size is given for every item, which also shows that the fixed resolutions
        // take no notice of it.
        in.Desktop = desktop;
        EXPECT_EQ(Build(in), std::string("QUAKE.EXE -sspeed 11025") + c.size + " -bpp 8 +exec kr.cfg +map start")
            << in.ResSelect;
    }

    // Desktop keeps its starting value, which stands for an unknown size. The composer then leaves
    // out -width and -height together and goes on with the depth, whereas an empty ResSelect makes
    // it throw.
    CommandInputs unknown = Defaults();
    unknown.ResSelect = kr::choices::DesktopSize;
    EXPECT_EQ(Build(unknown), "QUAKE.EXE -sspeed 11025 -bpp 8 +exec kr.cfg +map start");

    // The entries pair with the list by position, so both have to stay in the same order. The same
    // holds for the sound qualities below.
    const char* const bpp[] = {" -bpp 8", " -bpp 16", " -bpp 24", " -bpp 32"};
    ASSERT_EQ(std::size(bpp), kr::choices::BitsPerPixel.size());
    const char* const sound[] = {" -sspeed 8000", " -sspeed 11025", " -sspeed 22050", " -sspeed 44100",
                                 " -sspeed 48000"};
    ASSERT_EQ(std::size(sound), kr::choices::SoundQuality.size());
    for (std::size_t i = 0; i < std::size(bpp); ++i) {
        CommandInputs in = Defaults();
        in.BPPSelect = kr::choices::BitsPerPixel[i];
        // The beginning of the next option is part of the text searched for, so that the number
        // has to end there. Without it, " -bpp 8" would also be found in a line that said -bpp 80.
        EXPECT_NE(Build(in).find(std::string(bpp[i]) + " +exec"), std::string::npos) << in.BPPSelect;
    }
    for (std::size_t i = 0; i < std::size(sound); ++i) {
        CommandInputs in = Defaults();
        in.SndQuality = kr::choices::SoundQuality[i];
        // As above, " -width" closes the number: " -sspeed 8000" has to be followed at once by the
        // display's options.
        EXPECT_NE(Build(in).find(std::string(sound[i]) + " -width"), std::string::npos) << in.SndQuality;
    }
}

// Fullscreen or a window after the display's options; the engine's choice,
// chosen or never chosen, adds nothing.
TEST(Composer, FullscreenOrAWindow) {
    // The values -1 and 0 give the same line. 1 and 2 put their option between -bpp and +exec,
    // where the engine's own options stand.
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

// ClientOptions is called directly with the address as typed. A colon with nothing behind it adds
// no -udpport, a port is cut to five characters (2600012 gives 26000), and an empty host leaves
// "+connect " with its blank. The number of colons alone does not decide: "a.b:c:d" is split at
// the first, while "2001:db8::7" is kept whole and put in brackets.
TEST(Composer, ClientBranchEdgeCases) {
    struct Case {
        std::string ip;
        std::string options;
    };
    // 230 letters and the 12 characters of ".example.org" make a host of 242 characters, far
    // beyond the 19 that FirstClientOptions keeps.
    const std::string longHost = std::string(230, 'q') + ".example.org";
    const Case cases[] = {
        {"192.168.0.1:26000", " +connect 192.168.0.1 -udpport 26000"},
        {"192.168.0.1", " +connect 192.168.0.1"},
        {"192.168.0.1:", " +connect 192.168.0.1"},
        {"", " +connect "},
        {":26000", " +connect  -udpport 26000"},
        {"1.2.3.4", " +connect 1.2.3.4"},
        {"quake.example.org:2600012", " +connect quake.example.org -udpport 26000"},  // port cut to 5
        {"a.b:c:d", " +connect a.b -udpport c:d"},                                    // the first colon splits
        // A host without a dot is a name of the machine or of the LAN.
        {"localhost", " +connect localhost"},
        {"server:26001", " +connect server -udpport 26001"},
        {"host:1.2.3", " +connect host -udpport 1.2.3"},
        // The host whole, however long.
        {"de.quakeservers-united.org:26001", " +connect de.quakeservers-united.org -udpport 26001"},
        {"abcdefghijklmnopqrs.t:1", " +connect abcdefghijklmnopqrs.t -udpport 1"},
        {longHost + ":26000", " +connect " + longHost + " -udpport 26000"},
        // IPv6: in brackets, with a port behind them; without brackets, put in them.
        {"[::1]:26000", " +connect [::1] -udpport 26000"},
        {"[2001:db8::7]", " +connect [2001:db8::7]"},
        {"[fe80::1%eth0]:27500", " +connect [fe80::1%eth0] -udpport 27500"},
        {"2001:db8::7", " +connect [2001:db8::7]"},
        {"::ffff:10.0.0.1", " +connect [::ffff:10.0.0.1]"},
        {"fe80::1%eth0", " +connect [fe80::1%eth0]"},
    };
    for (const Case& c : cases) EXPECT_EQ(ClientOptions(c.ip), c.options) << c.ip;
}

namespace {

// The client branch as first specified: the host cut to 19 characters and
// dropped without a dot, at most 5 characters of port.
std::string FirstClientOptions(const std::string& t) {
    // The blank in front of the host is the one that separates it from "+connect", so the limit of
    // 20 below means that blank and 19 characters. "quake.example.org:2600012" gives " +connect
    // quake.example.org -udpport 26000".
    std::string host = " ", port;
    const std::size_t colon = t.find(':');
    if (colon != std::string::npos) {
        host = kr::CutBytes(" " + t.substr(0, colon), 20);
        // When the colon is the last character, substr starts exactly at the end of the string,
        // which is allowed and gives an empty port. The return below then leaves -udpport out.
        port = t.substr(colon + 1, 5);
    } else {
        host = kr::CutBytes(" " + t, 20);
    }
    // The host falls back to the single blank but the port stays: "localhost:26000" gives
    // "+connect" and two blanks before "-udpport 26000".
    if (host.find('.') == std::string::npos) host = " ";
    return " +connect" + host + (port.empty() ? "" : " -udpport " + port);
}

}  // namespace

// Every address that rule passed on right (a host with a dot, of at most 19
// characters) gives what it gave.
TEST(Composer, HostsTheFirstRuleHandledKeepTheirOptions) {
    // Some hosts bring a colon of their own, so joined with the ports below they test the split at
    // the first colon. "abcdefghijklmnopq.r" has exactly 19 characters, the longest that the first
    // rule left whole.
    const std::vector<std::string> hosts = {"1.2.3.4",     "192.168.100.200",  "a.b", "quake.example.org",
                                            "q.e:x",       "x.y.z.example.fr", ".",   "abcdefghijklmnopq.r",
                                            "10.0.0.1:x:y"};
    const std::vector<std::string> ports = {"", ":", ":26000", ":2600012", ":a.b", "::1", ":27500 "};
    int compared = 0;
    for (const std::string& host : hosts) {
        for (const std::string& port : ports) {
            const std::string address = host + port;
            // Without a colon, find gives npos and substr returns the whole address, so this is
            // the host in both cases.
            const std::string before = address.substr(0, address.find(':'));
            // Here the two rules differ on purpose: the first one dropped a host without a dot and
            // cut a long one, and ClientOptions keeps both whole.
            if (before.find('.') == std::string::npos || before.size() > 19) continue;
            EXPECT_EQ(ClientOptions(address), FirstClientOptions(address)) << address;
            ++compared;
        }
    }
    // 9 hosts with 7 ports each make 63, so none of the listed pairs was skipped. A host added
    // above that the filter leaves out would not raise the count.
    EXPECT_EQ(compared, 63);
}

// The patch directory reaches the game as one value: the launch splits the
// line at blanks with double quotes grouping (platform::CommandLineWords), and
// gets the directory back whole, the options behind it untouched.
TEST(Composer, PatchDirectoryIsOneWordOfTheLaunch) {
    struct Case {
        // The option is written with the blank before and after it, so that the search also shows
        // it does not run into its neighbours. Quotes are expected where the directory holds a
        // blank or a tab; other characters, such as ' ; and $, do not call for them.
        std::string patch, option;
    };
    const Case cases[] = {
        {"ctf", " -game ctf "},
        {"my mod", " -game \"my mod\" "},
        {"mods/my mod/ctf v2", " -game \"mods/my mod/ctf v2\" "},
        {"tab\there", " -game \"tab\there\" "},
        {" edge ", " -game \" edge \" "},
        {"a'b;$HOME", " -game a'b;$HOME "},
    };
    for (const Case& c : cases) {
        CommandInputs in = Defaults();
        in.PatchPath = c.patch;
        const std::string line = Build(in);
        EXPECT_NE(line.find(c.option), std::string::npos) << line;
        EXPECT_EQ(kr::WordFault(c.patch, kr::WordPlace::Option, kr::CommandLineRule::DashAfterBlank), "") << c.patch;
        const std::vector<std::string> words = kr::platform::CommandLineWords(line);
        const auto game = std::find(words.begin(), words.end(), "-game");
        // These two checks have to stop the test, since game[1] below would otherwise read beyond
        // the end of the words.
        ASSERT_NE(game, words.end()) << line;
        ASSERT_NE(game + 1, words.end());
        EXPECT_EQ(game[1], c.patch) << line;
        // The words behind the directory show that its quotes were closed: a quote left open would
        // draw +exec and the map into the directory's word.
        EXPECT_EQ(std::vector<std::string>(words.end() - 4, words.end()),
                  (std::vector<std::string>{"+exec", "kr.cfg", "+map", "start"}))
            << line;
    }
    // A double quote has no escape: it cannot be passed (the launch refuses
    // it), and the line it is left out of still keeps its options apart.
    CommandInputs in = Defaults();
    in.PatchPath = "q\"uote";
    EXPECT_NE(kr::WordFault(in.PatchPath, kr::WordPlace::Option, kr::CommandLineRule::DashAfterBlank), "");
    const std::vector<std::string> words = kr::platform::CommandLineWords(Build(in));
    // Had the double quote reached the line, it would have opened a group, and +exec would no
    // longer be a word of its own.
    EXPECT_EQ(std::count(words.begin(), words.end(), "+exec"), 1) << Build(in);
    EXPECT_EQ(words.back(), "start");
}

// The one rule of the words a value gives the command line: what starts,
// ends or cuts a console command in the engines, by where the value stands
// and how the engine reads its command line.
TEST(Composer, WordFaultsByPlaceAndEngine) {
    using kr::CommandLineRule;
    using kr::WordPlace;
    // Under AnyDash a '-' anywhere in a command's argument is a fault, under DashAfterBlank just
    // one at the beginning of a word. So "my-map" passes the second rule and fails the first,
    // while "-map" fails even the second.
    constexpr CommandLineRule Any = CommandLineRule::AnyDash, AtWord = CommandLineRule::DashAfterBlank;
    struct Case {
        std::string value;
        // The place decides which characters matter. An Option may hold blanks and ';' but no '+',
        // which would start a command. A CommandArgument has to be one word, so a blank is a fault
        // there, while CommandWords may be several.
        WordPlace place;
        CommandLineRule rule;
        std::string fault;  // a part of the fault; "" when the value passes
    };
    const Case cases[] = {
        {"ctf", WordPlace::Option, Any, ""},
        {"my mod", WordPlace::Option, Any, ""},
        {"a;b -c", WordPlace::Option, Any, ""},  // no command is open at an option
        {"a+quit", WordPlace::Option, Any, "'+'"},
        {"a+quit", WordPlace::Option, AtWord, "'+'"},
        {"q\"uote", WordPlace::Option, AtWord, "double quote"},
        {"/opt/q+/quakespasm", WordPlace::Program, AtWord, "'+'"},  // QuakeSpasm reads its own path
        {"/opt/q+/quake", WordPlace::Program, Any, ""},             // the 1996 engine does not
        {"e1m1", WordPlace::CommandArgument, Any, ""},
        {"my-map", WordPlace::CommandArgument, AtWord, ""},
        {"my-map", WordPlace::CommandArgument, Any, "'-'"},
        {"de.quakeservers-united.org", WordPlace::CommandArgument, Any, "'-'"},
        {"-map", WordPlace::CommandArgument, AtWord, "beginning with '-'"},
        {"start -nosound", WordPlace::CommandWords, AtWord, "beginning with '-'"},
        {"start e1m1", WordPlace::CommandWords, Any, ""},
        {"my demo", WordPlace::CommandArgument, AtWord, "blank"},
        {"x;quit", WordPlace::CommandArgument, AtWord, "';'"},
        {"x\nquit", WordPlace::CommandWords, AtWord, "line break"},
        {"x\tquit", WordPlace::CommandWords, AtWord, "control character"},
        {"start //x", WordPlace::CommandWords, AtWord, "comment"},
        {"e1m1//x", WordPlace::CommandArgument, AtWord, ""},  // only at a word's start
        {"caf\xc3\xa9", WordPlace::CommandArgument, AtWord, "beyond ASCII"},
        {"dm(1)", WordPlace::CommandArgument, Any, "( )"},
        {"dm(1)", WordPlace::CommandArgument, AtWord, "( )"},
        {"[::1]", WordPlace::CommandArgument, AtWord, ""},
        {"[::1]", WordPlace::CommandArgument, Any, "':'"},
        {"e1m1+quit", WordPlace::CommandWords, AtWord, "'+'"},
    };
    for (const Case& c : cases) {
        const std::string fault = kr::WordFault(c.value, c.place, c.rule);
        // The empty case needs its own comparison: find("") succeeds in any string, so the search
        // below would accept every fault.
        if (c.fault.empty()) {
            EXPECT_EQ(fault, "") << c.value;
        } else {
            EXPECT_NE(fault.find(c.fault), std::string::npos) << c.value << ": " << fault;
        }
    }

    // The rule is worked out from the text of the game executable alone, be it a bare name, a full
    // path or a flatpak command. QUAKE.EXE gets DashAfterBlank, and so do the cases elsewhere that
    // leave the name from Defaults() alone.
    struct Engine {
        const char* gameExe;
        CommandLineRule rule;
    };
    const Engine engines[] = {
        {"quakespasm", AtWord},
        {"/usr/games/vkquake", AtWord},
        {"/opt/Ironwail/ironwail", AtWord},
        {"darkplaces-sdl", AtWord},
        {"flatpak run io.github.andrei_drexler.ironwail", AtWord},
        {"flatpak run net.sourceforge.quakespasm.Quakespasm", AtWord},
        {"tyr-quake", Any},
        {"/usr/games/tyr-glquake", Any},
        {"WINQUAKE.EXE", Any},
        {"QUAKE.EXE", AtWord},  // may be any engine: Debian's "quake" runs the one chosen
        {"fteqw", AtWord},
        {"flatpak run io.github.ezQuake", AtWord},
    };
    for (const Engine& e : engines) EXPECT_EQ(kr::CommandLineRuleOf(e.gameExe), e.rule) << e.gameExe;
}

// Each value the composer puts on the line, read back as the engines read
// their command line (tests/support/QuakeConsole): a value the launch lets
// pass gives the game exactly the commands it is meant for, and each value
// it refuses would have started, ended or cut one.
TEST(Composer, APassedValueGivesTheEngineExactlyItsCommands) {
    using kr::test::Console;
    using Words = std::vector<std::string>;
    struct Case {
        std::string patch, maps, demo, address;
        // For a passed value this and "exec kr.cfg" have to be the only commands the engine finds.
        // For a refused one it is what the player meant, which the engine would not get.
        Words command;  // the command the value is meant for
    };
    const Case cases[] = {
        {"my mod", "start", "", "", {"map", "start"}},
        {"a;b", "start", "", "", {"map", "start"}},
        {"a+quit", "start", "", "", {"map", "start"}},
        {"", "start e1m1", "", "", {"map", "start", "e1m1"}},
        {"", "my-map", "", "", {"map", "my-map"}},
        {"", "x;quit", "", "", {"map", "x;quit"}},
        {"", "e1m1+quit", "", "", {"map", "e1m1+quit"}},
        {"", "dm(1)", "", "", {"map", "dm(1)"}},
        {"", "e1m1//x", "", "", {"map", "e1m1//x"}},
        {"", "start", "demo1", "", {"playdemo", "demo1"}},
        {"", "start", "d-1", "", {"playdemo", "d-1"}},
        {"", "", "", "de.quakeservers-united.org:26000", {"connect", "de.quakeservers-united.org"}},
        {"", "", "", "evil;quit", {"connect", "evil;quit"}},
    };
    // The name decides which rule UnpassableValue applies, and the Console value how the line is
    // read back. The two of a pair have to describe the same kind of engine, or the test would
    // hold one engine's rule against another's reading.
    const std::pair<const char*, Console> engines[] = {{"quakespasm", Console::QuakeSpasm},
                                                       {"tyr-quake", Console::Quake1996}};
    int passed = 0, refused = 0;
    for (const auto& [engine, console] : engines) {
        for (const Case& c : cases) {
            CommandInputs in = Defaults();
            in.GameExeName = engine;
            in.PatchPath = c.patch;
            in.LevelEdit = c.maps;
            in.PlayDemo = c.demo;
            in.IpEdit = c.address;
            // An address turns the case into a client, whose line has no maps. The rows without
            // one start a game of type 0.
            in.GameType = c.address.empty() ? 0 : 1;
            const std::string line = Build(in);
            const kr::platform::CommandLineReading reading = kr::platform::CommandLineReadings(line).front();
            // The program goes in front as the first word, because an engine may read its own path
            // as part of its command line, as QuakeSpasm does.
            Words argv = {reading.program};
            argv.insert(argv.end(), reading.arguments.begin(), reading.arguments.end());
            std::vector<Words> commands;
            for (const auto& command : kr::test::ConsoleCommands(kr::test::CommandLineText(argv, console), console))
                commands.push_back(command.words);
            // A client's "connect" stands before the script, the maps and demos after it.
            const Words exec = {"exec", "kr.cfg"};
            const std::vector<Words> meant =
                c.address.empty() ? std::vector<Words>{exec, c.command} : std::vector<Words>{c.command, exec};
            // The check works in both directions. A value that passes has to give exactly the
            // commands meant, so the rule is not too lax; a refused one has to give different
            // commands, so it is not too strict either.
            const auto unpassable = kr::UnpassableValue(in);
            if (!unpassable) {
                ++passed;
                EXPECT_EQ(commands, meant) << engine << ": " << line;
            } else {
                ++refused;
                EXPECT_NE(commands, meant) << engine << " refuses " << unpassable->value << " in vain: " << line;
            }
        }
    }
    // 13 cases with 2 engines make 26 readings. Five values pass with both engines and three with
    // QuakeSpasm alone, 5 * 2 + 3 = 13, which leaves 13 refused. The counts would show a rule that
    // moved a value from one side to the other.
    EXPECT_EQ(passed, 13);  // my mod, a;b, start e1m1, e1m1//x, demo1 by both; my-map, d-1, the host by QuakeSpasm
    EXPECT_EQ(refused, 13);
}

// What the launch says of the values it refuses: which stored value, and
// only the values the line really holds.
TEST(Composer, UnpassableValueNamesTheValueTheLineHolds) {
    struct Case {
        const char* name;
        void (*change)(CommandInputs&);
        std::string valueName;  // "" when all pass
        // This text, not valueName, tells whether a case expects a refusal: the demos are refused
        // with an empty valueName, so an empty name alone does not mean that all passed.
        std::string what;
    };
    const Case cases[] = {
        {"patch", [](CommandInputs& in) { in.PatchPath = "a+quit"; }, "PatchSubPath", "patch directory"},
        {"maps, QuakeSpasm",
         [](CommandInputs& in) {
             in.GameExeName = "quakespasm";
             in.LevelEdit = "my-map";
         },
         "", ""},
        {"maps, tyr-quake",
         [](CommandInputs& in) {
             // The same map passed with quakespasm above. Tyr-quake falls under AnyDash, where the
             // '-' inside "my-map" is already a fault.
             in.GameExeName = "tyr-quake";
             in.LevelEdit = "my-map";
         },
         "MapsToInclude", "maps to include"},
        {"maps of a client",
         [](CommandInputs& in) {
             // A client's line holds no +map, so the ';' in the maps harms nothing and must not
             // stop the launch.
             in.GameType = 1;
             in.LevelEdit = "x;quit";
         },
         "", ""},
        {"host",
         [](CommandInputs& in) {
             // Host and port are judged apart, so the message can say which half of the one stored
             // address is at fault.
             in.GameType = 1;
             in.IpEdit = "a+quit:26000";
         },
         "ServerIPAdress", "server's host"},
        {"port",
         [](CommandInputs& in) {
             // The port is cut to five characters, "2+qui", and the '+' is still within them.
             in.GameType = 1;
             in.IpEdit = "host:2+quit";
         },
         "ServerIPAdress", "server's port"},
        {"saved game over the maps",
         [](CommandInputs& in) {
             // Both values hold a ';', but the saved game keeps the maps off the line, so it is
             // the one to be named.
             in.SavedGame = "s;0";
             in.LevelEdit = "x;quit";
         },
         "SavedGame", "saved game"},
        {"demo over the saved game",
         [](CommandInputs& in) {
             in.PlayDemo = "d;1";
             in.SavedGame = "s;0";
         },
         "", "demo"},
        {"record name", [](CommandInputs& in) { in.RecordDemo = "r;1"; }, "", "demo to record"},
        {"recorded map",
         [](CommandInputs& in) {
             // Here the line takes just the first word of the maps, "x;quit", so the fault is
             // reported for a single "map", though the stored value is still MapsToInclude.
             in.RecordDemo = "r1";
             in.LevelEdit = "x;quit e1m1";
         },
         "MapsToInclude", "map"},
        {"a later map is not recorded",
         [](CommandInputs& in) {
             // The line says "+record r1 start". The second word never reaches it, so its ';' is
             // no reason to refuse the launch.
             in.RecordDemo = "r1";
             in.LevelEdit = "start x;quit";
         },
         "", ""},
        {"engine path", [](CommandInputs& in) { in.GameExeName = "/opt/q+1/quakespasm"; }, "QuakeEXEFile",
         "game executable"},
    };
    for (const Case& c : cases) {
        CommandInputs in = Defaults();
        c.change(in);
        const auto unpassable = kr::UnpassableValue(in);
        if (c.what.empty()) {
            // The message reads the value behind unpassable, which is sound because gtest
            // evaluates it only when the check fails, that is, when there is a value.
            EXPECT_FALSE(unpassable) << c.name << ": " << unpassable->value;
            continue;
        }
        // An ASSERT, because the lines below read through unpassable.
        ASSERT_TRUE(unpassable) << c.name;
        EXPECT_EQ(unpassable->valueName, c.valueName) << c.name;
        EXPECT_EQ(unpassable->what, c.what) << c.name;
        EXPECT_NE(kr::UnpassableText(*unpassable).find("\"" + unpassable->value + "\" holds"), std::string::npos);
    }
}

// The combos are read in the order in which their options stand on the line: sound, resolution,
// depth. An empty one throws at its turn and leaves in out all that was appended before it, so a
// caller that catches kr::Error must not take out for a complete line.
TEST(Composer, ComboWithoutSelectionThrowsAndKeepsWhatWasAppended) {
    struct Case {
        const char* name;
        void (*change)(CommandInputs&);
        const char* partial;
    };
    const Case cases[] = {
        {"sound quality",
         [](CommandInputs& in) {
             // This puts an option in front of the sound's, to show that text appended before the
             // throw stays.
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
        // Again filled beforehand: the partial lines show that the old text is cleared even when
        // the composer throws later, and that it is not put back.
        std::string out = "left over from before";
        EXPECT_THROW(BuildCommandLine(in, out), kr::Error) << c.name;
        EXPECT_EQ(out, c.partial) << c.name;
    }
}
