// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include "Composer.h"
#include "ConfigNames.h"
#include "DesktopEntry.h"
#include "GameExecFile.h"
#include "ServerLists.h"
#include "ServerScan.h"
#include "GameLaunch.h"
#include "GameWatch.h"
#include "PackConfigurations.h"
#include "ProjectInfo.h"
#include "Configuration.h"
#include "StoredCommand.h"
#include "StoredValues.h"
#include "TextConversion.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/lowercase.h"
#include "platform/process.h"
#include "regunit.h"
#include "store/names.h"
#include "text.h"

#include <QCommandLineParser>
#include "CommandAnswers.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <optional>

namespace kr {

namespace {

// For messages only: quotes inside the text are not escaped, so the result is not fit for a shell.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The presence of the game directory value is the sign that the first setup has been done. The
// error thrown here reaches RunCommandLine, which prints it and ends with status 1.
void RequireSettings() {
    if (!RegValueExists(HKEY_LOCAL_MACHINE, RootKeyPath, names::QuakeDir))
        throw Error("No settings yet: start Kestrune once to set up the game directory");
}

// One name a line, "* " before the selected one and two blanks before the others.
std::string ListConfigurations() {
    RequireSettings();
    const int selected = StoredInt(RootKeyPath, names::SelectedConfig);
    std::string out;
    const std::vector<std::string> all = ConfigurationNames();
    // The selection is stored as a position in this list. With 1 stored and three names, the
    // second line gets the star; a number outside the list marks none.
    for (std::size_t i = 0; i < all.size(); ++i) out += (static_cast<int>(i) == selected ? "* " : "  ") + all[i] + "\n";
    return out;
}

// Waits for the game's first seconds, as the window watches them: a game
// that ends within them with a failure is said (and the command fails).
void WatchGame(const platform::StartedGame& game) {
    const std::optional<platform::GameEnd> end = platform::WaitForGameEnd(game.fd, GameWatchMilliseconds);
    // Closed before the result is judged, so the descriptor is released on the failing path as
    // well.
    platform::CloseWatch(game.fd);
    // No result means that the game was still running when the time was up, which counts as
    // success. A game ended by a signal is a failure even if its code reads 0.
    if (!end || (!end->signalled && end->code == 0)) return;
    throw Error(GameFailureMessage(game.program, platform::DescribeGameEnd(*end), FailureLines(end->errors, game.log),
                                   game.log));
}

// Starts the configuration's game as the main window's launch does, and says
// in one sentence why when it cannot.
void LaunchConfiguration(const std::string& configName) {
    // The steps run from settings to stored values to LaunchGame, which is handed the system calls
    // as functions and answers with one problem code. The switch turns that code into a sentence,
    // or goes on to watch the game.
    RequireSettings();
    const std::string stored = FindConfiguration(configName);
    // Both forms are kept: the message about a missing directory quotes the text from the
    // settings, while the launch works with the form found on disk.
    const std::string storedDir = ReadRegString(HKEY_LOCAL_MACHINE, RootKeyPath, names::QuakeDir);
    const std::string gameDir = platform::DirectoryOnDisk(storedDir);
    const StoredLaunch launch = ReadStoredLaunch(stored);
    const std::string& exe = launch.gameExeName;
    const std::string& commandLine = launch.commandLine;
    const platform::LaunchWrapper& wrapper = launch.wrapper;
    std::string viewMade;  // the view of lower-case names made now, said once
    // The start function below can only answer yes or no, so it leaves the started game here for
    // WatchGame.
    platform::StartedGame game;
    const GameStarter system = {platform::ChangeDirectory,
                                [&game](const std::string& line, const platform::LaunchWrapper& around) {
                                    game = platform::StartGame(line, around, GameLogPath());
                                    // A negative descriptor means that the game was not started.
                                    return game.fd >= 0;
                                },
                                platform::FindsProgramToStart,
                                [&viewMade](const std::string& dir) {
                                    return platform::EngineBaseFolder(dir, [&viewMade](const std::string& message) {
                                        // Only noted here and printed after LaunchGame has
                                        // returned; a later message would replace an earlier one.
                                        viewMade = message;
                                    });
                                },
                                [&] {
                                    // The script is written from the stored values, as no dialog
                                    // exists here to read them from, and the executable helps to
                                    // decide which file it is.
                                    WriteLaunchScript(GameExecFileToWrite(gameDir, exe).path, launch.values, gameDir);
                                },
                                platform::WrappedProgramWord};
    const auto tell = [&viewMade] {
        if (!viewMade.empty()) std::cerr << "kestrune: " << viewMade << std::endl;
    };
    UnpassableInput unpassable;
    const LaunchProblem problem = LaunchGame(gameDir, exe, commandLine, wrapper, system, &unpassable);
    // Said before the switch, so the note about the view appears even when the launch failed and a
    // case below throws.
    tell();
    switch (problem) {
    case LaunchProblem::None:
        WatchGame(game);
        return;
    case LaunchProblem::NoGameDir:
        throw Error("The game directory " + Quoted(storedDir) +
                    " no longer exists: start Kestrune and choose it with \"Set Quake Path\"");
    case LaunchProblem::GameDirTooLong:
        throw Error("The game directory " + Quoted(gameDir) + " is longer than " + std::to_string(MaxSystemText) +
                    " bytes, more than the launch can pass on");
    case LaunchProblem::NoGameExe:
        throw Error("The game executable " + Quoted(exe) + " of configuration " + Quoted(stored) +
                    " no longer exists in " + Quoted(gameDir) +
                    " nor as an engine of the system: start Kestrune and choose it with \"Set Quake Exe\"");
    case LaunchProblem::NoCurrentDirectory:
        throw Error("The game directory " + Quoted(gameDir) + " cannot be made the current directory");
    case LaunchProblem::BadEnvironment:
        // The wrapper is searched again for the offending word. It can be dereferenced because
        // this problem code says that there is one.
        throw Error("The environment variable " + Quoted(*platform::BadEnvironmentWord(wrapper)) +
                    " of configuration " + Quoted(stored) + " is no NAME=value");
    case LaunchProblem::NoPrefixProgram:
        // The prefix has a first word here, since this problem is about the program that word
        // names.
        throw Error("The program " + Quoted(wrapper.prefix.front()) + " that configuration " + Quoted(stored) +
                    " starts the game through is not installed");
    case LaunchProblem::UnpassableProgram:
        throw Error("The setting " + Quoted(unpassable.valueName) + " of configuration " + Quoted(stored) + ": " +
                    UnpassableText(unpassable) + " (the launch prefix gives the game its whole path). Rename the " +
                    "folder, or start the game without a launch prefix");
    case LaunchProblem::NoCommandLine:  // a stored configuration always composes one
    case LaunchProblem::NotStarted:
        throw Error("The game could not be started: " + commandLine);
    }
}

// Builds the line from the same stored values and wrapper as a launch does, but does not check
// that the game directory or the executable exists, so it also answers for a game that could not
// start.
std::string PrintCommand(const std::string& configName) {
    RequireSettings();
    const StoredLaunch launch = ReadStoredLaunch(FindConfiguration(configName));
    return platform::WrappedCommandLine(launch.wrapper, launch.commandLine) + "\n";
}

std::string WriteShortcut(const std::string& configName) {
    RequireSettings();
    // Looked up first, so a mistyped name fails before any file is made, and the entry carries the
    // name as stored rather than as typed.
    const std::string stored = FindConfiguration(configName);
    const std::string program = ToLocal(QCoreApplication::applicationFilePath());
    return "Created " + CreateShortcut(program, stored) + "\n";
}

// One line a server: address, name, map, players/maximum, ping; or that it
// did not answer. A master that did not answer is said on standard error.
int ListServers(const std::vector<std::string>& addresses, const std::vector<std::string>& masters) {
    servers::ScanPlan plan{addresses, masters, {}};
    // Favourites and the LAN are asked only when nothing at all was named; a master given alone
    // leaves them out.
    if (addresses.empty() && masters.empty()) {
        plan.servers = servers::ReadFavourites();
        plan.lan = {servers::LanBroadcast()};
    }
    const servers::ScanResult result = servers::Scan(plan, servers::ScanOptions{});
    bool answered = false;
    for (const servers::ServerRow& row : result.servers) {
        std::cout << ServerLine(row) << "\n";
        // One answering server is enough for status 0. A master's answer does not count, so a
        // master whose servers are all silent still gives 1.
        answered = answered || row.state == servers::RowState::Answered;
    }
    // Flushed so that the rows are out before the complaints about masters go to the other stream.
    std::cout << std::flush;
    for (const servers::MasterRow& master : result.masters)
        if (master.state != servers::RowState::Answered)
            std::cerr << "kestrune: the master " << master.address
                      << (master.state == servers::RowState::UnknownHost ? " is not known" : " did not answer")
                      << std::endl;
    return answered ? 0 : 1;
}

// The game directory of the settings, which must exist.
std::string StoredGameDir() {
    const std::string storedDir = ReadRegString(HKEY_LOCAL_MACHINE, RootKeyPath, names::QuakeDir);
    std::string gameDir = platform::DirectoryOnDisk(storedDir);
    // The text from the settings is quoted, since that is what the user chose and would recognise.
    if (!platform::IsDirectory(gameDir))
        throw Error("The game directory " + Quoted(storedDir) +
                    " no longer exists: start Kestrune and choose it with \"Set Quake Path\"");
    return gameDir;
}

// Installs the pack and makes its configuration from the selected one; a
// configuration that cannot be stored takes the installed folder with it.
std::string InstallFile(const std::string& file) {
    RequireSettings();
    const std::string gameDir = StoredGameDir();
    const std::vector<std::string> all = ConfigurationNames();
    // Checked before the pack is installed, so there is nothing to take back at this point.
    if (all.empty()) throw Error("There is no configuration yet: start Kestrune once to make one");
    const int selected = StoredInt(RootKeyPath, names::SelectedConfig);
    // A stored selection outside the list, such as -1 or 5 with three names, falls back to the
    // first configuration.
    const std::string from = selected >= 0 && static_cast<std::size_t>(selected) < all.size() ? all[selected] : all[0];
    const InstalledPack pack = InstallPack(file, gameDir);
    std::string name;
    try {
        name = StorePackConfiguration(pack, from);
    } catch (...) {
        // Without this a failed store would leave a folder that no configuration refers to. The
        // bare throw then passes on the original error, whatever its type.
        RemoveInstalledFolder(pack.path);
        throw;
    }
    std::string out = InstallSummary(pack) + "\n";
    out += "Made configuration " + Quoted(name) + ": -game " + pack.folder;
    if (pack.startMap) out += " +map " + pack.startMap->name;
    return out + "\n";
}

std::string UninstallNamed(const std::string& configName) {
    RequireSettings();
    // Both the name and the directory are settled before the removal starts; if either lookup
    // throws, nothing has been deleted.
    return UninstallConfigurationPack(FindConfiguration(configName), StoredGameDir()) + "\n";
}

// The arguments as the shell passed them, bytes that are not UTF-8 included
// (a configuration name another tool wrote, as --list prints it): such a byte
// is held as one of the code units 0xDC80 to 0xDCFF, which no UTF-8 text
// gives, and ArgumentBytes turns it back into itself.
QStringList ArgumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        // Converted by hand because Qt's usual decoding would replace bytes that are not UTF-8,
        // and the name could then no longer be matched with the stored one.
        const std::u16string units = store::ToUtf16(argv[i]);
        arguments.append(QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size())));
    }
    return arguments;
}

