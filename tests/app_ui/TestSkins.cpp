// The skins MoYun ships (the built-in Charm.skn and the files of Skins/):
// each applies, every picture a style sheet names is there, and links and
// check boxes stay readable on the skin's own window colour.

#include "support/ScratchHome.h"

#include "app/ui/SkinEngine.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

double luminance(const QColor &color)
{
    auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

// The contrast ratio of two colours, 1 (same) to 21 (black on white).
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QStringList shippedSkins()
{
    QStringList skins{QStringLiteral(":/skins/Charm.skn")};
    const QDir folder(BuiltProgram(QStringLiteral("Skins")));
    for (const QString &name :
         folder.entryList({QStringLiteral("*.skn"), QStringLiteral("*.ini")}, QDir::Files, QDir::Name))
        skins << folder.filePath(name);
    return skins;
}

} // namespace

class TestSkins : public QObject
{
    Q_OBJECT

private slots:
    void skins_data()
    {
        QTest::addColumn<QString>("path");
        const QStringList skins = shippedSkins();
        QVERIFY(skins.size() >= 4); // Charm, Ink, Jade, Porcelain
        for (const QString &path : skins)
            QTest::newRow(qPrintable(QFileInfo(path).fileName())) << path;
    }

    void skins()
    {
        QFETCH(QString, path);
        QString error;
        QVERIFY2(ApplySkinFile(path, &error), qPrintable(error));

        // Every picture the sheet names loads (a missing one leaves a
        // button without its arrow).
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString sheet = QString::fromUtf8(file.readAll());
        QRegularExpressionMatchIterator urls =
            QRegularExpression(QStringLiteral("url\\(([^)]*)\\)")).globalMatch(sheet);
        while (urls.hasNext()) {
            const QString picture = urls.next().captured(1).trimmed();
            QVERIFY2(!QPixmap(picture).isNull(), qPrintable(picture));
        }

        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *link = new QLabel(QStringLiteral("<a href=\"all\">全选</a>"));
        auto *check = new QCheckBox(QStringLiteral("定时发送"));
        auto *enabledBox = new QLineEdit;
        auto *disabledBox = new QLineEdit;
        disabledBox->setEnabled(false);
        layout->addWidget(link);
        layout->addWidget(check);
        layout->addWidget(enabledBox);
        layout->addWidget(disabledBox);
        window.resize(200, 120);
        window.ensurePolished();
        for (QWidget *child : window.findChildren<QWidget *>())
            child->ensurePolished();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage picture = window.grab().toImage();
        const QColor background = picture.pixelColor(1, 1);

        // Links are drawn in the palette's link colour.
        const QColor linkColor = link->palette().color(QPalette::Link);
        QVERIFY2(contrast(linkColor, background) >= 3.0,
                 qPrintable(linkColor.name() + QStringLiteral(" on ") + background.name()));

        // The unticked box shows: some pixel of its indicator stands out
        // from the window.
        QStyleOptionButton option;
        option.initFrom(check);
        const QRect indicator =
            check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check).translated(check->pos());
        QVERIFY(!indicator.isEmpty());
        double strongest = 1.0;
        for (int y = indicator.top(); y <= indicator.bottom(); ++y)
            for (int x = indicator.left(); x <= indicator.right(); ++x)
                strongest = std::max(strongest, contrast(picture.pixelColor(x, y), background));
        QVERIFY2(strongest >= 1.5, qPrintable(QString::number(strongest)));

        // A disabled text box looks disabled: its inside is not drawn as an
        // enabled box's is.
        const auto inside = [&](QLineEdit *box) {
            return picture.pixelColor(box->geometry().center() + QPoint(box->width() / 4, 0));
        };
        const QColor enabledInside = inside(enabledBox);
        const QColor disabledInside = inside(disabledBox);
        QVERIFY2(contrast(enabledInside, disabledInside) >= 1.05,
                 qPrintable(disabledInside.name() + QStringLiteral(" beside ") + enabledInside.name()));
    }
};

QTEST_MAIN(TestSkins)
#include "TestSkins.moc"
