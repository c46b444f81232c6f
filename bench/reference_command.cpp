// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of a command's start: a bare QCoreApplication that starts and
// ends. kestrune --list and tamblor --check are measured against it
// (bench/command_cpu.sh).
#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    return 0;
}
