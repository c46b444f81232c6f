#include "Globals.h"

namespace kr {

LauncherState& State() {
    static LauncherState state;
    return state;
}

LauncherForms& Forms() {
    static LauncherForms forms;
    return forms;
}

}  // namespace kr
