// Renders the windows of MoYun to PNG files without a display: each window is
// created as the program creates it, laid out at its normal size and grabbed.
// The main window is shown offline, as after "脱机使用".
//
//   moyun-screenshot OUTDIR

#include "app/Session.h"
#include "app/ui/About.h"
#include "app/ui/EditPassWord.h"
#include "app/ui/LockSys.h"
#include "app/ui/Login.h"
#include "app/ui/MYNDM.h"
#include "app/ui/Main.h"
#include "app/ui/NetSet.h"
#ifdef MOYUN_HAVE_SYSSET
#include "app/ui/SysSet.h"
#endif
#ifdef MOYUN_HAVE_SENDING_UI
#include "sending/OptOut.h"
#include "sending/ui/OptOutList.h"
#include "sending/ui/SendSms.h"
#include "sending/ui/SmsManagePage.h"
#endif
#ifdef MOYUN_HAVE_CONTACTS_UI
#include "contacts/ui/ClientInfoFiltrate.h"
#include "contacts/ui/ClientInfoReplace.h"
#include "contacts/ui/ClientLst.h"
#include "contacts/ui/ContactPage.h"
#include "contacts/ui/CustomFieldsSet.h"
#include "contacts/ui/DisplayViewSet.h"
#include "contacts/ui/EditClientInfo.h"
#include "contacts/ui/ExcelImport.h"
#include "platform/db/Database.h"
#include "sending/ui/SendSms.h"
#endif
#include "platform/ui/PopupNotifier.h"
#include "platform/ui/SkinChooser.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#ifdef MOYUN_HAVE_TEMPLATES_UI
#include "contacts/GroupOperations.h"
#include "templates/PhraseLibrary.h"
#include "templates/ui/AddSms.h"
#include "templates/ui/ExcelSms.h"
#include "templates/ui/SelectGroup.h"
#include "templates/ui/SelfhoodSms.h"
#include "templates/ui/SmsLibrary.h"
#include "templates/ui/TemplatesUi.h"
#endif

#ifdef MOYUN_HAVE_CALENDAR_UI
#include "calendar/ui/ReminderPart.h"
#include "calendar/ui/WakeDefine.h"
#include "contacts/WakeDefinitions.h"
#endif

#include <cstdio>
#include <vector>

