// SPDX-License-Identifier: GPL-3.0-or-later
// The status-bar marquee and the logo's frame counter: one frame tick every
// 60 ms. A command line of MarqueeThreshold characters or more scrolls by one
// character a tick, followed by " * " and its beginning again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kr {

// Width of the scrolling window in characters.
inline constexpr int MarqueeWidth = 63;
// Number of logo pictures; one is drawn on every tick.
inline constexpr int LogoFrameCount = 24;

// What the status bar shows after one marquee step at position pos (1-based
// start of the window in text; 0 shows as 1), and the position of the next step.
// Positions and widths count characters (a UTF-8 sequence is one).
struct MarqueeStepResult {
    std::string Shown;
    std::uint8_t NextPos = 1;
};
MarqueeStepResult MarqueeStep(const std::string& text, std::uint8_t pos);

// The animation state kept between ticks.
struct FrameState {
    std::uint8_t LogoFrame = 0;    // picture drawn at the next tick, 0 to 23
    bool MarqueeActive = false;    // set by the composer for long lines
    std::uint8_t MarqueePos = 1;   // start of the next marquee window
    std::uint8_t MarqueeTick = 0;  // 0 until the first tick with the marquee active
};

// One tick: the picture to draw, the state after the tick, and the new status
// bar text when the tick made a marquee step (none otherwise: the bar keeps
// what it shows).
struct FrameTickResult {
    int DrawFrame = 0;
    FrameState Next;
    std::optional<std::string> Shown;
};
FrameTickResult FrameTick(const FrameState& state, const std::string& commandLine);

}  // namespace kr
