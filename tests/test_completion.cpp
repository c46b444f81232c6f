// SPDX-License-Identifier: GPL-3.0-or-later
// The bash completion of kestrune: options, and the configuration names that
// the real program lists, quoted so that the shell gives back each name whole.
#include "SettingsNames.h"
#include "regunit.h"

#include "FileHelpers.h"
#include "StoredConfiguration.h"
#include "TempHome.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const std::string kDeathmatch = "Deathmatch \"Pro\" 100%";
const std::string kOddName = "Server \xc3\x9cn\xc3\xaf $HOME 'x' (a;b)";

// Completes the last of the words as bash does on Tab, with the function that
// the script registered for kestrune, and gives back each answer as the shell
// reads it (one line each, or "NOT ONE WORD: ..." for an answer that the shell
// would split).
std::vector<std::string> Complete(const std::vector<std::string>& words) {
    const char* script = R"sh(
        source "$1" || exit 1
        function=$(complete -p kestrune | sed -E 's/.* -F ([^ ]+) .*/\1/')
        shift
        COMP_WORDS=("$@")
        COMP_CWORD=$(($# - 1))
        "$function"
        for reply in "${COMPREPLY[@]}"; do
            eval "words=($reply)"
            if [ ${#words[@]} -eq 1 ]; then printf '%s\n' "${words[0]}"; else printf 'NOT ONE WORD: %s\n' "$reply"; fi
        done)sh";
    QStringList args{"-c", script, "bash", KR_COMPLETION_SCRIPT};
    for (const std::string& word : words) args << QString::fromStdString(word);
    QProcess bash;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
    bash.setProcessEnvironment(environment);
    bash.start("bash", args);
    EXPECT_TRUE(bash.waitForFinished(60000));
    EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
    std::vector<std::string> replies;
    for (const QByteArray& line : bash.readAllStandardOutput().split('\n'))
        if (!line.isEmpty()) replies.push_back(line.toStdString());
    return replies;
}

TEST(Completion, CompletesOptionsAndTheConfigurationNamesThatKestruneLists) {
    if (QStandardPaths::findExecutable("bash").isEmpty()) GTEST_SKIP() << "bash is missing";
    kr::test::TempHome home;
    WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, "QuakeDir", home.Dir("quake").string());
    WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, "SelectedConfig", "0");
    for (const std::string& name : {std::string("Default settings"), kDeathmatch, kOddName})
        kr::test::WriteConfig(name, kr::test::FirstStartValues());
    kr::UseRegistryFile(kr::DefaultRegistryFile());  // kestrune sees the tree once this process lets go

    const std::string downloads = home.Dir("dl").string();
    for (const char* file : {"AD.zip", "AD.txt", "hall.BSP"}) kr::test::WriteBytes(downloads + "/" + file, "x");
    const std::string kestrune = KR_KESTRUNE;
    const struct {
        std::vector<std::string> words;
        std::vector<std::string> replies;
    } cases[] = {
        {{kestrune, "--launch", ""}, {kDeathmatch, "Default settings", kOddName}},
        // Without regard to letter case, as Kestrune matches names.
        {{kestrune, "--launch", "de"}, {kDeathmatch, "Default settings"}},
        {{kestrune, "--print-command", "DEF"}, {"Default settings"}},
        {{kestrune, "--create-shortcut", "Server \xc3\x9c"}, {kOddName}},
        // A quote or a backslash the player has typed already.
        {{kestrune, "--launch", "'Deat"}, {kDeathmatch}},
        {{kestrune, "--launch", "Default\\ s"}, {"Default settings"}},
        {{kestrune, "--launch", "=", "Def"}, {"Default settings"}},
        {{kestrune, "--launch", "nothing like it"}, {}},
        {{kestrune, "--pr"}, {"--print-command"}},
        {{kestrune, "--list", ""}, {}},
        {{kestrune, "--uninstall", "def"}, {"Default settings"}},
        {{kestrune, "--inst"}, {"--install"}},
        // A pack's file: the files Kestrune installs, and folders to go on in.
        {{kestrune, "--install", downloads + "/"}, {downloads + "/AD.zip", downloads + "/hall.BSP"}},
    };
    for (const auto& c : cases) {
        std::string typed;
        for (const std::string& word : c.words) typed += word + " ";
        // In any order: bash sorts them as it shows them.
        std::vector<std::string> replies = Complete(c.words), expected = c.replies;
        std::sort(replies.begin(), replies.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(replies, expected) << typed;
    }
}

}  // namespace
