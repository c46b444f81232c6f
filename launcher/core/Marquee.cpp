#include "Marquee.h"

#include "text.h"

namespace kr {

MarqueeStepResult MarqueeStep(const std::string& text, std::uint8_t pos) {
    const int length = static_cast<int>(text.size());
    MarqueeStepResult result;
    result.Shown = Copy(text, pos, MarqueeWidth);
    // How far the window reaches past the end of the line: room for the
    // separator first, then the line's beginning again.
    const int overrun = pos - length + 61;
    if (overrun == 1) {
        result.Shown += " *";
    } else if (overrun == 2) {
        result.Shown += " * ";
    } else if (overrun >= 3) {
        result.Shown += " * " + Copy(text, 1, overrun - 2);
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
