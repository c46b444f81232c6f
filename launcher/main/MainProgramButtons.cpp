// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: the five program buttons and their setup dialog.
#include "MainFormular.h"

#include "Pictures.h"

#include "ButtonIcons.h"
#include "ButtonsFile.h"
#include "Globals.h"
#include "Guard.h"
#include "SetupButtons.h"
#include "TextConversion.h"
#include "platform/files.h"
#include "text.h"

#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

void TMainForm::ConnectProgramButtons() {
    for (QToolButton* button : ProgramButtonsOnForm()) {
        button->setIconSize(QSize(kr::GlyphSize, kr::GlyphSize));
        connect(button, &QToolButton::clicked, this,
                [this, button] { kr::Guarded(prompts_, [this, button] { Prg1Click(button); }); });
    }
    kr::OnClick(prompts_, Button5, this, &TMainForm::Button5Click);
}

// A button starts its program once at a time; other buttons do not count.
void TMainForm::Prg1Click(QToolButton* sender) {
    const int k = sender->property("Tag").toInt();
    if (k < 0 || k >= static_cast<int>(ProgramHandles.size())) return;
    long long& handle = ProgramHandles[static_cast<std::size_t>(k)];
    if (handle != 0 && outside_.StillRunning(handle)) {
        Inform("You can only run an application once.");
        return;
    }
    const std::string& command = ProgramButtons[static_cast<std::size_t>(k)].ExecFile;
    // A cut command line would start something else than the player asked for.
    if (command.size() > kr::MaxSystemText) {
        Inform("The command line of this button is longer than " + std::to_string(kr::MaxSystemText) +
               " characters, so it is not started.");
        return;
    }
    long long started = 0;
    handle = outside_.StartProgram(command, started) ? started : 0;
    if (handle == 0)
        throw kr::Error("The program of this button could not be started: \"" + command +
                        "\" names no program that can be run");
}

// "Setup Buttons": OK keeps the edits in the buttons file, anything else
// brings back the file's records.
void TMainForm::Button5Click() {
    TEditButtons& dialog = *kr::Forms().EditButtons;
    if (prompts_.ShowModal(dialog) == kr::mrOk) kr::SaveButtonsFile(dialog.ProgramButtons);
    else kr::LoadButtonsFile(dialog.ProgramButtons);
    UpdateProgramButtons();
}

// A button with a glyph file shows it. A shown button without one is never
// left empty (it could not be seen): it shows its icon source's icon, else
// the generic icon for programs. On a screen of more than one pixel to the
// point, a glyph file's icon source is read again for its larger picture
// (where it cannot be read, the glyph file alone is shown).
void TMainForm::LoadButtonGlyphs() {
    const auto buttons = ProgramButtonsOnForm();
    const bool dense = kr::ScreenPixelRatio() > 1.0;
    for (std::size_t k = 0; k < buttons.size(); ++k) {
        const std::string path = kr::GlyphFilePath(static_cast<int>(k));
        const kr::ProgramButton& record = ProgramButtons[k];
        QImage glyph;
        if (kr::platform::IsRegularFile(path) && glyph.load(kr::FromLocal(path), "BMP")) {
            std::optional<kr::RgbaImage> preview;
            try {
                if (dense && !record.IconSource.empty()) preview = kr::ExtractIcon(record.IconSource, record.IconIndex);
            } catch (const kr::Error&) {
            }
            buttons[k]->setIcon(kr::ProgramGlyphIcon(glyph, preview, true));
            continue;
        }
        if (!record.Active || !buttons[k]->icon().isNull()) continue;
        const auto source = kr::ExtractIcon(record.IconSource, record.IconIndex);
        const kr::RgbaImage preview = source ? *source : kr::GenericProgramIcon();
        buttons[k]->setIcon(kr::ProgramGlyphIcon(kr::ToQImage(kr::GlyphFromPreview(preview)), preview, false));
    }
}