namespace {

bool save(QWidget *window, const QString &folder, const QString &name)
{
    window->show();
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
    const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    const bool ok = window->grab().save(file);
    QTextStream(stdout) << (ok ? "wrote " : "FAILED ") << file << '\n';
    return ok;
}

// A dialog that frees itself when closed: grabbed, then closed. Its
// deferred deletion runs here, before the program ends without another
// event loop; one that outlived its closing is deleted too.
template<typename Dialog>
bool saveDialog(const QString &folder, const QString &name)
{
    QPointer<Dialog> dialog = new Dialog;
    const bool ok = save(dialog, folder, name);
    dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete dialog.data();
    return ok;
}

#ifdef MOYUN_HAVE_CONTACTS_UI
// A small contact book for the contact page: a few groups, one of them with
// subgroups, and contacts in each.
void fillDemoContacts(Database &db)
{
    const struct {
        const char *name;
        int parent; // index into this list, -1 for the top level
    } groups[] = {{"客户", -1}, {"北京", 0}, {"上海", 0}, {"供应商", -1}, {"朋友", -1}};
    std::vector<int> ids;
    for (const auto &group : groups) {
        db.execute(QStringLiteral("INSERT INTO MYN_GroupInfo(GroupName,ParentID) VALUES(?,?)"),
                   QString::fromUtf8(group.name), group.parent < 0 ? 0 : ids.at(size_t(group.parent)));
        ids.push_back(int(db.lastInsertId()));
    }
    const struct {
        int group; // index into groups
        const char *name, *sex, *mobile, *phone, *company, *birthday;
    } contacts[] = {
        {0, "刘晓明", "男", "13801012345", "010-62345678", "北京华讯科技有限公司", "1978-03-12"},
        {1, "陈静", "女", "13911223344", "010-85236974", "京东方商贸", "1985-11-02"},
        {1, "王建国", "男", "13501234567", "010-64128899", "首都物流集团", "1969-07-21"},
        {2, "张丽华", "女", "13761234098", "021-58762310", "上海浦江贸易公司", "1990-01-30"},
        {2, "李伟", "男", "13816549870", "021-62184477", "申通电子", "1982-05-16"},
        {3, "赵红梅", "女", "13602345678", "020-87654321", "广州美达印务", "1975-09-09"},
        {3, "孙志强", "男", "13922334455", "0755-26781234", "深圳鹏程包装", "1988-12-24"},
        {4, "周敏", "女", "13701122334", "", "", "1992-04-05"},
    };
    for (const auto &contact : contacts)
        db.execute(QStringLiteral("INSERT INTO MYN_ClientInfo(GroupID,ClientName,Sex,MobilePhone,TelPhone,"
                                  "CompanyName,Birthday) VALUES(?,?,?,?,?,?,?)"),
                   ids.at(size_t(contact.group)), QString::fromUtf8(contact.name), QString::fromUtf8(contact.sex),
                   QString::fromUtf8(contact.mobile), QString::fromUtf8(contact.phone),
                   QString::fromUtf8(contact.company), QString::fromUtf8(contact.birthday));
}

// The contact editor on the first demo contact, both pages, with a few
// custom slots switched on.
bool saveClientEditor(Database &db, const QString &folder)
{
    db.exec(QStringLiteral("UPDATE MYN_ViewInfo SET Display = 1 WHERE FieldID IN (SELECT ID FROM MYN_CustomFields "
                           "WHERE AFieldName IN ('CustomFieldStr0', 'CustomFieldInt0', 'CustomFieldDT0', "
                           "'CustomFieldBL0', 'CustomFieldStr1'))"));
    QPointer<TfrmClientInfo> editor = new TfrmClientInfo;
    editor->ClientID = db.queryValue(QStringLiteral("SELECT min(ID) FROM MYN_ClientInfo")).toLongLong();
    editor->Mode = ClientEditMode::Edit;
    editor->FormShow();
    bool ok = save(editor, folder, QStringLiteral("clientinfo"));
    editor->findChild<QTabWidget *>(QStringLiteral("pgcClientInfo"))->setCurrentIndex(1);
    ok &= save(editor, folder, QStringLiteral("clientinfo-custom"));
    editor->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete editor.data();
    return ok;
}

// The contact page listing every contact, as after a click on the root with
// "显示子分组信息".
void showEveryContact(TFrmMain &window)
{
    auto *page = window.findChild<ContactPage *>();
    auto *children = window.findChild<QRadioButton *>(QStringLiteral("chkDisplayChildGroup"));
    if (!page || !children)
        return;
    children->setChecked(true);
    window.groupTree()->setCurrentItem(window.groupTree()->topLevelItem(0));
    page->tvGroupClick();
}
#endif

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("墨云"));
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 2) {
        std::fputs("usage: moyun-screenshot OUTDIR\n", stderr);
        return 64;
    }
    const QString folder = arguments.at(1);
    QDir().mkpath(folder);
    QApplication::setQuitOnLastWindowClosed(false);
    bool ok = true;

#ifdef MOYUN_HAVE_SENDING_UI
    RegisterMainWindowPart(CreateSmsManagePage);
#endif
#ifdef MOYUN_HAVE_CONTACTS_UI
    RegisterMainWindowPart(CreateContactPage);
    SetContactPicker(PickClientNumbers);
#endif
#ifdef MOYUN_HAVE_TEMPLATES_UI
    RegisterMainWindowPart(CreatePhraseLibraryPart);
#endif
    TDMMYN dataModule;
    if (!dataModule.OpenDatabase())
        return 1;
#ifdef MOYUN_HAVE_CONTACTS_UI
    fillDemoContacts(dataModule.ADOConnection());
#endif

    {
        TFrmLogin login;
        ok &= save(&login, folder, QStringLiteral("login"));
    }
    ok &= saveDialog<TfrmNetSet>(folder, QStringLiteral("netset"));
#ifdef MOYUN_HAVE_SYSSET
    ok &= saveDialog<TfrmSysSet>(folder, QStringLiteral("sysset"));
    {
        // The page with the birthday switch and the opt-out hint.
        QPointer<TfrmSysSet> settings = new TfrmSysSet;
        settings->show(); // showing opens the first page
        settings->findChild<QTabWidget *>(QStringLiteral("pgcSysSet"))->setCurrentIndex(2);
        ok &= save(settings, folder, QStringLiteral("sysset-other"));
        settings->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete settings.data();
    }
#endif
    {
        TFrmEditPassWord password;
        ok &= save(&password, folder, QStringLiteral("password"));
    }

    Session::LoginName = QStringLiteral("demo");
    Session::IsOnline = false;
    TFrmMain window;
    window.resize(1100, 720);
