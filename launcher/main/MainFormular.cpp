// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainFormular.h"

#include "About.h"
#include "ChoiceItems.h"
#include "ClientConfig.h"
#include "Composer.h"
#include "ControlRules.h"
#include "Dialog.h"
#include "Factories.h"
#include "GameOptions.h"
#include "Globals.h"
#include "Guard.h"
#include "LaunchOptions.h"
#include "Marquee.h"
#include "NormalGameConfig.h"
#include "PatchTools.h"
#include "Pictures.h"
#include "ProjectInfo.h"
#include "ServerDialog.h"
#include "StoredCommand.h"
#include "TextConversion.h"
#include "regunit.h"
#include "TrayIcon.h"
#include "platform/files.h"
#include "text.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

TMainForm::TMainForm(kr::Prompts& prompts, kr::OutsidePrograms& outside, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      prompts_(prompts),
      outside_(outside) {
    setObjectName("MainForm");
    setWindowTitle("Kestrune, Version " KR_KESTRUNE_VERSION);
    setFixedSize(kr::UnitsX(512), kr::UnitsY(338));

    // The logo, framed by a bevel that lies over it and carries the credit.
    ViewImage = kr::Place(new QLabel(this), 432, 4, 72, 80);
    ViewImage->setObjectName("ViewImage");
    ViewImage->setScaledContents(true);  // the pictures fill the area, larger with a larger font
    Bevel1 = kr::Place(new QFrame(this), 431, 3, 74, 82);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Bevel1->setToolTip("Logo drawn for Kestrune by its own painter code");
    Bevel1->raise();

    GroupBox1 = kr::MakeGroup(this, "GroupBox1", "Maps to include", 2, 4, 257, 81);
    LevelEdit = kr::MakeEdit(GroupBox1, "LevelEdit", 4, 20, 245, 21);
    Label1 = kr::Place(new QLabel("Type in the Map(s) you want to use (e.g.: DM1 for Deathmatch Arena 1)", GroupBox1),
                       4, 44, 196, 26);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    kr::NarrowToFit(Label1);
    SpeedButton5 = kr::MakeSpeed(GroupBox1, "SpeedButton5", "Select maps to include", 224, 48, 25, 25);
    kr::SetGlyph(SpeedButton5, kr::Glyph::Maps);
    SpeedButton11 = kr::MakeSpeed(GroupBox1, "SpeedButton11", "Play or record a demo", 200, 49, 23, 23);
    kr::SetGlyph(SpeedButton11, kr::Glyph::Demos);

    GroupBox2 = kr::MakeGroup(this, "GroupBox2", "Directory of Patch to include", 2, 88, 257, 69);
    PatchPath = kr::MakeEdit(GroupBox2, "PatchPath", 4, 16, 245, 21);
    // No command line can give the game a double quote, and a '+' would start
    // a console command of its own (see ConsoleWords.h): the field takes neither.
    PatchPath->setValidator(new QRegularExpressionValidator(QRegularExpression(R"([^"+]*)"), PatchPath));
    SpeedButton8 = kr::MakeSpeed(GroupBox2, "SpeedButton8", "Edit/Create autoexec.cfg file of Patch", 4, 40);
    SpeedButton9 = kr::MakeSpeed(GroupBox2, "SpeedButton9", "Edit/Create config.cfg file of Patch", 28, 40);
    SpeedButton10 = kr::MakeSpeed(GroupBox2, "SpeedButton10", "Launch Windows Explorer for this Path", 52, 40);
    SpeedButton7 = kr::MakeSpeed(GroupBox2, "SpeedButton7", "View Documents of Patch Path", 76, 40);
    SpeedButton6 = kr::MakeSpeed(GroupBox2, "SpeedButton6", "Choose Path of Patch to include", 224, 40);
    kr::SetGlyph(SpeedButton8, kr::Glyph::EditAutoexec);
    kr::SetGlyph(SpeedButton9, kr::Glyph::EditConfig);
    kr::SetGlyph(SpeedButton10, kr::Glyph::Explorer);
    kr::SetGlyph(SpeedButton7, kr::Glyph::ViewDocs);
    kr::SetGlyph(SpeedButton6, kr::Glyph::ChoosePath);

    GroupBox3 = kr::MakeGroup(this, "GroupBox3", "Type of Game", 264, 4, 161, 81);
    GameType = kr::MakeDropDown(GroupBox3, "GameType", kr::ChoiceItems(kr::Row(kr::Value::GameType).items), 8, 20, 145);
    Properties = kr::MakeButton(GroupBox3, "Properties", "configure gametype", 8, 44, 145, 25);

    GroupBox4 = kr::MakeGroup(this, "GroupBox4", "Additional Parameters", 2, 160, 257, 61);
    Label2 = kr::MakeLabel(GroupBox4, "Label2", "Use this space to tell Quake extra parameters:", 8, 16);
    Parameters = kr::MakeEdit(GroupBox4, "Parameters", 4, 32, 145, 21);
    Button7 = kr::MakeButton(GroupBox4, "Button7", "Game options ...", 152, 30, 97, 25);

    GroupBox5 = kr::MakeGroup(this, "GroupBox5", "Display Properities", 264, 160, 245, 61);
    Label3 = kr::MakeLabel(GroupBox5, "Label3", "Resolution:", 8, 16);
    Label4 = kr::MakeLabel(GroupBox5, "Label4", "Bits per Pixel:", 152, 16);
    ResSelect =
        kr::MakeDropDown(GroupBox5, "ResSelect", kr::ChoiceItems(kr::Row(kr::Value::Resolution).items), 8, 32, 133);
    BPPSelect =
        kr::MakeDropDown(GroupBox5, "BPPSelect", kr::ChoiceItems(kr::Row(kr::Value::BitsPerPixel).items), 152, 32, 77);

    GroupBox6 = kr::MakeGroup(this, "GroupBox6", "Additional programs", 264, 88, 245, 69);
    Prg1 = kr::MakeSpeed(GroupBox6, "Prg1", "", 8, 26, 25, 25);
    Prg2 = kr::MakeSpeed(GroupBox6, "Prg2", "", 32, 26, 25, 25);
    Prg3 = kr::MakeSpeed(GroupBox6, "Prg3", "", 56, 26, 25, 25);
    Prg4 = kr::MakeSpeed(GroupBox6, "Prg4", "", 80, 26, 25, 25);
    Prg5 = kr::MakeSpeed(GroupBox6, "Prg5", "", 104, 26, 25, 25);
    for (int k = 0; k < 5; ++k) ProgramButtonsOnForm()[k]->setProperty("Tag", k);
    Button5 = kr::MakeButton(GroupBox6, "Button5", "Setup Buttons", 136, 26, 101, 25);

    GroupBox7 = kr::MakeGroup(this, "GroupBox7", "Configuration", 2, 224, 257, 65);
    ConfigSelect = kr::MakeNameList(GroupBox7, "ConfigSelect", 8, 14, 245);
    SpeedButton4 = kr::MakeSpeed(GroupBox7, "SpeedButton4", "Copy", 156, 36);
    SpeedButton3 = kr::MakeSpeed(GroupBox7, "SpeedButton3", "New", 180, 36);
    SpeedButton2 = kr::MakeSpeed(GroupBox7, "SpeedButton2", "Rename", 204, 36);
    SpeedButton1 = kr::MakeSpeed(GroupBox7, "SpeedButton1", "Delete", 228, 36);
    kr::SetGlyph(SpeedButton4, kr::Glyph::Copy);
    kr::SetGlyph(SpeedButton3, kr::Glyph::New);
    kr::SetGlyph(SpeedButton2, kr::Glyph::Rename);
    kr::SetGlyph(SpeedButton1, kr::Glyph::Delete);

    GroupBox8 = kr::MakeGroup(this, "GroupBox8", "Special", 264, 224, 245, 65);
    NoCD = kr::MakeCheck(GroupBox8, "NoCD", "NO CD Audio", 8, 20);
    NOJoy = kr::MakeCheck(GroupBox8, "NOJoy", "NO Joystick", 8, 40);
    NOSound = kr::MakeCheck(GroupBox8, "NOSound", "NO Sound", 104, 20);
    Bevel2 = kr::Place(new kr::LeftLineBevel(GroupBox8), 96, 8, 9, 53);
    Bevel2->setObjectName("Bevel2");
    Label5 = kr::MakeLabel(GroupBox8, "Label5", "Sound Quality:", 104, 40);
    SndQuality =
        kr::MakeDropDown(GroupBox8, "SndQuality", kr::ChoiceItems(kr::Row(kr::Value::SoundQuality).items), 176, 36, 65);

    CancelBtn = kr::MakeButton(this, "CancelBtn", "Quit", 2, 292, 98, 25);
    Button4 = kr::MakeButton(this, "Button4", "About", 104, 292, 98, 25);
    Config = kr::MakeButton(this, "Config", "Set Quake Exe", 206, 292, 98, 25);
    Button6 = kr::MakeButton(this, "Button6", "Set Quake Path", 308, 292, 98, 25);
    Launch = kr::MakeButton(this, "Launch", "Launch Quake!!!", 410, 292, 98, 25);

    // The status bar: one simple text in a fixed-pitch font, no size grip, in
    // the desktop's text colour (black on a light scheme).
    Exec = kr::Place(new QLabel(this), 0, 319, 512, 19);
    Exec->setObjectName("Exec");
    Exec->setTextFormat(Qt::PlainText);
    Exec->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Exec->setIndent(2);
    Exec->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    FrameTimer = new QTimer(this);
    FrameTimer->setObjectName("FrameTimer");
    FrameTimer->setInterval(60);

    // A person's actions; changes made by code go through the control rules.
    kr::OnEdit(prompts_, LevelEdit, this, &TMainForm::PatchPathChange);
    kr::OnEdit(prompts_, PatchPath, this, &TMainForm::PatchPathChange);
    connect(PatchPath, &QLineEdit::inputRejected, this, [this] { RunGuarded(&TMainForm::PatchPathInputRejected); });
    kr::OnEdit(prompts_, Parameters, this, &TMainForm::PatchPathChange);
    kr::OnSelect(prompts_, GameType, this, &TMainForm::GameTypeChange);
    kr::OnSelect(prompts_, ResSelect, this, &TMainForm::ResSelectChange);
    kr::OnSelect(prompts_, BPPSelect, this, &TMainForm::ResSelectChange);
    kr::OnSelect(prompts_, SndQuality, this, &TMainForm::ResSelectChange);
    kr::OnClick(prompts_, NoCD, this, &TMainForm::ResSelectChange);
    kr::OnClick(prompts_, NOJoy, this, &TMainForm::ResSelectChange);
    kr::OnClick(prompts_, NOSound, this, &TMainForm::NOSoundClick);
    kr::OnClick(prompts_, Properties, this, &TMainForm::PropertiesClick);
    kr::OnClick(prompts_, Button7, this, &TMainForm::Button7Click);
    kr::OnClick(prompts_, CancelBtn, this, &TMainForm::CancelBtnClick);
    kr::OnClick(prompts_, Button4, this, &TMainForm::Button4Click);
    kr::OnClick(prompts_, Config, this, &TMainForm::ConfigClick);
    kr::OnClick(prompts_, Button6, this, &TMainForm::Button6Click);
    kr::OnClick(prompts_, Launch, this, &TMainForm::LaunchClick);
    kr::OnSelect(prompts_, ConfigSelect, this, &TMainForm::ConfigSelectChange);
    kr::OnClick(prompts_, SpeedButton3, this, &TMainForm::Button3Click);
    kr::OnClick(prompts_, SpeedButton4, this, &TMainForm::SpeedButton4Click);
    kr::OnClick(prompts_, SpeedButton2, this, &TMainForm::Button2Click);
    kr::OnClick(prompts_, SpeedButton1, this, &TMainForm::Button1Click);
    ConnectPatchTools();
    ConnectProgramButtons();
    ConnectTray();
    ConnectCommandLineTools();
    ConnectPacks();
    RunGuarded(&TMainForm::FormCreate);
}

std::array<QToolButton*, 5> TMainForm::ProgramButtonsOnForm() const { return {Prg1, Prg2, Prg3, Prg4, Prg5}; }

void TMainForm::RunGuarded(void (TMainForm::*handler)()) {
    kr::Guarded(prompts_, [this, handler] { (this->*handler)(); });
}

void TMainForm::Inform(const std::string& text) {
    prompts_.MessageDlg(text, kr::MsgKind::Information, kr::MsgButtons::Ok);
}

// ---------------------------------------------------------------------------
// Window life

void TMainForm::FormCreate() {
    kr::LauncherState& state = kr::State();
    state.Frame = {};  // the first logo picture, the marquee off at its start
    state.SettingsReady = false;
    FrameTimer->start();
    TrayIcon1->CreateTrayItems();  // a minimise hides to the tray: see ConnectTray
}

void TMainForm::showEvent(QShowEvent* event) {
    if (!centred_) {
        centred_ = true;
        kr::CentreOnScreen(this);
    }
    QWidget::showEvent(event);
    ScheduleStartup();
}

bool TMainForm::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) ScheduleStartup();
    return QWidget::event(event);
}

