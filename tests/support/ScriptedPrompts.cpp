// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptedPrompts.h"

#include <gtest/gtest.h>

namespace kr::test {

namespace {
// Plays a script of expected prompts against the ones that really come. The Expect methods queue
// steps and return the script for chaining; each prompt method takes its step through Next, which
// insists on the order, and answers from it. Name is indexed by the numeric value of Kind, so its
// texts must keep that enum's order.
const char* Name(int kind) {
    static const char* names[] = {"message", "error report", "folder browser", "file-open dialog", "modal window"};
    return names[kind];
}
}  // namespace

ScriptedPrompts& ScriptedPrompts::ExpectMessage(const std::string& text, int answer) {
    steps_.push_back({Kind::Message, text, answer, {}});
    return *this;
}
ScriptedPrompts& ScriptedPrompts::ExpectError(const std::string& part) {
    steps_.push_back({Kind::Error, part, mrOk, {}});
    return *this;
}
ScriptedPrompts& ScriptedPrompts::ExpectBrowse(const std::string& answer) {
    steps_.push_back({Kind::Browse, answer, mrOk, {}});
    return *this;
}
ScriptedPrompts& ScriptedPrompts::ExpectOpenFile(const std::string& answer) {
    steps_.push_back({Kind::OpenFile, answer, mrOk, {}});
    return *this;
}
ScriptedPrompts& ScriptedPrompts::ExpectModal(const std::string& objectName, std::function<int(QDialog&)> act) {
    steps_.push_back({Kind::Modal, objectName, mrOk, std::move(act)});
    return *this;
}

// Only the kind is checked here; comparing texts is left to the callers. A wrong or missing step
// has no usable answer, so the test is marked failed and the exception ends the call.
ScriptedPrompts::Step ScriptedPrompts::Next(Kind kind, const std::string& seen) {
    if (steps_.empty() || steps_.front().kind != kind) {
        const std::string expected = steps_.empty() ? "nothing" : Name(static_cast<int>(steps_.front().kind));
        ADD_FAILURE() << "unexpected " << Name(static_cast<int>(kind)) << " (" << seen << "); expected " << expected;
        throw ScriptBroken{seen};
    }
    Step step = std::move(steps_.front());
    steps_.pop_front();
    return step;
}

int ScriptedPrompts::MessageDlg(const std::string& text, MsgKind, MsgButtons) {
    // Stored before Next, which may throw, so that an unexpected message is recorded too.
    messages.push_back(text);
    Step step = Next(Kind::Message, text);
    // A different text fails the test but still gets the scripted answer, so the run goes on.
    EXPECT_EQ(step.text, text);
    return step.answer;
}

void ScriptedPrompts::ErrorReport(const std::string& title, const std::string& text) {
    errors.push_back(text);
    Step step = Next(Kind::Error, text);
    EXPECT_FALSE(title.empty());
    // Part of the report is enough to match, unlike a message, whose whole text must agree.
    EXPECT_NE(text.find(step.text), std::string::npos) << "error report: " << text;
}

std::string ScriptedPrompts::BrowseForFolder(const std::string& prompt, const std::string& startDir) {
    browseStarts.push_back(startDir);
    return Next(Kind::Browse, prompt).text;
}

std::string ScriptedPrompts::OpenFile(const std::string& title, const std::string& filter, const std::string& start) {
    openFiles.push_back({title, filter, start});
    return Next(Kind::OpenFile, title).text;
}

int ScriptedPrompts::ShowModal(QDialog& dialog) {
    const std::string name = dialog.objectName().toStdString();
    Step step = Next(Kind::Modal, name);
    EXPECT_EQ(step.text, name);
    // A step without an act leaves the dialog unworked and answers as if it were cancelled.
    return step.act ? step.act(dialog) : mrCancel;
}

}  // namespace kr::test
