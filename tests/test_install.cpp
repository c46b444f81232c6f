// SPDX-License-Identifier: GPL-3.0-or-later
// Installing into a prefix (one with a blank in its path): the programs, the
// menu entries with their icons, the metainfo, the manual pages and the shell
// completions; the validators accept the files; the manifest lists
// everything, so removing its files uninstalls.
#include "FileHelpers.h"
#include "ProjectInfo.h"
#include "TempHome.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using kr::test::ReadBytes;

namespace {

struct Result {
    int status = -1;
    std::string output;
};

Result RunProcess(const QString& program, const QStringList& args) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    Result result;
    if (!process.waitForFinished(120000)) return result;
    if (process.exitStatus() == QProcess::NormalExit) result.status = process.exitCode();
    result.output = process.readAll().toStdString();
    return result;
}

// The build's manifest belongs to the user's own installation: kept aside
// while the test installs, then put back.
class KeepManifest {
public:
    KeepManifest() {
        if (fs::exists(manifest_)) saved_ = ReadBytes(manifest_), had_ = true;
    }
    ~KeepManifest() {
        if (had_) kr::test::WriteBytes(manifest_, saved_);
        else fs::remove(manifest_);
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> files;
        std::ifstream in(manifest_);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) files.push_back(line);
        return files;
    }

private:
    fs::path manifest_ = fs::path(KR_BUILD_DIR) / "install_manifest.txt";
    std::string saved_;
    bool had_ = false;
};

std::string Line(const std::string& text, const std::string& key) {
    const std::size_t at = text.find("\n" + key + "=");
    if (at == std::string::npos) return {};
    const std::size_t start = at + key.size() + 2;
    return text.substr(start, text.find('\n', start) - start);
}

