/*
 * Builds the launcher's main window, keeps its controls in step with one stored configuration and
 * starts the game from them. The user's actions reach their handlers through RunGuarded, and
 * ComposeCommandLine turns the controls into the command line held in the shared state. Start-up
 * runs once from the message loop, loads the stored settings or asks for the first ones, and sets
 * SettingsReady at its end; before that, composing and the saves on quit, close and launch do
 * nothing. ConfigKeyPath names the key being loaded and saved, so a switch of configuration must
 * save first, then move the key, then load.
 */
#include "MainFormular.h"

#include "About.h"
#include "BrowseFolder.h"
#include "ClientConfig.h"
#include "Composer.h"
#include "ConfigNames.h"
#include "Controls.h"
#include "EditConfiguration.h"
#include "GameTypeDialogs.h"
#include "Globals.h"
#include "PlayerSetup.h"
#include "ServerDialog.h"
#include "SetupButtons.h"
#include "ViewTXTFile.h"
#include "platform/files.h"
#include "platform/process.h"
#include "regunit.h"
#include "text.h"

#include <QApplication>
#include <filesystem>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

namespace {

const RegRoot HKLM = HKEY_LOCAL_MACHINE;

// "SelectedConfig" for the entry now selected: where its name stands in the
// registry's enumeration order, which is how start-up reads it back.
void StoreSelectedConfig(const QComboBox* list) {
    // Position and name both go in, because the list need not follow the enumeration order: a new
    // configuration is appended at the end of the list wherever its key is enumerated.
    WriteRegString(HKLM, kr::RootKeyPath, "SelectedConfig",
                   kr::SelectedConfigValue(list->currentIndex(), kr::Text(list)));
}

// A bevel that shows only its left line (a vertical divider), lowered.
class LeftLineBevel : public QFrame {
public:
    using QFrame::QFrame;

protected:
    // A dark line at x = 0 beside a light one at x = 1 gives the lowered look. QFrame's own
    // painting is not called, so a frame style set on this widget would not show.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(0, 0, 0, height() - 1);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(1, 0, 1, height() - 1);
    }
};

// The glyphs of the speed buttons, 16 x 16, drawn here.
enum class Glyph { Maps, EditAutoexec, EditConfig, Explorer, ViewDocs, ChoosePath, New, Rename, Delete };

// The corner between (9.5, 1.5) and (12.5, 4.5) is cut off, and the two last lines draw the fold
// inside it. The pen and the white brush stay set in the painter, so whatever is drawn over the
// page has to choose its own.
void DrawPage(QPainter& p) {
    p.setPen(QColor(64, 64, 64));
    p.setBrush(Qt::white);
    QPainterPath page;
    page.moveTo(2.5, 1.5);
    page.lineTo(9.5, 1.5);
    page.lineTo(12.5, 4.5);
    page.lineTo(12.5, 14.5);
    page.lineTo(2.5, 14.5);
    page.closeSubpath();
    p.drawPath(page);
    p.drawLine(QPointF(9.5, 1.5), QPointF(9.5, 4.5));
    p.drawLine(QPointF(9.5, 4.5), QPointF(12.5, 4.5));
}

// Both ends are included and the step is 2, so 6 to 12 draws lines at y = 6, 8, 10 and 12.
void DrawLines(QPainter& p, int from, int to) {
    p.setPen(QColor(0, 0, 160));
    for (int y = from; y <= to; y += 2) p.drawLine(4, y, 10, y);
}

void DrawFolder(QPainter& p, bool open) {
    p.setPen(QColor(120, 90, 0));
    p.setBrush(QColor(240, 200, 60));
    p.drawRect(QRectF(1.5, 4.5, 12, 9));
    p.drawRect(QRectF(1.5, 2.5, 5, 2));
    // The open folder is the closed one with a lighter, slanted flap painted over its front, so
    // the flap has to come last.
    if (open) {
        p.setBrush(QColor(255, 230, 120));
        QPolygonF flap;
        flap << QPointF(3.5, 7.5) << QPointF(15.5, 7.5) << QPointF(13.5, 13.5) << QPointF(1.5, 13.5);
        p.drawPolygon(flap);
    }
}

