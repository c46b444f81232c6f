// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainForm.h"

#include "Dialog.h"
#include "Factories.h"
#include "Guard.h"
#include "ProjectInfo.h"
#include "Repair.h"
#include "TextConversion.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QThread>

#include <exception>

using namespace kr::repair;

namespace {

const QString QuitCaption = "Quit";

template <typename W>
W* Place(W* widget, const char* name, int left, int top, int width, int height) {
    widget->setObjectName(name);
    return kr::Place(widget, left, top, width, height);
}

// Where the status bar writes its message: the whole bar but a small margin
// at each end.
QRect MessageArea(const QStatusBar* bar) { return bar->rect().adjusted(4, 0, -4, 0); }

// The status bar of one simple text. A text wider than the bar ends in an
// ellipsis where it is cut, so nobody takes the visible part for the whole;
// the whole text is the bar's tooltip then (SetStatusBarText).
class MessageBar : public QStatusBar {
public:
    using QStatusBar::QStatusBar;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QStyleOption option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_PanelStatusBar, &option, &painter, this);
        const QString message = currentMessage();
        if (message.isEmpty()) return;
        const QRect area = MessageArea(this);
        painter.setPen(palette().windowText().color());
        painter.drawText(area, Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine,
                         fontMetrics().elidedText(message, Qt::ElideRight, area.width()));
    }
};

}  // namespace

// A settings cabinet of three drawers under a magnifying glass, in the 16
// colours of the classic palette, without smoothing.
QPixmap DrawTamblorIcon() {
    const QColor black(0, 0, 0), grey(128, 128, 128), silver(192, 192, 192), white(255, 255, 255);
    const QColor navy(0, 0, 128), maroon(128, 0, 0), teal(0, 128, 128), cyan(0, 255, 255), yellow(255, 255, 0);

    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);

    // Cabinet body and its shadow.
    p.fillRect(6, 4, 20, 26, grey);
    p.fillRect(4, 2, 20, 26, silver);
    p.setPen(black);
    p.drawRect(4, 2, 19, 25);
    // Three drawers, each with a handle.
    for (int i = 0; i < 3; ++i) {
        const int top = 4 + i * 8;
        p.fillRect(6, top, 16, 6, white);
        p.setPen(grey);
        p.drawRect(6, top, 15, 5);
        p.fillRect(11, top + 2, 6, 2, navy);
    }

    // The glass: a handle from the lower right up to a rimmed lens.
    QPainterPath handle;
    handle.moveTo(30, 27);
    handle.lineTo(27, 30);
    handle.lineTo(19, 22);
    handle.lineTo(22, 19);
    handle.closeSubpath();
    p.setPen(black);
    p.setBrush(maroon);
    p.drawPath(handle);
    p.setPen(yellow);
    p.drawLine(28, 28, 21, 21);
    p.setPen(black);
    p.setBrush(navy);
    p.drawEllipse(8, 7, 15, 15);
    p.setPen(Qt::NoPen);
    p.setBrush(teal);
    p.drawEllipse(10, 9, 11, 11);
    p.setBrush(cyan);
    p.drawEllipse(11, 10, 8, 8);
    p.fillRect(12, 11, 3, 2, white);  // a glint
    return pixmap;
}

THauptForm::THauptForm(kr::Prompts& prompts, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      prompts_(prompts) {
    setObjectName("HauptForm");
    setWindowTitle("Kestrune registry modifier, Version " KR_TAMBLOR_VERSION);
    setFixedSize(kr::UnitsX(427), kr::UnitsY(175));
    kr::UseDialogFont(this);
    setMouseTracking(true);

    // Created in tab order: ProgressBar, Button1, Button2.
    ProgressBar = Place(new QProgressBar(this), "ProgressBar", 4, 16, 421, 16);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);

    Button1 = kr::MakeButton(this, "Button1", "Clear all entries", 304, 44, 120);
    Button2 = kr::MakeButton(this, "Button2", "Update entries", 180, 44, 120);
    kr::TabOrder({ProgressBar, Button1, Button2});

    Image1 = Place(new QLabel(this), "Image1", 4, 36, 32, 32);
    Image1->setPixmap(DrawTamblorIcon());

    Label1 = kr::MakeLabel(this, "Label1", "Progess:", 4, 0);

    // Below the buttons, the whole diagnosis: the status line has room for
    // only a part of a sentence, and for no list.
    Findings = Place(new QPlainTextEdit(this), "Findings", 4, 72, 419, 80);
    Findings->setReadOnly(true);
    Findings->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Findings->setFocusPolicy(Qt::ClickFocus);  // the tab order stays the buttons'

    StatusBar = Place(new MessageBar(this), "StatusBar", 0, 156, 427, 19);
    StatusBar->setSizeGripEnabled(false);

    // Mouse moves without a pressed button reach the three controls with
    // handlers; no control passes its moves on to the window, so the window's
    // own handler runs only over its free area.
    for (QWidget* control :
         {static_cast<QWidget*>(ProgressBar), static_cast<QWidget*>(Button1), static_cast<QWidget*>(Button2)}) {
        control->setMouseTracking(true);
        control->installEventFilter(this);
    }
    for (QWidget* control : findChildren<QWidget*>()) control->setAttribute(Qt::WA_NoMousePropagation);

    kr::OnClick(prompts_, Button1, this, &THauptForm::Button1Click);
    kr::OnClick(prompts_, Button2, this, &THauptForm::Button2Click);

    kr::CentreOnScreen(this);
}

THauptForm::~THauptForm() {
    if (worker_) worker_->wait();
}

