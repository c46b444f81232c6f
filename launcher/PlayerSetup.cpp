/*
 * Builds the player dialog and carries its four values between the widgets, the registry and the
 * game script. Loading fills the widgets from ConfigKeyPath; Ok writes the script from the widgets
 * and then the registry, and Cancel loads again. WriteGameExecFile takes the dialog from
 * kr::Forms(), so that dialog must exist before anyone calls it, the server dialog included. Both
 * colour boxes hand each item, in the open list and in the closed box, to one handler of the
 * dialog, which paints its text and swatch.
 */
#include "PlayerSetup.h"

#include "GameExecFile.h"
#include "GameTypeDialogs.h"
#include "Globals.h"
#include "regunit.h"
#include "text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include <functional>

namespace kr {

// True when both flags are set or neither is. An item with just one of them keeps the ground it
// already has, and only its text and swatch are painted over it.
bool PaintsItemBackground(bool selected, bool focused) { return selected == focused; }

}  // namespace kr

namespace {

using DrawItem = std::function<void(QPainter&, QComboBox*, int, const QRect&, bool, bool)>;

constexpr int ColorItemHeight = 13;

// The items of the open list, painted by the dialog's handler; the focus frame
// is drawn afterwards around a focused item.
class ColorItemDelegate : public QStyledItemDelegate {
public:
    // The box is also the delegate's parent, so Qt deletes the delegate with it and box_ stays
    // valid as long as the delegate lives.
    ColorItemDelegate(QComboBox* box, DrawItem draw) : QStyledItemDelegate(box), box_(box), draw_(std::move(draw)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        const bool focused = option.state.testFlag(QStyle::State_HasFocus);
        // The handler changes pen and brush; restoring the painter keeps them out of the focus
        // frame and the items painted after this one.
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

    // The height is fixed whatever the font, and only the width follows the view.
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
        // The delegate gets a copy of the member; the parameter has been moved from by now and
        // would be empty.
        setItemDelegate(new ColorItemDelegate(this, draw_));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        // Text and icon are emptied so that the style has nothing of its own to put into the
        // field, which the handler fills below.
        option.currentText.clear();
        option.currentIcon = QIcon();
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        // With nothing chosen the index is -1, and the box stays an empty frame with its arrow.
        if (currentIndex() < 0) return;
        QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        painter.save();
        // Focus is given for both flags, so PaintsItemBackground is true here in either case: the
        // field gets the highlight colour with focus and the base colour without.
        draw_(painter, this, currentIndex(), field, hasFocus(), hasFocus());
        painter.restore();
    }

private:
    DrawItem draw_;
};

// The decorative picture: a fighter in his coloured armour before a dark gate.
class PlayerPicture : public QWidget {
public:
    explicit PlayerPicture(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double w = width(), h = height();
        // In the dialog's 106 x 133 picture this gives 1.06 across and about 1.11 down, so circles
        // come out slightly tall.
        p.scale(w / 100.0, h / 120.0);  // drawn on a 100 x 120 grid, stretched into the frame

        QLinearGradient sky(0, 0, 0, 120);
        sky.setColorAt(0, QColor(40, 30, 22));
        sky.setColorAt(1, QColor(96, 70, 44));
        p.fillRect(QRectF(0, 0, 100, 120), sky);

        // the gate
        QPainterPath gate;
        gate.moveTo(18, 120);
        gate.lineTo(18, 40);
        // The arc starts at the left end (18, 40), where the line before it stopped, and the
        // negative sweep takes it clockwise over the top at (50, 14) to (82, 40).
        gate.arcTo(QRectF(18, 14, 64, 52), 180, -180);
        gate.lineTo(82, 120);
        p.fillPath(gate, QColor(22, 16, 12));
        p.setPen(QPen(QColor(140, 110, 70), 2));
        p.drawPath(gate);

        // the floor
        p.fillRect(QRectF(0, 104, 100, 16), QColor(70, 54, 36));
        p.setPen(QPen(QColor(50, 38, 26), 1));
        // Eight slanted lines, from x = 0 to x = 98; the last one runs to 105 and is clipped at
        // the widget's edge.
        for (int x = 0; x < 100; x += 14) p.drawLine(QPointF(x, 104), QPointF(x + 7, 120));

        // the fighter
        p.setPen(QPen(QColor(20, 14, 10), 1.2));
        p.setBrush(QColor(112, 0, 0));               // red uniform top
        p.drawRoundedRect(QRectF(38, 46, 24, 30), 4, 4);
        p.setBrush(QColor(0, 8, 239));               // blue pants
        p.drawRect(QRectF(40, 76, 9, 26));
        p.drawRect(QRectF(51, 76, 9, 26));
        p.setBrush(QColor(60, 60, 64));              // boots
        p.drawRect(QRectF(38, 98, 12, 6));
        p.drawRect(QRectF(50, 98, 12, 6));
        p.setBrush(QColor(208, 176, 140));           // head
        p.drawEllipse(QRectF(42, 28, 16, 18));
        p.setBrush(QColor(90, 90, 96));              // helmet
        // Qt counts these angles in sixteenths of a degree, so 180 * 16 is a half circle: the
        // upper half of the ellipse, closed by a straight edge.
        p.drawChord(QRectF(41, 26, 18, 16), 0, 180 * 16);
        p.setBrush(QColor(112, 0, 0));               // arms
        p.drawRect(QRectF(31, 48, 7, 22));
        p.drawRect(QRectF(62, 48, 7, 22));
        p.setBrush(QColor(120, 120, 128));           // the axe
        p.drawRect(QRectF(68, 36, 3, 40));
        QPainterPath blade;
        blade.moveTo(71, 38);
        blade.quadTo(84, 42, 80, 54);
        blade.lineTo(71, 48);
        blade.closeSubpath();
        p.drawPath(blade);
    }
};

}  // namespace

