// SPDX-License-Identifier: GPL-3.0-or-later
#include "Guard.h"

#include "text.h"

#include <exception>

namespace kr {

namespace {
std::string& Title() {
    // Built at the first call, so the title is ready even for code that runs during static
    // initialisation.
    static std::string title = "Kestrune";
    return title;
}
}  // namespace

const std::string& AppTitle() { return Title(); }
void SetAppTitle(const std::string& title) { Title() = title; }

void ReportError(Prompts& prompts, const std::string& what) { prompts.ErrorReport(AppTitle(), ErrorReportText(what)); }

void Guarded(Prompts& prompts, const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        // Only errors derived from std::exception are reported here; anything else thrown passes
        // on to the caller.
        ReportError(prompts, e.what());
    }
}

}  // namespace kr
