#include "Globals.h"

namespace kr {

LauncherState& State() {
    static LauncherState state;
    return state;
}

}  // namespace kr
