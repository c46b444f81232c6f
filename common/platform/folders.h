// SPDX-License-Identifier: GPL-3.0-or-later
// The user's folders on this system: where settings, desktop entries, logs and
// the running Kestrune's socket go. On Linux they follow the XDG variables; on
// Windows there are none of these (the settings are the registry, the
// launcher's files lie beside its program) and each is empty.
#pragma once

#include <string>

namespace kr::platform {

// The settings folder: $XDG_CONFIG_HOME when it is not empty, else
// $HOME/.config ("./.config" without HOME).
std::string ConfigHome();

// The data folder: $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share ("/.local/share" without HOME).
std::string DataHome();

// The state folder (logs and the like): $XDG_STATE_HOME when it is an
// absolute path, else $HOME/.local/state ("/.local/state" without HOME).
std::string StateHome();

// The user's runtime folder, which only the user can enter: $XDG_RUNTIME_DIR
// when it names a directory of ours with mode 0700 (not a link), else
// "runtime-<user>" in the temporary folder ($TMPDIR or /tmp, links resolved)
// on the same terms; else the temporary folder itself. A runtime folder that
// is missing is made with mode 0700 (its parent must exist).
std::string RuntimeFolder();

}  // namespace kr::platform
