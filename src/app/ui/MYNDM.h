#pragma once

#include "app/AppDatabase.h"
#include "app/Session.h"
#include "app/SkinList.h"
#include "app/ui/SharedDialogs.h"

#include <QObject>
#include <QString>

#include <memory>

class Clock;
class Database;
class TBCS_API;

// The data module: the one owner of what windows share. Created first at
// start-up and alive until the program ends; windows reach everything here
// through DMMYN.
//
//   DMMYN->ADOConnection()        the database connection (Database, see platform/db)
//   DMMYN->BCS_API()              the gateway client (a pointer), configured from Config.ini
//   LoginName, IsOnline, ...      the session values of app/Session.h, named here as the
//                                 data module's unit names them
//   DMMYN->ShowMsgBox(...)        and the free ShowMsgBox of app/ui/SharedDialogs.h
//   DMMYN->ProgressDialog(), InputDialog(), PubOpenDialog(), PubSaveDialog()
//   DialogScript::...             scripting of those dialogs for tests
class TDMMYN : public QObject
{
    Q_OBJECT

public:
    // Creation, in this order: the session's account values are reset; the
    // gateway client is made and configured (address of the build or
    // MOYUN_GATEWAY, proxy of Config.ini); CurrentViewName and
    // BirthdayRemindOn are read; the database engine is checked; the skins
    // are listed and the chosen one is applied.
    explicit TDMMYN(QObject *parent = nullptr);
    // Closes the connection, then disconnects and frees the gateway client.
    ~TDMMYN() override;

    // Opens MoYun.mdb in AppPath and brings it to the current data version.
    // On failure shows the engine's message (information, "提示") and
    // returns false: the start-up ends.
    bool OpenDatabase();

    Database &ADOConnection() { return m_database.connection(); }
    QString DatabaseFile() const { return m_database.file(); }
    AppDatabase &appDatabase() { return m_database; }
    TBCS_API *BCS_API() { return m_gateway.get(); }

    // The shared dialogs.
    int ShowMsgBox(const QString &text, const QString &caption = QStringLiteral("提示"),
                   int kind = MsgKind::Information, MsgButtons buttons = MsgButtons::OK, int defaultButton = 0);
    TProgressDialog &ProgressDialog() { return m_progress; }
    TInputDialog &InputDialog() { return m_input; }
    TPubFileDialog &PubOpenDialog() { return m_openDialog; }
    TPubFileDialog &PubSaveDialog() { return m_saveDialog; }

    // The skins: the built-in one first, then those of AppPath/Skins.
    const SkinList &skins() const { return m_skins; }
    int activeSkinIndex() const { return m_activeSkin; }
    // Applies a skin of the list and makes it the active one (the caller
    // writes DefaultSkinIndex when the user chose it).
    bool ApplySkin(int index);

    // Whether the database engine has its encryption (PRAGMA cipher_version).
    bool engineReady() const { return m_engineReady; }

    // Maintenance, with the connection closed and reopened around it.
    // BackupDatabase writes into the folder given, or BackupOption/BackupPath
    // without one; RestoreDatabase keeps the previous file as MoYun.mdb.bak
    // and goes on with it when the backup cannot be taken. Both leave the
    // reason in lastError().
    bool BackupDatabase(const QString &folder = QString());
    bool RestoreDatabase(const QString &backupFile);
    // "数据库初始化": asks "是否确定初始化数据库？" ("警告", OK and Cancel) and
    // on OK empties the five boxes and the recipient lists. True when run.
    bool InitialiseDatabase();
    // The exit compaction: closes the connection and, when a quarter of the
    // file's pages or more are free (CompactionPays), compacts the file off
    // the window's thread while the progress dialog shows "正在压缩数据库..."
    // and the windows take no input; "取消" stops it and keeps the file as it
    // was. False when the compaction failed or was stopped (the reason in
    // lastError()); true also when nothing was worth compacting.
    bool CompactOnExit();
    QString lastError() const { return m_lastError; }

    // The clock of backup names and of the SQL Date() and Now().
    void setClock(const Clock *clock);

    // Starts a program and waits for it with the active window disabled;
    // the window is enabled and focused again afterwards.
    int RunAndWait(const QString &program, const QStringList &arguments = {});

private:
    void loadSkins();
    bool CompactWithProgress();

    std::unique_ptr<TBCS_API> m_gateway;
    AppDatabase m_database;
    SkinList m_skins;
    int m_activeSkin = 0;
    bool m_engineReady = false;
    TProgressDialog m_progress;
    TInputDialog m_input;
    TPubFileDialog m_openDialog;
    TPubFileDialog m_saveDialog;
    QString m_lastError;
};

// The one data module of the process (null before it is created).
extern TDMMYN *DMMYN;

// The session values belong to the data module's unit: windows name them
// without their namespace.
using Session::AgentInfo;
using Session::BalancePoints;
using Session::BirthdayRemindOn;
using Session::ClientVersion;
using Session::CurrentViewName;
using Session::IsOnline;
using Session::LoginName;
using Session::LoginPassword;
using Session::LongSmsFeeChars;
using Session::LongSmsMaxChars;
using Session::MobilePageChars;
using Session::UpdateUrl;

// Shows the text of a gateway result code in the shared message box
// (caption "提示", OK); a code without a text shows nothing.
void ShowResultMessage(int code);

// The same text shown by the engine check when the database engine lacks its
// encryption.
QString MissingEngineMessage();
