// Everything that waits for a person: message dialogs, the general error report,
// the folder browser, the file-open dialog and modal windows. The windows get a
// Prompts at construction; tests pass a script instead of the Qt dialogs.
#pragma once

#include <string>

class QDialog;

namespace kr {

// Modal results, with the values the windows rely on.
enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

enum class MsgKind { Information, Confirmation, Error };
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
    virtual std::string OpenFile(const std::string& title, const std::string& filter,
                                 const std::string& startDir) = 0;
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

}  // namespace kr
