// SPDX-License-Identifier: GPL-3.0-or-later
// Tamblor's one window: states what is wrong with the launcher's settings tree
// and offers "Update entries" and "Clear all entries" (after a question). The work itself is done
// by the functions of Repair.h; this class shows captions, progress and texts.
#pragma once

#include "Prompts.h"
#include "Repair.h"

#include <functional>

#include <QPixmap>
#include <QString>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QThread;

// The 32 x 32 16-colour picture of Image1, also the program's icon.
QPixmap DrawTamblorIcon();

class THauptForm : public QWidget {
    Q_OBJECT
public:
    explicit THauptForm(kr::Prompts& prompts, QWidget* parent = nullptr);
    ~THauptForm() override;

    QProgressBar* ProgressBar;
    QPushButton* Button1;
    QPushButton* Button2;
    QLabel* Image1;
    QLabel* Label1;
    // The whole diagnosis, every trouble named on a line of its own, and
    // later the result of a repair.
    QPlainTextEdit* Findings;
    QStatusBar* StatusBar;

    void Button1Click();
    void FormActivate();
    void Button2Click();
    void Button2MouseMove();
    void FormMouseMove();
    void Button1MouseMove();
    void ProgressBarMouseMove();

    // Whether the diagnosis or a repair is still running. They run off the
    // window's thread, so the window shows and paints meanwhile; its buttons
    // take no clicks until they are done.
    bool Working() const { return worker_ != nullptr; }

protected:
    void showEvent(QShowEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetStatusBarText(const QString& text);
    void EndProgram();
    void ShowDiagnosis(const kr::repair::Diagnosis& diagnosis);
    void ShowFindings(const QString& text);
    // "Clear all entries" once the player agreed to delete that many configurations.
    void ClearAgreed(int configurations);
    // Runs work on a thread of its own, then done on the window's thread
    // (an error of work is reported there instead).
    void RunOffThread(const std::function<void()>& work, const std::function<void()>& done);
    kr::repair::Progress ProgressOffThread();

    // The latest result message; shown in the status bar at the next mouse move
    // over the free area, and at once where the diagnosis says so.
    QString StatusText;
    bool activated_ = false;
    QThread* worker_ = nullptr;
    kr::Prompts& prompts_;
};
