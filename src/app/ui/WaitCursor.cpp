#include "app/ui/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

WaitCursor::WaitCursor()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

ExchangeBusy::ExchangeBusy(std::initializer_list<QWidget *> controls)
{
    for (QWidget *control : controls) {
        if (control && control->isEnabled()) {
            control->setEnabled(false);
            m_disabled << control;
        }
    }
}

ExchangeBusy::~ExchangeBusy()
{
    for (const QPointer<QWidget> &control : std::as_const(m_disabled)) {
        if (control)
            control->setEnabled(true);
    }
}
