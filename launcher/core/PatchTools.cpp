// SPDX-License-Identifier: GPL-3.0-or-later
#include "PatchTools.h"

#include "ConsoleWords.h"
#include "text.h"

namespace kr {

namespace {

// Splits at '/', dropping empty pieces, and resolves "." and ".." by text alone:
// "/games//quake/../hexen/" gives games, hexen. A ".." with nothing before it is dropped, so the
// result stays at the root. Below and PatchDirectory both work on these lists instead of on
// characters.
std::vector<std::string> NormalComponents(const std::string& path) {
    std::vector<std::string> parts;
    for (const std::string& part : SplitNonEmpty(path, "/")) {
        if (part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    return parts;
}

std::string JoinAbsolute(const std::vector<std::string>& parts) {
    if (parts.empty()) return "/";
    std::string path;
    for (const std::string& part : parts) path += "/" + part;
    return path;
}

// The components of dir behind those of gameDir; nullopt when dir is not
// gameDir or below it.
std::optional<std::vector<std::string>> Below(const std::string& dir, const std::string& gameDir) {
    // Both must be absolute. The leading '/' is lost in the component lists, so a relative
    // "games/quake" would otherwise match "/games/quake".
    if (dir.empty() || dir[0] != '/' || gameDir.empty() || gameDir[0] != '/') return std::nullopt;
    const std::vector<std::string> d = NormalComponents(dir);
    const std::vector<std::string> g = NormalComponents(gameDir);
    // Also keeps d[i] in range in the loop below.
    if (d.size() < g.size()) return std::nullopt;
    // Whole components are compared, so "/games/quake2" is not below "/games/quake", though its
    // text begins the same.
    for (std::size_t i = 0; i < g.size(); ++i) {
        if (d[i] != g[i]) return std::nullopt;
    }
    return std::vector<std::string>(d.begin() + static_cast<std::ptrdiff_t>(g.size()), d.end());
}

}  // namespace

std::string NormalPath(const std::string& absolutePath) { return JoinAbsolute(NormalComponents(absolutePath)); }

bool InsideGameDir(const std::string& dir, const std::string& gameDir) { return Below(dir, gameDir).has_value(); }

std::string PatchSubPath(const std::string& dir, const std::string& gameDir) {
    const auto rest = Below(dir, gameDir);
    if (!rest) return "";
    std::string sub;
    for (const std::string& part : *rest) sub += (sub.empty() ? "" : "/") + part;
    return sub;
}

std::optional<std::string> PatchDirectory(const std::string& gameDir, const std::string& subPath) {
    if (gameDir.empty() || gameDir[0] != '/') return std::nullopt;
    // SplitNonEmpty drops the empty piece before a leading separator, so without this test "/maps"
    // would pass as the sub-path "maps".
    if (!subPath.empty() && (subPath[0] == '/' || subPath[0] == '\\')) return std::nullopt;
    // Walk the typed components from gameDir; ".." may not climb above it.
    std::vector<std::string> parts = NormalComponents(gameDir);
    // The depth that ".." may not go below. With "/games/quake" it is 2: "ad/../hipnotic" goes to
    // 3, 2 and 3 and is accepted, while "../quake" is refused at its first step, although it would
    // end in gameDir again.
    const std::size_t floor = parts.size();
    for (const std::string& part : SplitNonEmpty(subPath, "\\/")) {
        if (part == ".") continue;
        if (part == "..") {
            if (parts.size() == floor) return std::nullopt;
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    return JoinAbsolute(parts);
}

std::string UnpassablePatchText(const std::string& subPath, const std::string& fault) {
    return WordFaultText("patch directory", subPath, fault) + ". Rename the folder to use it";
}

const std::string& CheckedSystemPath(const std::string& path) {
    if (path.size() > MaxSystemText)
        throw Error("The path \"" + path + "\" is longer than " + IntToStr(int(MaxSystemText)) + " bytes");
    // This is the caller's own string, not a copy, so the reference must not outlive the argument.
    return path;
}

std::string JoinMapNames(const std::vector<std::string>& selectedMaps) {
    std::string maps;
    for (const std::string& name : selectedMaps) {
        if (!maps.empty()) maps += ' ';
        maps += name;
    }
    return maps;
}

}  // namespace kr
