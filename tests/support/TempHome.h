// SPDX-License-Identifier: GPL-3.0-or-later
// A fresh temporary home for one test: XDG_CONFIG_HOME, XDG_STATE_HOME, HOME and the engines'
// home folder (EngineHomeFolder) point into it,
// the registry operations use the store file inside it, and it is removed at
// the end. No test touches the real home directory or the real store. The
// Quake engines installed on the machine are not seen (a test that wants
// engines points the search at a folder of its own).
//
// On Windows the launcher's own directory (the buttons file) is Root()/config/
// Kestrune, where it lies on Linux too, and the store is a key of its own under
// HKEY_CURRENT_USER, removed at the end (as FreshTree makes it).
#pragma once

#include "platform/engines.h"
#include "platform/files.h"
#include "platform/flatpak.h"
#include "platform/installations.h"
#include "regunit.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#ifdef _WIN32
#include <atomic>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace kr::test {

class TempHome {
public:
#ifdef _WIN32
    TempHome() {
        static std::atomic<int> count{0};
        const std::string name = "home-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(count++);
        root_ = std::filesystem::temp_directory_path() / ("kestrune-test-" + name);
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        branch_ = L"Software\\Kestrune tests\\" + std::wstring(name.begin(), name.end());
        kr::SetStoreFailureHook({});
        kr::UseRegistryBranch(HKEY_CURRENT_USER, std::string(branch_.begin(), branch_.end()));
        kr::platform::UseLauncherDirectory(kr::platform::PathText(root_ / "config" / "Kestrune"));
        kr::platform::UseEngineDirectories(std::vector<std::string>{});
        kr::platform::UseFlatpakInstallations(std::vector<std::string>{});
    }
    ~TempHome() {
        kr::platform::UseFlatpakInstallations(std::nullopt);
        kr::platform::UseEngineDirectories(std::nullopt);
        kr::platform::UseLauncherDirectory(std::nullopt);
        kr::UseRegistryBranch(HKEY_CURRENT_USER,
                              std::string(branch_.begin(), branch_.end()));  // the old store goes first
        RegDeleteTreeW(HKEY_CURRENT_USER, branch_.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, branch_.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Kestrune tests");  // only when it is empty
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
#else
    TempHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrune-test-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        setenv("HOME", root_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        setenv("XDG_STATE_HOME", (root_ / "state").c_str(), 1);
        kr::SetStoreFailureHook({});
        kr::UseRegistryFile(kr::DefaultRegistryFile());
        kr::platform::UseEngineDirectories(std::vector<std::string>{});
        kr::platform::UseFlatpakInstallations(std::vector<std::string>{});  // never the machine's Flatpaks
        kr::platform::UseEngineHomeFolder(root_.string());  // where the engines' own folders are looked for
        kr::platform::UseSystemQuakeFolders(std::vector<std::string>{});  // never the machine's game data
    }
    ~TempHome() {
        kr::platform::UseSystemQuakeFolders(std::nullopt);
        kr::platform::UseEngineHomeFolder(std::nullopt);
        kr::platform::UseFlatpakInstallations(std::nullopt);
        kr::platform::UseEngineDirectories(std::nullopt);
        kr::UseRegistryFile(kr::DefaultRegistryFile());  // closes the store before the files go
        std::error_code ec;
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(root_, ec);
    }
    std::filesystem::path StoreFile() const { return kr::DefaultRegistryFile(); }
#endif
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

#ifdef _WIN32
    // The store's key under HKEY_CURRENT_USER.
    const std::wstring& Branch() const { return branch_; }
#endif
    const std::filesystem::path& Root() const { return root_; }
    // A directory below the home, created.
    std::filesystem::path Dir(const std::string& name) const {
        auto dir = root_ / name;
        std::filesystem::create_directories(dir);
        return dir;
    }

private:
    std::filesystem::path root_;
#ifdef _WIN32
    std::wstring branch_;
#endif
};

}  // namespace kr::test
