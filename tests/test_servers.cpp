// SPDX-License-Identifier: GPL-3.0-or-later
// Finding servers end to end, without the internet: Debian's QuakeWorld
// server mvdsv with the ktx mod and DarkPlaces' dedicated server, both on a
// map the test writes (and DarkPlaces on a progs.dat compiled with fteqcc),
// and a master of the test's own. The test program moves into a network
// namespace of its own where it may (only loopback, which it brings up);
// elsewhere everything stays on 127.0.0.1.
#include "ClientConfig.h"
#include "FirstStart.h"
#include "LauncherWindows.h"
#include "ServerBrowser.h"
#include "ServerLists.h"
#include "ServerScan.h"
#include "UdpResponders.h"
#include "UserInput.h"
#include "ControlRules.h"
#include "regunit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <cstring>
#include <fstream>
#include <net/if.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace kr::servers;

namespace {

// ---- a network of the test's own ------------------------------------------

bool BringLoopbackUp() {
    // The socket sends nothing. It is only the handle the interface ioctls need.
    const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    // Copying at most IFNAMSIZ - 1 bytes into the zeroed struct keeps the name terminated.
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = s >= 0 && ioctl(s, SIOCGIFFLAGS, &request) == 0;
    // The flags read above are kept and IFF_UP is added, because SIOCSIFFLAGS replaces the whole
    // set.
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    up = up && ioctl(s, SIOCSIFFLAGS, &request) == 0;
    if (s >= 0) close(s);
    return up;
}

// True once this thread (the tests' own, which starts the servers and the
// scans) is in a network namespace of its own with loopback up.
bool Isolated() {
    // The static runs unshare once for the whole program, and later calls return the first result.
    // unshare moves only the calling thread, and processes started from it afterwards inherit the
    // namespace, so the first call must come before any server starts. Without the privilege it
    // fails and the tests stay in the machine's own network.
    static const bool isolated = unshare(CLONE_NEWNET) == 0 && BringLoopbackUp();
    return isolated;
}

// ---- the game data --------------------------------------------------------

void Put32(std::string& out, std::int32_t v) {
    // Lowest byte first, whatever the host's order: 29 becomes 1d 00 00 00. Going through unsigned
    // makes -1 come out as four ff bytes.
    for (int i = 0; i < 4; ++i) out += static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xff);
}
// Negative values keep their two's complement form: -2 becomes fe ff.
void Put16(std::string& out, int v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
}
// The float's bits are copied, not its value converted: 1.0 is 0x3f800000 and is written 00 00 80
// 3f.
void PutFloat(std::string& out, float f) {
    std::int32_t bits;
    std::memcpy(&bits, &f, 4);
    Put32(out, bits);
}

