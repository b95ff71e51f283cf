#include "app/ui/LockSys.h"
#include "ui_LockSys.h"

#include "app/LockPictures.h"
#include "app/ui/MYNDM.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>
#include <QVariantAnimation>

namespace {

constexpr int kPictureIntervalMs = 10000;
TLockSysFrm *g_current = nullptr;

QPixmap loadPicture(const QString &file)
{
    QImageReader reader(file);
    reader.setAutoTransform(true);
    return QPixmap::fromImage(reader.read());
}

} // namespace

TLockSysFrm::TLockSysFrm(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), ui(new Ui::TLockSysFrm),
      m_showAnimation(static_cast<ShowAnimation>(QRandomGenerator::global()->bounded(ShowAnimationCount)))
{
    ui->setupUi(this);
    g_current = this;
    setObjectName(QStringLiteral("TLockSysFrm"));
    setStyleSheet(QStringLiteral(
        "#TLockSysFrm { background: #1b1f24; }"
        "#bsSkinPanel1 { background: rgba(18, 22, 28, 210); border-left: 1px solid rgba(255, 255, 255, 60); }"
        "#bsSkinPanel1 QLabel { color: #e8eaed; }"
        "#lblUserName { font-weight: bold; }"));
    const QScreen *screen = QGuiApplication::primaryScreen();
    setGeometry(screen ? screen->geometry() : QRect(0, 0, 1024, 768));

    ui->lblUserName->setText(LoginName);
    ui->bsSkinPanel1->installEventFilter(this);
    ui->bsSkinPanel1->setMouseTracking(true);
    ui->bsSkinPanel1->raise();
    setPanelWide(false);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kPictureIntervalMs);
    connect(Timer1, &QTimer::timeout, this, &TLockSysFrm::Timer1Timer);

    connect(ui->btnLogin, &QPushButton::clicked, this, &TLockSysFrm::btnLoginClick);
    connect(ui->EdtPassWord, &QLineEdit::returnPressed, this, &TLockSysFrm::btnLoginClick);

    m_pictures = lockScreenPictures(lockScreenPictureFolder());
    if (!m_pictures.isEmpty()) {
        showPicture(0);
        Timer1->start();
    }
}

TLockSysFrm::~TLockSysFrm()
{
    if (g_current == this)
        g_current = nullptr;
}

TLockSysFrm *TLockSysFrm::current()
{
    return g_current;
}

void TLockSysFrm::setAnimationTimes(int showMs, int fadeMs)
{
    m_showMs = qMax(0, showMs);
    m_fadeMs = qMax(0, fadeMs);
}

bool TLockSysFrm::isShowAnimationRunning() const
{
    return m_animation && m_animation->state() == QAbstractAnimation::Running && !m_unlocked;
}

void TLockSysFrm::showPicture(int index)
{
    m_pictureIndex = index;
    m_picture = loadPicture(m_pictures.at(index));
    scalePicture();
}

void TLockSysFrm::scalePicture()
{
    if (m_picture.isNull()) {
        ui->Image1->clear();
        return;
    }
    const QSize area = ui->Image1->size();
    ui->Image1->setPixmap(m_picture.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TLockSysFrm::Timer1Timer()
{
    if (m_pictures.isEmpty())
        return;
    showPicture((m_pictureIndex + 1) % m_pictures.size());
}

void TLockSysFrm::layoutPanel()
{
    const int panelWidth = m_panelWide ? PanelWideWidth : PanelNarrowWidth;
    ui->Image1->setGeometry(rect());
    ui->bsSkinPanel1->setGeometry(width() - panelWidth, 0, panelWidth, height());
}

void TLockSysFrm::setPanelWide(bool wide)
{
    m_panelWide = wide;
    ui->pnlLogin->setVisible(wide);
    layoutPanel();
    if (wide)
        ui->EdtPassWord->setFocus();
}

void TLockSysFrm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layoutPanel();
    scalePicture();
}

bool TLockSysFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->bsSkinPanel1) {
        if (event->type() == QEvent::Enter)
            setPanelWide(true);
        else if (event->type() == QEvent::Leave)
            setPanelWide(false);
    }
    return QDialog::eventFilter(watched, event);
}

void TLockSysFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TLockSysFrm::FormShow()
{
    if (m_animation || m_unlocked)
        return;
    switch (m_showAnimation) {
    case ShowAnimation::Hide:
    case ShowAnimation::Activate:
        return; // the window is already on the screen
    default:
        break;
    }
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(m_showMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { applyShowStep(value.toDouble()); });
    connect(m_animation, &QVariantAnimation::finished, this, [this] { applyShowStep(1.0); });
    applyShowStep(0.0);
    m_animation->start();
}

// One frame of the show animation: the rolls and the centre expansion reveal
// the window through a growing mask, the slide moves it in from the left and
// the blend raises its opacity. At 1.0 the window is fully in place.
void TLockSysFrm::applyShowStep(double progress)
{
    if (progress >= 1.0) {
        clearMask();
        setWindowOpacity(1.0);
        if (const QScreen *screen = QGuiApplication::primaryScreen(); m_showAnimation == ShowAnimation::Slide && screen)
            move(screen->geometry().topLeft());
        return;
    }
    const int w = width();
    const int h = height();
    const int shownW = qMax(1, int(w * progress));
    const int shownH = qMax(1, int(h * progress));
    switch (m_showAnimation) {
    case ShowAnimation::RollLeftToRight:
        setMask(QRegion(0, 0, shownW, h));
        break;
    case ShowAnimation::RollRightToLeft:
        setMask(QRegion(w - shownW, 0, shownW, h));
        break;
    case ShowAnimation::RollTopToBottom:
        setMask(QRegion(0, 0, w, shownH));
        break;
    case ShowAnimation::RollBottomToTop:
        setMask(QRegion(0, h - shownH, w, shownH));
        break;
    case ShowAnimation::Center:
        setMask(QRegion((w - shownW) / 2, (h - shownH) / 2, shownW, shownH));
        break;
    case ShowAnimation::Slide:
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->geometry().x() - (w - shownW), screen->geometry().y());
        break;
    case ShowAnimation::Blend:
        setWindowOpacity(progress);
        break;
    case ShowAnimation::Hide:
    case ShowAnimation::Activate:
        break;
    }
}

void TLockSysFrm::btnLoginClick()
{
    if (m_unlocked)
        return;
    if (ui->EdtPassWord->text().trimmed() != LoginPassword) {
        ShowMsgBox(QStringLiteral("请正确输入密码！"), QStringLiteral("提示"), MsgKind::Information, MsgButtons::OK);
        // The box took the mouse off the panel; the password box must stay
        // in view to take the focus and the next try.
        setPanelWide(true);
        ui->EdtPassWord->setFocus();
        ui->EdtPassWord->selectAll();
        return;
    }
    m_unlocked = true;
    Timer1->stop();
    if (m_animation) {
        m_animation->stop();
        applyShowStep(1.0);
    }
    fadeOutAndClose();
}

void TLockSysFrm::fadeOutAndClose()
{
    auto finish = [this] {
        m_closing = true;
        QDialog::done(QDialog::Accepted);
    };
    if (m_fadeMs == 0) {
        finish();
        return;
    }
    auto *fade = new QVariantAnimation(this);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    fade->setDuration(m_fadeMs);
    connect(fade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setWindowOpacity(value.toDouble()); });
    connect(fade, &QVariantAnimation::finished, this, finish);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void TLockSysFrm::done(int result)
{
    // Only the unlock closes the window; QDialog's own reject (Esc) ends here too.
    if (m_closing)
        QDialog::done(result);
}

void TLockSysFrm::closeEvent(QCloseEvent *event)
{
    if (!m_closing) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TLockSysFrm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    // Return and Enter reach the window after the password box has acted on
    // them (it passes them on), or while the box is hidden: sent back into
    // the box they would submit the password a second time.
    const bool submitKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Without a mouse the keyboard opens the panel too: any other key goes on
    // into the password box.
    if (!m_panelWide && !m_unlocked) {
        setPanelWide(true);
        if (!submitKey)
            QCoreApplication::sendEvent(ui->EdtPassWord, event);
        event->accept();
        return;
    }
    if (submitKey) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool ShowLockScreen()
{
    if (TLockSysFrm::current())
        return false;
    TLockSysFrm frm;
    return frm.exec() == QDialog::Accepted;
}