// The way back from ArgumentsOf, used for the NAME and FILE values. The length is passed along, so
// the text is not measured by a terminator.
std::string ArgumentBytes(const QString& argument) {
    return store::FromUtf16(
        std::u16string(reinterpret_cast<const char16_t*>(argument.utf16()), static_cast<std::size_t>(argument.size())));
}

// Hands the status back so that a caller can report and return in one statement. Status 2 is for
// arguments that make no sense, 1 for an action that failed. Messages go to standard error, which
// keeps standard output for results.
int Complain(const std::string& message, int status) {
    std::cerr << "kestrune: " << message << std::endl;
    return status;
}

}  // namespace

// Returns the name as it is stored, which may differ from what was typed, and callers must go on
// with that one to build key paths. It never returns an empty name: no match is an error.
std::string FindConfiguration(const std::string& name) {
    // A shortcut names a configuration with control characters in their shown form.
    std::string stored = NameForLaunchArgument(ConfigurationNames(), name);
    if (!stored.empty()) return stored;
    throw Error("There is no configuration named " + Quoted(name) + " (kestrune --list shows them)");
}

// Shared by launching and printing, so both work from the same command line. Values that cannot be
// used end in an exception before any command line is built.
StoredLaunch ReadStoredLaunch(const std::string& configName) {
    const std::string key = ConfigurationKeyPath(configName);
    Configuration values = ReadConfiguration(key);
    const CommandInputs in = CommandInputsOf(values);
    // The commands open no window and ask no screen: the desktop's size is
    // left to the engine, which keeps the size it is set to.
    if (in.ResSelect == choices::DesktopSize)
        std::cerr << "kestrune: configuration " << Quoted(configName) << " takes the desktop's size, which only "
                  << "Kestrune's window asks the screen for: the game is given no -width and -height and keeps the "
                     "size it is set to"
                  << std::endl;
    // An empty text means that there is no problem. This check comes first, so a configuration
    // with both kinds of trouble reports this one.
    if (const std::string problem = UnselectedValueProblem(in, key); !problem.empty()) throw Error(problem);
    if (const auto unpassable = UnpassableValue(in))
        throw Error("The setting " + Quoted(unpassable->valueName) + " of configuration " + Quoted(configName) + ": " +
                    UnpassableText(*unpassable) + ". Choose another in Kestrune's window, or rename the " +
                    "file or folder it names");
    // Braced initialisers are evaluated from left to right, so the wrapper is made before the
    // values are moved away. The command line starts out empty and is filled in below.
    StoredLaunch launch{in.GameExeName, {}, LaunchWrapperOf(in), std::move(values)};
    BuildCommandLine(in, launch.commandLine);
    return launch;
}

