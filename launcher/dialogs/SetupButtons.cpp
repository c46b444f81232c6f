// SPDX-License-Identifier: GPL-3.0-or-later
#include "SetupButtons.h"

#include "ButtonIcons.h"
#include "ControlRules.h"
#include "Factories.h"
#include "Guard.h"
#include "TextConversion.h"
#include "text.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>
#include <memory>

namespace kr {

// Edits the records of five program buttons, one at a time, with a preview of the chosen icon.
// ShowButtonRecord fills the controls from a record, and the handlers write back into the one that
// Selected() finds through PrgmNr: Activate and the two text edits when they lose the focus, the
// icon's source and number as soon as they change. Changes of the icon meet in IconNumberChange,
// which stores the number, lets the up-down follow and calls UpdateIconPreview. While a record is
// being shown, showingRecord_ holds the preview back. The small up-down control here keeps a
// position within its bounds and reports its steps by a signal.
UpDown::UpDown(QWidget* parent, int min, int max) : QWidget(parent), Min(min), Max(max) {
    Up = new QToolButton(this);
    Down = new QToolButton(this);
    Up->setArrowType(Qt::UpArrow);
    Down->setArrowType(Qt::DownArrow);
    for (QToolButton* arrow : {Up, Down}) {
        // The arrows take no focus, so a click on them doesn't count as leaving the edit that has
        // it.
        arrow->setFocusPolicy(Qt::NoFocus);
        // An arrow held down keeps sending clicked, and so keeps stepping.
        arrow->setAutoRepeat(true);
        arrow->setIconSize(QSize(7, 7));
    }
    connect(Up, &QToolButton::clicked, this, [this] { Step(1); });
    connect(Down, &QToolButton::clicked, this, [this] { Step(-1); });
}

// At a bound the clamped position equals the old one and no signal is sent: with 0 to 255, Down at
// 0 does nothing.
void UpDown::Step(int delta) {
    const int next = std::clamp(Position + delta, Min, Max);
    if (next == Position) return;
    Position = next;
    emit Stepped(Position);
}

}  // namespace kr

namespace {

// Has to match the items of PrgmNr and the records in ProgramButtons, as it bounds the index into
// them.
constexpr int CountOfButtons = 5;

// A flat frame serves as a dividing line with HLine or VLine, and as a border with Box.
QFrame* MakeRule(QWidget* parent, const char* name, QFrame::Shape shape, int left, int top, int width, int height) {
    auto* rule = kr::Place(new QFrame(parent), left, top, width, height);
    rule->setObjectName(name);
    rule->setFrameStyle(shape | QFrame::Sunken);
    return rule;
}

// clWindow when enabled, clBtnFace when not.
void SetFaceColour(QWidget* control, bool windowColour) {
    const QPalette standard = QApplication::palette();
    QPalette palette = control->palette();
    palette.setColor(QPalette::Base, windowColour ? standard.color(QPalette::Base) : standard.color(QPalette::Button));
    control->setPalette(palette);
}

// A caption narrowed (never cut) until it fits the width it has; the label
// then as wide as its caption.
void NarrowToFit(QLabel* label, int width) {
    label->resize(width, label->height());
    kr::NarrowToFit(label);
    label->resize(std::min(width, QFontMetrics(label->font()).horizontalAdvance(label->text()) + 1), label->height());
}

// Stands for "no icon": it is shown at the start and whenever no icon can be read.
QPixmap WhitePreview() {
    QPixmap white(kr::PreviewSize, kr::PreviewSize);
    white.fill(Qt::white);
    return white;
}

}  // namespace