QPixmap DrawGlyph(Glyph glyph) {
    QPixmap pixmap(16, 16);
    // A new QPixmap has undefined content; without this fill the places no glyph paints would show
    // it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    switch (glyph) {
    case Glyph::Maps: {  // a folded map with a route
        p.setPen(QColor(60, 60, 60));
        const QColor panels[] = {QColor(120, 190, 110), QColor(230, 210, 140), QColor(120, 190, 110)};
        for (int i = 0; i < 3; ++i) {
            QPolygonF panel;
            // The panels start at x = 1.5, 6 and 10.5. The outer ones are level from y = 2.5 to
            // 13.5, because 3.5 - (2.5 - 1.5) is 2.5 again. The middle one falls from 1.5 on its
            // left to 3.5 on its right, with its lower edge going from 12.5 to 14.5, and this
            // slant makes the folds visible.
            const double x = 1.5 + i * 4.5;
            const double top = (i % 2 == 0) ? 2.5 : 1.5;
            panel << QPointF(x, top) << QPointF(x + 4.5, 3.5 - (top - 1.5)) << QPointF(x + 4.5, 14.5 - (top - 1.5))
                  << QPointF(x, top + 11);
            p.setBrush(panels[i]);
            p.drawPolygon(panel);
        }
        p.setPen(QPen(QColor(200, 0, 0), 1.2));
        p.drawLine(QPointF(3, 11), QPointF(7, 7));
        p.drawLine(QPointF(7, 7), QPointF(12, 9));
        break;
    }
    case Glyph::EditAutoexec:
    case Glyph::EditConfig: {  // a page with lines and a pencil or a gear mark
        DrawPage(p);
        DrawLines(p, 6, 12);
        // The mark is a filled disc with a letter, a red "A" for EditAutoexec and a green "C" for
        // EditConfig. The disc is drawn without an outline; the white pen set after it is for the
        // letter.
        p.setPen(Qt::NoPen);
        p.setBrush(glyph == Glyph::EditAutoexec ? QColor(200, 40, 40) : QColor(40, 140, 40));
        p.drawEllipse(QRectF(9, 9, 6.5, 6.5));
        p.setPen(Qt::white);
        QFont font = p.font();
        font.setPixelSize(6);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(9, 9, 6.5, 6.5), Qt::AlignCenter, glyph == Glyph::EditAutoexec ? "A" : "C");
        break;
    }
    case Glyph::Explorer:
        DrawFolder(p, false);
        break;
    case Glyph::ChoosePath:
        DrawFolder(p, true);
        break;
    case Glyph::ViewDocs:  // a page under a magnifying glass
        DrawPage(p);
        DrawLines(p, 6, 12);
        p.setPen(QPen(QColor(40, 40, 40), 1.5));
        // The lens is partly transparent (alpha 180 of 255), so the lines of the page stay visible
        // under it.
        p.setBrush(QColor(200, 230, 255, 180));
        p.drawEllipse(QRectF(6.5, 6.5, 6, 6));
        p.drawLine(QPointF(12, 12), QPointF(15, 15));
        break;
    case Glyph::New:  // a page with a plus
        DrawPage(p);
        p.setPen(QPen(QColor(0, 140, 0), 2));
        p.drawLine(QPointF(7.5, 6), QPointF(7.5, 13));
        p.drawLine(QPointF(4, 9.5), QPointF(11, 9.5));
        break;
    case Glyph::Rename: {  // a text cursor over "ab"
        p.setPen(QColor(0, 0, 0));
        QFont font = p.font();
        font.setPixelSize(9);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(0, 3, 11, 10), Qt::AlignCenter, "ab");
        p.drawLine(12, 2, 12, 14);
        p.drawLine(10, 2, 14, 2);
        p.drawLine(10, 14, 14, 14);
        break;
    }
    case Glyph::Delete:  // a red cross
        p.setPen(QPen(QColor(200, 0, 0), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
        break;
    }
    return pixmap;
}

// The controls of a group take the box as their parent, so their places count from its corner and
// not from the window's.
QGroupBox* MakeGroup(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                     int height) {
    auto* box = kr::Place(new QGroupBox(caption, parent), left, top, width, height);
    box->setObjectName(name);
    return box;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, int left, int top, int width, int height) {
    auto* edit = kr::Place(new QLineEdit(parent), left, top, width, height);
    edit->setObjectName(name);
    return edit;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, int left, int top) {
    auto* label = kr::Place(new QLabel(caption, parent), left, top);
    label->setObjectName(name);
    // Plain text keeps Qt from reading markup into a caption. The size is taken last, once text
    // and format are settled.
    label->setTextFormat(Qt::PlainText);
    label->adjustSize();
    return label;
}

// A drop-down list: the user picks an item, nobody types. Its face has the
// window colour, as edits have.
QComboBox* MakeDropDown(QWidget* parent, const char* name, const QStringList& items, int left, int top, int width) {
    auto* box = kr::Place(new QComboBox(parent), left, top, width, 21);
    box->setObjectName(name);
    box->setEditable(false);
    box->addItems(items);
    // Adding items to an empty box makes Qt select the first one. This takes the selection back,
    // so nothing counts as chosen until code or the user picks an entry.
    box->setCurrentIndex(-1);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Button, QApplication::palette().color(QPalette::Base));
    box->setPalette(palette);
    return box;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                        int height) {
    auto* button = kr::Place(new QPushButton(caption, parent), left, top, width, height);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& caption, int left, int top) {
    // As wide as its caption needs in the font at hand, so no caption is cut.
    auto* box = new QCheckBox(caption, parent);
    kr::Place(box, left, top, box->sizeHint().width(), 17);
    box->setObjectName(name);
    return box;
}

// A flat speed button showing its hint; 23 x 22 unless given.
QToolButton* MakeSpeed(QWidget* parent, const char* name, const QString& hint, int left, int top, int width = 23,
                       int height = 22) {
    auto* button = kr::Place(new QToolButton(parent), left, top, width, height);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setToolTip(hint);
    // The speed buttons stay out of the Tab order, and the keyboard focus remains in the field
    // being edited.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void SetGlyph(QToolButton* button, Glyph glyph) {
    button->setIcon(QIcon(DrawGlyph(glyph)));  // the disabled picture comes from the icon
    button->setIconSize(QSize(16, 16));
}

// The test of a game directory at later starts. A cancelled folder browser
// gives the empty text, which never passes (it would otherwise test the root
// directory).
bool HoldsExecutables(const std::string& dir) {
    return !dir.empty() && kr::platform::FileTest(kr::platform::JoinPath(dir, "*.exe"));
}

int ReadIndex(const std::string& key, const std::string& value) {
    return kr::StrToInt(ReadRegString(HKLM, key, value));
}

// With nothing selected currentIndex is -1, and that is the number stored.
void WriteIndex(const std::string& key, const std::string& value, const QComboBox* box) {
    WriteRegString(HKLM, key, value, kr::IntToStr(box->currentIndex()));
}

}  // namespace

