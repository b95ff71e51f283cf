#pragma once

#include "gateway/ExchangeThread.h"

#include <QDialog>

#include <memory>

struct NetSettings;

namespace Ui {
class TfrmNetSet;
}

// How the gateway is reached: directly or through a SOCKS5 proxy. A test
// logs in with the probe account through the running gateway client; the
// settings are saved only once a test has reached the gateway.
class TfrmNetSet : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmNetSet(QWidget *parent = nullptr);
    ~TfrmNetSet() override;

    // A test in this dialog has reached the gateway.
    bool isTested() const { return Tested; }

    // "取消" and Esc: a test on its way is abandoned at once.
    void reject() override;

private:
    void FormCreate();
    void cbbTypeChange(int index);
    void btnNetTestClick();
    void btnSaveClick();
    void fillBoxes(const NetSettings &settings);
    NetSettings typedSettings() const;
    // False when the port is not a whole number (nothing was sent, and a
    // save stops there with the dialog open) or when "取消" ended the test.
    bool runTest();

    std::unique_ptr<Ui::TfrmNetSet> ui;
    bool Tested = false;
    WindowExchange m_exchange; // the probe login, off the dialog's thread
};

// Shows the dialog modally; true when it was closed with "保存[&S]" (also
// when the test failed and nothing was written). Callers ignore the result.
bool ShowNetSet();
