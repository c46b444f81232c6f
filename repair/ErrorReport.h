// Tamblor's general error report: a message box titled "Tamblor" with the
// error's text (a full stop added when it has none), an error icon and OK.
#pragma once

#include <functional>
#include <string>

namespace kr::repair {

inline const std::string AppTitle = "Tamblor";

// Shows the report and waits for OK.
void ShowErrorReport(const std::string& what);

// Runs a handler; an error it throws ends it and is shown by the report.
void Guarded(const std::function<void()>& handler);

}  // namespace kr::repair
