// The desktop popups: where they appear, how they stack, what a click on the
// link reports.

#include "platform/ui/PopupNotifier.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

class TestPopupNotifier : public QObject
{
    Q_OBJECT

    static constexpr QRect kArea{0, 0, 1280, 800};

private slots:
    void firstPopupSitsInTheBottomRightCorner()
    {
        PopupNotifier notifier;
        notifier.setStackArea(kArea);
        QWidget *popup = notifier.showPopup(QStringLiteral("节日提醒   "), QStringLiteral("今天是 春节"),
                                            QSize(300, 99), QStringLiteral("sendsms"));
        QCOMPARE(popup->size(), QSize(300, 99));
        QCOMPARE(popup->geometry().right(), kArea.right() - PopupNotifier::Gap);
        QCOMPARE(popup->geometry().bottom(), kArea.bottom() - PopupNotifier::Gap);
        QVERIFY(popup->isVisible());
        QVERIFY(popup->windowFlags() & Qt::FramelessWindowHint);
    }

    void laterPopupsStackAboveAndCloseUp()
    {
        PopupNotifier notifier;
        notifier.setStackArea(kArea);
        QWidget *first = notifier.showPopup(QStringLiteral("a"), QStringLiteral("one"), QSize(300, 99), QString());
        QWidget *second = notifier.showPopup(QStringLiteral("b"), QStringLiteral("two"), QSize(200, 120), QString());
        QWidget *third = notifier.showPopup(QStringLiteral("c"), QStringLiteral("three"), QSize(250, 99), QString());
        QCOMPARE(notifier.popups(), (QList<QWidget *>{first, second, third}));
        QCOMPARE(second->geometry().bottom(), first->geometry().top() - PopupNotifier::Gap - 1);
        QCOMPARE(third->geometry().bottom(), second->geometry().top() - PopupNotifier::Gap - 1);
        QCOMPARE(second->geometry().right(), first->geometry().right());

        // When the lowest one goes, the others move down into its place.
        const int firstBottom = first->geometry().bottom();
        first->close();
        QCOMPARE(notifier.popups(), (QList<QWidget *>{second, third}));
        QCOMPARE(second->geometry().bottom(), firstBottom);
        QCOMPARE(third->geometry().bottom(), second->geometry().top() - PopupNotifier::Gap - 1);
    }

    void clickReportsTheTargetAndClosesThePopup()
    {
        PopupNotifier notifier;
        QSignalSpy clicked(&notifier, &PopupNotifier::linkClicked);
        QWidget *keep = notifier.showPopup(QStringLiteral("a"), QStringLiteral("one"), QSize(300, 99),
                                           QStringLiteral("Tels:=13800138000;Phones:="));
        QWidget *popup =
            notifier.showPopup(QStringLiteral("b"), QStringLiteral("two"), QSize(300, 99), QStringLiteral("sendsms"));
        PopupNotifier::clickLink(popup);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).toString(), QStringLiteral("sendsms"));
        QCOMPARE(notifier.popups(), QList<QWidget *>{keep});
    }

    void clickWithoutTargetOnlyCloses()
    {
        PopupNotifier notifier;
        QSignalSpy clicked(&notifier, &PopupNotifier::linkClicked);
        QWidget *popup = notifier.showPopup(QStringLiteral("a"), QStringLiteral("one"), QSize(300, 99), QString());
        PopupNotifier::clickLink(popup);
        QCOMPARE(clicked.count(), 0);
        QVERIFY(notifier.popups().isEmpty());
    }

    void closeAllClosesEveryPopup()
    {
        PopupNotifier notifier;
        notifier.showPopup(QStringLiteral("a"), QStringLiteral("one"), QSize(300, 99), QString());
        notifier.showPopup(QStringLiteral("b"), QStringLiteral("two"), QSize(300, 99), QString());
        notifier.closeAll();
        QVERIFY(notifier.popups().isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows)
            QVERIFY(!window->isVisible());
    }

    void popupTimesOut()
    {
        PopupNotifier notifier;
        notifier.setTimeout(50);
        notifier.showPopup(QStringLiteral("a"), QStringLiteral("one"), QSize(300, 99), QString());
        QTRY_VERIFY_WITH_TIMEOUT(notifier.popups().isEmpty(), 2000);
    }
};

QTEST_MAIN(TestPopupNotifier)
#include "TestPopupNotifier.moc"