// Start-up runs from the message loop once the window is on the screen, so
// the window stands behind the messages and dialogs of the first start.
void TMainForm::ScheduleStartup() {
    if (startupScheduled_) return;
    startupScheduled_ = true;
    QTimer::singleShot(0, this, [this] { FirstActivation(); });
}

void TMainForm::FirstActivation() {
    if (startupDone_) return;
    startupDone_ = true;
    startupScheduled_ = true;
    FitStatusBarFont();
    RunGuarded(&TMainForm::FormActivate);
    RunGuarded(&TMainForm::InstallPendingPack);
}

// The marquee's 63 characters fill the bar's width. The bar shows nothing
// before start-up composes its first line, so the fixed-pitch font (loaded at
// two or three sizes to find the fitting one) is measured then, after the
// window is on the screen.
void TMainForm::FitStatusBarFont() {
    const int indent = Exec->indent();
    Exec->setFont(kr::FixedPitchFontFilling(kr::MarqueeWidth, Exec->contentsRect().size() - QSize(2 * indent, 0)));
}

void TMainForm::closeEvent(QCloseEvent* event) {
    RunGuarded(&TMainForm::FormClose);
    event->accept();
}

void TMainForm::FormClose() {
    FrameTimer->stop();
    SaveMainSettingsIfLoaded();
    TrayIcon1->ReleaseTrayItems();
}

