// SPDX-License-Identifier: GPL-3.0-or-later
// The About box's link without widgets: the hot zone of its picture, the
// click rule and the Windows form of the browser command, as tables.
#include "AboutLink.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using kr::PointerShape;

// The cases walk the edges of one rectangle whose bounds all count as inside: x from 7 to 238 and
// y from 273 to 292. Two opposite corners give the hand, and a point one pixel beyond each side,
// such as x 239 or y 272, gives the default shape.
TEST(AboutLink, HotZoneAndClickRule) {
    struct Case {
        int x, y;
        PointerShape shape;
    };
    const std::vector<Case> cases = {
        {7, 273, PointerShape::HandPoint}, {238, 292, PointerShape::HandPoint}, {100, 280, PointerShape::HandPoint},
        {6, 280, PointerShape::Default},   {239, 280, PointerShape::Default},   {100, 272, PointerShape::Default},
        {100, 293, PointerShape::Default}, {0, 0, PointerShape::Default},       {377, 297, PointerShape::Default},
    };
    for (const Case& c : cases) EXPECT_EQ(kr::ShapeAt(c.x, c.y), c.shape) << c.x << "," << c.y;
    // The other checks compare by name, so this one alone fails if the enumerator gets another
    // number.
    EXPECT_EQ(int(PointerShape::HandPoint), -21);
    EXPECT_EQ(kr::ClickAction(PointerShape::Default), kr::AboutClick::Close);
    EXPECT_EQ(kr::ClickAction(PointerShape::HandPoint), kr::AboutClick::OpenHomePage);
}

// The program is kept up to and including ".exe", the registered arguments are dropped, and a
// blank and the address follow. An empty registration still gives the blank.
TEST(AboutLink, RegisteredOpenerCommand) {
    const std::string url = "http://home/";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C:\\SOME\\DIR\\VIEWER.exe -new", "C:\\SOME\\DIR\\VIEWER.exe http://home/"},
        {"C:\\SOME\\DIR\\VIEWER.exe \"%1\"", "C:\\SOME\\DIR\\VIEWER.exe http://home/"},
        {"", " http://home/"},
        {"C:\\DIR\\VIEWER.EXE -new", "C:\\DIR\\VIE http://home/"},  // ".exe" is looked for case-sensitively
        {"\"C:\\Program Files\\V\\viewer.exe\" -new", "\"C:\\Program Files\\V\\viewer.exe http://home/"},
        {"D:viewer.exe", "D:viewer.exe http://home/"},
        {"ab", "ab http://home/"},
    };
    for (const auto& [registered, command] : cases)
        EXPECT_EQ(kr::RegisteredBrowserCommand(registered, url), command) << registered;
}
