// SPDX-License-Identifier: GPL-3.0-or-later
// The About box's link to the home page: the strip of the picture that works
// as a link, and the command that opens the page.
#pragma once

#include <string>

namespace kr {

// The pointer shapes the box switches between.
enum class PointerShape { Default = 0, HandPoint = -21 };

// The hot zone in picture coordinates, both ends included: 7 <= x <= 238, 273 <= y <= 292.
bool InHotZone(int x, int y);

// The pointer shape after a move to (x, y) over the picture.
PointerShape ShapeAt(int x, int y);

// What a click on the picture does, decided by the shape the last move left.
enum class AboutClick { Close, OpenHomePage };
AboutClick ClickAction(PointerShape shape);

// The Windows form of the browser command: the program of the registered HTML
// opener command (everything after its first ".exe" dropped), a blank, the URL.
std::string RegisteredBrowserCommand(const std::string& registered, const std::string& url);

// The home page when the store holds none (fixed when the program is built).
const char* DefaultHomePageURL();

// The name of the value under the launcher's root key that may hold another home page.
inline constexpr const char* HomePageURLName = "HomePageURL";

}  // namespace kr