// Builds and connects the controls; the records are first shown in FormActivate, when the dialog
// is shown.
TEditButtons::TEditButtons(kr::Prompts& prompts, kr::OutsidePrograms& outside, kr::ProgramButtons& records,
                           QWidget* parent)
    : KDialog("Setup Buttons ...", 367, 288, parent), ProgramButtons(records), prompts_(prompts), outside_(outside) {
    setObjectName("EditButtons");
    kr::UseDialogFont(this);

    GroupBox8 = kr::MakeGroup(this, "GroupBox8", "Configuration of the programs", 4, 4, 361, 253);
    Label4 = kr::MakeLabel(GroupBox8, "Label4", "Program number:", 196, 20);
    PrgmNr = kr::MakeDropDown(GroupBox8, "PrgmNr", {"1", "2", "3", "4", "5"}, 288, 16, 65);
    Bevel2 = MakeRule(GroupBox8, "Bevel2", QFrame::HLine, 8, 40, 345, 2);

    Activate = kr::MakeCheck(GroupBox8, "Activate", "Activate Button", 8, 48);
    Label5 = kr::MakeLabel(GroupBox8, "Label5", "Executable file of application:", 8, 68);
    PrgmExec = kr::MakeEdit(GroupBox8, "PrgmExec", 8, 84, 345);
    Button9 = kr::MakeButton(GroupBox8, "Button9", "Browse for file", 212, 108, 141);
    Label6 = kr::MakeLabel(GroupBox8, "Label6",
                           "Description of program (will be displayed when you move over the button):", 8, 136);
    NarrowToFit(Label6, kr::UnitsX(345));
    PrgmName = kr::MakeEdit(GroupBox8, "PrgmName", 8, 152, 345);
    PrgmName->setMaxLength(50);
    Bevel3 = MakeRule(GroupBox8, "Bevel3", QFrame::HLine, 8, 180, 345, 2);

    Label19 = kr::MakeLabel(GroupBox8, "Label19", "Source for Icon to display:", 8, 188);
    RadioButton4 = kr::Place(new QRadioButton("use Icon from executable file", GroupBox8), 8, 204);
    RadioButton4->setObjectName("RadioButton4");
    RadioButton4->resize(RadioButton4->sizeHint().width(), kr::UnitsY(17));
    RadioButton5 = kr::Place(new QRadioButton("other source", GroupBox8), 8, 224);
    RadioButton5->setObjectName("RadioButton5");
    RadioButton5->resize(RadioButton5->sizeHint().width(), kr::UnitsY(17));
    Search = kr::MakeButton(GroupBox8, "Search", "Browse", 104, 220, 75);
    Bevel5 = MakeRule(GroupBox8, "Bevel5", QFrame::VLine, 216, 184, 2, 65);

    Label20 = kr::MakeLabel(GroupBox8, "Label20", "Number of Icon:", 224, 188);
    IconNumber = kr::MakeEdit(GroupBox8, "IconNumber", 224, 204, 33);
    QFont courier = kr::FixedPitchFont();
    courier.setPixelSize(kr::UnitsY(12));
    // With a fixed pitch the digits keep their places beside the leading blanks.
    IconNumber->setFont(courier);
    IconNumber->setInputMask("009; ");  // two optional digits, one required, blanks for the missing
    IconNumber->setMaxLength(3);
    IconNumber->setText("  0");
    IconChange = kr::Place(new kr::UpDown(GroupBox8, 0, 255), 257, 204, 15, 21);
    IconChange->setObjectName("IconChange");
    IconChange->Up->setGeometry(0, 0, kr::UnitsX(15), kr::UnitsY(11));
    // Down gets what Up leaves of the full height, so rounding the units can't open a gap between
    // them.
    IconChange->Down->setGeometry(0, kr::UnitsY(11), kr::UnitsX(15), kr::UnitsY(21) - kr::UnitsY(11));

    Bevel4 = MakeRule(GroupBox8, "Bevel4", QFrame::Box, 319, 199, 34, 34);
    // Replaces the Box style that MakeRule has just set.
    Bevel4->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    IconPreview = kr::Place(new QLabel(GroupBox8), 320, 200, 32, 32);
    IconPreview->setObjectName("IconPreview");
    IconPreview->setPixmap(WhitePreview());

    Button6 = kr::MakeButton(this, "Button6", "Cancel", 133, 260, 113);
    OKBtn = kr::MakeButton(this, "OKBtn", "Ok", 250, 260, 113);
    SetDialogButtons(OKBtn, Button6);

    kr::TabOrder({PrgmNr, Activate, PrgmExec, Button9, PrgmName, RadioButton4, RadioButton5, Search, IconNumber, OKBtn,
                  Button6});

    // These three are stored when they are left, so their focus events pass through eventFilter;
    // the other controls have handlers that act on the change itself.
    for (QWidget* control :
         {static_cast<QWidget*>(Activate), static_cast<QWidget*>(PrgmExec), static_cast<QWidget*>(PrgmName)})
        control->installEventFilter(this);

    // The exit runs before done, so a text still being typed is in the record when the dialog
    // closes.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        LeaveFocusedControl();
        done(kr::mrOk);
    });
    // Differs from Ok in the result alone: the control with the focus is stored here too, and this
    // dialog takes back none of the edits made so far.
    connect(Button6, &QPushButton::clicked, this, [this] {
        LeaveFocusedControl();
        done(kr::mrCancel);
    });
    kr::OnSelect(prompts_, PrgmNr, this, &TEditButtons::PrgmNrChange);
    kr::OnClick(prompts_, Activate, this, &TEditButtons::ActivateClick);
    kr::OnClick(prompts_, RadioButton4, this, &TEditButtons::RadioButton4Click);
    kr::OnClick(prompts_, RadioButton5, this, &TEditButtons::RadioButton5Click);
    kr::OnClick(prompts_, Button9, this, &TEditButtons::Button9Click);
    kr::OnClick(prompts_, Search, this, &TEditButtons::SearchClick);
    kr::OnEdit(prompts_, IconNumber, this, &TEditButtons::IconNumberChange);
    // A step goes through SetIconNumber, so the edit, the record and the preview change just as
    // they do for a typed number.
    connect(IconChange, &kr::UpDown::Stepped, this,
            [this](int position) { kr::Guarded(prompts_, [this, position] { SetIconNumber(position); }); });
}

