#include "app/ui/BaseFrm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>

TfrmBase::TfrmBase(QWidget *parent) : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

void TfrmBase::removeBorderIcons()
{
    setWindowFlags((windowFlags() & ~(Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint |
                                      Qt::WindowContextHelpButtonHint | Qt::WindowSystemMenuHint)) |
                   Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void TfrmBase::showEvent(QShowEvent *event)
{
    if (!m_centred) {
        m_centred = true;
        QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            if (!testAttribute(Qt::WA_Resized)) // a form keeps the size it was laid out with
                adjustSize();
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QDialog::showEvent(event);
}

void TfrmBase::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (enter && modifiers == Qt::NoModifier) {
        QWidget *focus = focusWidget();
        // A push button is pressed; a check box or radio button keeps its
        // state, and the focus moves on from it as from a text box.
        auto *button = qobject_cast<QAbstractButton *>(focus);
        if (button && !button->isCheckable()) {
            button->click();
            return;
        }
        if (qobject_cast<QPlainTextEdit *>(focus) || qobject_cast<QTextEdit *>(focus)) {
            QDialog::keyPressEvent(event);
            return;
        }
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}
