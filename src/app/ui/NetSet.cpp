#include "app/ui/NetSet.h"
#include "ui_NetSet.h"

#include "BuildSettings.h"
#include "app/NetSettings.h"
#include "app/ui/MYNDM.h"
#include "app/ui/WaitCursor.h"
#include "gateway/BCS_API.h"

#include <QApplication>
#include <QSignalBlocker>

namespace {

// The link settings of the gateway client, kept so that a failed test can
// put back what the client used before.
struct LinkSettings {
    int linkType;
    QString proxyHost;
    int proxyPort;
    QString proxyUserName;
    QString proxyPassword;

    static LinkSettings of(const TBCS_API &client)
    {
        return {client.LinkType, client.ProxyHost, client.ProxyPort, client.ProxyUserName, client.ProxyPassword};
    }
    void restore(TBCS_API &client) const
    {
        client.LinkType = linkType;
        client.ProxyHost = proxyHost;
        client.ProxyPort = proxyPort;
        client.ProxyUserName = proxyUserName;
        client.ProxyPassword = proxyPassword;
    }
};

} // namespace

TfrmNetSet::TfrmNetSet(QWidget *parent) : QDialog(parent), ui(new Ui::TfrmNetSet)
{
    ui->setupUi(this);
    connect(ui->cbbType, &QComboBox::currentIndexChanged, this, &TfrmNetSet::cbbTypeChange);
    connect(ui->btnNetTest, &QPushButton::clicked, this, &TfrmNetSet::btnNetTestClick);
    connect(ui->btnSave, &QPushButton::clicked, this, &TfrmNetSet::btnSaveClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &TfrmNetSet::reject);
    FormCreate();
}

TfrmNetSet::~TfrmNetSet() = default;

void TfrmNetSet::FormCreate()
{
    const NetSettings settings = NetSettings::loadStored();
    {
        const QSignalBlocker blocker(ui->cbbType);
        ui->cbbType->setCurrentIndex(settings.type);
    }
    fillBoxes(settings);
    const bool proxy = settings.type == NetSettings::Socks5;
    for (QWidget *box : {ui->edtAddress, ui->edtPort, ui->edtUserName, ui->edtPassword})
        box->setEnabled(proxy);
}

void TfrmNetSet::fillBoxes(const NetSettings &settings)
{
    ui->edtAddress->setText(settings.address);
    ui->edtPort->setText(settings.port);
    ui->edtUserName->setText(settings.userName);
    ui->edtPassword->setText(settings.password);
}

NetSettings TfrmNetSet::typedSettings() const
{
    NetSettings settings;
    settings.type = ui->cbbType->currentIndex() == NetSettings::Socks5 ? NetSettings::Socks5 : NetSettings::Direct;
    settings.address = ui->edtAddress->text();
    settings.port = ui->edtPort->text();
    settings.userName = ui->edtUserName->text();
    settings.password = ui->edtPassword->text();
    return settings;
}

void TfrmNetSet::cbbTypeChange(int index)
{
    const bool proxy = index == NetSettings::Socks5;
    for (QWidget *box : {ui->edtAddress, ui->edtPort, ui->edtUserName, ui->edtPassword})
        box->setEnabled(proxy);
    fillBoxes(proxy ? NetSettings::loadProxyFields() : NetSettings());
}

void TfrmNetSet::btnNetTestClick()
{
    runTest();
}

bool TfrmNetSet::runTest()
{
    const ExchangeBusy busy(
        {ui->btnNetTest, ui->btnSave, ui->cbbType, ui->edtAddress, ui->edtPort, ui->edtUserName, ui->edtPassword});
    TBCS_API &client = *DMMYN->BCS_API();
    const LinkSettings before = LinkSettings::of(client);
    const NetSettings settings = typedSettings();

    if (settings.type == NetSettings::Socks5) {
        if (settings.address.trimmed().isEmpty()) {
            ShowMsgBox(QStringLiteral("请输入代理地址！"), QStringLiteral("提示"), MsgKind::Information,
                       MsgButtons::OK);
            return true;
        }
        if (settings.port.trimmed().isEmpty()) {
            ShowMsgBox(QStringLiteral("请输入代理服务器端口！"), QStringLiteral("提示"), MsgKind::Information,
                       MsgButtons::OK);
            return true;
        }
        QString error;
        const int port = parseProxyPort(settings.port, &error);
        if (port == 0) {
            ShowMsgBox(error, QStringLiteral("提示"), MsgKind::Error, MsgButtons::OK);
            return false;
        }
        settings.applyProxyTo(client, port);
    }

    const QString probe = QString::fromUtf8(BuildSettings::ProbeAccount);
    TLoginResponse response;
    try {
        m_exchange.run([&client, probe, &response] { client.Login(probe, probe, response); });
    } catch (const EBCS_Error &) {
        // Result stays 1: reported below like a gateway that was not reached.
    }
    if (m_exchange.cancelled()) {
        before.restore(client); // the dialog closed without saving
        return false;
    }
    if (probeReachedGateway(response.Result)) {
        ShowMsgBox(QStringLiteral("成功连接到服务器！"), QStringLiteral("提示"), MsgKind::Information, MsgButtons::OK);
        Tested = true;
        return true;
    }
    // A proxy that does not reach the gateway must not stay in use for the
    // rest of the run.
    before.restore(client);
    ShowMsgBox(QStringLiteral("无法连接到服务器！"), QStringLiteral("提示"), MsgKind::Warning, MsgButtons::OK);
    return true;
}

void TfrmNetSet::btnSaveClick()
{
    // A port that is not a whole number stops the save with the dialog open
    // and nothing written, so the typed settings are not lost; a test that
    // only failed to reach the gateway still closes the dialog.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!Tested && !runTest()) {
        QApplication::restoreOverrideCursor();
        return;
    }
    QString error;
    bool portRefused = false;
    if (Tested) {
        const NetSettings settings = typedSettings();
        // A port changed after the test must still be a port: Config.ini never
        // gets one that is not.
        const bool proxy = settings.type == NetSettings::Socks5;
        const int port = proxy ? parseProxyPort(settings.port, &error) : 0;
        portRefused = proxy && port == 0;
        if (!portRefused && settings.save(&error)) {
            error.clear();
            if (proxy)
                settings.applyProxyTo(*DMMYN->BCS_API(), port);
        }
    }
    QApplication::restoreOverrideCursor();
    if (!error.isEmpty())
        ShowMsgBox(error, QStringLiteral("提示"), MsgKind::Error, MsgButtons::OK);
    if (!portRefused)
        accept();
}

void TfrmNetSet::reject()
{
    m_exchange.cancel();
    QDialog::reject();
}

bool ShowNetSet()
{
    TfrmNetSet frm;
    return frm.exec() == QDialog::Accepted;
}
