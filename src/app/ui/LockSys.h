#pragma once

#include <QDialog>
#include <QPixmap>
#include <QStringList>

#include <memory>

class QTimer;
class QVariantAnimation;

namespace Ui {
class TLockSysFrm;
}

// The full-screen lock: the pictures of SysImages change every 10 s behind
// it, and the panel along the right edge widens under the mouse to take the
// session password. Nothing but that password closes it: Esc and the
// system's close keys are refused.
class TLockSysFrm : public QDialog
{
    Q_OBJECT

public:
    // How the window comes into view; picked at random for each window.
    enum class ShowAnimation {
        RollLeftToRight,
        RollRightToLeft,
        RollTopToBottom,
        RollBottomToTop,
        Center,
        Hide,     // cannot bring a window into view: it appears at once
        Activate, // the same
        Slide,
        Blend,
    };
    static constexpr int ShowAnimationCount = 9;

    static constexpr int PanelNarrowWidth = 5;
    static constexpr int PanelWideWidth = 190;

    explicit TLockSysFrm(QWidget *parent = nullptr);
    ~TLockSysFrm() override;

    ShowAnimation showAnimation() const { return m_showAnimation; }
    void setShowAnimation(ShowAnimation animation) { m_showAnimation = animation; }
    // Lengths of the show animation (5000 ms) and of the fade on unlock (3000 ms).
    void setAnimationTimes(int showMs, int fadeMs);

    const QStringList &pictures() const { return m_pictures; }
    int pictureIndex() const { return m_pictureIndex; }
    bool isUnlocked() const { return m_unlocked; }
    bool isShowAnimationRunning() const;

    // The lock window that is open, if any: there is at most one.
    static TLockSysFrm *current();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void btnLoginClick();
    void Timer1Timer();
    void showPicture(int index);
    void scalePicture();
    void layoutPanel();
    void setPanelWide(bool wide);
    void FormShow();
    void applyShowStep(double progress);
    void fadeOutAndClose();

    std::unique_ptr<Ui::TLockSysFrm> ui;
    QTimer *Timer1 = nullptr;
    QVariantAnimation *m_animation = nullptr;
    QStringList m_pictures;
    int m_pictureIndex = -1;
    QPixmap m_picture;
    ShowAnimation m_showAnimation;
    int m_showMs = 5000;
    int m_fadeMs = 3000;
    bool m_panelWide = false;
    bool m_unlocked = false;
    bool m_closing = false;
};

// Locks the screen until the session password is given; true when unlocked.
bool ShowLockScreen();