// Fields are separated by tabs, so names with blanks stay in one column; an answered row might end
// in "dm4", "3/8" and "25 ms". Rows without an answer have just the address and the reason.
std::string ServerLine(const servers::ServerRow& row) {
    switch (row.state) {
    case servers::RowState::Answered:
        break;
    case servers::RowState::UnknownHost:
        return row.address + "\tunknown host";
    case servers::RowState::Asking:
    // A row still waiting when the scan is over is reported like a silent one.
    case servers::RowState::Silent:
        return row.address + "\tno answer";
    }
    // The details are read only for an answered row, as the other states have returned above.
    const servers::ServerInfo& info = row.info;
    return row.address + "\t" + info.name + "\t" + info.map + "\t" + std::to_string(info.players) + "/" +
           std::to_string(info.maxPlayers) + "\t" + std::to_string(row.pingMs) + " ms";
}

// Desktop menus look for a user's own entries in this folder below the data home.
std::string UserApplicationsFolder() { return platform::DataHome() + "/applications"; }

// Writes the entry and returns its path for the message. The path check comes before the folder is
// made, so a program path that is refused leaves nothing behind.
std::string CreateShortcut(const std::string& program, const std::string& configName) {
    if (!IsUtf8(program))
        throw Error("The program's path " + Quoted(program) + " is not valid UTF-8, which desktop entries require");
    const std::string folder = UserApplicationsFolder();
    std::string path = folder + "/" + ShortcutFileName(configName);
    const std::string entry = ShortcutEntry(program, configName);
    // The result is not looked at: if the folder cannot be made, opening the file below fails and
    // gives the reason.
    QDir().mkpath(FromLocal(folder));
    // QSaveFile writes to a temporary file and puts it in place on commit, so an earlier shortcut
    // of that name survives a failed write.
    QSaveFile file(FromLocal(path));
    // The steps stop at the first failure. A short write counts as one, and without a commit the
    // temporary file is dropped.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(entry.data(), static_cast<qint64>(entry.size())) != static_cast<qint64>(entry.size()) ||
        !file.commit())
        throw Error("The shortcut " + path + " cannot be written: " + ToLocal(file.errorString()));
    return path;
}

