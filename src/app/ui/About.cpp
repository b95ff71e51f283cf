#include "app/ui/About.h"

#include "ui_About.h"

#include "BuildSettings.h"
#include "app/Session.h"

TAboutBox::TAboutBox(const QString &clientVersion, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ui(std::make_unique<Ui::TAboutBox>())
{
    Q_INIT_RESOURCE(shell);
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("关于墨云"));
    // The labels' texts in the form are their formats.
    ui->lblVer->setText(ui->lblVer->text().replace(QStringLiteral("%S"), clientVersion));
    ui->lblProductName->setText(QStringLiteral("产品简称：墨云"));
    ui->lblCompanyName->setText(QString::fromUtf8(BuildSettings::MakerName));
    ui->lblCompanyPhone->setText(
        ui->lblCompanyPhone->text().replace(QStringLiteral("%S"), QString::fromUtf8(BuildSettings::SupportPhone)));
    const QString web = QString::fromUtf8(BuildSettings::MakerWeb);
    ui->lblCompanyWeb->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(web.toHtmlEscaped(), web.toHtmlEscaped()));
    ui->lblCompanyWeb->setToolTip(web);
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    setFixedSize(sizeHint().expandedTo(QSize(400, 220)));
}

TAboutBox::~TAboutBox() = default;

void ShowAboutBox(QWidget *parent)
{
    TAboutBox box(Session::ClientVersion, parent);
    box.exec();
}
