#include "app/ui/MYNDM.h"

#include "app/BoxGuard.h"
#include "app/GatewaySetup.h"
#include "app/Maintenance.h"
#include "app/Session.h"
#include "app/Shell.h"
#include "app/ui/SkinEngine.h"
#include "gateway/BCS_API.h"
#include "gateway/ResultCodes.h"
#include "platform/AppPath.h"
#include "platform/ConfigKeys.h"
#include "platform/db/Database.h"

#include <QApplication>
#include <QDebug>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <thread>

TDMMYN *DMMYN = nullptr;

QString MissingEngineMessage()
{
    return QStringLiteral("请安装带加密功能的SQLCipher数据库引擎！");
}

void ShowResultMessage(int code)
{
    if (const std::optional<ResultMessage> message = ResultMessageFor(code))
        ::ShowMsgBox(message->text, QStringLiteral("提示"), int(message->kind), MsgButtons::OK);
}

TDMMYN::TDMMYN(QObject *parent)
    : QObject(parent), m_openDialog(TPubFileDialog::Open, ConfigKey::OpenPath, QStringLiteral("Open file")),
      m_saveDialog(TPubFileDialog::Save, ConfigKey::SavePath, QStringLiteral("Save file"))
{
    DMMYN = this;

    // 1. Offline, no account values yet.
    Session::ResetAccountValues();

    // 2.-4. The gateway client.
    m_gateway = std::make_unique<TBCS_API>();
    ConfigureGatewayClient(*m_gateway);

    // 5. Settings held for the run.
    Session::CurrentViewName = Config::text(ConfigKey::ViewName);
    Session::BirthdayRemindOn = Config::flag(ConfigKey::BirthdayRemind);

    // 6.-7. The database engine: no installers on this platform, only the check.
    m_engineReady = !Database::cipherVersion().isEmpty();
    if (!m_engineReady)
        ShowMsgBox(MissingEngineMessage(), QStringLiteral("提示"), MsgKind::Information);

    // 8.-9. Skins.
    loadSkins();
}

TDMMYN::~TDMMYN()
{
    m_database.close();
    if (m_gateway) {
        m_gateway->Disconnect();
        m_gateway.reset();
    }
    m_progress.Close();
    if (DMMYN == this)
        DMMYN = nullptr;
}

void TDMMYN::loadSkins()
{
    m_skins.load(AppFile(QStringLiteral("Skins")), [] { QCoreApplication::processEvents(); });
    const int chosen = m_skins.indexOfFileName(Config::text(ConfigKey::DefaultSkinIndex));
    if (chosen < 0 || !ApplySkin(chosen))
        ApplySkin(0);
}

bool TDMMYN::ApplySkin(int index)
{
    if (index < 0 || index >= m_skins.count() || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    QString error;
    if (!ApplySkinFile(m_skins.at(index).path, &error)) {
        qDebug().noquote() << "skin" << m_skins.at(index).path << "not applied:" << error;
        return false;
    }
    m_activeSkin = index;
    return true;
}

bool TDMMYN::OpenDatabase()
{
    QString error;
    if (m_database.open(&error))
        return true;
    ShowMsgBox(DbOpenFailureText(m_database.file(), error), QStringLiteral("提示"), MsgKind::Information);
    return false;
}

int TDMMYN::ShowMsgBox(const QString &text, const QString &caption, int kind, MsgButtons buttons, int defaultButton)
{
    return ::ShowMsgBox(text, caption, kind, buttons, defaultButton);
}

bool TDMMYN::BackupDatabase(const QString &folder)
{
    m_lastError.clear();
    return m_database.backup(folder.isEmpty() ? Config::text(ConfigKey::BackupPath) : folder, &m_lastError);
}

bool TDMMYN::RestoreDatabase(const QString &backupFile)
{
    m_lastError.clear();
    return m_database.restore(backupFile, &m_lastError);
}

bool TDMMYN::InitialiseDatabase()
{
    const QString command = QStringLiteral("数据库初始化");
    const QString busy = BoxesBusyText(m_database.file(), kAllBoxes, command);
    if (!busy.isEmpty()) {
        ShowMsgBox(busy, QStringLiteral("提示"), MsgKind::Warning);
        return false;
    }
    // One Enter destroys nothing: "取消" is the default.
    if (ShowMsgBox(QStringLiteral("是否确定初始化数据库？"), QStringLiteral("警告"), MsgKind::Confirmation,
                   MsgButtons::OkCancel, mrCancel) != mrOk)
        return false;
    const InitialiseOutcome outcome = InitialiseMessageBoxes(m_database.connection());
    if (!outcome.ran()) {
        ShowMsgBox(outcome.busy, QStringLiteral("提示"), MsgKind::Warning);
        return false;
    }
    if (outcome.errors.isEmpty())
        ShowMsgBox(QStringLiteral("数据库初始化完成，短信箱已清空。"), QStringLiteral("提示"), MsgKind::Information);
    else
        ShowMsgBox(QStringLiteral("数据库初始化未能清空所有短信箱：") + outcome.errors.join(QStringLiteral("；")),
                   QStringLiteral("提示"), MsgKind::Warning);
    return true;
}

bool TDMMYN::CompactOnExit()
{
    m_lastError.clear();
    const bool pays = m_database.isOpen() && CompactionPays(m_database.connection());
    m_database.close();
    return !pays || CompactWithProgress();
}

bool TDMMYN::CompactWithProgress()
{
    // The windows stay painted but take no input: the database is closed.
    QList<QPointer<QWidget>> disabled;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->isEnabled()) {
            window->setEnabled(false);
            disabled << window;
        }
    }
    m_progress.setLabel(QStringLiteral("正在压缩数据库..."));
    m_progress.setRange(0, 100);
    m_progress.setPosition(0);
    m_progress.Show();

    std::atomic<int> percent{0};
    std::atomic<bool> cancelled{false};
    std::atomic<bool> done{false};
    bool ok = false;
    QString error;
    const QString file = m_database.file();
    std::thread worker([&] {
        ok = CompactDatabase(file, AppDatabase::key(), &error, [&](int now) {
            percent = now;
            return !cancelled;
        });
        done = true;
    });
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        m_progress.setPosition(percent);
        if (m_progress.isCancelled())
            cancelled = true;
        if (done)
            loop.quit();
    });
    poll.start(30);
    loop.exec();
    worker.join();
    m_progress.setPosition(100);
    m_progress.Close();
    for (const QPointer<QWidget> &window : disabled)
        if (window)
            window->setEnabled(true);
    m_lastError = error;
    return ok;
}

void TDMMYN::setClock(const Clock *clock)
{
    m_database.setClock(clock);
}

int TDMMYN::RunAndWait(const QString &program, const QStringList &arguments)
{
    QPointer<QWidget> owner = QApplication::activeWindow();
    if (owner)
        owner->setEnabled(false);
    const int result = ::RunAndWait(program, arguments);
    if (owner) {
        owner->setEnabled(true);
        owner->show();
        owner->activateWindow();
    }
    return result;
}
