// SPDX-License-Identifier: GPL-3.0-or-later
// Everything that waits for a person: message dialogs, the general error report,
// the folder browser, the file-open dialog and modal windows. The windows get a
// Prompts at construction; tests pass a script instead of the Qt dialogs.
#pragma once

#include <string>

class QDialog;
class QFileDialog;

namespace kr {

// Modal results, with the values the windows rely on.
enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

enum class MsgKind { Information, Confirmation, Error };

// The file-open dialog's filter of programs: on Linux it shows the files we
// may execute, whatever their names; on Windows the *.exe files.
#ifdef _WIN32
inline constexpr const char* ExecutableFilesFilter = "Executable Files (*.exe)";
#else
inline constexpr const char* ExecutableFilesFilter = "Executable Files (*)";
#endif
enum class MsgButtons { Ok, YesNo };

class Prompts {
public:
    virtual ~Prompts() = default;
    // A message dialog; returns the pressed button (mrOk, mrYes, mrNo).
    virtual int MessageDlg(const std::string& text, MsgKind kind, MsgButtons buttons) = 0;
    // The general error report: a box with the application title, the text, an error icon and OK.
    virtual void ErrorReport(const std::string& title, const std::string& text) = 0;
    // The folder browser, opened in startDir; the chosen folder's full path,
    // or "" when cancelled.
    virtual std::string BrowseForFolder(const std::string& prompt, const std::string& startDir) = 0;
    // The file-open dialog; the chosen file's full path, or "" when cancelled.
    // startDir may name a file, which is then preselected.
    virtual std::string OpenFile(const std::string& title, const std::string& filter, const std::string& startDir) = 0;
    // Shows a window modally and returns its modal result.
    virtual int ShowModal(QDialog& dialog) = 0;
};

// The real prompts: Qt's dialogs, parented to the active window.
class QtPrompts : public Prompts {
public:
    int MessageDlg(const std::string& text, MsgKind kind, MsgButtons buttons) override;
    void ErrorReport(const std::string& title, const std::string& text) override;
    std::string BrowseForFolder(const std::string& prompt, const std::string& startDir) override;
    std::string OpenFile(const std::string& title, const std::string& filter, const std::string& startDir) override;
    int ShowModal(QDialog& dialog) override;
};

// While the executable files' filter is selected, the dialog lists the
// folders and only those files we may execute (the real prompts use it).
void ShowExecutablesForTheirFilter(QFileDialog& dialog);

}  // namespace kr
