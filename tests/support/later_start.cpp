// SPDX-License-Identifier: GPL-3.0-or-later
// What a later start of Kestrune sends the running one, in a process of its
// own: later_start NAME [FILE] asks the Kestrune listening under NAME to come
// to the front and to install FILE. Its status: 0 handed over, 1 shown only,
// 2 nobody there.
#include "platform/instance.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: later_start NAME [FILE]\n";
        return 3;
    }
    switch (kr::platform::AskToShow(argv[1], argc == 3 ? argv[2] : std::string())) {
    case kr::platform::Asked::Handed:
        return 0;
    case kr::platform::Asked::ShownOnly:
        return 1;
    case kr::platform::Asked::Nobody:
        return 2;
    }
    return 3;
}