// Runs a handler inside kr::Guarded for the calls that come from events instead of the connected
// signals.
void TEditButtons::Guard(void (TEditButtons::*handler)()) {
    kr::Guarded(prompts_, [this, handler] { (this->*handler)(); });
}

void TEditButtons::showEvent(QShowEvent* event) {
    KDialog::showEvent(event);
    Guard(&TEditButtons::FormActivate);
}

// The exit events: the focus moves to another control of the dialog.
bool TEditButtons::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // Switching to another window or opening a popup leaves the control only for a while, so
        // it isn't stored then.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) RunExitOf(watched);
    }
    return KDialog::eventFilter(watched, event);
}

// Tells by its result whether the control has an exit handler; a null pointer matches none and
// gives false.
bool TEditButtons::RunExitOf(const QObject* control) {
    if (control == Activate) Guard(&TEditButtons::ActivateExit);
    else if (control == PrgmExec) Guard(&TEditButtons::PrgmExecExit);
    else if (control == PrgmName) Guard(&TEditButtons::PrgmNameExit);
    else return false;
    return true;
}

// OK and Cancel take the focus when clicked, so the control that had it is left.
void TEditButtons::LeaveFocusedControl() {
    // Moving the focus sends a FocusOut that runs the same exit once more, which is harmless, as
    // it stores the same value.
    if (RunExitOf(focusWidget())) OKBtn->setFocus(Qt::OtherFocusReason);
}

// Without a selection the index is -1 and is clamped to 0, so the result always names one of the
// five records.
kr::ProgramButton& TEditButtons::Selected() {
    return ProgramButtons[static_cast<std::size_t>(std::clamp(PrgmNr->currentIndex(), 0, CountOfButtons - 1))];
}

// Takes displayText because text() leaves out the mask's blanks, while SetIconNumber compares with
// the padded form.
std::string TEditButtons::IconNumberText() const { return kr::ToLocal(IconNumber->displayText()); }

// The number as the mask shows it, with leading blanks; a changed text runs IconNumberChange.
void TEditButtons::SetIconNumber(int number) {
    std::string text = kr::IntToStr(number);
    // Pads to the three places of the mask: 7 becomes "  7" and 42 becomes " 42".
    if (text.size() < 3) text.insert(0, 3 - text.size(), ' ');
    // An unchanged text ends it here without IconNumberChange, so callers can't count on the
    // record or the up-down being set.
    if (IconNumberText() == text) return;
    {
        // With its signals blocked the edit doesn't start the handler itself; the call below runs
        // it exactly once.
        QSignalBlocker block(IconNumber);
        IconNumber->setText(kr::FromLocal(text));
    }
    IconNumberChange();
}

// A radio button selected by code runs its click logic.
void TEditButtons::SetRadio(QRadioButton* button, void (TEditButtons::*click)()) {
    {
        QSignalBlocker block(button);
        button->setChecked(true);
    }
    (this->*click)();
}

// ---------------------------------------------------------------------------
// Showing a record

void TEditButtons::FormActivate() {
    // Each showing of the dialog begins with the first program.
    kr::SetItemIndex(PrgmNr, 0);
    ShowButtonRecord(ProgramButtons[0]);
}

// An edit left for this box was stored by its focus event while the old number still stood; from
// here on Selected() is the new record.
void TEditButtons::PrgmNrChange() { ShowButtonRecord(Selected()); }

// The steps before the last would each read the icon again for the same
// record; the icon is read once, by the last. The record is a copy: the
// steps store the controls into the selected record it may come from.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
void TEditButtons::ShowButtonRecord(kr::ProgramButton record) {
    {
        showingRecord_ = true;
        // Used as a scope guard: the flag is lowered even when a step throws, or the preview would
        // stay switched off.
        const std::unique_ptr<bool, void (*)(bool*)> done(&showingRecord_, [](bool* flag) { *flag = false; });
        kr::SetChecked(Activate, record.Active);
        ActivateClick();
        kr::SetText(PrgmExec, record.ExecFile);
        kr::SetText(PrgmName, record.Description);
        SetIconNumber(Selected().IconIndex);
        // Set directly, because SetIconNumber returns early when the new record has the same
        // number as the one shown.
        IconChange->Position = std::clamp(kr::StrToInt(IconNumberText()), IconChange->Min, IconChange->Max);
        // Which button is checked isn't stored but derived: equal paths mean the program's own
        // icon, and two empty paths are equal as well.
        if (record.IconSource == record.ExecFile) SetRadio(RadioButton4, &TEditButtons::RadioButton4Click);
        else SetRadio(RadioButton5, &TEditButtons::RadioButton5Click);
        SetIconNumber(record.IconIndex);
    }
    // The flag is down again by now, so this call is the one that reads the icon.
    UpdateIconPreview();
}

