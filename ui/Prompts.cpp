// SPDX-License-Identifier: GPL-3.0-or-later
#include "Prompts.h"

#include "TextConversion.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace kr {

// Blocks until the box is closed. With no active window the parent is null and the box stands on
// its own.
int QtPrompts::MessageDlg(const std::string& text, MsgKind kind, MsgButtons buttons) {
    QMessageBox box(QApplication::activeWindow());
    switch (kind) {
    case MsgKind::Information:
        box.setIcon(QMessageBox::Information);
        box.setWindowTitle("Information");
        break;
    case MsgKind::Confirmation:
        box.setIcon(QMessageBox::Question);
        box.setWindowTitle("Confirm");
        break;
    case MsgKind::Error:
        box.setIcon(QMessageBox::Critical);
        box.setWindowTitle("Error");
        break;
    }
    box.setText(FromLocal(text));
    if (buttons == MsgButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Escape or closing the window counts as No, so only a pressed Yes gives mrYes.
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? mrYes : mrNo;
    }
    box.setStandardButtons(QMessageBox::Ok);
    // The result is not needed: however the box is closed, the answer is mrOk.
    box.exec();
    return mrOk;
}

void QtPrompts::ErrorReport(const std::string& title, const std::string& text) {
    QMessageBox box(QMessageBox::Critical, FromLocal(title), FromLocal(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

std::string QtPrompts::BrowseForFolder(const std::string& prompt, const std::string& startDir) {
    // Cancelling gives an empty string, which passes through both conversions still empty.
    const QString dir =
        QFileDialog::getExistingDirectory(QApplication::activeWindow(), FromLocal(prompt), FromLocal(startDir));
    return ToLocal(QDir::toNativeSeparators(dir));  // Qt's dialogs give '/' on Windows too
}

std::string QtPrompts::OpenFile(const std::string& title, const std::string& filter, const std::string& startDir) {
    QFileDialog dialog(QApplication::activeWindow(), FromLocal(title), FromLocal(startDir), FromLocal(filter));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Has to come before exec, so the first listing already follows the selected filter.
    ShowExecutablesForTheirFilter(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return "";
    return ToLocal(QDir::toNativeSeparators(dialog.selectedFiles().front()));
}

void ShowExecutablesForTheirFilter(QFileDialog& dialog) {
    // Builds the whole filter set anew at each call, so Executable drops out again when another
    // filter is chosen. AllDirs keeps folders listed whatever the name filter says.
    const auto apply = [&dialog](const QString& selected) {
        QDir::Filters filters = QDir::AllDirs | QDir::Files | QDir::Drives | QDir::NoDotAndDotDot;
        // The entry must match the constant's whole text; a filter worded differently lists all
        // files.
        if (selected == QLatin1String(ExecutableFilesFilter)) filters |= QDir::Executable;
        dialog.setFilter(filters);
    };
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, apply);
    // filterSelected reports only later choices, so the filter selected at the start is applied by
    // hand.
    apply(dialog.selectedNameFilter());
}

// The result is the code the dialog ends with: accept() gives 1, which equals mrOk, but reject()
// gives 0, which is mrNone and not mrCancel. A dialog returns the other values by passing them to
// done().
int QtPrompts::ShowModal(QDialog& dialog) { return dialog.exec(); }

}  // namespace kr
