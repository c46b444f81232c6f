// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlayerSetup.h"

#include "ChoiceItems.h"
#include "GameExecFile.h"
#include "ControlRules.h"
#include "Factories.h"
#include "Guard.h"
#include "Globals.h"
#include "Pictures.h"
#include "platform/engines.h"
#include "platform/files.h"
#include "regunit.h"
#include "text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include <functional>

namespace kr {

// Edits a player's name, two colors and the MLook flag, and turns them into lines of a console
// script. Both color boxes are painted by one handler, PlayerColor1DrawItem, reached through
// ColorItemDelegate for the open list and through ColorBox::paintEvent for the closed box. Ok
// writes the script before it stores the settings and puts the script back if storing fails;
// Cancel loads the stored values again. PlayerLinesOfControls reads the controls as they stand,
// which also lets TNormalGame build its script from them.
bool PaintsItemBackground(bool selected, bool focused) { return selected == focused; }

}  // namespace kr

namespace {

using DrawItem = std::function<void(QPainter&, QComboBox*, int, const QRect&, bool, bool)>;

constexpr int ColorItemHeight = 13;

// The items of the open list, painted by the dialog's handler; the focus frame
// is drawn afterwards around a focused item.
class ColorItemDelegate : public QStyledItemDelegate {
public:
    // The box is the delegate's parent, so the delegate goes with the box that box_ points to.
    ColorItemDelegate(QComboBox* box, DrawItem draw) : QStyledItemDelegate(box), box_(box), draw_(std::move(draw)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        const bool focused = option.state.testFlag(QStyle::State_HasFocus);
        // The handler changes pen and brush; save and restore keep that from the focus frame and
        // from the items painted next.
        painter->save();
        draw_(*painter, box_, index.row(), option.rect, selected, focused);
        painter->restore();
        if (focused) {
            QStyleOptionFocusRect frame;
            frame.rect = option.rect;
            frame.state = option.state;
            frame.backgroundColor = option.palette.color(selected ? QPalette::Highlight : QPalette::Base);
            box_->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, painter, box_);
        }
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return QSize(option.rect.width(), ColorItemHeight);
    }

private:
    QComboBox* box_;
    DrawItem draw_;
};

// A drop-down list whose items, also the one shown in the closed box, are
// painted by the dialog's handler.
class ColorBox : public QComboBox {
public:
    ColorBox(QWidget* parent, DrawItem draw) : QComboBox(parent), draw_(std::move(draw)) {
        // Takes the member draw_, not the parameter, whose content is unspecified after the move
        // above. The delegate keeps its own copy.
        setItemDelegate(new ColorItemDelegate(this, draw_));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        // With text and icon emptied, the style draws only the box and its arrow, and the item
        // itself is left to the handler.
        option.currentText.clear();
        option.currentIcon = QIcon();
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        // Nothing chosen, as after construction: the field stays blank and the handler is not
        // called with -1.
        if (currentIndex() < 0) return;
        QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        painter.save();
        // The focus serves as both flags, so they are equal and PaintsItemBackground lets the
        // handler fill the field: highlighted with the focus, plain without it.
        draw_(painter, this, currentIndex(), field, hasFocus(), hasFocus());
        painter.restore();
    }

private:
    DrawItem draw_;
};

}  // namespace

