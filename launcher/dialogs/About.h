// SPDX-License-Identifier: GPL-3.0-or-later
// The About box "About Kestrune ...": a borderless window filled by one
// picture, whose home-page line works as a link.
#pragma once

#include "AboutLink.h"
#include "Dialog.h"
#include "Prompts.h"
#include "Outside.h"

#include <QWidget>
#include <string>

namespace kr {

// The picture control: reports the pointer's moves and the clicks on it.
class AboutPicture : public QWidget {
    Q_OBJECT
public:
    explicit AboutPicture(QWidget* parent);

signals:
    void MouseMoved(int x, int y);
    void Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

}  // namespace kr

class TAboutForm : public kr::KDialog {
    Q_OBJECT
public:
    TAboutForm(kr::Prompts& prompts, kr::OutsidePrograms& outside, QWidget* parent = nullptr);

    kr::AboutPicture* Image1;

    // The box's pointer shape: the hand while the pointer was last seen in the
    // hot zone. It lasts while the box is hidden.
    kr::PointerShape Cursor = kr::PointerShape::Default;

    void Image1MouseMove(int x, int y);
    void Image1Click();

    // The home page: the store's "HomePageURL" under the launcher's key when it
    // holds one, else the address the program was built with.
    static std::string HomePageURL();

private:
    void SetPointerShape(kr::PointerShape shape);

    kr::Prompts& prompts_;
    kr::OutsidePrograms& outside_;
};
