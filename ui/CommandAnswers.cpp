// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandAnswers.h"

#include <QCoreApplication>
#include <iostream>

namespace kr {

// The parser must already have parsed the arguments, as isSet reads that result; help is tested
// first, so --help with --version prints only the help.
std::optional<int> AnswerHelpOrVersion(QCommandLineParser& parser, const QStringList& arguments) {
    if (parser.isSet("help")) {
        std::cout << parser.helpText().toStdString() << std::flush;
        return 0;
    }
    // process() parses afresh, hence the arguments passed beside the parser.
    if (parser.isSet("help-all")) parser.process(arguments);  // shows it and ends
    if (parser.isSet("version")) {
        std::cout << QCoreApplication::applicationName().toStdString() << ' '
                  << QCoreApplication::applicationVersion().toStdString() << std::endl;
        return 0;
    }
    return std::nullopt;
}

}  // namespace kr
