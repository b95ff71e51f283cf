#include "platform/ui/PopupNotifier.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// One popup window. It owns its time-out timer and deletes itself when closed.
class NotifierPopup : public QFrame
{
    Q_OBJECT
public:
    NotifierPopup(const QString &title, const QString &text, const QString &linkTarget, int timeoutMs)
        : QFrame(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
          m_linkTarget(linkTarget), m_timeoutMs(timeoutMs)
    {
        setObjectName(QStringLiteral("PopupNotifierWindow"));
        setAttribute(Qt::WA_DeleteOnClose);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFrameShape(QFrame::Box);
        setStyleSheet(QStringLiteral("#PopupNotifierWindow { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                     "stop:0 #f4f9ff, stop:1 #d9e8fb);"
                                     " border: 1px solid #6f95c4; }"
                                     "#PopupNotifierTitle { color: #1f3b5c; font-weight: bold; }"
                                     "#PopupNotifierText { color: #1a4f9c; }"
                                     "#PopupNotifierClose { border: none; color: #1f3b5c; font-weight: bold; }"
                                     "#PopupNotifierClose:hover { color: #c0392b; }"));

        auto *titleLabel = new QLabel(title, this);
        titleLabel->setObjectName(QStringLiteral("PopupNotifierTitle"));
        auto *closeButton = new QToolButton(this);
        closeButton->setObjectName(QStringLiteral("PopupNotifierClose"));
        closeButton->setText(QStringLiteral("×"));
        closeButton->setToolTip(QStringLiteral("关闭"));
        closeButton->setCursor(Qt::PointingHandCursor);
        connect(closeButton, &QToolButton::clicked, this, &QWidget::close);

        m_text = new QLabel(this);
        m_text->setObjectName(QStringLiteral("PopupNotifierText"));
        m_text->setTextFormat(Qt::RichText);
        m_text->setAlignment(Qt::AlignCenter);
        m_text->setWordWrap(true);
        m_text->setCursor(Qt::PointingHandCursor);
        m_text->setText(QStringLiteral("<a href=\"popup:link\" style=\"color:#1a4f9c;\">%1</a>")
                            .arg(text.toHtmlEscaped().replace(QLatin1Char(' '), QStringLiteral("&nbsp;"))));
        connect(m_text, &QLabel::linkActivated, this, [this] { activateLink(); });

        auto *head = new QHBoxLayout;
        head->setContentsMargins(0, 0, 0, 0);
        head->addWidget(titleLabel, 1);
        head->addWidget(closeButton);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(8, 4, 4, 8);
        layout->addLayout(head);
        layout->addWidget(m_text, 1);

        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &QWidget::close);
        restartTimer();
    }

    const QString &linkTarget() const { return m_linkTarget; }

    void activateLink()
    {
        // Report first, then close: the receiver may open a window that should
        // not see this popup go away underneath it.
        const QString target = m_linkTarget;
        if (!target.isEmpty())
            emit linkClicked(target);
        close();
    }

signals:
    void linkClicked(const QString &target);
    void closed(NotifierPopup *popup);

protected:
    void closeEvent(QCloseEvent *event) override
    {
        m_timer.stop();
        emit closed(this);
        QFrame::closeEvent(event);
    }
    void enterEvent(QEnterEvent *event) override
    {
        m_timer.stop(); // a popup being read stays open
        QFrame::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        restartTimer();
        QFrame::leaveEvent(event);
    }

private:
    void restartTimer()
    {
        if (m_timeoutMs > 0)
            m_timer.start(m_timeoutMs);
    }

    QString m_linkTarget;
    int m_timeoutMs;
    QLabel *m_text = nullptr;
    QTimer m_timer;
};

PopupNotifier::PopupNotifier(QObject *parent) : QObject(parent) {}

PopupNotifier::~PopupNotifier()
{
    closeAll();
}

QWidget *PopupNotifier::showPopup(const QString &title, const QString &text, const QSize &size,
                                  const QString &linkTarget)
{
    auto *popup = new NotifierPopup(title, text, linkTarget, m_timeoutMs);
    const QSize wanted(qMax(size.width(), popup->minimumSizeHint().width()),
                       qMax(size.height(), popup->minimumSizeHint().height()));
    popup->resize(wanted);
    connect(popup, &NotifierPopup::linkClicked, this, &PopupNotifier::linkClicked);
    connect(popup, &NotifierPopup::closed, this, &PopupNotifier::onPopupClosed);
    m_popups.append(popup);
    restack();
    popup->show();
    return popup;
}

void PopupNotifier::closeAll()
{
    const auto open = m_popups;
    for (const auto &popup : open) {
        if (popup)
            popup->close();
    }
    m_popups.clear();
}

QList<QWidget *> PopupNotifier::popups() const
{
    QList<QWidget *> result;
    for (const auto &popup : m_popups) {
        if (popup)
            result.append(popup);
    }
    return result;
}

void PopupNotifier::setTimeout(int milliseconds)
{
    m_timeoutMs = qMax(0, milliseconds);
}

void PopupNotifier::setStackArea(const QRect &area)
{
    m_stackArea = area;
    restack();
}

QRect PopupNotifier::stackArea() const
{
    if (m_stackArea.isValid())
        return m_stackArea;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return QRect(0, 0, 1024, 768);
}

void PopupNotifier::clickLink(QWidget *popup)
{
    if (auto *notifierPopup = qobject_cast<NotifierPopup *>(popup))
        notifierPopup->activateLink();
}

void PopupNotifier::onPopupClosed(NotifierPopup *popup)
{
    m_popups.removeAll(QPointer<NotifierPopup>(popup));
    restack();
}

// The oldest popup sits in the corner; each newer one sits above the one before.
void PopupNotifier::restack()
{
    const QRect area = stackArea();
    int bottom = area.bottom() - Gap;
    for (const auto &popup : m_popups) {
        if (!popup)
            continue;
        const QSize size = popup->size();
        popup->move(area.right() - Gap - size.width() + 1, bottom - size.height() + 1);
        bottom -= size.height() + Gap;
    }
}

#include "PopupNotifier.moc"