// Changes just the controls; the record's Active follows in ActivateExit, when the check box loses
// the focus.
void TEditButtons::ActivateClick() {
    const bool on = Activate->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{Button9, PrgmExec, PrgmName, IconChange, IconNumber,
                                                            RadioButton5, RadioButton4, IconPreview})
        control->setEnabled(on);
    for (QWidget* edit : std::initializer_list<QWidget*>{IconNumber, PrgmExec, PrgmName}) SetFaceColour(edit, on);
    Search->setEnabled(Selected().IconSource != Selected().ExecFile);
}

// ---------------------------------------------------------------------------
// Storing the edits into the selected record

void TEditButtons::ActivateExit() { Selected().Active = Activate->isChecked(); }

void TEditButtons::PrgmExecExit() { Selected().ExecFile = kr::CutBytes(kr::Text(PrgmExec), 255); }

// The edit limits the text to 50 characters, the record to 50 bytes: 30 characters of two bytes
// each would fit the edit but are cut here.
void TEditButtons::PrgmNameExit() { Selected().Description = kr::CutBytes(kr::Text(PrgmName), 50); }

// Copies the path as it stands at this moment; a file chosen later through Button9Click is copied
// again there.
void TEditButtons::RadioButton4Click() {
    Selected().IconSource = Selected().ExecFile;
    Search->setEnabled(false);
    IconNumberChange();
}

// Leaves IconSource as it is, so the preview keeps its icon until SearchClick brings another file.
void TEditButtons::RadioButton5Click() {
    Search->setEnabled(true);
    IconNumberChange();
}

void TEditButtons::IconNumberChange() {
    // Before the dialog is visible no record has been shown, so the edit's text must not be stored
    // as an icon number.
    if (!isVisible()) return;
    Selected().IconIndex = kr::StrToInt(IconNumberText());
    // The mask lets three digits through, but the up-down ends at 255: a typed 300 is stored as
    // 300 with the position at 255, and the next step down gives 254.
    IconChange->Position =
        std::clamp(Selected().IconIndex, IconChange->Min, IconChange->Max);  // the up-down follows its edit
    UpdateIconPreview();
}

void TEditButtons::Button9Click() {
    const std::string chosen =
        prompts_.OpenFile("Open", std::string(kr::ExecutableFilesFilter) + ";;All Files (*)", Selected().ExecFile);
    // An empty result means that no file was chosen; the record stays untouched.
    if (chosen.empty()) return;
    Selected().ExecFile = kr::CutBytes(chosen, 255);
    // Shows the path from the record, so a path cut to 255 bytes is seen as it was stored.
    kr::SetText(PrgmExec, Selected().ExecFile);
    // While the program's own icon is chosen, its source has to move along with the program.
    if (RadioButton4->isChecked()) {
        Selected().IconSource = Selected().ExecFile;
        IconNumberChange();
    }
}

void TEditButtons::SearchClick() {
    const std::string chosen =
        prompts_.OpenFile("Open", "Iconresources (*.ico *.exe *.dll *.png *.svg *.xpm *.bmp *.desktop);;All Files (*)",
                          Selected().IconSource);
    if (chosen.empty()) return;
    Selected().IconSource = kr::CutBytes(chosen, 255);
    // The number stays the same; the call is made for the new preview.
    IconNumberChange();
}

// The preview of the selected record's icon; a found icon is also written at
// once as the button's glyph file.
void TEditButtons::UpdateIconPreview() {
    if (showingRecord_) return;
    // Blank first, so a source without a readable icon doesn't leave the previous picture
    // standing.
    IconPreview->setPixmap(WhitePreview());
    const int k = std::clamp(PrgmNr->currentIndex(), 0, CountOfButtons - 1);
    const kr::ProgramButton& record = ProgramButtons[static_cast<std::size_t>(k)];
    const auto preview = kr::ExtractIcon(record.IconSource, record.IconIndex);
    // Without an icon the glyph file isn't written either.
    if (!preview) return;
    IconPreview->setPixmap(QPixmap::fromImage(kr::ToQImage(*preview)));
    // k counts from zero, so program number 3 writes the glyph of button 2.
    kr::WriteGlyphFile(k, *preview);
}
