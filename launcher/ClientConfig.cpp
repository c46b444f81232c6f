/*
 * Builds the client dialog, where a server address is typed, and moves that address between its
 * edit and the registry. The buttons only end the dialog with a result or open the player dialog;
 * nothing is stored by them. LoadClientSettings and SaveClientSettings do the storing, and reach
 * the dialog through Forms() and the key through State().
 */
#include "ClientConfig.h"

#include "GameTypeDialogs.h"
#include "Globals.h"
#include "PlayerSetup.h"
#include "regunit.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {

// The decorative picture: two computers joined by a network cable.
class NetworkPicture : public QWidget {
public:
    explicit NetworkPicture(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // At the 74 x 106 size set below, this is a factor of 0.925 across and about 0.964 down.
        p.scale(width() / 80.0, height() / 110.0);  // drawn on an 80 x 110 grid, stretched into the frame

        QLinearGradient back(0, 0, 0, 110);
        back.setColorAt(0, QColor(24, 32, 48));
        back.setColorAt(1, QColor(60, 44, 30));
        p.fillRect(QRectF(0, 0, 80, 110), back);

        // the cable between the two machines, with a packet on its way
        p.setPen(QPen(QColor(230, 200, 60), 2));
        QPainterPath cable;
        cable.moveTo(22, 40);
        cable.cubicTo(22, 58, 58, 52, 58, 72);
        p.setBrush(Qt::NoBrush);
        p.drawPath(cable);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 120, 40));
        // The dot sits at 55 percent of the curve, slightly past its middle.
        p.drawEllipse(cable.pointAtPercent(0.55), 3, 3);

        // x and y are the monitor's top left corner. The case reaches 2 units further left and
        // ends 33 units below y.
        auto computer = [&p](double x, double y, const QColor& screen) {
            p.setPen(QPen(QColor(10, 10, 10), 1));
            p.setBrush(QColor(180, 176, 168));
            p.drawRoundedRect(QRectF(x, y, 30, 22), 2, 2);           // monitor
            p.setBrush(screen);
            p.drawRect(QRectF(x + 3, y + 3, 24, 16));                // screen
            p.setBrush(QColor(150, 146, 138));
            p.drawRect(QRectF(x + 11, y + 22, 8, 4));                // foot
            p.drawRect(QRectF(x - 2, y + 26, 34, 7));                // case
        };
        // Drawn after the cable so that its ends, at (22, 40) and (58, 72), vanish behind the
        // first machine's case and the second one's monitor.
        computer(7, 10, QColor(40, 110, 60));
        computer(43, 66, QColor(40, 70, 140));

        p.setPen(QColor(220, 220, 220));
        QFont small = p.font();
        small.setPixelSize(9);
        p.setFont(small);
        p.drawText(QRectF(0, 96, 80, 12), Qt::AlignCenter, "26000");
    }
};

}  // namespace

TClientForm::TClientForm(kr::Prompts& prompts, kr::OutsidePrograms&, QWidget* parent)
    : kr::KDialog("Setup Client Game", 264, 126, parent), prompts_(prompts) {
    setObjectName("ClientForm");
    kr::UseDialogFont(this);

    Label1 = kr::MakeLabel(this, "Label1", "IP (:Port) of Server to login:", 8, 8);
    IpEdit = kr::Place(new QLineEdit(this), 8, 24, 161, 21);
    IpEdit->setObjectName("IpEdit");

    Button3 = kr::MakeButton(this, "Button3", "PlayerProperities", 8, 52, 161);
    Button1 = kr::MakeButton(this, "Button1", "Ok", 8, 93, 78);
    Button2 = kr::MakeButton(this, "Button2", "Cancel", 91, 93, 78);

    Bevel1 = kr::Place(new QFrame(this), 178, 8, 78, 110);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    // Inset by 2 on every side of the bevel, so its border stays visible: 78 - 4 = 74 and 110 - 4
    // = 106. Being created later, it also lies above the bevel.
    Image1 = kr::Place(new NetworkPicture(this), 180, 10, 74, 106);
    Image1->setObjectName("Image1");

    // "Ok" comes first in the order although the edit stands at the top.
    kr::TabOrder({Button1, Button2, IpEdit, Button3});

    connect(Button1, &QPushButton::clicked, this, [this] { done(kr::mrOk); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(kr::mrCancel); });
    // Guarded catches what the handler throws, as an exception must not pass through Qt's event
    // handling.
    connect(Button3, &QPushButton::clicked, this, [this] { kr::Guarded(prompts_, kr::AppTitle, [this] { Button3Click(); }); });
}

// "PlayerProperities": the player dialog; its result is not used.
void TClientForm::Button3Click() { prompts_.ShowModal(*kr::Forms().Player); }

// Loading and saving must use the same value name, in this very spelling, or a stored address is
// no longer found. The key path is read at each call, so a changed ConfigKeyPath takes effect at
// once.
void LoadClientSettings() {
    kr::SetText(kr::Forms().ClientForm->IpEdit,
                ReadRegString(HKEY_LOCAL_MACHINE, kr::State().ConfigKeyPath, "ServerIPAdress"));
}

void SaveClientSettings() {
    // Text gives back the bytes that were loaded if the edit still shows them, so saving an
    // untouched address leaves it as it was.
    WriteRegString(HKEY_LOCAL_MACHINE, kr::State().ConfigKeyPath, "ServerIPAdress",
                   kr::Text(kr::Forms().ClientForm->IpEdit));
}
