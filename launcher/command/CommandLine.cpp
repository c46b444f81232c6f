// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include "Composer.h"
#include "ConfigNames.h"
#include "DesktopEntry.h"
#include "GameLaunch.h"
#include "ProjectInfo.h"
#include "Configuration.h"
#include "StoredCommand.h"
#include "StoredValues.h"
#include "TextConversion.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "regunit.h"
#include "text.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>

#include <cstdlib>
#include <iostream>

namespace kr {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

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
    for (std::size_t i = 0; i < all.size(); ++i) out += (static_cast<int>(i) == selected ? "* " : "  ") + all[i] + "\n";
    return out;
}

// Starts the configuration's game as the main window's launch does, and says
// in one sentence why when it cannot.
void LaunchConfiguration(const std::string& configName) {
    RequireSettings();
    const std::string stored = FindConfiguration(configName);
    const std::string storedDir = ReadRegString(HKEY_LOCAL_MACHINE, RootKeyPath, names::QuakeDir);
    const std::string gameDir = platform::DirectoryOnDisk(storedDir);
    const StoredLaunch launch = ReadStoredLaunch(stored);
    const std::string& exe = launch.gameExeName;
    const std::string& commandLine = launch.commandLine;
    const platform::LaunchWrapper& wrapper = launch.wrapper;
    const GameStarter system = {platform::ChangeDirectory,
                                [](const std::string& line, const platform::LaunchWrapper& around) {
                                    return platform::StartDetached(line, around);
                                },
                                platform::FindsProgramToStart};
    switch (LaunchGame(gameDir, exe, commandLine, wrapper, system)) {
    case LaunchProblem::None:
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
        throw Error("The environment variable " + Quoted(*platform::BadEnvironmentWord(wrapper)) +
                    " of configuration " + Quoted(stored) + " is no NAME=value");
    case LaunchProblem::NoPrefixProgram:
        throw Error("The program " + Quoted(wrapper.prefix.front()) + " that configuration " + Quoted(stored) +
                    " starts the game through is not installed");
    case LaunchProblem::NoCommandLine:  // a stored configuration always composes one
    case LaunchProblem::NotStarted:
        throw Error("The game could not be started: " + commandLine);
    }
}

std::string PrintCommand(const std::string& configName) {
    RequireSettings();
    const StoredLaunch launch = ReadStoredLaunch(FindConfiguration(configName));
    return platform::WrappedCommandLine(launch.wrapper, launch.commandLine) + "\n";
}

std::string WriteShortcut(const std::string& configName) {
    RequireSettings();
    const std::string stored = FindConfiguration(configName);
    const std::string program = ToLocal(QCoreApplication::applicationFilePath());
    return "Created " + CreateShortcut(program, stored) + "\n";
}

int Complain(const std::string& message, int status) {
    std::cerr << "kestrune: " << message << std::endl;
    return status;
}

}  // namespace

std::string FindConfiguration(const std::string& name) {
    // A shortcut names a configuration with control characters in their shown form.
    std::string stored = NameForLaunchArgument(ConfigurationNames(), name);
    if (!stored.empty()) return stored;
    throw Error("There is no configuration named " + Quoted(name) + " (kestrune --list shows them)");
}

StoredLaunch ReadStoredLaunch(const std::string& configName) {
    const std::string key = ConfigurationKeyPath(configName);
    const CommandInputs in = StoredCommandInputs(key);
    // The commands open no window and ask no screen: the desktop's size is
    // left to the engine, which keeps the size it is set to.
    if (in.ResSelect == choices::DesktopSize)
        std::cerr << "kestrune: configuration " << Quoted(configName) << " takes the desktop's size, which only "
                  << "Kestrune's window asks the screen for: the game is given no -width and -height and keeps the "
                     "size it is set to"
                  << std::endl;
    const std::string unselected = UnselectedValue(in);
    if (!unselected.empty())
        throw Error("The setting " + Quoted(unselected) + " of configuration " + Quoted(configName) + " holds '" +
                    ReadRegString(HKEY_LOCAL_MACHINE, key, unselected) +
                    "', which is none of its choices. Choose one in Kestrune's window");
    StoredLaunch launch{in.GameExeName, {}, LaunchWrapperOf(in)};
    BuildCommandLine(in, launch.commandLine);
    return launch;
}

