// SPDX-License-Identifier: GPL-3.0-or-later
#include "CheckCommand.h"

#include "ProjectInfo.h"
#include "Repair.h"
#include "regunit.h"
#include "text.h"

#include <QCommandLineParser>
#include "CommandAnswers.h"

#include <QCoreApplication>

#include <iostream>

namespace kr::repair {

// Settles the arguments first: wrong use returns 2 before the settings store is set up. The store
// is then made read-only and given a wait limit and a failure hook, all before Diagnose reads it.
// A failure the hook recorded outranks the diagnosis; otherwise the report goes to standard output
// and the finding decides between 0 and 1.
int RunCheckCommand(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("Tamblor");
    QCoreApplication::setApplicationVersion(KR_TAMBLOR_VERSION);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Tamblor checks and repairs Kestrune's settings. Without options it opens its window.");
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption check("check",
                                   "Prints the diagnosis of the settings, as the window shows it, and ends with 0 "
                                   "when they need no repair, 1 when \"Update entries\" would repair them or a "
                                   "configuration is beyond its reach, 2 when the settings file cannot be read. "
                                   "Changes nothing.");
    parser.addOption(check);
    const auto complain = [](const std::string& message) {
        std::cerr << "tamblor: " << message << std::endl;
        return 2;
    };
    // parse() only reports a mistake, where process() would end the program itself with its own
    // status instead of 2.
    if (!parser.parse(QCoreApplication::arguments())) return complain(parser.errorText().toStdString());
    // Answered before the checks below, so --help alone is not refused for lacking --check.
    if (const std::optional<int> answered = AnswerHelpOrVersion(parser, QCoreApplication::arguments()))
        return *answered;
    if (!parser.positionalArguments().isEmpty())
        return complain("unexpected argument '" + parser.positionalArguments().first().toStdString() +
                        "' (see tamblor --help)");
    if (!parser.isSet(check)) return complain("nothing to do (see tamblor --help)");

    OnlyReadStore();  // the check never writes: a read-only store can be checked
    SetStoreWait(CommandStoreWaitMs);
    std::string storeProblem;
    // Keeps the first message only; a later one does not replace it.
    SetStoreFailureHook([&storeProblem](const std::string& message) {
        if (storeProblem.empty()) storeProblem = message;
    });
    const Diagnosis diagnosis = Diagnose();
    const Finding finding = diagnosis.finding;
    // Tested before the finding is used: after a store failure standard output stays empty.
    if (!storeProblem.empty()) {
        std::cerr << "tamblor: " << ErrorReportText(storeProblem) << std::endl;
        return 2;
    }
    std::cout << DiagnosisReport(diagnosis) << std::endl;  // every trouble on a line of its own
    // No tree at all needs no repair: Kestrune's first start creates it.
    const bool sound = (finding == Finding::NoErrors && diagnosis.unrepairable == 0) || finding == Finding::NoEntries;
    return sound ? 0 : 1;
}

}  // namespace kr::repair