TPlayer::TPlayer(kr::Prompts& prompts, kr::OutsidePrograms& outside, kr::SettingsKeeper& settings,
                 kr::LauncherState& state, QWidget* parent)
    : kr::KDialog("Player Properities", 298, 185, parent),
      prompts_(prompts),
      outside_(outside),
      settings_(settings),
      state_(state) {
    setObjectName("Player");
    kr::UseDialogFont(this);

    // One handler serves both boxes, since it gets the box to paint as an argument. It captures
    // this, which holds because the boxes are children of the dialog.
    const DrawItem draw = [this](QPainter& canvas, QComboBox* box, int index, const QRect& rect, bool selected,
                                 bool focused) { PlayerColor1DrawItem(canvas, box, index, rect, selected, focused); };

    Label2 = kr::MakeLabel(this, "Label2", "Name of Player:", 8, 6);
    Playername = kr::MakeEdit(this, "Playername", 8, 20, 161);

    Label3 = kr::MakeLabel(this, "Label3", "Color of Uniform top:", 8, 46);
    PlayerColor1 = kr::Place(new ColorBox(this, draw), 8, 60, 161, 22);
    PlayerColor1->setObjectName("PlayerColor1");

    Label4 = kr::MakeLabel(this, "Label4", "Color of Pants:", 8, 86);
    PlayerColor2 = kr::Place(new ColorBox(this, draw), 8, 100, 161, 22);
    PlayerColor2->setObjectName("PlayerColor2");

    for (QComboBox* box : {PlayerColor1, PlayerColor2}) {
        // Both boxes take their items from the row of PlayerColor1, so an index means the same
        // color in either.
        for (const char* name : kr::Row(kr::Value::PlayerColor1).items) box->addItem(name);
        // Adding the first item to an empty box selects it; -1 undoes that, so no color counts as
        // chosen until one is set.
        box->setCurrentIndex(-1);
    }

    MLook = kr::Place(new QCheckBox("activate MLook", this), 8, 128, 161, 17);
    MLook->setObjectName("MLook");

    Bevel1 = kr::Place(new QFrame(this), 180, 8, 110, 137);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    // Two pixels inside the bevel on each side (110 - 106 = 4, 137 - 133 = 4), and created after
    // it, so the picture lies on top and the frame stays visible.
    Image1 = kr::Place(new kr::PictureBox(kr::PaintPlayerPicture, this), 182, 10, 106, 133);
    Image1->setObjectName("Image1");

    Bevel2 = kr::Place(new QFrame(this), 8, 150, 282, 2);
    Bevel2->setObjectName("Bevel2");
    Bevel2->setFrameStyle(QFrame::HLine | QFrame::Sunken);

    Button1 = kr::MakeButton(this, "Button1", "Ok", 8, 156, 75);
    Button2 = kr::MakeButton(this, "Button2", "Cancel", 89, 156, 75);
    Button3 = kr::MakeButton(this, "Button3", "Extra .CFG settings", 170, 156, 120);
    SetDialogButtons(Button1, Button2);

    kr::TabOrder({Playername, PlayerColor1, PlayerColor2, MLook, Button1, Button2, Button3});

    kr::OnClick(prompts_, Button1, this, &TPlayer::Button1Click);
    kr::OnClick(prompts_, Button2, this, &TPlayer::Button2Click);
    kr::OnClick(prompts_, Button3, this, &TPlayer::Button3Click);
}

// Ok: the script first; only when it is written do the values reach the
// registry and the dialog close. A store that refuses them puts the script
// back as it was: it never holds values that were not kept.
void TPlayer::Button1Click() {
    const std::string path = GameExecFileToWrite();
    // Must come before the write, or there would be no earlier state to return to. The path is
    // fetched once, so the copy and the write concern the same file.
    const kr::ScriptBefore before = kr::ScriptAsItStands(path);
    kr::WriteGameExecFile(path, PlayerLinesOfControls());
    bool kept = false;
    try {
        kept = settings_.SaveSettings(kr::Holder::Player);
    } catch (...) {
        kr::PutScriptBack(before);
        // Thrown on after the script is restored, so done() is skipped and the dialog stays open.
        // A false result, below, restores the script too but still closes with mrOk.
        throw;
    }
    if (!kept) kr::PutScriptBack(before);
    done(kr::mrOk);
}

// Cancel: the stored values come back.
void TPlayer::Button2Click() {
    settings_.LoadSettings(kr::Holder::Player);
    done(kr::mrCancel);
}