// The smallest BSP29 map both servers load: one plane, one node over two
// leaves (solid and empty), one clip node, one model, and the entities.
std::string MinimalMap(const std::string& title) {
    std::string planes, nodes, clip, leafs, models;
    // The plane has normal (0, 0, 1) and distance 0, and the 2 after it marks it as lying across
    // the z axis. Everything above z = 0 is in front, including the player start at z = 24.
    for (float f : {0.0f, 0.0f, 1.0f, 0.0f}) PutFloat(planes, f);
    Put32(planes, 2);
    Put32(nodes, 0);
    // A negative child stands for leaf -1 - child, so -2 is leaf 1 and -1 is leaf 0.
    Put16(nodes, -2);  // front: leaf 1, empty
    Put16(nodes, -1);  // back: leaf 0, solid
    // The lower and upper corners of the box, then first face and face count, both 0 because the
    // map draws nothing.
    for (int v : {-512, -512, -512, 512, 512, 512, 0, 0}) Put16(nodes, v);
    Put32(clip, 0);
    // Unlike a node's, a clip node's negative children are contents themselves: -1 is empty in
    // front, -2 solid behind. The numbers are therefore the reverse of those in the node above.
    Put16(clip, -1);
    Put16(clip, -2);
    // The order is fixed by the node: leaf 0 must be the solid one (-2) and leaf 1 the empty one
    // (-1).
    for (int contents : {-2, -1}) {
        Put32(leafs, contents);
        // An offset of -1 says that the leaf has no visibility data, which fits the empty
        // visibility lump.
        Put32(leafs, -1);
        for (int v : {-512, -512, -512, 512, 512, 512, 0, 0}) Put16(leafs, v);
        Put32(leafs, 0);
    }
    // The box's two corners and the model's origin.
    for (float f : {-512.0f, -512.0f, -512.0f, 512.0f, 512.0f, 512.0f, 0.0f, 0.0f, 0.0f}) PutFloat(models, f);
    // Four head nodes, all 0, so that each hull starts at the first node or clip node; then one
    // visible leaf, and no faces.
    for (int v : {0, 0, 0, 0, 1, 0, 0}) Put32(models, v);
    // The entity text must end in a zero byte inside the lump. A std::string's own terminator is
    // not part of its size and would not be written, so one is added.
    const std::string entities = "{\n\"classname\" \"worldspawn\"\n\"message\" \"" + title +
                                 "\"\n}\n{\n\"classname\" \"info_player_start\"\n\"origin\" \"0 0 24\"\n}\n" +
                                 std::string(1, '\0');
    // The position in the array is the lump's number in the format: entities 0, planes 1, nodes 5,
    // clip nodes 9, leafs 10, models 14. The others stay empty but keep their directory entries.
    const std::string lumps[15] = {entities, planes, "", "", "", nodes, "", "", "", clip, leafs, "", "", "", models};
    std::string body, directory;
    // The version and 15 pairs of offset and size make 124 bytes, a multiple of four, so a lump
    // aligned within body is aligned in the file too.
    const std::size_t header = 4 + 15 * 8;
    for (const std::string& lump : lumps) {
        while (body.size() % 4 != 0) body += '\0';
        // Offsets count from the start of the file, so the first lump is at 124. The padding is
        // added before the offset is taken, and the size leaves it out.
        Put32(directory, static_cast<std::int32_t>(header + body.size()));
        Put32(directory, static_cast<std::int32_t>(lump.size()));
        body += lump;
    }
    std::string bsp;
    Put32(bsp, 29);
    return bsp + directory + body;
}

// The engine's system globals and fields in their fixed order, and empty
// functions: enough for a server to run a map.
const char* const ProgsSource = R"(entity self, other, world;
float time, frametime, force_retouch;
string mapname;
float deathmatch, coop, teamplay, serverflags, total_secrets, total_monsters, found_secrets, killed_monsters;
float parm1, parm2, parm3, parm4, parm5, parm6, parm7, parm8, parm9, parm10, parm11, parm12, parm13, parm14, parm15, parm16;
vector v_forward, v_up, v_right;
float trace_allsolid, trace_startsolid, trace_fraction;
vector trace_endpos, trace_plane_normal;
float trace_plane_dist;
entity trace_ent;
float trace_inopen, trace_inwater;
entity msg_entity;
void() main; void() StartFrame; void() PlayerPreThink; void() PlayerPostThink; void() ClientKill;
void() ClientConnect; void() PutClientInServer; void() ClientDisconnect; void() SetNewParms; void() SetChangeParms;
void end_sys_globals;
.float modelindex;
.vector absmin, absmax;
.float ltime, movetype, solid;
.vector origin, oldorigin, velocity, angles, avelocity, punchangle;
.string classname, model;
.float frame, skin, effects;
.vector mins, maxs, size;
.void() touch, use, think, blocked;
.float nextthink;
.entity groundentity;
.float health, frags, weapon;
.string weaponmodel;
.float weaponframe, currentammo, ammo_shells, ammo_nails, ammo_rockets, ammo_cells, items, takedamage;
.entity chain;
.float deadflag;
.vector view_ofs;
.float button0, button1, button2, impulse, fixangle;
.vector v_angle;
.float idealpitch;
.string netname;
.entity enemy;
.float flags, colormap, team, max_health, teleport_time, armortype, armorvalue, waterlevel, watertype, ideal_yaw, yaw_speed;
.entity aiment, goalentity;
.float spawnflags;
.string target, targetname;
.float dmg_take, dmg_save;
.entity dmg_inflictor, owner;
.vector movedir;
.string message;
.float sounds;
.string noise, noise1, noise2, noise3;
void end_sys_fields;
void() main = {};
void() StartFrame = {};
void() PlayerPreThink = {};
void() PlayerPostThink = {};
void() ClientKill = {};
void() ClientConnect = {};
void() PutClientInServer = {};
void() ClientDisconnect = {};
void() SetNewParms = {};
void() SetChangeParms = {};
void() worldspawn = {};
void() info_player_start = {};
)";

