#pragma once

#include <QDialog>

// The common base of the program's dialogs: centred on the screen when first
// shown, Esc closes it as Cancel, Enter moves the focus to the next control
// (a focused push button is pressed instead, and multi-line boxes keep their
// new lines), and it frees itself when closed: create it with new.
class TfrmBase : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmBase(QWidget *parent = nullptr);

    // Removes the caption-bar buttons (close, minimise, maximise).
    void removeBorderIcons();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_centred = false;
};
