// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramArguments.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>

namespace kr {

namespace {

// The options QGuiApplication and QApplication take from the arguments, as
// their documentation lists them (X11's -display and -geometry included).
constexpr std::array<std::string_view, 15> kValued = {
    "style",         "stylesheet", "platform",        "platformpluginpath",
    "platformtheme", "plugin",     "qwindowgeometry", "qwindowicon",
    "qwindowtitle",  "session",    "display",         "geometry",
    "title",         "name",       "qmljsdebugger"};
// These options take no value, so "-sync" uses up no further argument, and "-sync=1" is refused
// because a name before '=' is looked up in kValued alone.
constexpr std::array<std::string_view, 5> kFlags = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

template <std::size_t N>
bool Among(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// Every argument has to fit: a second file name, an empty argument, an unknown option or a lone
// dash ends the search with an empty result, whatever was found before.
std::string PackFileArgument(int argc, const char* const* argv) {
    std::string found;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.empty()) return {};
        if (arg[0] != '-') {
            if (!found.empty()) return {};
            found = arg;
            continue;
        }
        // Qt's options and their values pass; any other option makes no file argument.
        arg.remove_prefix(arg.starts_with("--") ? 2 : 1);
        const std::size_t equals = arg.find('=');
        if (equals != std::string_view::npos) {
            if (!Among(kValued, arg.substr(0, equals))) return {};
        } else if (Among(kValued, arg)) {
            // The value is skipped unseen, so "-title a.pk3 b.pk3" finds "b.pk3" and does not
            // count two files.
            ++i;
        } else if (!Among(kFlags, arg)) {
            return {};
        }
    }
    std::string lower = found;
    // Only A to Z are folded, so the result does not depend on the locale. The copy leaves found
    // in its own letter case for the return.
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // Each ending is four characters long, so the size test refuses a bare ".zip" but takes
    // "a.zip".
    for (const char* ext : {".zip", ".pk3", ".pak", ".bsp"})
        if (lower.size() > 4 && lower.ends_with(ext)) return found;
    return {};
}

// A pack file's name begins with no dash and so gives true here as well; a caller that wants the
// window for it has to ask PackFileArgument too.
bool WantsCommandMode(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // The size test comes first because it keeps arg[0] off an empty argument.
        if (arg.size() < 2 || arg[0] != '-') return true;
        arg.remove_prefix(arg.starts_with("--") ? 2 : 1);
        const std::size_t equals = arg.find('=');
        if (equals != std::string_view::npos) {
            if (!Among(kValued, arg.substr(0, equals))) return true;
        } else if (Among(kValued, arg)) {
            if (++i >= argc) return true;  // the value is missing: let the parser say so
        } else if (!Among(kFlags, arg)) {
            return true;
        }
    }
    return false;
}

bool LacksDisplay(int argc, const char* const* argv) {
#ifdef _WIN32
    (void)argc;
    (void)argv;
    return false;
#else
    // A variable that is set but empty counts as unset.
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    if (set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM")) return false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // The two-dash test has to come first, since "--platform" also starts with one dash.
        arg.remove_prefix(arg.starts_with("--") ? 2 : arg.starts_with("-") ? 1 : 0);
        if (arg == "platform" || arg.starts_with("platform=")) return false;
    }
    return true;
#endif
}

// The text ends with a prompt line such as "$ kestrune --list", so that the command's answer
// printed next reads as it would in a terminal.
std::string NoDisplayText(const std::string& program, const std::string& title, const std::string& command) {
    return program + ": the window needs a display, and there is none (neither DISPLAY nor WAYLAND_DISPLAY is " +
           "set). Start " + title + " in a terminal of your desktop session, or log in with \"ssh -X\" so that " +
           "the window shows on your own screen. Without a display " + title + " still answers on the command line (" +
           program + " --help):\n$ " + program + " " + command + "\n";
}

}  // namespace kr