void THauptForm::RunOffThread(const std::function<void()>& work, const std::function<void()>& done) {
    const bool button1 = Button1->isEnabled();
    const bool button2 = Button2->isEnabled();
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    auto error = std::make_shared<std::exception_ptr>();
    worker_ = QThread::create([work, error] {
        try {
            work();
        } catch (...) {
            *error = std::current_exception();
        }
    });
    connect(worker_, &QThread::finished, this, [this, done, error, button1, button2] {
        worker_->deleteLater();
        worker_ = nullptr;
        Button1->setEnabled(button1);
        Button2->setEnabled(button2);
        kr::Guarded(prompts_, [&] {
            if (*error) std::rethrow_exception(*error);
            done();
        });
    });
    worker_->start();
}

// The progress of work off the window's thread, shown by the window's thread.
kr::repair::Progress THauptForm::ProgressOffThread() {
    return [bar = ProgressBar](int position) {
        QMetaObject::invokeMethod(
            bar, [bar, position] { bar->setValue(position); }, Qt::QueuedConnection);
    };
}

void THauptForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The program's one window becomes active when it is first shown.
    if (!activated_) {
        activated_ = true;
        kr::Guarded(prompts_, [this] { FormActivate(); });
    }
}

void THauptForm::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    kr::Guarded(prompts_, [this] { FormMouseMove(); });
}

bool THauptForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        // A disabled control takes no mouse input: its moves belong to the
        // window, as they do on Windows.
        if (!static_cast<QWidget*>(watched)->isEnabled()) kr::Guarded(prompts_, [this] { FormMouseMove(); });
        else if (watched == Button1) kr::Guarded(prompts_, [this] { Button1MouseMove(); });
        else if (watched == Button2) kr::Guarded(prompts_, [this] { Button2MouseMove(); });
        else if (watched == ProgressBar) kr::Guarded(prompts_, [this] { ProgressBarMouseMove(); });
    }
    return QWidget::eventFilter(watched, event);
}

// A text wider than the status bar shows whole as its tooltip as well.
void THauptForm::SetStatusBarText(const QString& text) {
    StatusBar->showMessage(text);
    StatusBar->update();  // the whole bar: the message area here is wider than the one Qt repaints
    const int room = MessageArea(StatusBar).width();
    StatusBar->setToolTip(StatusBar->fontMetrics().horizontalAdvance(text) > room ? text : QString());
}

void THauptForm::EndProgram() {
    close();
    QApplication::quit();
}

// The window is up first; the diagnosis shows when it is ready.
void THauptForm::FormActivate() {
    auto diagnosis = std::make_shared<Diagnosis>();
    RunOffThread([diagnosis] { *diagnosis = Diagnose(); }, [this, diagnosis] { ShowDiagnosis(*diagnosis); });
}

void THauptForm::ShowFindings(const QString& text) { Findings->setPlainText(text); }

void THauptForm::ShowDiagnosis(const Diagnosis& diagnosis) {
    const Finding finding = diagnosis.finding;
    StatusText = kr::FromLocal(DiagnosisText(diagnosis));
    ShowFindings(kr::FromLocal(DiagnosisReport(diagnosis)));
    if (finding == Finding::NoEntries) {
        Button1->setText(QuitCaption);
        Button2->setEnabled(false);
        return;  // the text shows at the next mouse move over the free area
    }
    // "Update entries" stays only where it has something to repair; a tree
    // with configurations it cannot reach may still be cleared.
    if (finding == Finding::NoErrors || finding == Finding::Unrepairable) Button2->setEnabled(false);
    if (finding == Finding::NoErrors) Button1->setText(QuitCaption);
    SetStatusBarText(StatusText);
}

void THauptForm::Button1Click() {
    if (Button1->text() == QuitCaption) {
        EndProgram();
        return;
    }
    // Asked first, naming what goes; counted off the window's thread as
    // every read of the store is.
    auto count = std::make_shared<int>(0);
    RunOffThread([count] { *count = ConfigurationCount(); },
                 [this, count] {
                     if (prompts_.MessageDlg(ClearQuestion(*count), kr::MsgKind::Confirmation, kr::MsgButtons::YesNo) ==
                         kr::mrYes)
                         ClearAgreed(*count);
                 });
}

void THauptForm::ClearAgreed(int configurations) {
    RunOffThread([progress = ProgressOffThread(), configurations] { ClearAllEntries(progress, configurations); },
                 [this] {
                     Button1->setText(QuitCaption);
                     StatusText = "Deleting of Kestrune entries complete. Please run Kestrune";
                     ShowFindings(StatusText);
                 });
}

void THauptForm::Button2Click() {
    if (Button2->text() == QuitCaption) {
        EndProgram();
        return;
    }
    auto leftAlone = std::make_shared<int>(0);
    RunOffThread([leftAlone, progress = ProgressOffThread()] { *leftAlone = UpdateEntries(progress); },
                 [this, leftAlone] {
                     Button2->setText(QuitCaption);
                     StatusText = "Updating complete. Please run Kestrune";
                     if (*leftAlone > 0) StatusText += ". " + kr::FromLocal(UnrepairableText(*leftAlone));
                     ShowFindings(StatusText);
                 });
}

void THauptForm::FormMouseMove() { SetStatusBarText(StatusText); }

void THauptForm::Button1MouseMove() {
    if (Button1->text() == QuitCaption) SetStatusBarText("This will quit this program");
    else SetStatusBarText("This will simply delete all registry entries of Kestrune. Only use if update failed.");
}

void THauptForm::Button2MouseMove() { SetStatusBarText("This will update your registry entries to a new order"); }

void THauptForm::ProgressBarMouseMove() { SetStatusBarText("This will show the progess of registry modification."); }