// Looks in the same directories as Program, so a true result means that Program gives a full path.
bool Installed(const char* program) {
    for (const char* dir : {"/usr/games/", "/usr/bin/", "/usr/local/bin/"})
        if (access((std::string(dir) + program).c_str(), X_OK) == 0) return true;
    return false;
}

// Engine starts programs with execv, which does not search PATH, so it needs the full path. A
// program found nowhere comes back as its bare name.
std::string Program(const char* program) {
    for (const char* dir : {"/usr/games/", "/usr/bin/", "/usr/local/bin/"})
        if (access((std::string(dir) + program).c_str(), X_OK) == 0) return std::string(dir) + program;
    return program;
}

// The unnamed stream is closed at the end of its statement, so a program started next finds the
// whole file. Zero bytes in the string are written like any others.
void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A server process, ended with the test.
class Engine {
public:
    // The constructor returns as soon as the process is forked and does not tell whether the
    // server came up; SetUp asks it with Answers. In the child each failure ends in _exit, so it
    // never runs on into the tests or their destructors.
    Engine(const std::vector<std::string>& args, const fs::path& dir, const fs::path& log) {
        pid_ = fork();
        if (pid_ == 0) {
            if (chdir(dir.c_str()) != 0) _exit(127);
            // The server reads an empty input instead of the test's terminal, and both its outputs
            // go into the log.
            FILE* in = std::freopen("/dev/null", "r", stdin);
            FILE* out = std::freopen(log.c_str(), "w", stdout);
            if (in == nullptr || out == nullptr || dup2(fileno(stdout), 2) < 0) _exit(127);
            std::vector<char*> argv;
            // The pointers lead into args, which stays alive in the child until execv replaces the
            // process. The null pointer added after them marks the end of the list.
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ~Engine() {
        // After a failed fork pid_ is -1, and kill(-1, ...) would signal every process the user
        // may signal.
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        // Waiting collects the ended child, so no zombie is left and its port is free for the next
        // test's server.
        waitpid(pid_, nullptr, 0);
    }
    // A copy would kill and wait for the same process a second time.
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

private:
    pid_t pid_ = -1;
};

// Asks until the server answers (at most about 15 s).
bool Answers(const std::string& address) {
    // Each round is a scan of its own with a single try of 500 ms, and 30 of them make the 15
    // seconds. The loop ends at the first answer.
    for (int i = 0; i < 30; ++i) {
        const ScanResult result = Scan({{address}, {}, {}}, {1, 500, 4});
        if (result.servers[0].state == RowState::Answered) return true;
    }
    return false;
}

// Each test gets its own game directory, two fresh server processes and a master. The master lists
// mvdsv and a port where nothing answers, but not DarkPlaces, which a test has to reach by address
// or by broadcast.
class Servers : public kr::test::LauncherWindows {
protected:
    fs::path game;
    std::string quakeWorld, netQuake;  // the servers' addresses
    std::uint16_t dead = 0;
    std::unique_ptr<Engine> mvdsv, darkplaces;
    std::unique_ptr<kr::test::UdpResponders> master;

    void SetUp() override {
        for (const char* program : {"mvdsv", "darkplaces-server", "fteqcc"})
            if (!Installed(program))
                GTEST_SKIP() << program << " is not installed (apt-get install mvdsv ktx darkplaces-server fteqcc)";
        const fs::path ktx = "/usr/lib/quakeworld/ktx/qwprogs.so";
        if (!fs::exists(ktx)) GTEST_SKIP() << "ktx is not installed (apt-get install ktx)";
        // This comes before the ports are chosen and the servers started, so that both happen
        // inside the new network namespace.
        const bool isolated = Isolated();
        game = home.Dir("Quake");
        // Both servers run on this base directory, and "+map test" finds the map here.
        Write(game / "id1" / "maps" / "test.bsp", MinimalMap("Test Arena"));
        // The first line names the compiler's output, relative to qc, and the second its source.
        // The compiled progs.dat thus lands in id1, where DarkPlaces reads it.
        Write(game / "qc" / "progs.src", "../id1/progs.dat\ntest.qc\n");
        Write(game / "qc" / "test.qc", ProgsSource);
        QProcess qcc;
        qcc.setWorkingDirectory(QString::fromStdString((game / "qc").string()));
        // Without arguments the compiler takes progs.src from its working directory, which is set
        // to qc above.
        qcc.start(QString::fromStdString(Program("fteqcc")), {});
        ASSERT_TRUE(qcc.waitForFinished(30000));
        // Success is judged by the file itself, and the compiler's output is shown if it is not
        // there.
        ASSERT_TRUE(fs::exists(game / "id1" / "progs.dat")) << qcc.readAll().toStdString();
        fs::create_directories(game / "ktx");
        fs::create_symlink(ktx, game / "ktx" / "qwprogs.so");

        // In a namespace of its own the servers take their default ports, which the LAN broadcast asks.
        const std::uint16_t qwPort = isolated ? QuakeWorldPort : kr::test::FreeUdpPort();
        const std::uint16_t nqPort = isolated ? NetQuakePort : kr::test::FreeUdpPort();
        dead = kr::test::FreeUdpPort();
        quakeWorld = "127.0.0.1:" + std::to_string(qwPort);
        netQuake = "127.0.0.1:" + std::to_string(nqPort);
        mvdsv =
            std::make_unique<Engine>(std::vector<std::string>{Program("mvdsv"), "-basedir", game.string(), "-game",
                                                              "ktx", "-progtype", "1", "-port", std::to_string(qwPort),
                                                              "+hostname", "Kestrune Test", "+map", "test"},
                                     game, home.Root() / "mvdsv.log");
        // DarkPlaces would otherwise ignore repeated status requests from one address for a while,
        // and these tests ask it again and again. The protocol name makes it speak plain NetQuake,
        // shown as "NetQuake 3" in the window.
        darkplaces = std::make_unique<Engine>(
            std::vector<std::string>{Program("darkplaces-server"), "-basedir", game.string(), "-port",
                                     std::to_string(nqPort), "+sv_protocolname", "QUAKE", "+hostname", "DP Test",
                                     "+maxplayers", "8", "+net_getstatusfloodblockingtimeout", "0", "+map", "test"},
            game, home.Root() / "darkplaces.log");
        // The tests begin only when both servers answer, so their short waits need not cover the
        // loading of the map.
        ASSERT_TRUE(Answers(quakeWorld)) << "mvdsv did not start";
        ASSERT_TRUE(Answers(netQuake)) << "darkplaces-server did not start";
        const std::vector<std::uint16_t> listed = {qwPort, dead};
        // The list is captured by copy because it is local to SetUp, while the master answers
        // until TearDown.
        master = std::make_unique<kr::test::UdpResponders>(1,
                                                           [listed](std::size_t, const std::string& request,
                                                                    int) -> std::optional<std::string> {
                                                               if (request != MasterListRequest()) return std::nullopt;
                                                               return kr::test::MasterReplyOf(listed);
                                                           });
    }

    // This runs after a skipped or failed SetUp too, when some pointers are still null; reset does
    // nothing then. The servers work and log in the test's home, so they end before the base class
    // cleans up.
    void TearDown() override {
        mvdsv.reset();
        darkplaces.reset();
        master.reset();
        kr::test::LauncherWindows::TearDown();
    }

    std::string Dead() const { return "127.0.0.1:" + std::to_string(dead); }
};

// A status of -1 means that the program did not finish in time or did not start; an exit code is
// never negative.
struct Ran {
    int status = -1;
    std::string out, err;
};

// The program gets the test's environment with a configuration directory of its own, so the user's
// settings play no part. Being started from this thread, it shares the servers' network namespace.
Ran Kestrune(const QStringList& args, const fs::path& config) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(config.string()));
    process.setProcessEnvironment(environment);
    process.start(KR_KESTRUNE, args);
    Ran run;
    if (!process.waitForFinished(30000)) return run;
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

// Only text that ends in a newline counts as a line: "a\nb\nc" gives a and b, and a final newline
// adds no empty line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// A line without its ping (the last field).
std::string WithoutPing(const std::string& line) { return line.substr(0, line.rfind('\t')); }

}  // namespace