void TMainForm::CancelBtnClick() {
    SaveMainSettingsIfLoaded();
    // Ends the message loop without closing the window, so FormClose does not run.
    QCoreApplication::exit(0);
}

void TMainForm::Button4Click() { prompts_.ShowModal(*kr::Forms().AboutForm); }

// ---------------------------------------------------------------------------
// Control changes

void TMainForm::NOSoundClick() {
    const bool off = NOSound->isChecked();
    SndQuality->setEnabled(!off);
    const QPalette standard = QApplication::palette();
    const QColor colour =
        off ? standard.color(QPalette::Button) : standard.color(QPalette::Base);  // clBtnFace : clWindow
    QPalette palette = SndQuality->palette();
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Button, colour);
    SndQuality->setPalette(palette);
    ComposeCommandLine();
}

void TMainForm::PatchPathChange() {
    ComposeCommandLine();
    EnablePatchButtons(!PatchPath->text().isEmpty());
}

// A double quote typed or pasted into the patch field: refused, and said where it was typed.
void TMainForm::PatchPathInputRejected() {
    QToolTip::showText(PatchPath->mapToGlobal(QPoint(0, PatchPath->height())),
                       "A double quote cannot be passed to the game: the patch directory takes none.", PatchPath);
}

void TMainForm::EnablePatchButtons(bool enabled) {
    SpeedButton7->setEnabled(enabled);
    SpeedButton8->setEnabled(enabled);
    SpeedButton9->setEnabled(enabled);
    SpeedButton10->setEnabled(enabled);
}