// Parses the arguments, lets help and version answer first, then the server query, and otherwise
// runs exactly one action. Returns the exit status: 0 for success, 1 for a failed action or a
// query without any answer, 2 for wrong usage.
int RunCommandLine(int argc, char** argv) {
    // Must exist before the shortcut action asks for the program's own path.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("Kestrune");
    QCoreApplication::setApplicationVersion(KR_KESTRUNE_VERSION);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Kestrune, a launcher for Quake and its source ports. Without options it opens its window;\n"
        "given a map pack or mod FILE (.zip, .pk3, .pak or .bsp), it opens its window and installs it.\n"
        "With one of the options below it does that one thing and ends, without a window.\n"
        "Configuration names are matched without regard to letter case. Only --install and\n"
        "--uninstall write to the settings.");
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption list("list", "Lists the configurations in the launcher's order, one a line; "
                                          "the selected one is marked with \"* \".");
    const QCommandLineOption print("print-command",
                                   "Prints the command line that launching configuration NAME "
                                   "would run.",
                                   "NAME");
    const QCommandLineOption launch("launch",
                                    "Starts the game with configuration NAME, as \"Launch Quake!!!\" does, "
                                    "and ends once it has run its first seconds (saying when it failed in them).",
                                    "NAME");
    const QCommandLineOption shortcut("create-shortcut",
                                      "Writes a desktop entry \"Quake: NAME\" that launches "
                                      "configuration NAME into the applications menu.",
                                      "NAME");
    const QCommandLineOption install("install",
                                     "Installs the map pack or mod in FILE (.zip, .pk3, .pak or .bsp) into a new "
                                     "folder of the game directory and makes a configuration that plays it.",
                                     "FILE");
    const QCommandLineOption uninstall("uninstall",
                                       "Removes the files that --install (or the window) installed for "
                                       "configuration NAME, and the configuration; files changed since stay.",
                                       "NAME");
    const QCommandLineOption serversOption("servers",
                                           "Asks the servers ADDRESS ... (host or host:port; without one, the "
                                           "favourites and the LAN) and prints one line a server: address, name, "
                                           "map, players/maximum, ping, or that it did not answer.");
    const QCommandLineOption master("master",
                                    "With --servers (which it implies): also the servers that this QuakeWorld "
                                    "master lists.",
                                    "ADDRESS");
    parser.addOptions({list, print, launch, shortcut, serversOption, master, install, uninstall});

    // Only parse is used, because QCommandLineParser's process would end the program itself on an
    // error, with its own message and status.
    if (!parser.parse(ArgumentsOf(argc, argv))) return Complain(parser.errorText().toStdString(), 2);
    if (const std::optional<int> answered = AnswerHelpOrVersion(parser, ArgumentsOf(argc, argv))) return *answered;
    // Handled ahead of the other options because here the free arguments are server addresses,
    // while further down they are an error.
    if (parser.isSet(serversOption) || parser.isSet(master)) {
        if (parser.isSet(list) || parser.isSet(print) || parser.isSet(launch) || parser.isSet(shortcut) ||
            parser.isSet(install) || parser.isSet(uninstall))
            return Complain("give exactly one of --list, --print-command, --launch, --create-shortcut, --servers, "
                            "--install, --uninstall (see kestrune --help)",
                            2);
        std::vector<std::string> addresses, masters;
        for (const QString& address : parser.positionalArguments()) addresses.push_back(ToLocal(address));
        for (const QString& address : parser.values(master)) masters.push_back(ToLocal(address));
        OnlyReadStore();
        SetStoreWait(CommandStoreWaitMs);
        return ListServers(addresses, masters);
    }
    if (!parser.positionalArguments().isEmpty())
        return Complain("unexpected argument '" + parser.positionalArguments().first().toStdString() +
                            "': name a configuration with an option (see kestrune --help)",
                        2);
    // Each use of an option with a value counts, so "--launch a --launch b" makes 2 and is
    // refused, as is --list together with --launch. Repeating --list still counts as one; no
    // option at all gives 0 and is refused too.
    qsizetype actions = parser.isSet(list) ? 1 : 0;
    for (const QCommandLineOption* option : {&print, &launch, &shortcut, &install, &uninstall})
        actions += parser.values(*option).size();
    if (actions != 1)
        return Complain("give exactly one of --list, --print-command, --launch, --create-shortcut, --servers, "
                        "--install, --uninstall (see kestrune --help)",
                        2);

    // The commands that only read open the store for reading: a read-only
    // store serves them, and saving is none of their business. None of them
    // hangs for long on a store that another program holds locked.
    if (parser.isSet(list) || parser.isSet(print)) OnlyReadStore();
    SetStoreWait(CommandStoreWaitMs);
    // A settings file that cannot be used reads as empty; its own report is
    // the one to give, whatever the action made of the empty answers.
    std::string storeProblem;
    SetStoreFailureHook([&storeProblem](const std::string& message) {
        // The first message is kept, since later ones may only follow from it.
        if (storeProblem.empty()) storeProblem = message;
    });
    const auto name = [&parser](const QCommandLineOption& option) { return ArgumentBytes(parser.value(option)); };
    // Collected and printed at the very end, so a failed action leaves standard output empty. A
    // launch has nothing to print and leaves it empty as well.
    std::string output;
    try {
        if (parser.isSet(list)) output = ListConfigurations();
        else if (parser.isSet(print)) output = PrintCommand(name(print));
        else if (parser.isSet(launch)) LaunchConfiguration(name(launch));
        else if (parser.isSet(install)) output = InstallFile(name(install));
        else if (parser.isSet(uninstall)) output = UninstallNamed(name(uninstall));
        else output = WriteShortcut(name(shortcut));
    } catch (const std::exception& e) {
        // A store problem takes precedence: with an unreadable file the action would complain
        // about missing settings, which hides the cause.
        return Complain(ErrorReportText(storeProblem.empty() ? e.what() : storeProblem), 1);
    }
    // An action may finish without an error although the store reported one; its output is then
    // withheld and the run counts as failed.
    if (!storeProblem.empty()) return Complain(ErrorReportText(storeProblem), 1);
    std::cout << output << std::flush;
    return 0;
}

}  // namespace kr
