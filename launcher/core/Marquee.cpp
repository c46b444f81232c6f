// SPDX-License-Identifier: GPL-3.0-or-later
#include "Marquee.h"

#include "text.h"

namespace kr {

namespace {

// The run of at most count characters that begins at 1-based position index,
// with the rules of Copy.
std::string CopyCharacters(const std::vector<std::string_view>& characters, int index, int count) {
    if (index < 1) index = 1;
    std::string run;
    for (int i = index; i < index + count && i <= static_cast<int>(characters.size()); ++i)
        run += characters[static_cast<std::size_t>(i - 1)];
    return run;
}

}  // namespace

// Positions and lengths count characters, so a letter beyond ASCII scrolls
// as one step and is never cut in half.
MarqueeStepResult MarqueeStep(const std::string& text, std::uint8_t pos) {
    const std::vector<std::string_view> characters = Characters(text);
    const int length = static_cast<int>(characters.size());
    MarqueeStepResult result;
    result.Shown = CopyCharacters(characters, pos, MarqueeWidth);
    // How far the window reaches past the end of the line: room for the
    // separator first, then the line's beginning again.
    const int overrun = pos - length + 61;
    if (overrun == 1) {
        result.Shown += " *";
    } else if (overrun == 2) {
        result.Shown += " * ";
    } else if (overrun >= 3) {
        result.Shown += " * " + CopyCharacters(characters, 1, overrun - 2);
    }
    // The position is a byte: after 255 comes 0, which shows as 1.
    std::uint8_t next = static_cast<std::uint8_t>(pos + 1);
    if (length + 1 < next) next = 1;
    result.NextPos = next;
    return result;
}

FrameTickResult FrameTick(const FrameState& state, const std::string& commandLine) {
    FrameTickResult result;
    result.DrawFrame = state.LogoFrame;
    result.Next = state;
    result.Next.LogoFrame = static_cast<std::uint8_t>(state.LogoFrame + 1 >= LogoFrameCount ? 0 : state.LogoFrame + 1);
    if (!state.MarqueeActive) return result;
    // The first tick with the marquee on only opens the gate.
    if (state.MarqueeTick == 0) {
        result.Next.MarqueeTick = 1;
        return result;
    }
    MarqueeStepResult step = MarqueeStep(commandLine, state.MarqueePos);
    result.Shown = std::move(step.Shown);
    result.Next.MarqueePos = step.NextPos;
    return result;
}

}  // namespace kr
