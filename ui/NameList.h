// SPDX-License-Identifier: GPL-3.0-or-later
// A drop-down list of names that may be long (the configurations): the box
// keeps its width and its open list a sensible one, each showing a long name
// cut in the middle, with the whole name as its tool tip. The items' texts
// stay the whole names, for everything that reads them.
#pragma once

#include <QComboBox>

namespace kr {

class NameList : public QComboBox {
public:
    explicit NameList(QWidget* parent = nullptr);

    // The open list is as wide as the box, or as this many of the font's
    // average characters when that is wider, and no wider for a longer name.
    static constexpr int ListCharacters = 48;

    void showPopup() override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The room the box has for the selected name.
    int NameRoom() const;
    // The whole selected name as the box's tool tip when the box shows it cut.
    void UpdateToolTip();
};

}  // namespace kr