TEST_F(Servers, CommandListsTheServersDirectlyAndThroughAMaster) {
    const Ran run = Kestrune({"--servers", QString::fromStdString(netQuake), "--master",
                              QString::fromStdString(master->Address(0))},
                             home.Root() / "config");
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    // The typed server comes first, then the master's two in its order. The silent one has no
    // ping, so its line is compared whole.
    ASSERT_EQ(lines.size(), 3u) << run.out;
    EXPECT_EQ(WithoutPing(lines[0]), netQuake + "\tDP Test\ttest\t0/8");
    EXPECT_EQ(WithoutPing(lines[1]), quakeWorld + "\tKestrune Test\ttest\t0/24");
    EXPECT_EQ(lines[2], Dead() + "\tno answer");
    EXPECT_TRUE(lines[0].ends_with(" ms"));

    // A master that does not answer is said, and nothing answered is a failure.
    const Ran silent = Kestrune({"--servers", "--master", QString::fromStdString(Dead())}, home.Root() / "config");
    EXPECT_EQ(silent.status, 1);
    EXPECT_EQ(silent.out, "");
    EXPECT_EQ(silent.err, "kestrune: the master " + Dead() + " did not answer\n");
}

// Debian's quakestat reads the same servers the same way.
TEST_F(Servers, QuakestatReadsThemAsKestruneDoes) {
    if (!Installed("quakestat")) GTEST_SKIP() << "quakestat is not installed (apt-get install qstat)";
    // Typed servers keep their order, so row 0 is mvdsv and row 1 DarkPlaces, as the table below
    // assumes.
    const ScanResult ours = Scan({{quakeWorld, netQuake}, {}, {}}, {});
    // Its raw columns: QWS ADDRESS NAME MAP MAX PLAYERS ...; QS ADDRESS NAME SERVER-ADDRESS PROTOCOL MAP MAX PLAYERS
    // ...
    struct Columns {
        const char* type;
        std::size_t row;
        // Column numbers counted from 0: in the QWS line the name is field 2 and the players are
        // field 5.
        int name, map, max, players;
    };
    for (const Columns& c : {Columns{"-qws", 0, 2, 3, 4, 5}, Columns{"-qs", 1, 2, 5, 6, 7}}) {
        QProcess qstat;
        const ServerRow& row = ours.servers[c.row];
        ASSERT_EQ(row.state, RowState::Answered);
        qstat.start(QString::fromStdString(Program("quakestat")),
                    {"-raw", "\t", c.type, QString::fromStdString(row.address)});
        ASSERT_TRUE(qstat.waitForFinished(10000));
        const QStringList fields = QString(qstat.readAllStandardOutput()).trimmed().split('\t');
        // players is the highest column used in both formats, so this one check covers the other
        // three.
        ASSERT_GT(fields.size(), c.players) << fields.join('|').toStdString();
        EXPECT_EQ(fields[c.name].toStdString(), row.info.name);
        EXPECT_EQ(fields[c.map].toStdString(), row.info.map);
        EXPECT_EQ(fields[c.max].toInt(), row.info.maxPlayers);
        EXPECT_EQ(fields[c.players].toInt(), row.info.players);
    }
}