#ifdef MOYUN_HAVE_CONTACTS_UI
    // The showing steps run once the window is on the screen; the listing
    // of every contact is chosen after them.
    window.show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    showEveryContact(window);
#endif
    ok &= save(&window, folder, QStringLiteral("main-contacts"));
    window.findChild<QTabWidget *>(QStringLiteral("MainPageControl"))->setCurrentIndex(1);
    ok &= save(&window, folder, QStringLiteral("main-messages"));

#ifdef MOYUN_HAVE_SENDING_UI
    {
        // The account figures the demo gateway reports after a login.
        Session::BalancePoints = 100000;
        Session::MobilePageChars = 70;
        Session::LongSmsMaxChars = 500;
        Session::LongSmsFeeChars = 67;
        Session::IsOnline = true;
        TfrmSendSms send(&window);
        send.InitialTels = QStringLiteral("13800138000,13912345678");
        send.InitialContent = QStringLiteral("您好，明天上午十点开会。");
        ok &= save(&send, folder, QStringLiteral("send"));
        send.hide(); // closing would ask whether to discard the numbers

        Session::IsOnline = false;
    }
    {
        // Two numbers on the opt-out list, one of them from a reply.
        Database &db = dataModule.ADOConnection();
        AddOptOut(db, QStringLiteral("13800138000"), QStringLiteral("2026-12-30 09:12:05"), nullptr,
                  QStringLiteral("TD"));
        AddOptOut(db, QStringLiteral("13912345678"), QStringLiteral("2026-12-31 10:00:00"));
        ok &= saveDialog<TfrmOptOutList>(folder, QStringLiteral("optout"));
        db.exec(QStringLiteral("DELETE FROM MYN_OptOut"));
    }
#endif
#ifdef MOYUN_HAVE_CONTACTS_UI
    window.findChild<QTabWidget *>(QStringLiteral("MainPageControl"))->setCurrentIndex(0);
    ok &= saveDialog<TfrmCustomFieldsSet>(folder, QStringLiteral("customfields"));
    ok &= saveDialog<TfrmDisplayViewSet>(folder, QStringLiteral("displayviews"));
    ok &= saveDialog<TfrmClientInfoReplace>(folder, QStringLiteral("replace"));
    ok &= saveDialog<TfrmClientInfoFiltrate>(folder, QStringLiteral("filter"));
    ok &= saveDialog<TfrmClientLst>(folder, QStringLiteral("picker"));
    {
        // The import window with a small contact list opened.
        const QString csv =
            QDir(qEnvironmentVariable("MOYUN_HOME", QDir::tempPath())).filePath(QStringLiteral("客户.csv"));
        QFile file(csv);
        if (file.open(QIODevice::WriteOnly))
            file.write("姓名,手机,生日,公司\n张三,13800138000,1990/3/7,墨云科技\n李四,13912345678,1985年12月1日,\n");
        file.close();
        QPointer<TfrmExcelImport> import = new TfrmExcelImport(-1);
        import->openSource(csv);
        import->findChild<QCheckBox *>(QStringLiteral("chkIsTitle"))->setChecked(true);
        // The first column mapped, the second being mapped with the in-place chooser.
        auto *columns = import->findChild<QTableWidget *>(QStringLiteral("lvExcel"));
        auto *chooser = import->findChild<QComboBox *>(QStringLiteral("cbbField"));
        columns->item(0, 0)->setCheckState(Qt::Checked);
        chooser->setCurrentIndex(chooser->findText(QStringLiteral("客户姓名")));
        import->cbbFieldExit();
        columns->item(1, 0)->setCheckState(Qt::Checked);
        chooser->setCurrentIndex(chooser->findText(QStringLiteral("手机号码")));
        ok &= save(import, folder, QStringLiteral("import"));
        import->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete import.data();
        QFile::remove(csv);
    }
    ok &= saveClientEditor(dataModule.ADOConnection(), folder);