TPlayer::TPlayer(kr::Prompts& prompts, kr::OutsidePrograms& outside, QWidget* parent)
    : kr::KDialog("Player Properities", 298, 185, parent), prompts_(prompts), outside_(outside) {
    setObjectName("Player");
    kr::UseDialogFont(this);

    // One handler serves both boxes and learns from its box argument which one it paints. It
    // captures the dialog, which is the parent of both.
    const DrawItem draw = [this](QPainter& canvas, QComboBox* box, int index, const QRect& rect, bool selected,
                                 bool focused) { PlayerColor1DrawItem(canvas, box, index, rect, selected, focused); };

    Label2 = kr::MakeLabel(this, "Label2", "Name of Player:", 8, 6);
    Playername = kr::Place(new QLineEdit(this), 8, 20, 161, 21);
    Playername->setObjectName("Playername");

    Label3 = kr::MakeLabel(this, "Label3", "Color of Uniform top:", 8, 46);
    PlayerColor1 = kr::Place(new ColorBox(this, draw), 8, 60, 161, 22);
    PlayerColor1->setObjectName("PlayerColor1");

    Label4 = kr::MakeLabel(this, "Label4", "Color of Pants:", 8, 86);
    PlayerColor2 = kr::Place(new ColorBox(this, draw), 8, 100, 161, 22);
    PlayerColor2->setObjectName("PlayerColor2");

    for (QComboBox* box : {PlayerColor1, PlayerColor2}) {
        // The position in this list is what the registry stores and what picks the swatch from
        // kr::PlayerColors, so the names and the colours must keep the same order.
        for (const char* name : kr::PlayerColorNames) box->addItem(name);
        // Qt selects the first item added to an empty box; this takes the selection back until
        // settings are loaded.
        box->setCurrentIndex(-1);
    }

    MLook = kr::Place(new QCheckBox("activate MLook", this), 8, 128, 161, 17);
    MLook->setObjectName("MLook");

    Bevel1 = kr::Place(new QFrame(this), 180, 8, 110, 137);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    // Two pixels inside Bevel1 on each side (110 - 4 = 106, 137 - 4 = 133), and created after it
    // so that the picture lies on top.
    Image1 = kr::Place(new PlayerPicture(this), 182, 10, 106, 133);
    Image1->setObjectName("Image1");

    Bevel2 = kr::Place(new QFrame(this), 8, 150, 282, 2);
    Bevel2->setObjectName("Bevel2");
    Bevel2->setFrameStyle(QFrame::HLine | QFrame::Sunken);

    Button1 = kr::MakeButton(this, "Button1", "Ok", 8, 156, 75);
    Button2 = kr::MakeButton(this, "Button2", "Cancel", 89, 156, 75);
    Button3 = kr::MakeButton(this, "Button3", "Extra .CFG settings", 170, 156, 120);

    kr::TabOrder({Playername, PlayerColor1, PlayerColor2, MLook, Button1, Button2, Button3});

    connect(Button1, &QPushButton::clicked, this, [this] { kr::Guarded(prompts_, kr::AppTitle, [this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { kr::Guarded(prompts_, kr::AppTitle, [this] { Button2Click(); }); });
    connect(Button3, &QPushButton::clicked, this, [this] { kr::Guarded(prompts_, kr::AppTitle, [this] { Button3Click(); }); });
}

void TPlayer::LoadPlayerSettings() {
    const std::string& key = kr::State().ConfigKeyPath;
    kr::SetText(Playername, ReadRegString(HKEY_LOCAL_MACHINE, key, "PlayerName"));
    // The colours are stored as the item's index in text form, not as a name, so reordering the
    // list would change what stored settings mean.
    kr::SetItemIndex(PlayerColor1, kr::StrToInt(ReadRegString(HKEY_LOCAL_MACHINE, key, "PlayerColor1")));
    kr::SetItemIndex(PlayerColor2, kr::StrToInt(ReadRegString(HKEY_LOCAL_MACHINE, key, "PlayerColor2")));
    kr::SetChecked(MLook, ReadRegBool(HKEY_LOCAL_MACHINE, key, "MLook"));
}

void TPlayer::SavePlayerSettings() {
    const std::string& key = kr::State().ConfigKeyPath;
    WriteRegString(HKEY_LOCAL_MACHINE, key, "PlayerName", kr::Text(Playername));
    // A box with no choice is stored as -1.
    WriteRegString(HKEY_LOCAL_MACHINE, key, "PlayerColor1", kr::IntToStr(PlayerColor1->currentIndex()));
    WriteRegString(HKEY_LOCAL_MACHINE, key, "PlayerColor2", kr::IntToStr(PlayerColor2->currentIndex()));
    WriteRegBool(HKEY_LOCAL_MACHINE, key, "MLook", MLook->isChecked());
}

// Ok: the script first; only when it is written do the values reach the
// registry and the dialog close.
void TPlayer::Button1Click() {
    // An exception here skips the two lines below, so the registry keeps its old values and the
    // dialog stays open.
    WriteGameExecFile();
    SavePlayerSettings();
    done(kr::mrOk);
}

// Cancel: the stored values come back.
void TPlayer::Button2Click() {
    // The dialog object is used again and WriteGameExecFile reads its widgets, so abandoned edits
    // left in them would end up in the script.
    LoadPlayerSettings();
    done(kr::mrCancel);
}

// "Extra .CFG settings": the user's EXTRA.CFG in the editor; the dialog stays open.
void TPlayer::Button3Click() { outside_.OpenInEditor(kr::ExtraCfgEditPath(kr::State().GameDir)); }

void TPlayer::PlayerColor1DrawItem(QPainter& canvas, QComboBox* control, int index, const QRect& rect,
                                   bool selected, bool focused) {
    const QPalette& palette = control->palette();
    const QColor brush = palette.color(selected ? QPalette::Highlight : QPalette::Base);
    const QColor fontColor = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);

    // the swatch: Left + 1, Top + 1 up to Left + 30, Bottom - 1 (right and bottom outside)
    const QRect swatch(rect.left() + 1, rect.top() + 1, 29, rect.height() - 2);

    // The outline takes the base colour, which leaves a thin border around a highlighted item.
    if (kr::PaintsItemBackground(selected, focused)) {
        canvas.setPen(palette.color(QPalette::Base));
        canvas.setBrush(brush);
        // A one-pixel pen covers one pixel more to the right and below than the rectangle's size,
        // so a 13-pixel item is drawn with height 12.
        canvas.drawRect(rect.adjusted(0, 0, -1, -1));
    }
    canvas.setPen(fontColor);
    canvas.setBrush(Qt::NoBrush);
    // The swatch ends at left + 29, so starting at left + 34 leaves a gap of four pixels.
    canvas.drawText(QRect(rect.left() + 34, rect.top(), rect.width() - 34, rect.height()),
                    Qt::AlignLeft | Qt::AlignVCenter, control->itemText(index));
    // An index of -1 or one past the colour table gets no swatch; the cast keeps the comparison
    // signed.
    if (index >= 0 && index < static_cast<int>(kr::PlayerColors.size())) {
        const kr::Rgb& c = kr::PlayerColors[index];
        canvas.fillRect(swatch, QColor(c.red, c.green, c.blue));
    }
}

void WriteGameExecFile() {
    TPlayer& player = *kr::Forms().Player;
    // The lines are composed before the file is opened, since opening empties it: if composing
    // fails, the old script is still there. The values come from the widgets, so edits not yet in
    // the registry count too.
    const auto lines = kr::PlayerLines(kr::Text(player.Playername), player.PlayerColor1->currentIndex(),
                                       player.PlayerColor2->currentIndex(), player.MLook->isChecked());
    kr::LineWriter file = kr::LineWriter::Create(kr::GameExecFilePath(kr::State().GameDir));
    for (const auto& line : lines) file.WriteLine(line);
    file.Close();
}