// "Extra .CFG settings": the user's EXTRA.CFG in the editor; the dialog stays open.
void TPlayer::Button3Click() { outside_.OpenInEditor(kr::CreateExtraCfgForEditing(kr::GameDir(state_))); }

void TPlayer::PlayerColor1DrawItem(QPainter& canvas, QComboBox* control, int index, const QRect& rect, bool selected,
                                   bool focused) {
    const QPalette& palette = control->palette();
    const QColor brush = palette.color(selected ? QPalette::Highlight : QPalette::Base);
    const QColor fontColor = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);

    // the swatch: Left + 1, Top + 1 up to Left + 30, Bottom - 1 (right and bottom outside)
    const QRect swatch(rect.left() + 1, rect.top() + 1, 29, rect.height() - 2);

    // Equal flags fill the row: neither set gives the Base color, both set give Highlight. A row
    // that is selected but not focused gets no fill here.
    if (kr::PaintsItemBackground(selected, focused)) {
        canvas.setPen(palette.color(QPalette::Base));
        canvas.setBrush(brush);
        // drawRect with a one-pixel pen covers one pixel more than the given width and height, so
        // a row 100 wide is passed as 99 to stay inside its rectangle.
        canvas.drawRect(rect.adjusted(0, 0, -1, -1));
    }
    canvas.setPen(fontColor);
    canvas.setBrush(Qt::NoBrush);
    // The swatch ends at pixel 29 from the left, so starting at 34 leaves a gap of four pixels
    // before the name.
    canvas.drawText(QRect(rect.left() + 34, rect.top(), rect.width() - 34, rect.height()),
                    Qt::AlignLeft | Qt::AlignVCenter, control->itemText(index));
    // An index outside PlayerColors has no swatch; its name is still drawn. In a row 13 high the
    // swatch is 11 high, one pixel free above and below.
    if (index >= 0 && index < static_cast<int>(kr::PlayerColors.size())) {
        const kr::Rgb& c = kr::PlayerColors[index];
        canvas.fillRect(swatch, QColor(c.red, c.green, c.blue));
    }
}

std::vector<std::string> TPlayer::PlayerLinesOfControls() const {
    return kr::PlayerLines(kr::Text(Playername), PlayerColor1->currentIndex(), PlayerColor2->currentIndex(),
                           MLook->isChecked());
}

// The kr:: is needed, because this method hides the free function of the same name. Unlike
// Button1Click, it stores no settings and keeps no copy of the old script.
void TPlayer::WriteGameExecFile() { kr::WriteGameExecFile(GameExecFileToWrite(), PlayerLinesOfControls()); }

std::string TPlayer::GameExecFileToWrite() {
    using Place = kr::GameExecFileTarget::Place;
    const std::string& gameDir = kr::GameDir(state_);
    const std::string& gameExe = state_.GameExeName;
    const kr::GameExecFileTarget target = kr::GameExecFileToWrite(gameDir, gameExe);
    // The path is asked for at each write, also by TNormalGame, so without the flag the message
    // would return every time. It is set before the message is shown, so a failure there does not
    // bring a repeat.
    if (target.place == Place::GameFolderLocked && !toldScriptFolder_) {
        toldScriptFolder_ = true;
        const std::string id1 = kr::platform::DirectoryOnDisk(kr::platform::JoinPath(gameDir, "id1"));
        // The name after the last slash: "/opt/q/engine" has it at 6, so substr(7) gives "engine".
        // Without a slash, npos + 1 wraps to 0 and the whole string is kept.
        const std::string engine = gameExe.substr(gameExe.find_last_of('/') + 1);
        prompts_.MessageDlg("The game folder " + id1 + " cannot be written. Kestrune writes the console script to " +
                                target.path + " instead, where " + engine + " looks first.",
                            kr::MsgKind::Information, kr::MsgButtons::Ok);
    }
    return target.path;
}