#endif
#ifdef MOYUN_HAVE_TEMPLATES_UI
    {
        // A few phrases in two groups, the library open to choose one.
        Database &db = dataModule.ADOConnection();
        int festivals = 0;
        AddGroup(db, GroupTable::Phrases, kRootGroupId, QStringLiteral("节日祝福"), &festivals);
        AddGroup(db, GroupTable::Phrases, kRootGroupId, QStringLiteral("会议通知"));
        for (const char *text : {"新春快乐，万事如意！", "中秋佳节，阖家团圆。", "元旦快乐，感谢您一年来的支持。"})
            AddPhrase(db, QString::fromUtf8(text), festivals);
        TfrmSmsLibrary library(TfrmSmsLibrary::Choose, &window);
        library.setAttribute(Qt::WA_DeleteOnClose, false);
        library.selectNode(library.groups().indexOf(festivals));
        library.bsSkinDBGrid1Click(1);
        ok &= save(&library, folder, QStringLiteral("phrases"));
        library.close();
        ok &= saveDialog<TfrmAddSms>(folder, QStringLiteral("addphrase"));
        ok &= saveDialog<TfrmSelectGroup>(folder, QStringLiteral("selectgroup"));
    }
    {
        // The personalised window with a greeting that names each contact.
        Session::BalancePoints = 100000;
        Session::MobilePageChars = 70;
        Session::LongSmsMaxChars = 500;
        Session::LongSmsFeeChars = 67;
        Session::IsOnline = true;
        TfrmSelfhoodSms personal(&window);
        personal.InitialTels = QStringLiteral("13800138000,13912345678");
        personal.InitialPhones = QStringLiteral("03712345678");
        personal.findChild<QPlainTextEdit *>(QStringLiteral("mmoSmsContent"))
            ->setPlainText(QStringLiteral("<%客户姓名%>您好，<%公司名称%>的年会定于周六举行，敬请光临。"));
        ok &= save(&personal, folder, QStringLiteral("selfhood"));
        personal.hide(); // closing would ask whether to discard the numbers
        Session::IsOnline = false;
    }
    {
        // Worksheet messages, one scheduled.
        SheetSmsRows rows;
        rows.rows = {
            {QStringLiteral("13800138000"), QStringLiteral("张经理您好，您订的货已发出，请注意查收。"), QString()},
            {QStringLiteral("13912345678"), QStringLiteral("李女士您好，明天上午十点开会。"),
             QStringLiteral("2027-01-05 08:30:00")},
            {QStringLiteral("03712345678"), QStringLiteral("王先生您好，账单已寄出。"), QString()}};
        TfrmExcelSms sheet(&window);
        sheet.setRows(rows);
        sheet.lvExcelSmsClick(1);
        ok &= save(&sheet, folder, QStringLiteral("excelsms"));
    }
#endif
#ifdef MOYUN_HAVE_CALENDAR_UI
    {
        // A custom date reminder on a switched-on date field, and a birthday popup.
        Database &db = dataModule.ADOConnection();
        db.exec(QStringLiteral("UPDATE MYN_ViewInfo SET Display = 1 WHERE FieldID IN (SELECT ID FROM "
                               "MYN_CustomFields WHERE AFieldName IN ('CustomFieldDT0', 'CustomFieldDT1'))"));
        WakeDefinition contract;
        contract.caption = QStringLiteral("自定义日期1");
        contract.fieldName = QStringLiteral("CustomFieldDT0");
        contract.content = QStringLiteral("合同今天到期，请联系客户续约。");
        contract.ignoreYear = true;
        contract.showSendSms = true;
        AddWakeDefinition(db, contract);
        ok &= saveDialog<TfrmWakeDefine>(folder, QStringLiteral("wakedefine"));
        auto *part = static_cast<ReminderPart *>(CreateReminderPart(window));
        ReminderNotice birthdays;
        birthdays.title = QString::fromUtf8(kBirthdayNoticeTitle);
        birthdays.text = BirthdayNoticeText(3);
        birthdays.withLink = true;
        birthdays.mobiles = {QStringLiteral("13800138000")};
        part->ShowReminderPopup(birthdays);
        ok &= save(window.popupNotifier()->popups().constLast(), folder, QStringLiteral("reminder-popup"));
        window.popupNotifier()->closeAll();
    }
#endif
    {
        TAboutBox about(window.clientVersion(), &window);
        ok &= save(&about, folder, QStringLiteral("about"));
    }
    {
        QList<SkinChooser::Choice> choices;
        for (const SkinItem &item : dataModule.skins().items())
            choices << SkinChooser::Choice{item.description, QString(), false, QPalette()};
        SkinChooser chooser(choices, dataModule.activeSkinIndex(), &window);
        ok &= save(&chooser, folder, QStringLiteral("skins"));
    }
    {
        TLockSysFrm lock;
        lock.setShowAnimation(TLockSysFrm::ShowAnimation::Hide);
        ok &= save(&lock, folder, QStringLiteral("lock"));
    }
    window.popupNotifier()->closeAll();
    return ok ? 0 : 1;
}
