#pragma once

#include "gateway/ExchangeThread.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFrmEditPassWord;
}

// Changes the account's password at the gateway. On success the session
// password becomes the new one (the lock screen then wants it); the
// remembered password of Config.ini stays as it was.
class TFrmEditPassWord : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmEditPassWord(QWidget *parent = nullptr);
    ~TFrmEditPassWord() override;

    // "取消" and Esc: a change on its way is abandoned at once.
    void reject() override;

private:
    void btnOKClick();

    std::unique_ptr<Ui::TFrmEditPassWord> ui;
    WindowExchange m_exchange; // the change, off the dialog's thread
};

// Shows the dialog modally. It is left with "取消[&C]" or its frame, so the
// result is false; callers ignore it.
bool ShowEditPassWord();
