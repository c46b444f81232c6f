// SPDX-License-Identifier: GPL-3.0-or-later
// What both programs' commands answer before their own work: --help and
// --version, written to standard output and returned from (Qt's showHelp and
// showVersion end the program from inside, which under Windows left the text
// unwritten); --help-all is Qt's own.
#pragma once

#include <QCommandLineParser>
#include <QStringList>
#include <optional>

namespace kr {

// The exit status when the parsed arguments ask for help or the version
// (the answer written), nullopt otherwise.
std::optional<int> AnswerHelpOrVersion(QCommandLineParser& parser, const QStringList& arguments);

}  // namespace kr
