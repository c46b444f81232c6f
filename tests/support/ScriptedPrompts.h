// SPDX-License-Identifier: GPL-3.0-or-later
// A Prompts that answers from a script queued by the test. Each prompt must be
// the next one expected; an unexpected prompt fails the test and throws
// ScriptBroken (not a std::exception, so no handler guard swallows it) to stop
// a loop that would otherwise wait for a person forever.
#pragma once

#include "Prompts.h"

#include <QDialog>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace kr::test {

struct ScriptBroken {
    std::string what;
};

class ScriptedPrompts : public Prompts {
public:
    // A message box with exactly this text, answered with the given button.
    ScriptedPrompts& ExpectMessage(const std::string& text, int answer = mrOk);
    // The general error report; its text must contain the given part.
    ScriptedPrompts& ExpectError(const std::string& part = "");
    ScriptedPrompts& ExpectBrowse(const std::string& answer);
    ScriptedPrompts& ExpectOpenFile(const std::string& answer);
    // A modal window with this objectName; act works the window and returns its result.
    ScriptedPrompts& ExpectModal(const std::string& objectName, std::function<int(QDialog&)> act);

    // True when every expected prompt came.
    bool Done() const { return steps_.empty(); }
    std::size_t Pending() const { return steps_.size(); }

    std::vector<std::string> messages;  // every message text, in order
    std::vector<std::string> errors;    // every error report text, in order
    struct OpenFileSeen {
        std::string title, filter, start;
    };
    std::vector<OpenFileSeen> openFiles;    // every file-open dialog, in order
    std::vector<std::string> browseStarts;  // the folder each folder browser opened in, in order

    int MessageDlg(const std::string& text, MsgKind kind, MsgButtons buttons) override;
    void ErrorReport(const std::string& title, const std::string& text) override;
    std::string BrowseForFolder(const std::string& prompt, const std::string& startDir) override;
    std::string OpenFile(const std::string& title, const std::string& filter, const std::string& startDir) override;
    int ShowModal(QDialog& dialog) override;

private:
    enum class Kind { Message, Error, Browse, OpenFile, Modal };
    struct Step {
        Kind kind;
        std::string text;
        int answer = mrOk;
        std::function<int(QDialog&)> act;
    };
    Step Next(Kind kind, const std::string& seen);
    std::deque<Step> steps_;
};

}  // namespace kr::test
