#include "platform/ui/SkinChooser.h"

#include "ui_SkinChooser.h"

#include <QPushButton>

SkinChooser::SkinChooser(const QList<Choice> &skins, int current, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::SkinChooser>()), m_skins(skins)
{
    ui->setupUi(this);
    ui->btnBox->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    ui->btnBox->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    for (const Choice &skin : skins)
        ui->lstSkins->addItem(skin.description);
    connect(ui->lstSkins, &QListWidget::currentRowChanged, this, &SkinChooser::preview);
    connect(ui->lstSkins, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(ui->btnBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->btnBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    ui->lstSkins->setCurrentRow(current >= 0 && current < skins.size() ? current : 0);
    ui->btnBox->button(QDialogButtonBox::Ok)->setEnabled(!skins.isEmpty());
}

SkinChooser::~SkinChooser() = default;

int SkinChooser::selectedIndex() const
{
    return ui->lstSkins->currentRow();
}

int SkinChooser::choose(const QList<Choice> &skins, int current, QWidget *parent)
{
    SkinChooser chooser(skins, current, parent);
    if (chooser.exec() != QDialog::Accepted)
        return -1;
    return chooser.selectedIndex();
}

void SkinChooser::preview(int index)
{
    if (index < 0 || index >= m_skins.size())
        return;
    // The sample controls sit in their own frame, so the preview never
    // touches the rest of the program.
    const Choice &skin = m_skins.at(index);
    if (skin.usePalette) {
        ui->pnlPreview->setStyleSheet(QString());
        ui->pnlPreview->setAutoFillBackground(true);
        const auto children = ui->pnlPreview->findChildren<QWidget *>();
        ui->pnlPreview->setPalette(skin.palette);
        for (QWidget *child : children)
            child->setPalette(skin.palette);
    } else {
        ui->pnlPreview->setAutoFillBackground(false);
        ui->pnlPreview->setStyleSheet(skin.styleSheet);
    }
}