std::string UserApplicationsFolder() { return platform::DataHome() + "/applications"; }

std::string CreateShortcut(const std::string& program, const std::string& configName) {
    if (!IsUtf8(configName) || !IsUtf8(program))
        throw Error("The configuration name " + Quoted(configName) +
                    " is not valid UTF-8, which desktop entries require");
    const std::string folder = UserApplicationsFolder();
    std::string path = folder + "/" + ShortcutFileName(configName);
    const std::string entry = ShortcutEntry(program, configName);
    QDir().mkpath(FromLocal(folder));
    QSaveFile file(FromLocal(path));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(entry.data(), static_cast<qint64>(entry.size())) != static_cast<qint64>(entry.size()) ||
        !file.commit())
        throw Error("The shortcut " + path + " cannot be written: " + ToLocal(file.errorString()));
    return path;
}

int RunCommandLine(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("Kestrune");
    QCoreApplication::setApplicationVersion(KR_KESTRUNE_VERSION);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Kestrune, a launcher for Quake and its source ports. Without options it opens its window;\n"
        "with one of the options below it does that and ends, without a window. Configuration\n"
        "names are matched without regard to letter case. No option writes to the settings.");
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
                                    "and ends once it has started.",
                                    "NAME");
    const QCommandLineOption shortcut("create-shortcut",
                                      "Writes a desktop entry \"Quake: NAME\" that launches "
                                      "configuration NAME into the applications menu.",
                                      "NAME");
    parser.addOptions({list, print, launch, shortcut});

    if (!parser.parse(QCoreApplication::arguments())) return Complain(parser.errorText().toStdString(), 2);
    // Help and version are written and returned from here: Qt's showHelp and
    // showVersion end the program from inside (exit), which under Windows
    // left the help unwritten.
    if (parser.isSet("help")) {
        std::cout << parser.helpText().toStdString() << std::flush;
        return 0;
    }
    if (parser.isSet("help-all")) parser.process(QCoreApplication::arguments());  // shows it and ends
    if (parser.isSet("version")) {
        std::cout << QCoreApplication::applicationName().toStdString() << ' '
                  << QCoreApplication::applicationVersion().toStdString() << std::endl;
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return Complain("unexpected argument '" + parser.positionalArguments().first().toStdString() +
                            "': name a configuration with an option (see kestrune --help)",
                        2);
    qsizetype actions = parser.isSet(list) ? 1 : 0;
    for (const QCommandLineOption* option : {&print, &launch, &shortcut}) actions += parser.values(*option).size();
    if (actions != 1)
        return Complain(
            "give exactly one of --list, --print-command, --launch, --create-shortcut (see kestrune --help)", 2);

    // The commands that only read open the store for reading: a read-only
    // store serves them, and saving is none of their business.
    if (parser.isSet(list) || parser.isSet(print)) OnlyReadStore();
    // A settings file that cannot be used reads as empty; its own report is
    // the one to give, whatever the action made of the empty answers.
    std::string storeProblem;
    SetStoreFailureHook([&storeProblem](const std::string& message) {
        if (storeProblem.empty()) storeProblem = message;
    });
    const auto name = [&parser](const QCommandLineOption& option) { return ToLocal(parser.value(option)); };
    std::string output;
    try {
        if (parser.isSet(list)) output = ListConfigurations();
        else if (parser.isSet(print)) output = PrintCommand(name(print));
        else if (parser.isSet(launch)) LaunchConfiguration(name(launch));
        else output = WriteShortcut(name(shortcut));
    } catch (const std::exception& e) {
        return Complain(ErrorReportText(storeProblem.empty() ? e.what() : storeProblem), 1);
    }
    if (!storeProblem.empty()) return Complain(ErrorReportText(storeProblem), 1);
    std::cout << output << std::flush;
    return 0;
}

}  // namespace kr
