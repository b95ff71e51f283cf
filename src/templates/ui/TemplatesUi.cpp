/*
 * Connects the phrase library and the message windows of this module to the main window's commands
 * and to the sending code. The Create functions register a handler per command name under a part
 * object; the install function hands over callbacks, so the send windows can open the library,
 * save a phrase or load numbers from a sheet. Windows that report a completed send make the main
 * window fetch the balance again.
 */
#include "templates/ui/TemplatesUi.h"

#include "app/ui/MYNDM.h"
#include "app/ui/Main.h"
#include "app/ui/SharedDialogs.h"
#include "contacts/ui/ClientGrid.h"
#include "contacts/ui/ContactPage.h"
#include "platform/db/Database.h"
#include "sending/Numbers.h"
#include "sending/ui/PhraseLibraryAccess.h"
#include "sending/ui/SheetNumbersAccess.h"
#include "templates/PhraseLibrary.h"
#include "templates/ui/AddSms.h"
#include "templates/ui/ExcelInsert.h"
#include "templates/ui/ExcelSms.h"
#include "templates/ui/SelectGroup.h"
#include "templates/ui/SelfhoodSms.h"
#include "templates/ui/SmsLibrary.h"

namespace {

// "保存到短信库": the group chooser, then the phrase.
bool savePhrase(QWidget *parent, const QString &text)
{
    const int groupId = ShowSelectGroup(parent);
    // The root id stands for no choice here, so no phrase can be saved under the root this way.
    if (groupId == kRootGroupId)
        return false;
    try {
        const PhraseResult result = AddPhrase(DMMYN->ADOConnection(), text, groupId);
        // Refusals come back as a result, database errors as an exception; both end in a message
        // and false, and only a stored phrase returns true.
        if (result != PhraseResult::Done) {
            ShowMsgBox(PhraseResultMessage(result, text), QStringLiteral("提示"), MsgKind::Warning, MsgButtons::OK);
            return false;
        }
    } catch (const DbError &e) {
        ShowMsgBox(e.message(), QStringLiteral("提示"), MsgKind::Error, MsgButtons::OK);
        return false;
    }
    ShowMsgBox(QStringLiteral("添加短语成功！"));
    return true;
}

} // namespace

QObject *CreatePhraseLibraryPart(TFrmMain &window)
{
    // The window is the parent and frees the part. The handlers keep a reference to the window, so
    // they must not run after it is gone.
    auto *part = new QObject(&window);
    window.enableCommand(QStringLiteral("btnSmsLibraryManage"), part,
                         [&window] { ShowSmsLibrary(TfrmSmsLibrary::Manage, nullptr, &window); });
    window.enableCommand(QStringLiteral("N26"), part, [&window] { ShowAddSms(&window); });
    return part;
}

QObject *CreatePersonalSmsPart(TFrmMain &window)
{
    auto *part = new QObject(&window);
    auto openEmpty = [&window] {
        if (ShowSelfhoodSms(QString(), QString(), &window))
            window.mniGetBalanceClick();
    };
    window.enableCommand(QStringLiteral("btnSelfhoodSms"), part, openEmpty);
    // "Excel短信" and 短信 → "Excel导入短信"; after a send or saved drafts the balance is fetched again.
    auto openSheet = [&window] {
        if (ShowExcelSms(&window))
            window.mniGetBalanceClick();
    };
    window.enableCommand(QStringLiteral("btnExcelSms"), part, openSheet);
    window.enableCommand(QStringLiteral("Excel1"), part, openSheet);
    window.enableCommand(QStringLiteral("N29"), part, openEmpty);

    // Looked up once, at registration: without a contact page the toolbar and menu commands above
    // still work, but the three commands below are not registered.
    ContactPage *page = window.findChild<ContactPage *>();
    if (!page)
        return part;
    auto openFromGrid = [&window, page] {
        QStringList mobiles, phones;
        // False means there are no numbers to go on with, and no window opens.
        if (!page->grid().personalNumbers(&mobiles, &phones))
            return;
        if (ShowSelfhoodSms(JoinNumbers(mobiles), JoinNumbers(phones), &window))
            window.mniGetBalanceClick();
    };
    window.enableCommand(QStringLiteral("mniSendSelfhoodSms"), part, openFromGrid);
    window.enableCommand(QStringLiteral("mniSelfhood"), part, openFromGrid);
    // The group's contacts have to be selected first, because openFromGrid() reads its numbers
    // from the grid.
    window.enableCommand(QStringLiteral("mniGroupSelfhoodSms"), part, [page, openFromGrid] {
        if (page->selectGroupContacts())
            openFromGrid();
    });
    return part;
}

void InstallPhraseLibraryAccess()
{
    // The two callbacks go in by position: first the one that picks a text, then the one that
    // saves a text.
    SetPhraseLibraryAccess(
        {[](QWidget *parent, QString *text) { return ShowSmsLibrary(TfrmSmsLibrary::Choose, text, parent); },
         savePhrase});
    SetSheetNumbersImport(ShowExcelInsertNumbers);
}
