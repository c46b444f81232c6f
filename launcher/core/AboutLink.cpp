// SPDX-License-Identifier: GPL-3.0-or-later
#include "AboutLink.h"

#include "ProjectInfo.h"

namespace kr {

// Turns a pointer position into a shape and that shape into the click's action, so both follow one
// test of the zone.
bool InHotZone(int x, int y) { return !(x < 7 || y < 273 || y > 292 || x > 238); }

PointerShape ShapeAt(int x, int y) { return InHotZone(x, y) ? PointerShape::HandPoint : PointerShape::Default; }

AboutClick ClickAction(PointerShape shape) {
    return shape == PointerShape::Default ? AboutClick::Close : AboutClick::OpenHomePage;
}

std::string RegisteredBrowserCommand(const std::string& registered, const std::string& url) {
    const std::size_t last = registered.find_last_of("\\:");
    const std::size_t d = last == std::string::npos ? 0 : last + 1;
    const std::string dir = registered.substr(0, d);
    const std::string name = registered.substr(d);
    const std::size_t exe = name.find(".exe");
    const std::size_t keep = exe == std::string::npos ? 3 : exe + 4;
    // With "C:\Web\browse.exe -open" the name starts after the last backslash, ".exe" is found at
    // 6 and 10 characters stay, giving "C:\Web\browse.exe", a blank and the URL.
    return dir + name.substr(0, keep) + " " + url;
}

const char* DefaultHomePageURL() { return KR_HOME_PAGE_URL; }

}  // namespace kr
