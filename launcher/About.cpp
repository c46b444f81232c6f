/*
 * Sets up a frameless dialog that keeps references to its two services and ends with reject() on
 * any mouse press.
 */
#include "About.h"

#include <QMouseEvent>

TAboutForm::TAboutForm(kr::Prompts& prompts, kr::OutsidePrograms& outside, QWidget* parent)
    : KDialog("About Kestrune ...", 378, 298, parent), prompts_(prompts), outside_(outside) {
    setObjectName("AboutForm");
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
}

void TAboutForm::mousePressEvent(QMouseEvent* event) {
    event->accept();
    reject();
}
