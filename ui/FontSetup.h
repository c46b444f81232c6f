// SPDX-License-Identifier: GPL-3.0-or-later
// The system's font set-up, read while the program connects to the display.
#pragma once

#include <thread>

namespace kr {

// The first text of a window waits for the system's font configuration to be
// read (fontconfig's files and caches: some milliseconds), which needs no
// display. Made before the QApplication, this reads it on a thread of its own
// while the application connects to the display; Wait, once the QApplication
// exists, lets the windows go on to their fonts. Where the fonts come from no
// fontconfig (Windows) it does nothing.
class FontSetupAhead {
public:
    FontSetupAhead();
    ~FontSetupAhead();
    FontSetupAhead(const FontSetupAhead&) = delete;
    FontSetupAhead& operator=(const FontSetupAhead&) = delete;

    void Wait();

private:
    std::thread reader_;
};

}  // namespace kr