void TMainForm::GameTypeChange() { ComposeCommandLine(); }

void TMainForm::ResSelectChange() { ComposeCommandLine(); }

// "configure gametype": the dialog of the selected game type. The client and
// server dialogs store their values on OK and bring the stored ones back
// otherwise; the normal-game dialog's result is not used. Without a game type
// no dialog opens.
void TMainForm::PropertiesClick() {
    kr::LauncherForms& forms = kr::Forms();
    switch (GameType->currentIndex()) {
    case 0:
        prompts_.ShowModal(*forms.NormalGame);
        break;
    case 1: {
        TClientForm& client = *forms.ClientForm;
        client.JoinChosen = false;
        if (prompts_.ShowModal(client) == kr::mrOk) SaveSettings(kr::Holder::Client);
        else LoadSettings(kr::Holder::Client);
        if (client.JoinChosen) {  // the server browser's Join: launch there
            client.JoinChosen = false;
            LaunchClick();
            return;
        }
        break;
    }
    case 2: {
        // Ok writes the script, then the values are stored: a store that
        // refuses them puts the script back as it was.
        TServerConfig& server = *forms.ServerConfig;
        if (prompts_.ShowModal(server) != kr::mrOk) {
            LoadSettings(kr::Holder::Server);
            break;
        }
        bool kept = false;
        try {
            kept = SaveSettings(kr::Holder::Server);
        } catch (...) {
            server.PutScriptBack();
            throw;
        }
        if (!kept) server.PutScriptBack();
        break;
    }
    default:
        break;
    }
    ComposeCommandLine();
}