TEST(Install, PutsEverythingUnderThePrefixAndTheValidatorsAcceptIt) {
    kr::test::TempHome home;
    KeepManifest manifest;
    const fs::path prefix = home.Root() / "my prefix";
    const Result install =
        RunProcess(KR_CMAKE, {"--install", KR_BUILD_DIR, "--prefix", QString::fromStdString(prefix)});
    ASSERT_EQ(install.status, 0) << install.output;

    const fs::path bin = prefix / "bin", share = prefix / "share";
    const fs::path kestrune = share / "applications/net.ondrevik.Kestrune.desktop";
    const fs::path tamblor = share / "applications/net.ondrevik.Tamblor.desktop";
    const fs::path metainfo = share / "metainfo/net.ondrevik.Kestrune.metainfo.xml";
    const fs::path tamblorMetainfo = share / "metainfo/net.ondrevik.Tamblor.metainfo.xml";
    for (const fs::path& file :
         {bin / "kestrune", bin / "tamblor", kestrune, tamblor, metainfo, tamblorMetainfo,
          share / "man/man6/kestrune.6.gz", share / "man/man6/tamblor.6.gz",
          share / "bash-completion/completions/kestrune", share / "bash-completion/completions/tamblor",
          share / "zsh/site-functions/_kestrune", share / "fish/vendor_completions.d/kestrune.fish",
          share / "fish/vendor_completions.d/tamblor.fish"})
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        for (const char* app : {"Kestrune", "Tamblor"}) {
            const fs::path icon = share / "icons/hicolor" / (std::to_string(size) + "x" + std::to_string(size)) /
                                  "apps" / (std::string("net.ondrevik.") + app + ".png");
            const QImage image(QString::fromStdString(icon));
            EXPECT_EQ(image.size(), QSize(size, size)) << icon;
            EXPECT_GT(image.pixelColor(size / 2, size / 2).alpha(), 0) << icon;  // a picture, not an empty square
        }
    }

    // The entries run the installed programs by their full path, quoted for the blank.
    const std::string kestruneEntry = ReadBytes(kestrune), tamblorEntry = ReadBytes(tamblor);
    EXPECT_EQ(Line(kestruneEntry, "Exec"),
              "\"" + (bin / "kestrune").string() + "\" %f");  // "Open with" hands a pack over
    EXPECT_EQ(Line(kestruneEntry, "MimeType"), "application/zip;application/x-zip-compressed;");
    EXPECT_EQ(Line(kestruneEntry, "TryExec"), (bin / "kestrune").string());
    EXPECT_EQ(Line(kestruneEntry, "Icon"), "net.ondrevik.Kestrune");
    EXPECT_EQ(Line(kestruneEntry, "Categories"), "Game;ActionGame;");
    EXPECT_EQ(Line(tamblorEntry, "Exec"), "\"" + (bin / "tamblor").string() + "\"");
    EXPECT_EQ(Line(tamblorEntry, "Icon"), "net.ondrevik.Tamblor");
    EXPECT_EQ(Line(tamblorEntry, "Categories"), "Settings;Utility;");
    // The programs give these entries' names as their desktop file names
    // (the Wayland application id), and set these window classes on X11.
    std::set<std::string> entries;
    for (const auto& entry : fs::directory_iterator(share / "applications")) entries.insert(entry.path().filename());
    EXPECT_EQ(entries, (std::set<std::string>{KR_KESTRUNE_DESKTOP_ID ".desktop", KR_TAMBLOR_DESKTOP_ID ".desktop"}));
    EXPECT_EQ(Line(kestruneEntry, "StartupWMClass"), "Kestrune");
    EXPECT_EQ(Line(tamblorEntry, "StartupWMClass"), "Tamblor");

    const Result version = RunProcess(QString::fromStdString(bin / "kestrune"), {"--version"});
    EXPECT_EQ(version.output, "Kestrune " KR_KESTRUNE_VERSION "\n");
    // The installed programs find their windows' libraries: Qt itself then
    // answers for a platform that does not exist.
    for (const char* program : {"kestrune", "tamblor"}) {
        const Result window = RunProcess(QString::fromStdString(bin / program), {"-platform", "nosuchplatform"});
        EXPECT_NE(window.output.find("\"nosuchplatform\""), std::string::npos) << program << ": " << window.output;
    }

    const QString desktopValidator = QStandardPaths::findExecutable("desktop-file-validate");
    const QString appstream = QStandardPaths::findExecutable("appstreamcli");
    if (desktopValidator.isEmpty() || appstream.isEmpty()) {
        GTEST_SKIP() << "desktop-file-validate or appstreamcli missing (scripts/deps.sh installs them)";
    }
    // Hints may remain: Tamblor belongs to two main categories, Settings and Utility.
    for (const fs::path& entry : {kestrune, tamblor}) {
        const Result valid = RunProcess(desktopValidator, {QString::fromStdString(entry)});
        EXPECT_EQ(valid.status, 0) << valid.output;
        EXPECT_EQ(valid.output.find("error:"), std::string::npos) << valid.output;
        EXPECT_EQ(valid.output.find("warning:"), std::string::npos) << valid.output;
    }
    // Only the pedantic note on the capital letter of the component ID, which
    // is the desktop entry's name (the application ID the desktop knows).
    for (const fs::path& file : {metainfo, tamblorMetainfo}) {
        const Result valid =
            RunProcess(appstream, {"validate", "--pedantic", "--no-net", QString::fromStdString(file)});
        EXPECT_EQ(valid.status, 0) << valid.output;
        std::istringstream lines(valid.output);
        for (std::string line; std::getline(lines, line);) {
            if (line.size() > 1 && line[1] == ':') {
                EXPECT_NE(line.find("P: net.ondrevik."), std::string::npos) << valid.output;
            }
        }
    }

    // Uninstalling as the README says: every file of the manifest removed
    // leaves no file under the prefix.
    const std::vector<std::string> files = manifest.Files();
    EXPECT_GE(files.size(), 30u);
    for (const std::string& file : files) fs::remove(file);
    for (const auto& entry : fs::recursive_directory_iterator(prefix))
        EXPECT_TRUE(entry.is_directory()) << entry.path() << " is not in the manifest";
}

}  // namespace
