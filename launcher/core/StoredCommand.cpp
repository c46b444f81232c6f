// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoredCommand.h"

#include "ConsoleWords.h"
#include "StoredValues.h"
#include "regunit.h"

namespace kr {

namespace {

// The text the value's list shows.
std::string ItemText(const Configuration& values, Value value) {
    // The index is a position in the row's item list, so the same value supplies both the list and
    // the index; mixing two values would pick text from the wrong list.
    return choices::ItemText(Row(value).items, values.Index(value));
}

}  // namespace

// Lists reach the composer in two forms: as the item's text through ItemText, or as a position
// through ShownIndex where later code compares numbers, as UnpassableValue does with GameType.
// PlayDemo and RecordDemo are not filled from the configuration; they belong to a single launch.
CommandInputs CommandInputsOf(const Configuration& values) {
    using V = Value;
    CommandInputs in;
    in.GameExeName = values.Text(V::QuakeEXEFile);
    in.ResSelect = ItemText(values, V::Resolution);
    in.BPPSelect = ItemText(values, V::BitsPerPixel);
    in.DisplayMode = ShownIndex(V::DisplayMode, values.Index(V::DisplayMode));
    in.GameType = ShownIndex(V::GameType, values.Index(V::GameType));
    in.PatchPath = values.Text(V::PatchSubPath);
    in.Parameters = values.Text(V::AdditionalParameters);
    in.LevelEdit = values.Text(V::MapsToInclude);
    in.NOSound = values.Flag(V::NOSound);
    in.NoCD = values.Flag(V::NOCDAudio);
    in.NOJoy = values.Flag(V::NOJoystick);
    in.SndQuality = ItemText(values, V::SoundQuality);
    in.IpEdit = values.Text(V::ServerIPAdress);
    in.ServerType = ItemText(values, V::ServerType);
    in.NumOfPlayers = ItemText(values, V::NumOfPlayers);
    in.LaunchPrefix = values.Text(V::LaunchPrefix);
    in.Environment = values.Text(V::Environment);
    in.Skill = ShownIndex(V::Skill, values.Index(V::Skill));
    in.SavedGame = values.Text(V::SavedGame);
    return in;
}

platform::LaunchWrapper LaunchWrapperOf(const CommandInputs& in) {
    return platform::ReadLaunchWrapper(in.LaunchPrefix, in.Environment);
}

// Read as the window loads them: a stored index that is no number stops the
// reading at the same value. The player's colours take no part in the
// command line, but such a colour stops the window's loading, so a launch
// would start nothing.
CommandInputs StoredCommandInputs(const std::string& key) { return CommandInputsOf(ReadConfiguration(key)); }

// Sound quality counts only while sound is on: with NOSound set and both SndQuality and ResSelect
// empty, the answer is Resolution's name. One name is returned per call, so a second unselected
// list shows up only once the first has its choice.
std::string UnselectedValue(const CommandInputs& in) {
    if (!in.NOSound && in.SndQuality.empty()) return NameOf(Value::SoundQuality);
    if (in.ResSelect.empty()) return NameOf(Value::Resolution);
    if (in.BPPSelect.empty()) return NameOf(Value::BitsPerPixel);
    return {};
}

std::string UnselectedValueProblem(const CommandInputs& in, const std::string& configKeyPath) {
    const std::string unselected = UnselectedValue(in);
    if (unselected.empty()) return {};
    // The inputs hold just an empty text for such a list, so what is stored is read again from the
    // registry for the message.
    return StoredIndexProblem(configKeyPath, unselected, ReadRegString(HKEY_LOCAL_MACHINE, configKeyPath, unselected));
}

std::optional<UnpassableInput> UnpassableValue(const CommandInputs& in) {
    using V = Value;
    const CommandLineRule rule = CommandLineRuleOf(in.GameExeName);
    std::optional<UnpassableInput> found;
    const auto check = [&](const std::string& valueName, const char* what, const std::string& value, WordPlace place) {
        // The first fault is kept, so the order of the calls below decides which value the player
        // is told about.
        if (found) return;
        std::string fault = WordFault(value, place, rule);
        if (!fault.empty()) found = UnpassableInput{valueName, what, value, std::move(fault)};
    };
    // The same values, in the same order, as BuildCommandLine puts them.
    check(NameOf(V::QuakeEXEFile), "game executable", in.GameExeName, WordPlace::Program);
    if (!in.PatchPath.empty()) check(NameOf(V::PatchSubPath), "patch directory", in.PatchPath, WordPlace::Option);
    // A game type of -1 (no selection) is not a client, so its saved game or maps are still
    // checked.
    const bool client = in.GameType == 1;
    if (client) {
        const ClientAddress address = ClientAddressOf(in.IpEdit);
        check(NameOf(V::ServerIPAdress), "server's host", address.host, WordPlace::CommandArgument);
        check(NameOf(V::ServerIPAdress), "server's port", address.port, WordPlace::Option);
    }
    // At most one of these branches runs: a demo to play goes before a saved game, then a
    // recording, then the maps. A client's saved game and maps are skipped, as it joins a server,
    // but its demos are still checked.
    if (!in.PlayDemo.empty()) {
        check("", "demo", in.PlayDemo, WordPlace::CommandArgument);
    } else if (!client && !in.SavedGame.empty()) {
        check(NameOf(V::SavedGame), "saved game", in.SavedGame, WordPlace::CommandArgument);
    } else if (!in.RecordDemo.empty() && CanRecordDemo(in)) {
        check("", "demo to record", in.RecordDemo, WordPlace::CommandArgument);
        // Recording takes only the first word: "e1m1 e1m2" gives "e1m1". Without a space find
        // returns npos and substr keeps the whole text.
        check(NameOf(V::MapsToInclude), "map", in.LevelEdit.substr(0, in.LevelEdit.find(' ')),
              WordPlace::CommandArgument);
    } else if (!client && !in.LevelEdit.empty()) {
        // Here the whole text is checked, spaces included, not just its first word.
        check(NameOf(V::MapsToInclude), "maps to include", in.LevelEdit, WordPlace::CommandWords);
    }
    return found;
}

// The rule comes from gameExe, the text checked is programWord; passing the path for both could
// select a different engine's rule.
std::optional<UnpassableInput> UnpassableWrappedProgram(const std::string& gameExe, const std::string& programWord) {
    std::string fault = WordFault(programWord, WordPlace::Program, CommandLineRuleOf(gameExe));
    if (fault.empty()) return std::nullopt;
    return UnpassableInput{NameOf(Value::QuakeEXEFile), "game executable's path", programWord, std::move(fault)};
}

std::string UnpassableText(const UnpassableInput& input) { return WordFaultText(input.what, input.value, input.fault); }

}  // namespace kr
