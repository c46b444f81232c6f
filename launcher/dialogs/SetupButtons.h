// SPDX-License-Identifier: GPL-3.0-or-later
// The setup dialog "Setup Buttons ..." of the five program buttons; it edits
// the records its caller keeps for the whole run.
#pragma once

#include "ButtonsFile.h"
#include "Dialog.h"
#include "Prompts.h"
#include "Outside.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace kr {

// An up-down control bound to an edit: its arrows step Position between Min
// and Max (no wrap) and write the new number into the edit.
class UpDown : public QWidget {
    Q_OBJECT
public:
    UpDown(QWidget* parent, int min, int max);

    int Min;
    int Max;
    int Position = 0;
    QToolButton* Up;
    QToolButton* Down;

signals:
    // The position changed by a click: the edit shows it now.
    void Stepped(int position);

private:
    void Step(int delta);
};

}  // namespace kr

class TEditButtons : public kr::KDialog {
    Q_OBJECT
public:
    TEditButtons(kr::Prompts& prompts, kr::OutsidePrograms& outside, kr::ProgramButtons& records,
                 QWidget* parent = nullptr);

    QPushButton* OKBtn;
    QPushButton* Button6;  // "Cancel"
    QGroupBox* GroupBox8;
    QLabel* Label4;
    QFrame* Bevel2;
    QLabel* Label5;
    QLabel* Label6;
    QFrame* Bevel3;
    QLabel* IconPreview;
    QFrame* Bevel4;
    QLabel* Label19;
    QFrame* Bevel5;
    QLabel* Label20;
    QComboBox* PrgmNr;
    QCheckBox* Activate;
    QLineEdit* PrgmExec;
    QPushButton* Button9;  // "Browse for file"
    QLineEdit* PrgmName;
    QRadioButton* RadioButton4;  // "use Icon from executable file"
    QRadioButton* RadioButton5;  // "other source"
    QPushButton* Search;         // "Browse"
    QLineEdit* IconNumber;       // masked: two optional digits and one required, leading blanks
    kr::UpDown* IconChange;

    // The five records it edits.
    kr::ProgramButtons& ProgramButtons;

    void PrgmNrChange();
    void ActivateClick();
    void ActivateExit();
    void PrgmExecExit();
    void PrgmNameExit();
    void RadioButton4Click();
    void RadioButton5Click();
    void IconNumberChange();
    void FormActivate();
    void Button9Click();
    void SearchClick();

    void ShowButtonRecord(kr::ProgramButton record);
    void UpdateIconPreview();

    // The text of IconNumber as the person sees it (blanks included).
    std::string IconNumberText() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    kr::ProgramButton& Selected();  // record k = the PrgmNr item index
    void SetIconNumber(int number);
    void SetRadio(QRadioButton* button, void (TEditButtons::*click)());
    void LeaveFocusedControl();              // OK and Cancel take the focus: its exit handler runs
    bool RunExitOf(const QObject* control);  // the control's exit handler; false when it has none
    void Guard(void (TEditButtons::*handler)());

    kr::Prompts& prompts_;
    kr::OutsidePrograms& outside_;
    bool showingRecord_ = false;  // the preview waits for the record's last step
};