TEST_F(Servers, TheLanBroadcastFindsBothServers) {
    if (!Isolated()) GTEST_SKIP() << "no network namespace of the test's own: a broadcast would leave the machine";
    kr::platform::Endpoint broadcast;
    broadcast.address = {127, 255, 255, 255};  // loopback's broadcast address, inside the namespace
    // Only the address is set. The broadcast goes to the default ports, which the servers hold
    // when isolated.
    const ScanResult result = Scan({{}, {}, {broadcast}}, {2, 300, 16});
    std::map<std::string, const ServerRow*> found;
    for (const ServerRow& row : result.servers) found[row.address] = &row;
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found.at(quakeWorld)->info.name, "Kestrune Test");
    EXPECT_EQ(found.at(quakeWorld)->source, Source::Lan);
    EXPECT_EQ(found.at(netQuake)->info.protocol, Protocol::NetQuake);
    EXPECT_EQ(found.at(netQuake)->info.name, "DP Test");
}

TEST_F(Servers, TheWindowListsThemAndJoinLaunchesTheClientGame) {
    // The recorder stands in the game directory as "quake" before the first start, so that there
    // is a program to choose.
    fs::copy_file(KR_RECORDER, game / "quake");
    TMainForm& main = CreateWindows();
    // Expected dialogs are announced before the call that opens them, because a modal dialog keeps
    // that call from returning.
    kr::test::ExpectFirstStart(prompts, game.string(), kr::test::PickFirstRow());
    main.FirstActivation();
    ASSERT_TRUE(prompts.Done());
    // A server of the test's own with two players, one of them watching.
    kr::test::UdpResponders crowded(1, [](std::size_t, const std::string& request, int) -> std::optional<std::string> {
        if (request != QuakeWorldStatusRequest()) return std::nullopt;
        return "\xff\xff\xff\xffn\\hostname\\Crowded\\map\\e1m1\\maxclients\\16\n"
               "7 12 5 40 \"Ranger\" \"base\" 4 13\n8 0 1 30 \"\\s\\Eye\" \"\" 0 0\n";
    });
    WriteMasters({master->Address(0)});
    WriteFavourites({netQuake, crowded.Address(0)});

    // Filled while the browser is open and compared after it has closed, so both live outside the
    // handlers.
    std::map<std::string, std::vector<std::string>> shown;  // each address's row
    std::vector<std::string> players;
    // The two expectations nest: this click opens the browser, whose handler below runs to its end
    // before the click returns.
    prompts.ExpectModal("ClientForm", [&](QDialog& dialog) {
        static_cast<TClientForm&>(dialog).Button4->click();
        return dialog.result();
    });
    prompts.ExpectModal("ServerBrowser", [&](QDialog& dialog) {
        auto& browser = static_cast<TServerBrowser&>(dialog);
        // Set before the refresh, so that this scan sends no broadcast and uses short waits.
        browser.lanBroadcasts = {};
        browser.scanOptions = {2, 300, 64};
        EXPECT_EQ(kr::Text(browser.MastersEdit), master->Address(0));
        browser.RefreshBtn->click();
        // The handler holds up the event loop, so it has to process events itself for the scan to
        // reach the window. The deadline turns a scan that hangs into a failure.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (browser.Scanning() && std::chrono::steady_clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(browser.Scanning());
        QTreeWidgetItem* join = nullptr;
        for (int i = 0; i < browser.ServerList->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = browser.ServerList->topLevelItem(i);
            // Rows are kept by address, so their order in the list does not matter. An address
            // listed twice would fill one row with 14 cells and fail the comparison.
            std::vector<std::string>& row = shown[item->text(TServerBrowser::AddressColumn).toStdString()];
            // The ping differs from run to run and is left blank.
            for (int c = 0; c < browser.ServerList->columnCount(); ++c)
                row.push_back(c == TServerBrowser::PingColumn ? "" : item->text(c).toStdString());
            if (item->text(TServerBrowser::AddressColumn).toStdString() == quakeWorld) join = item;
        }
        // Sorted by players, the crowded server comes first; its players show below.
        browser.ServerList->sortByColumn(TServerBrowser::PlayersColumn, Qt::DescendingOrder);
        // Sorting moves the items without making new ones, so join still points to its row.
        browser.ServerList->setCurrentItem(browser.ServerList->topLevelItem(0));
        EXPECT_EQ(browser.ServerList->topLevelItem(0)->text(TServerBrowser::NameColumn).toStdString(), "Crowded");
        for (int i = 0; i < browser.PlayerList->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* player = browser.PlayerList->topLevelItem(i);
            players.push_back(player->text(0).toStdString() + " " + player->text(1).toStdString() + " " +
                              player->text(4).toStdString());
        }
        // The filter hides what does not match.
        kr::test::Type(browser.FilterEdit, "dp test");
        int visible = 0;
        // Filtered rows stay in the list as hidden items, so the visible ones are counted. "dp
        // test" finds "DP Test", so case does not matter.
        for (int i = 0; i < browser.ServerList->topLevelItemCount(); ++i)
            visible += browser.ServerList->topLevelItem(i)->isHidden() ? 0 : 1;
        EXPECT_EQ(visible, 1);
        // The filter still hides the row to join. It is emptied with a key press, as a user would,
        // because setText does not emit textEdited.
        browser.FilterEdit->selectAll();
        QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(browser.FilterEdit, &erase);
        // If the server was not listed the dialog is cancelled, and the checks after it report the
        // failure.
        if (join == nullptr) return static_cast<int>(kr::mrCancel);
        browser.ServerList->setCurrentItem(join);
        emit browser.ServerList->itemDoubleClicked(join, 0);
        return dialog.result();
    });
    // Game type 1 is the client game, whose properties are ClientForm. The click returns only when
    // both dialogs have closed.
    kr::SetItemIndex(main.GameType, 1);
    main.Properties->click();
    EXPECT_TRUE(prompts.Done());

    using Row = std::vector<std::string>;
    // The title in brackets is the message MinimalMap wrote into the map. The crowded server's
    // e1m1, which the test did not write, has none.
    EXPECT_EQ(shown[quakeWorld],
              (Row{"Kestrune Test", quakeWorld, "test (Test Arena)", "0/24", "", "QuakeWorld (ktx)", "Master"}));
    EXPECT_EQ(shown[netQuake], (Row{"DP Test", netQuake, "test (Test Arena)", "0/8", "", "NetQuake 3", "Favourite"}));
    EXPECT_EQ(shown[Dead()], (Row{"(no answer)", Dead(), "", "", "", "", "Master"}));
    EXPECT_EQ(shown[crowded.Address(0)],
              (Row{"Crowded", crowded.Address(0), "e1m1", "1/16", "", "QuakeWorld", "Favourite"}));
    // Looking up a missing address would have added it, so a size of 4 after the four lookups
    // means that no other address was listed.
    EXPECT_EQ(shown.size(), 4u);
    EXPECT_EQ(players, (std::vector<std::string>{"Ranger 12 4 13", "Eye (spectator) 0 0 0"}));

    // Join: the configuration is a client game of that server, stored, and launched.
    const std::string key = kr::State().ConfigKeyPath;
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, key, "GameType"), "1");
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, key, "ServerIPAdress"), quakeWorld);
    // Asserted, because the lines below read the first start.
    ASSERT_EQ(outside.starts.size(), 1u);
    EXPECT_EQ(outside.starts[0].what, "exec");
    EXPECT_NE(outside.starts[0].text.find("+connect 127.0.0.1"), std::string::npos) << outside.starts[0].text;
}

