// SPDX-License-Identifier: GPL-3.0-or-later
#include "FontSetup.h"

#if KR_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace kr {

FontSetupAhead::FontSetupAhead() {
#if KR_HAVE_FONTCONFIG
    // Qt's font database starts from fontconfig's current configuration,
    // which this makes; a second FcInit finds it there.
    reader_ = std::thread([] { FcInit(); });
#endif
}

FontSetupAhead::~FontSetupAhead() { Wait(); }

void FontSetupAhead::Wait() {
    if (reader_.joinable()) reader_.join();
}

}  // namespace kr
