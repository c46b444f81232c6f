// SPDX-License-Identifier: GPL-3.0-or-later
#include "About.h"

#include "Guard.h"
#include "Pictures.h"
#include "SettingsNames.h"
#include "regunit.h"

#include <QMouseEvent>
#include <QPainter>

namespace kr {

// Draws the About box as one picture and lets the pointer's place on it decide what a click does.
// The picture widget only reports moves and completed left clicks as signals; the form answers
// them through kr::Guarded. A move stores the shape that kr::ShapeAt gives in Cursor, and a later
// click reads that stored shape to choose between closing the box and opening the home page. Mouse
// tracking is on because Qt otherwise sends moves only while a button is held, and the hand must
// follow a plain hover.
AboutPicture::AboutPicture(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

void AboutPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, AboutPicturePixmap());
}

void AboutPicture::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    emit MouseMoved(at.x(), at.y());
}

void AboutPicture::mousePressEvent(QMouseEvent* event) {
    // Every press overwrites the flag, so pressing another button while the left one is held
    // cancels the click.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

// A click: the left button pressed and let go over the picture.
void AboutPicture::mouseReleaseEvent(QMouseEvent* event) {
    // Qt keeps sending events to the pressed widget after the pointer leaves it, so the rect()
    // test is what lets the user drag off the picture to cancel.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    // Emitted last, with pressed_ already reset, because the handler may close the box.
    if (click) emit Clicked();
}

}  // namespace kr

TAboutForm::TAboutForm(kr::Prompts& prompts, kr::OutsidePrograms& outside, QWidget* parent)
    : KDialog("About Kestrune ...", 378, 298, parent), prompts_(prompts), outside_(outside) {
    setObjectName("AboutForm");
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(378, 298);  // the picture's own size: it holds no text of the desktop's font
    Image1 = new kr::AboutPicture(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(0, 0, 378, 298);
    connect(Image1, &kr::AboutPicture::MouseMoved, this,
            [this](int x, int y) { kr::Guarded(prompts_, [this, x, y] { Image1MouseMove(x, y); }); });
    connect(Image1, &kr::AboutPicture::Clicked, this, [this] { kr::Guarded(prompts_, [this] { Image1Click(); }); });
}

void TAboutForm::SetPointerShape(kr::PointerShape shape) {
    Cursor = shape;
    if (shape == kr::PointerShape::HandPoint) setCursor(Qt::PointingHandCursor);
    else unsetCursor();
}

void TAboutForm::Image1MouseMove(int x, int y) { SetPointerShape(kr::ShapeAt(x, y)); }

// The shape the last move left decides, not the place of the click.
void TAboutForm::Image1Click() {
    if (kr::ClickAction(Cursor) == kr::AboutClick::Close) {
        close();
        return;
    }
#ifdef _WIN32
    long long ignored = 0;
    outside_.StartProgram(
        kr::RegisteredBrowserCommand(ReadRegString(HKEY_LOCAL_MACHINE,
                                                   "SOFTWARE\\Classes\\htmlfile\\shell\\open\\command", ""),
                                     HomePageURL()),
        ignored);
#else
    outside_.OpenUrl(HomePageURL());
#endif
}

std::string TAboutForm::HomePageURL() {
    const std::string stored = ReadRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, kr::HomePageURLName);
    // An empty stored value counts as none, so the result falls back to the built-in address.
    return stored.empty() ? kr::DefaultHomePageURL() : stored;
}