// "Game options ...": the skill and the saved game, with the saves of the
// folder the engine loads them from. Ok stores the dialog's values, Cancel
// brings the stored ones back. A patch path outside the game directory has no
// saves to offer.
void TMainForm::Button7Click() {
    TGameOptions& options = *kr::Forms().GameOptions;
    const std::string gameDir = kr::GameDir();
    const std::string subPath = kr::Text(PatchPath);
    std::optional<std::string> patchDir;
    if (!subPath.empty()) {
        if (const auto named = kr::PatchDirectory(gameDir, subPath))
            patchDir = kr::platform::FindPath(*named).value_or(*named);
    }
    if (subPath.empty() || patchDir) options.ShowSavedGames(kr::ListSavedGames(gameDir, patchDir));
    else options.ShowSavedGames({});
    if (prompts_.ShowModal(options) == kr::mrOk) SaveSettings(kr::Holder::Game);
    else LoadSettings(kr::Holder::Game);
    ComposeCommandLine();
}

// ---------------------------------------------------------------------------
// The command line

// What the composer reads: the values of the controls (this window's and the
// dialogs'), with GameExeName, and the size of the screen the game opens on
// (the primary one) in its own pixels, for the item "Desktop size".
kr::CommandInputs TMainForm::CommandInputsFromControls() {
    kr::CommandInputs in = kr::CommandInputsOf(ValuesOfControls());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize size = screen->size() * screen->devicePixelRatio();
        in.Desktop = {size.width(), size.height()};
    }
    return in;
}

void TMainForm::ComposeCommandLine() {
    kr::LauncherState& state = kr::State();
    if (!state.SettingsReady) return;
    kr::CommandInputs in = CommandInputsFromControls();
    in.PlayDemo = state.PlayDemo;
    in.RecordDemo = state.RecordDemo;
    state.Wrapper = kr::LaunchWrapperOf(in);
    // A failed number leaves the line built so far and stops the caller too;
    // a list without a choice (a stored position outside it) is named.
    try {
        kr::BuildCommandLine(in, state.CommandLine);
    } catch (const kr::Error&) {
        const std::string problem = kr::UnselectedValueProblem(in, state.ConfigKeyPath);
        if (problem.empty()) throw;
        throw kr::Error(problem);
    }
    const std::string shown = kr::ShownCommandLine();
    if (kr::Characters(shown).size() < kr::MarqueeThreshold) {
        state.Frame.MarqueeActive = false;
        state.Frame.MarqueePos = 1;
        Exec->setText(kr::FromLocal(shown));
    } else {
        state.Frame.MarqueeActive = true;  // the marquee shows it from its next step on
    }
}