// CustomizeWindowHint switches the default frame off, so the window gets just the parts listed:
// title, system menu, minimise and close, but no maximise, which suits its fixed size. The
// controls are children of the window or of one of its group boxes, and Qt deletes them along with
// it.
TMainForm::TMainForm(kr::Prompts& prompts, kr::OutsidePrograms& outside, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      prompts_(prompts),
      outside_(outside) {
    setObjectName("MainForm");
    setWindowTitle("Kestrune, Version 1.5");
    setFixedSize(512, 338);

    // The logo, framed by a bevel that lies over it and carries the credit.
    ViewImage = kr::Place(new QLabel(this), 432, 4, 72, 80);
    ViewImage->setObjectName("ViewImage");
    // One pixel larger than the logo on every side (431 = 432 - 1, 74 = 72 + 2), so the sunken
    // line runs around the picture. Since the bevel lies on top, it is the widget under the mouse
    // and must carry the tool tip.
    Bevel1 = kr::Place(new QFrame(this), 431, 3, 74, 82);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Bevel1->setToolTip("Logo drawn for Kestrune by its own painter code");
    Bevel1->raise();

    GroupBox1 = MakeGroup(this, "GroupBox1", "Maps to include", 2, 4, 257, 81);
    LevelEdit = MakeEdit(GroupBox1, "LevelEdit", 4, 20, 245, 21);
    Label1 = kr::Place(new QLabel("Type in the Map(s) you want to use (e.g.: DM1 for Deathmatch Arena 1)", GroupBox1),
                       4, 44, 196, 26);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SpeedButton5 = MakeSpeed(GroupBox1, "SpeedButton5", "Select maps to include", 224, 48, 25, 25);
    SetGlyph(SpeedButton5, Glyph::Maps);

    GroupBox2 = MakeGroup(this, "GroupBox2", "Directory of Patch to include", 2, 88, 257, 69);
    PatchPath = MakeEdit(GroupBox2, "PatchPath", 4, 16, 245, 21);
    SpeedButton8 = MakeSpeed(GroupBox2, "SpeedButton8", "Edit/Create autoexec.cfg file of Patch", 4, 40);
    SpeedButton9 = MakeSpeed(GroupBox2, "SpeedButton9", "Edit/Create config.cfg file of Patch", 28, 40);
    SpeedButton10 = MakeSpeed(GroupBox2, "SpeedButton10", "Launch Windows Explorer for this Path", 52, 40);
    SpeedButton7 = MakeSpeed(GroupBox2, "SpeedButton7", "View Documents of Patch Path", 76, 40);
    SpeedButton6 = MakeSpeed(GroupBox2, "SpeedButton6", "Choose Path of Patch to include", 224, 40);
    SetGlyph(SpeedButton8, Glyph::EditAutoexec);
    SetGlyph(SpeedButton9, Glyph::EditConfig);
    SetGlyph(SpeedButton10, Glyph::Explorer);
    SetGlyph(SpeedButton7, Glyph::ViewDocs);
    SetGlyph(SpeedButton6, Glyph::ChoosePath);

    GroupBox3 = MakeGroup(this, "GroupBox3", "Type of Game", 264, 4, 161, 81);
    // The order of these entries is fixed by their use: the index is stored as "GameType" and
    // handed to RunGameTypeDialog, where 0, 1 and 2 stand for the normal, client and server
    // dialogs.
    GameType = MakeDropDown(GroupBox3, "GameType", {"Normal Game", "Client in a Network", "Server in a Network"}, 8,
                            20, 145);
    Properties = MakeButton(GroupBox3, "Properties", "configure gametype", 8, 44, 145, 25);

    GroupBox4 = MakeGroup(this, "GroupBox4", "Additional Parameters", 2, 160, 257, 61);
    Label2 = MakeLabel(GroupBox4, "Label2", "Use this space to tell Quake extra parameters:", 8, 16);
    Parameters = MakeEdit(GroupBox4, "Parameters", 4, 32, 245, 21);

    GroupBox5 = MakeGroup(this, "GroupBox5", "Display Properities", 264, 160, 245, 61);
    Label3 = MakeLabel(GroupBox5, "Label3", "Resolution:", 8, 16);
    Label4 = MakeLabel(GroupBox5, "Label4", "Bits per Pixel:", 152, 16);
    // The store keeps the index of an entry, while the command line is composed from its text.
    // Inserting or reordering entries would therefore change what existing configurations mean;
    // the same holds for BPPSelect and SndQuality.
    ResSelect = MakeDropDown(GroupBox5, "ResSelect",
                             {"0320 x 200", "0320 x 400", "0360 x 400", "0512 x 384", "0640 x 400", "0640 x 480",
                              "0800 x 600", "1024 x 768"},
                             8, 32, 133);
    BPPSelect = MakeDropDown(GroupBox5, "BPPSelect", {"08 bpp", "16 bpp", "24 bpp"}, 152, 32, 77);

    GroupBox6 = MakeGroup(this, "GroupBox6", "Additional programs", 264, 88, 245, 69);
    Prg1 = MakeSpeed(GroupBox6, "Prg1", "", 8, 26, 25, 25);
    Prg2 = MakeSpeed(GroupBox6, "Prg2", "", 32, 26, 25, 25);
    Prg3 = MakeSpeed(GroupBox6, "Prg3", "", 56, 26, 25, 25);
    Prg4 = MakeSpeed(GroupBox6, "Prg4", "", 80, 26, 25, 25);
    Prg5 = MakeSpeed(GroupBox6, "Prg5", "", 104, 26, 25, 25);
    // Tag is the button's position, 0 to 4, in the order of ProgramButtonsOnForm.
    // UpdateProgramButtons uses the same position to find the button's record.
    for (int k = 0; k < 5; ++k) ProgramButtonsOnForm()[k]->setProperty("Tag", k);
    Button5 = MakeButton(GroupBox6, "Button5", "Setup Buttons", 136, 26, 101, 25);

    GroupBox7 = MakeGroup(this, "GroupBox7", "Configuration", 2, 224, 257, 65);
    ConfigSelect = MakeDropDown(GroupBox7, "ConfigSelect", {}, 8, 14, 245);
    SpeedButton3 = MakeSpeed(GroupBox7, "SpeedButton3", "New", 180, 36);
    SpeedButton2 = MakeSpeed(GroupBox7, "SpeedButton2", "Rename", 204, 36);
    SpeedButton1 = MakeSpeed(GroupBox7, "SpeedButton1", "Delete", 228, 36);
    SetGlyph(SpeedButton3, Glyph::New);
    SetGlyph(SpeedButton2, Glyph::Rename);
    SetGlyph(SpeedButton1, Glyph::Delete);

    GroupBox8 = MakeGroup(this, "GroupBox8", "Special", 264, 224, 245, 65);
    NoCD = MakeCheck(GroupBox8, "NoCD", "NO CD Audio", 8, 20);
    NOJoy = MakeCheck(GroupBox8, "NOJoy", "NO Joystick", 8, 40);
    NOSound = MakeCheck(GroupBox8, "NOSound", "NO Sound", 104, 20);
    Bevel2 = kr::Place(new LeftLineBevel(GroupBox8), 96, 8, 9, 53);
    Bevel2->setObjectName("Bevel2");
    Label5 = MakeLabel(GroupBox8, "Label5", "Sound Quality:", 104, 40);
    SndQuality = MakeDropDown(GroupBox8, "SndQuality", {"08000", "11025", "22050", "44100"}, 176, 36, 65);

    CancelBtn = MakeButton(this, "CancelBtn", "Quit", 2, 292, 98, 25);
    Button4 = MakeButton(this, "Button4", "About", 104, 292, 98, 25);
    Config = MakeButton(this, "Config", "Set Quake Exe", 206, 292, 98, 25);
    Button6 = MakeButton(this, "Button6", "Set Quake Path", 308, 292, 98, 25);
    Launch = MakeButton(this, "Launch", "Launch Quake!!!", 410, 292, 98, 25);

    // The status bar: one simple text in a fixed-pitch black font, no size grip.
    Exec = kr::Place(new QLabel(this), 0, 319, 512, 19);
    Exec->setObjectName("Exec");
    // The command line is shown literally, even when a parameter contains characters that look
    // like markup.
    Exec->setTextFormat(Qt::PlainText);
    Exec->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Exec->setIndent(2);
    Exec->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont fixed("monospace");
    // The family name may be missing on a system; the style hint and the fixed pitch then steer Qt
    // to another font of equal character width.
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setFixedPitch(true);
    fixed.setPixelSize(11);
    Exec->setFont(fixed);
    QPalette black = Exec->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    Exec->setPalette(black);

    // The interval is in milliseconds. FormCreate, run at the end of this constructor, starts the
    // timer, and FormClose stops it.
    FrameTimer = new QTimer(this);
    FrameTimer->setObjectName("FrameTimer");
    FrameTimer->setInterval(60);

    // A person's actions; changes made by code go through the control rules.
    OnEdit(LevelEdit, &TMainForm::PatchPathChange);
    OnEdit(PatchPath, &TMainForm::PatchPathChange);
    OnEdit(Parameters, &TMainForm::PatchPathChange);
    OnSelect(GameType, &TMainForm::GameTypeChange);
    OnSelect(ResSelect, &TMainForm::ResSelectChange);
    OnSelect(BPPSelect, &TMainForm::ResSelectChange);
    OnSelect(SndQuality, &TMainForm::ResSelectChange);
    OnClick(NoCD, &TMainForm::ResSelectChange);
    OnClick(NOJoy, &TMainForm::ResSelectChange);
    // This box has a handler of its own because it also switches the quality list; for the other
    // two it is enough to compose the line again.
    OnClick(NOSound, &TMainForm::NOSoundClick);
    OnClick(Properties, &TMainForm::PropertiesClick);
    OnClick(CancelBtn, &TMainForm::CancelBtnClick);
    OnClick(Button4, &TMainForm::Button4Click);
    OnClick(Config, &TMainForm::ConfigClick);
    OnClick(Button6, &TMainForm::Button6Click);
    OnClick(Launch, &TMainForm::LaunchClick);
    OnSelect(ConfigSelect, &TMainForm::ConfigSelectChange);
    OnClick(SpeedButton3, &TMainForm::Button3Click);
    OnClick(SpeedButton2, &TMainForm::Button2Click);
    OnClick(SpeedButton1, &TMainForm::Button1Click);

    // Runs last, when the controls and the timer it starts exist. It only resets state; the
    // settings are read after the window is first shown.
    RunGuarded(&TMainForm::FormCreate);
}

std::array<QToolButton*, 5> TMainForm::ProgramButtonsOnForm() const { return {Prg1, Prg2, Prg3, Prg4, Prg5}; }

// The signals used here and in the next two methods come from the user alone: setChecked does not
// emit clicked, setCurrentIndex does not emit activated, and setText does not emit textEdited.
// Loading a configuration therefore sets off no handler by itself, and code that wants one must
// call it or hand it to the setting function.
void TMainForm::OnClick(QAbstractButton* button, void (TMainForm::*handler)()) {
    connect(button, &QAbstractButton::clicked, this, [this, handler] { RunGuarded(handler); });
}

void TMainForm::OnSelect(QComboBox* box, void (TMainForm::*handler)()) {
    // activated also comes when the user picks the entry already shown; for ConfigSelect that
    // means the configuration is saved and read again.
    connect(box, &QComboBox::activated, this, [this, handler] { RunGuarded(handler); });
}

void TMainForm::OnEdit(QLineEdit* edit, void (TMainForm::*handler)()) {
    connect(edit, &QLineEdit::textEdited, this, [this, handler] { RunGuarded(handler); });
}

// Qt does not support exceptions that leave a slot, and handlers here do throw, as FormActivate
// and Button2Click show. For this reason handlers are connected through this method and not
// directly.
void TMainForm::RunGuarded(void (TMainForm::*handler)()) {
    kr::Guarded(prompts_, kr::AppTitle, [this, handler] { (this->*handler)(); });
}

void TMainForm::Inform(const std::string& text) {
    prompts_.MessageDlg(text, kr::MsgKind::Information, kr::MsgButtons::Ok);
}

// ---------------------------------------------------------------------------
// Window life

void TMainForm::FormCreate() {
    kr::LauncherState& state = kr::State();
    state.MarqueeTick = 0;
    state.MarqueePos = 1;
    state.MarqueeActive = false;
    // The state outlives the window, so a main window made later in the same run must close this
    // gate again until its own start-up is through.
    state.SettingsReady = false;
    state.LogoFrame = 0;
    FrameTimer->start();
}

void TMainForm::showEvent(QShowEvent* event) {
    // Only the first showing centres the window; later ones, such as after minimising, leave it
    // where the user put it. The free area excludes task bars: with its centre at (960, 540) the
    // 512 x 338 window goes to (704, 371). Without a primary screen it is not moved.
    if (!centred_) {
        centred_ = true;
        if (QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    QWidget::showEvent(event);
    ScheduleStartup();
}

bool TMainForm::event(QEvent* event) {
    // Showing and activating both ask for start-up, in whichever order the platform sends them;
    // the flag in ScheduleStartup lets only the first through.
    if (event->type() == QEvent::WindowActivate) ScheduleStartup();
    return QWidget::event(event);
}

// Start-up runs from the message loop once the window is on the screen, so
// the window stands behind the messages and dialogs of the first start.
void TMainForm::ScheduleStartup() {
    if (startupScheduled_) return;
    startupScheduled_ = true;
    // A timer of zero fires when the event loop next gets its turn. With the window as its context
    // the call is dropped if the window is deleted before that.
    QTimer::singleShot(0, this, [this] { FirstActivation(); });
}

void TMainForm::FirstActivation() {
    if (startupDone_) return;
    // Set before FormActivate runs, because the messages and dialogs it opens return the
    // activation to this window while it is still at work. It also means that a start-up ended by
    // an error is not tried again in this run.
    startupDone_ = true;
    startupScheduled_ = true;
    RunGuarded(&TMainForm::FormActivate);
}

void TMainForm::FormActivate() {
    kr::LauncherState& state = kr::State();
    // This one value decides between a normal and a first start. Below, SaveMainSettings writes it
    // only after a directory and an executable were chosen, so a first start broken off earlier
    // asks again the next time.
    if (RegValueExists(HKLM, kr::RootKeyPath, "QuakeDir")) {
        state.GameDir = ReadRegString(HKLM, kr::RootKeyPath, "QuakeDir");
        ConfigSelect->clear();
        for (int index = 0;; ++index) {
            // Sub-keys are asked for by rising index until an empty name comes back, so the list
            // gets the enumeration order, in which "SelectedConfig" is counted.
            const std::string name = GetSubKeyName(HKLM, kr::RootKeyPath, index);
            if (name.empty()) break;
            ConfigSelect->addItem(kr::FromLocal(name));
        }
        kr::SetItemIndex(ConfigSelect, kr::StrToInt(ReadRegString(HKLM, kr::RootKeyPath, "SelectedConfig")));
        // The key is built from the selected text, so this has to stand after the selection and
        // before LoadConfiguration, which reads under it.
        state.ConfigKeyPath = kr::RootKeyPath + "\\" + kr::Text(ConfigSelect);
        LoadConfiguration();
        // The directory is checked first because the test of the executable looks inside it.
        CheckGameDir();
        CheckGameExe();
    } else {
        Inform("No Settings found in registry. Default settings will be set.");
        // The name must equal the entry added to ConfigSelect further down, since later changes of
        // configuration build the key from the entry's text.
        state.ConfigKeyPath = kr::RootKeyPath + "\\Default settings";
        try {
            SetDefaultSettings();
        } catch (const kr::Error&) {
            // Only its last step, the buttons file, can fail here. That file
            // lives in the settings folder: when the folder cannot be made,
            // the store has already said so, once, and the first start goes
            // on; this run keeps its settings in the windows only.
            std::error_code ec;
            // With ec given, the test itself does not throw. If the folder is there, the failure
            // has another cause and the error caught above goes on to the caller.
            if (std::filesystem::is_directory(kr::platform::LauncherDirectory(), ec)) throw;
        }
        // There is no way out of this loop but a directory that passes: the empty path is refused,
        // and the question comes again.
        do {
            Inform("You must spezify your Quake directory now.");
            state.GameDir = BrowseGameDir(prompts_);
        } while (state.GameDir.empty() || !kr::platform::IsGameDir(state.GameDir));
        TTXTView& list = *kr::Forms().TXTView;
        // The dialog is one instance kept for the whole run, so its mode and directory are set
        // before each use and not taken from the last one.
        list.ViewMode = false;
        list.ApplyFilePath(state.GameDir);
        do {
            Inform("Now you must spezify your Quake executable file.");
        } while (prompts_.ShowModal(list) != kr::mrOk);
        state.GameExeName = list.GetSelectedName();
        // SettingsReady is still false, so the unconditional save is needed here;
        // SaveMainSettingsIfLoaded would write nothing.
        SaveMainSettings();
        ConfigSelect->clear();
        ConfigSelect->addItem("Default settings");
        kr::SetItemIndex(ConfigSelect, 0);
        // SaveMainSettings wrote "SelectedConfig" while the list had no entry, so it is written
        // again now that one is selected.
        StoreSelectedConfig(ConfigSelect);
        ComposeCommandLine();  // does nothing yet: SettingsReady is still false
    }
    // Reached only when nothing above has thrown. From here on composing and saving work, and the
    // call that follows builds the first command line and sets the patch buttons to match the
    // path.
    state.SettingsReady = true;
    PatchPathChange();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    RunGuarded(&TMainForm::FormClose);
    // Accepted without asking how the save went, so the window closes in any case once the handler
    // has returned.
    event->accept();
}

void TMainForm::FormClose() {
    FrameTimer->stop();
    SaveMainSettingsIfLoaded();
}

void TMainForm::CancelBtnClick() {
    SaveMainSettingsIfLoaded();
    // Ends the message loop without closing the window, so FormClose does not run.
    QCoreApplication::exit(0);
}

void TMainForm::Button4Click() { prompts_.ShowModal(*kr::Forms().AboutForm); }

// ---------------------------------------------------------------------------
// Game directory and executable

void TMainForm::CheckGameDir() {
    kr::LauncherState& state = kr::State();
    if (HoldsExecutables(state.GameDir)) return;
    // The question repeats until a directory passes, so after a normal return GameDir holds at
    // least one match for the pattern.
    do {
        Inform("Your Quake directory does not exist or does not include .EXE files. Please choose a different "
               "directory.");
        state.GameDir = BrowseGameDir(prompts_);
    } while (!HoldsExecutables(state.GameDir));
}

void TMainForm::CheckGameExe() {
    kr::LauncherState& state = kr::State();
    TTXTView& list = *kr::Forms().TXTView;
    // The list is pointed at GameDir even when the executable is found, so it does not stay on a
    // former directory.
    list.ViewMode = false;
    list.ApplyFilePath(state.GameDir);
    if (kr::platform::FileTest(kr::platform::JoinPath(state.GameDir, state.GameExeName))) return;
    do {
        Inform("Your Quake executable file could not be found in your Quake directory. Please select a different "
               "Quake EXE file.");
        // A cancelled list keeps the old name, which fails the test below again, so the loop ends
        // only with a file that is found in GameDir.
        if (prompts_.ShowModal(list) == kr::mrOk) state.GameExeName = list.GetSelectedName();
    } while (!kr::platform::FileTest(kr::platform::JoinPath(state.GameDir, state.GameExeName)));
}

void TMainForm::ConfigClick() {
    kr::LauncherState& state = kr::State();
    TTXTView& list = *kr::Forms().TXTView;
    list.ViewMode = false;
    list.ApplyFilePath(state.GameDir);
    // On any other result the name stays as it was, and the line is merely composed again from it.
    if (prompts_.ShowModal(list) == kr::mrOk) state.GameExeName = list.GetSelectedName();
    ComposeCommandLine();
}

void TMainForm::Button6Click() {
    const std::string path = BrowseGameDir(prompts_);
    if (path.empty()) return;
    // The chosen directory is taken first and tested afterwards: one without executables leads
    // into CheckGameDir's loop and not back to the old directory. The executable's name is then
    // tested against whatever directory that loop left.
    kr::State().GameDir = path;
    CheckGameDir();
    CheckGameExe();
}

// ---------------------------------------------------------------------------
// Launch

void TMainForm::LaunchClick() {
    SaveMainSettingsIfLoaded();
    // Composed once more so that the line matches the controls at this moment. An error thrown
    // here ends the launch before the window is minimised or anything is started.
    ComposeCommandLine();
    if (isVisible()) showMinimized();  // the tray takes over the hiding later
    const kr::LauncherState& state = kr::State();
    if (state.CommandLine.empty()) return;  // start-up never finished: nothing to start
    // A directory name longer than the system's buffer would name another
    // directory when cut, so such a GameDir starts nothing, as a missing one.
    if (state.GameDir.size() > kr::MaxSystemText) return;
    // Must come before the start, because a new process inherits the current directory. When the
    // change fails, nothing is started.
    if (!kr::platform::ChangeDirectory(state.GameDir)) return;
    // Unlike the directory, a command line that is too long is not refused but cut to
    // MaxSystemText bytes.
    outside_.WinExec(kr::CutBytes(state.CommandLine, kr::MaxSystemText));
}

// ---------------------------------------------------------------------------
// Control changes

void TMainForm::NOSoundClick() {
    const bool off = NOSound->isChecked();
    // Disabling keeps the selected entry, so clearing the box brings the same quality back.
    SndQuality->setEnabled(!off);
    const QPalette standard = QApplication::palette();
    const QColor colour = off ? standard.color(QPalette::Button) : standard.color(QPalette::Base);  // clBtnFace : clWindow
    QPalette palette = SndQuality->palette();
    // Both roles get the colour, since MakeDropDown gave the face of the list the window colour
    // through Button. Grey goes with the disabled list, the window colour with the enabled one.
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Button, colour);
    SndQuality->setPalette(palette);
    ComposeCommandLine();
}

void TMainForm::PatchPathChange() {
    ComposeCommandLine();
    // These four buttons act on the patch directory and are off while no path is given. The other
    // two texts share this handler; for them the call sets the same state again.
    EnablePatchButtons(!PatchPath->text().isEmpty());
}

void TMainForm::EnablePatchButtons(bool enabled) {
    SpeedButton7->setEnabled(enabled);
    SpeedButton8->setEnabled(enabled);
    SpeedButton9->setEnabled(enabled);
    SpeedButton10->setEnabled(enabled);
}

void TMainForm::GameTypeChange() { ComposeCommandLine(); }

void TMainForm::ResSelectChange() { ComposeCommandLine(); }

void TMainForm::PropertiesClick() {
    RunGameTypeDialog(prompts_, GameType->currentIndex());
    ComposeCommandLine();
}

// ---------------------------------------------------------------------------
// The command line

void TMainForm::ComposeCommandLine() {
    kr::LauncherState& state = kr::State();
    // LoadConfiguration calls handlers while it fills the controls; during start-up they end here,
    // so no line is built from a half-filled window.
    if (!state.SettingsReady) return;
    kr::CommandInputs in;
    in.GameExeName = state.GameExeName;
    in.NoCD = NoCD->isChecked();
    in.NOJoy = NOJoy->isChecked();
    in.NOSound = NOSound->isChecked();
    in.SndQuality = kr::Text(SndQuality);
    in.ResSelect = kr::Text(ResSelect);
    in.BPPSelect = kr::Text(BPPSelect);
    in.PatchPath = kr::Text(PatchPath);
    in.LevelEdit = kr::Text(LevelEdit);
    in.Parameters = kr::Text(Parameters);
    in.GameType = GameType->currentIndex();
    // The dialogs' values are read whatever the game type is; BuildCommandLine gets them together
    // with GameType. Going through the slots makes a dialog that does not exist yet.
    in.IpEdit = kr::Text(kr::Forms().ClientForm->IpEdit);
    in.ServerType = kr::Text(kr::Forms().ServerConfig->ServerType);
    in.NumOfPlayers = kr::Text(kr::Forms().ServerConfig->NumOfPlayers);
    // A failed number leaves the line built so far and stops the caller too.
    kr::BuildCommandLine(in, state.CommandLine);
    // The length is counted in bytes. A shorter line is put into the status bar at once and the
    // marquee goes back to position 1; a line of exactly MarqueeThreshold bytes is already left to
    // the marquee.
    if (state.CommandLine.size() < kr::MarqueeThreshold) {
        state.MarqueeActive = false;
        state.MarqueePos = 1;
        Exec->setText(kr::FromLocal(state.CommandLine));
    } else {
        state.MarqueeActive = true;  // the marquee shows it from its next step on
    }
}

// ---------------------------------------------------------------------------
// Settings sequences

void TMainForm::LoadConfiguration() {
    kr::LauncherState& state = kr::State();
    // A reference to the shared path and not a copy: it must be set before this method is called
    // and must not change while the values are read.
    const std::string& key = state.ConfigKeyPath;
    const auto onText = [this] { PatchPathChange(); };

    state.GameExeName = ReadRegString(HKLM, key, "QuakeEXEFile");
    kr::SetItemIndex(ResSelect, ReadIndex(key, "Resolution"));
    kr::SetItemIndex(BPPSelect, ReadIndex(key, "BitsPerPixel"));
    kr::SetItemIndex(GameType, ReadIndex(key, "GameType"));
    // SetItemIndex is given no handler here, so the step that follows a change of game type is
    // called by hand.
    GameTypeChange();
    kr::SetText(PatchPath, ReadRegString(HKLM, key, "PatchSubPath"), onText);
    kr::SetText(Parameters, ReadRegString(HKLM, key, "AdditionalParameters"), onText);
    kr::SetText(LevelEdit, ReadRegString(HKLM, key, "MapsToInclude"), onText);
    // NOSoundClick goes along so that the quality list is enabled or greyed to match the box just
    // loaded.
    kr::SetChecked(NOSound, ReadRegBool(HKLM, key, "NOSound"), [this] { NOSoundClick(); });
    kr::SetChecked(NoCD, ReadRegBool(HKLM, key, "NOCDAudio"), [this] { ResSelectChange(); });
    kr::SetChecked(NOJoy, ReadRegBool(HKLM, key, "NOJoystick"), [this] { ResSelectChange(); });
    kr::SetItemIndex(SndQuality, ReadIndex(key, "SoundQuality"));
    LoadClientSettings();
    LoadServerSettings();
    kr::Forms().Player->LoadPlayerSettings();
    // The records must be read before UpdateProgramButtons, which takes each button's visibility
    // and hint from them.
    kr::LoadButtonsFile(kr::Forms().EditButtons->ProgramButtons);
    UpdateProgramButtons();
}

void TMainForm::SaveMainSettings() {
    const kr::LauncherState& state = kr::State();
    // The value names written under this key are the ones LoadConfiguration reads, so a change of
    // name or meaning has to be made in both. The values of the client, server and player dialogs
    // and the program buttons are not written here; SaveAllSettings adds them.
    const std::string& key = state.ConfigKeyPath;
    WriteRegString(HKLM, kr::RootKeyPath, "QuakeDir", state.GameDir);
    StoreSelectedConfig(ConfigSelect);
    WriteRegString(HKLM, key, "QuakeEXEFile", state.GameExeName);
    WriteIndex(key, "Resolution", ResSelect);
    WriteIndex(key, "BitsPerPixel", BPPSelect);
    WriteIndex(key, "GameType", GameType);
    WriteRegString(HKLM, key, "PatchSubPath", kr::Text(PatchPath));
    WriteRegString(HKLM, key, "AdditionalParameters", kr::Text(Parameters));
    WriteRegString(HKLM, key, "MapsToInclude", kr::Text(LevelEdit));
    WriteRegBool(HKLM, key, "NOSound", NOSound->isChecked());
    WriteRegBool(HKLM, key, "NOCDAudio", NoCD->isChecked());
    WriteRegBool(HKLM, key, "NOJoystick", NOJoy->isChecked());
    WriteIndex(key, "SoundQuality", SndQuality);
}

// Quit, close and launch write the controls back only when start-up has
// loaded them: after a start-up that stopped at an unreadable value the
// controls hold no configuration, and writing them would overwrite the
// stored one that the repair tool can still mend.
void TMainForm::SaveMainSettingsIfLoaded() {
    if (kr::State().SettingsReady) SaveMainSettings();
}

void TMainForm::SaveAllSettings() {
    // Stores what the dialogs hold before the main values. Errors are not caught here, because
    // Button2Click needs them to take a rename back.
    SaveServerSettings();
    SaveClientSettings();
    kr::SaveButtonsFile(kr::Forms().EditButtons->ProgramButtons);
    kr::Forms().Player->SavePlayerSettings();
    SaveMainSettings();
}

void TMainForm::SetDefaultSettings() {
    // ConfigKeyPath must already name the new configuration, because parts of it are saved on the
    // way. The main values are only put into the controls, so both callers follow with
    // SaveMainSettings. PatchPath, Parameters and the check boxes of the main window are not
    // touched.
    TPlayer& player = *kr::Forms().Player;
    TServerConfig& server = *kr::Forms().ServerConfig;
    kr::SetText(LevelEdit, "start", [this] { PatchPathChange(); });
    // The numbers are positions in the lists filled by the constructor: here 0 means "0320 x 200",
    // then "08 bpp" and "Normal Game", and further down 1 in SndQuality means "11025".
    kr::SetItemIndex(ResSelect, 0);
    kr::SetItemIndex(BPPSelect, 0);
    kr::SetItemIndex(GameType, 0);
    GameTypeChange();
    kr::SetText(kr::Forms().ClientForm->IpEdit, "192.168.0.1:26000");
    kr::SetText(player.Playername, "Quaker");
    kr::SetItemIndex(player.PlayerColor1, 0);
    kr::SetItemIndex(player.PlayerColor2, 0);
    kr::SetChecked(player.MLook, false);
    player.SavePlayerSettings();
    kr::SetItemIndex(SndQuality, 1);
    kr::SetItemIndex(server.ServerType, 1);
    kr::SetItemIndex(server.NumOfPlayers, 3);
    SaveServerSettings();
    SaveClientSettings();
    // Must stay the last step: FormActivate may go on after a failure here and then relies on all
    // the other defaults being in place.
    kr::SaveButtonsFile(kr::Forms().EditButtons->ProgramButtons);
}

// Each program button shows when its record is active, with its description as hint.
void TMainForm::UpdateProgramButtons() {
    const kr::ProgramButtons& records = kr::Forms().EditButtons->ProgramButtons;
    const auto buttons = ProgramButtonsOnForm();
    // The loop is bounded by the five buttons, so there must be at least as many records. An
    // inactive one hides its button but still sets the hint.
    for (std::size_t k = 0; k < buttons.size(); ++k) {
        buttons[k]->setVisible(records[k].Active);
        buttons[k]->setToolTip(kr::FromLocal(records[k].Description));
    }
}

// ---------------------------------------------------------------------------
// Configurations

void TMainForm::ConfigSelectChange() {
    // The shown configuration's main values go back first (not after a
    // start-up that loaded nothing: see SaveMainSettingsIfLoaded).
    SaveMainSettingsIfLoaded();
    // The box already shows the new entry while ConfigKeyPath still names the old key, which is
    // why the save above reaches the configuration being left. Moving this line before it would
    // write the old values over the newly selected configuration.
    kr::State().ConfigKeyPath = kr::RootKeyPath + "\\" + kr::Text(ConfigSelect);
    LoadConfiguration();
}

// New: the defaults under a new key, the shown texts and check boxes taken over.
void TMainForm::Button3Click() {
    TEditConfig& dialog = *kr::Forms().EditConfig;
    dialog.setWindowTitle("Create new configuration");
    kr::SetText(dialog.ConfigName, "new configuration");
    // New and Rename share one dialog, so the flag may still be true from its last use. It is
    // cleared before each showing, and closing the dialog without accepting then changes nothing.
    dialog.Accepted = false;
    prompts_.ShowModal(dialog);
    if (!dialog.Accepted) return;
    const std::string name = kr::Text(dialog.ConfigName);
    // The path moves first because the two calls below store under it.
    kr::State().ConfigKeyPath = kr::RootKeyPath + "\\" + name;
    SetDefaultSettings();
    SaveMainSettings();
    ConfigSelect->addItem(kr::FromLocal(name));
    // Adding to a list that has entries does not move the selection, so the new last entry is
    // selected here. SaveMainSettings ran with the former one selected, and its "SelectedConfig"
    // has to be replaced afterwards.
    kr::SetItemIndex(ConfigSelect, ConfigSelect->count() - 1);
    // Now the new one is selected: the next start must find it.
    StoreSelectedConfig(ConfigSelect);
}

// Rename: everything the controls hold goes under the new name, then the old
// key goes. In this order an end in between leaves the configuration under
// its old name (and a copy), never under none.
void TMainForm::Button2Click() {
    const int position = ConfigSelect->currentIndex();
    if (position < 0) return;
    TEditConfig& dialog = *kr::Forms().EditConfig;
    dialog.setWindowTitle("Rename configuration");
    kr::SetText(dialog.ConfigName, kr::Text(ConfigSelect));
    dialog.Accepted = false;
    prompts_.ShowModal(dialog);
    if (!dialog.Accepted) return;
    const std::string name = kr::Text(dialog.ConfigName);
    kr::LauncherState& state = kr::State();
    // A copy is needed, because the next assignment overwrites the path. The old key is wanted
    // later, either to delete it or to return to it.
    const std::string oldKey = state.ConfigKeyPath;
    state.ConfigKeyPath = kr::RootKeyPath + "\\" + name;
    try {
        SaveAllSettings();
    } catch (...) {
        // The old configuration stays as it was; the half-written copy goes.
        DeleteRegKey(HKLM, state.ConfigKeyPath);
        state.ConfigKeyPath = oldKey;
        // Passed on so that the guard around the handler deals with it. The steps below are
        // skipped, and the list keeps the old name.
        throw;
    }
    DeleteRegKey(HKLM, oldKey);
    // The text is changed in place, so the entry keeps its position in the list. Its place in the
    // registry's enumeration can differ under the new name, and "SelectedConfig" is therefore
    // worked out again below.
    ConfigSelect->setItemText(position, kr::FromLocal(name));
    kr::SetItemIndex(ConfigSelect, position);
    StoreSelectedConfig(ConfigSelect);
}

// Delete: the selected configuration goes, and the first one is loaded.
void TMainForm::Button1Click() {
    // At least one configuration has to remain, since entry 0 is selected and loaded after the
    // deletion.
    if (ConfigSelect->count() < 2) {
        Inform("You cannot delete this configuration. It is the only one you have.");
        return;
    }
    const int position = ConfigSelect->currentIndex();
    if (position < 0) return;
    const std::string question = "Do you really want to delete configuration \"" + kr::Text(ConfigSelect) + "\" ?";
    // Any answer other than Yes leaves everything as it is, and nothing has been changed up to
    // this point.
    if (prompts_.MessageDlg(question, kr::MsgKind::Confirmation, kr::MsgButtons::YesNo) != kr::mrYes) return;
    kr::LauncherState& state = kr::State();
    DeleteRegKey(HKLM, state.ConfigKeyPath);
    {
        // Removing the selected entry moves the selection by itself. The signals of that passing
        // state are held back until the closing brace, after which the first entry is selected on
        // purpose.
        QSignalBlocker block(ConfigSelect);
        ConfigSelect->removeItem(position);
    }
    kr::SetItemIndex(ConfigSelect, 0);
    // The values shown belong to the deleted configuration: only the root
    // values are written, then the first entry is read.
    WriteRegString(HKLM, kr::RootKeyPath, "QuakeDir", state.GameDir);
    StoreSelectedConfig(ConfigSelect);
    // Up to here ConfigKeyPath still names the deleted key, and a call of SaveMainSettings would
    // write under it. The path has to move to the first entry before anything is loaded or saved
    // again.
    state.ConfigKeyPath = kr::RootKeyPath + "\\" + kr::Text(ConfigSelect);
    LoadConfiguration();
}