// The browser's own lists, with servers of the test's own alone: a typed
// server becomes a favourite and is asked, the favourite button keeps and
// drops it, the masters field is stored as typed, and a word that is no
// address is refused with a message.
using ServerBrowserLists = kr::test::LauncherWindows;

// The browser is created directly and never run as a modal dialog, so the test drives it step by
// step.
TEST_F(ServerBrowserLists, KeepsFavouritesAndMasters) {
    kr::test::UdpResponders server(1, [](std::size_t, const std::string& request, int) -> std::optional<std::string> {
        if (request != QuakeWorldStatusRequest()) return std::nullopt;
        return "\xff\xff\xff\xffn\\hostname\\Mine\\map\\dm6\\maxclients\\8\n";
    });
    WriteMasters({});  // no master: nothing beyond this machine is asked
    TServerBrowser browser(prompts, {});
    browser.lanBroadcasts = {};
    browser.scanOptions = {2, 300, 8};
    // Gives the scan up to 10 seconds while processing the events that bring its results to the
    // window.
    const auto settle = [&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (browser.Scanning() && std::chrono::steady_clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };

    kr::test::Type(browser.AddressEdit, QString::fromStdString(server.Address(0)));
    browser.AddBtn->click();
    settle();
    EXPECT_EQ(ReadFavourites(), std::vector<std::string>{server.Address(0)});
    ASSERT_EQ(browser.ServerList->topLevelItemCount(), 1);
    QTreeWidgetItem* row = browser.ServerList->topLevelItem(0);
    EXPECT_EQ(row->text(TServerBrowser::NameColumn).toStdString(), "Mine");
    // The favourite button acts on the current row, and its text follows that row's state.
    browser.ServerList->setCurrentItem(row);
    EXPECT_EQ(browser.FavouriteBtn->text().toStdString(), "Remove from favourites");
    browser.FavouriteBtn->click();
    // Dropping the favourite leaves the row in the list and selected, so the same button can add
    // it again.
    EXPECT_TRUE(ReadFavourites().empty());
    EXPECT_EQ(browser.FavouriteBtn->text().toStdString(), "Add to favourites");
    browser.FavouriteBtn->click();
    EXPECT_EQ(ReadFavourites(), std::vector<std::string>{server.Address(0)});

    // "address" is no port number, so the word is refused and the favourites stay as they were.
    prompts.ExpectMessage("\"no:address\" is no server address. Type it as host or host:port.");
    kr::test::Type(browser.AddressEdit, "no:address");
    browser.AddBtn->click();
    EXPECT_EQ(ReadFavourites(), std::vector<std::string>{server.Address(0)});

    browser.MastersEdit->setText("127.0.0.1:27001 [::1]:27002");
    // setText does not emit editingFinished, the signal on which the field is stored.
    emit browser.MastersEdit->editingFinished();
    EXPECT_EQ(ReadMasters(), (std::vector<std::string>{"127.0.0.1:27001", "[::1]:27002"}));
    prompts.ExpectMessage("\"x:y\" is no master's address. Type them as host or host:port, separated by blanks.");
    // One bad word refuses the whole field: the valid address before it is not stored alone, and
    // the earlier two masters remain.
    browser.MastersEdit->setText("127.0.0.1:27001 x:y");
    emit browser.MastersEdit->editingFinished();
    EXPECT_EQ(ReadMasters(), (std::vector<std::string>{"127.0.0.1:27001", "[::1]:27002"}));
    browser.DefaultMastersBtn->click();
    EXPECT_EQ(ReadMasters(), DefaultMasters());
    // The button fills the field as well as the store, with the addresses separated by blanks.
    EXPECT_EQ(kr::Text(browser.MastersEdit), "master.quakeworld.nu:27000 master.quakeservers.net:27000 "
                                             "qwmaster.fodquake.net:27000 qwmaster.ocrana.de:27000");
    // Both announced messages have appeared.
    EXPECT_TRUE(prompts.Done());
}
