// Qt's own texts in Chinese under any system locale: the buttons of standard
// dialogs, the context menu of a text box and the file dialog.

#include "app/ui/QtTranslation.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

QStringList menuTexts(QLineEdit &edit)
{
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (const QAction *action : menu->actions())
        if (!action->isSeparator())
            texts.append(action->text().section(QLatin1Char('\t'), 0, 0)); // without the shortcut
    return texts;
}

} // namespace

class TestQtTranslation : public QObject
{
    Q_OBJECT

private slots:
    void qtTextsAreChinese()
    {
        // The tests run under LC_ALL=C.UTF-8: English until the translation is in.
        QCOMPARE(QLocale::system().language(), QLocale::C);
        QDialogButtonBox before(QDialogButtonBox::Cancel);
        QCOMPARE(before.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));

        QVERIFY(InstallQtTranslation());

        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
        QCOMPARE(box.button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
        QCOMPARE(box.button(QDialogButtonBox::Save)->text(), QStringLiteral("保存"));

        QLineEdit edit(QStringLiteral("13800138000"));
        const QStringList texts = menuTexts(edit);
        QVERIFY2(texts.contains(QStringLiteral("全选")), qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY2(texts.contains(QStringLiteral("复制(&C)")), qPrintable(texts.join(QLatin1Char('|'))));

        QFileDialog dialog(nullptr, QString(), QDir::tempPath());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        QStringList labels;
        for (const QLabel *label : dialog.findChildren<QLabel *>())
            labels.append(label->text());
        QVERIFY2(labels.contains(QStringLiteral("文件名称(&N)：")), qPrintable(labels.join(QLatin1Char('|'))));
    }
};

QTEST_MAIN(TestQtTranslation)
#include "TestQtTranslation.moc"
