#pragma once

#include "sending/SendPlan.h"
#include "sending/SmsSender.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class Database;
class RecipientList;

// Personalised messages: one template sent to many contacts, each copy with
// the placeholders "<%caption%>" replaced by that contact's own values. The
// copies go through SmsSender like every send. Database failures throw
// DbError.

// One item of the insert menu: the caption shown and the column it stands for.
struct FieldMenuItem {
    QString caption; // trimmed
    QString column;  // a real MYN_ClientInfo column, from the definition rows
    int kind = 0;    // FieldKind code
};

// The insert menu: "基本字段" and "自定义字段", each in the view's order.
struct FieldMenus {
    QList<FieldMenuItem> basic;
    QList<FieldMenuItem> custom;
};

// The fields a view shows whose type is not yes/no, basic ones apart from
// custom ones, in the view's DisplayOrder.
FieldMenus LoadFieldMenus(Database &db, const QString &viewName);

// "<%" + caption + "%>".
QString Placeholder(const QString &caption);

// A contact found by its number: the number as a recipient, the trimmed name, and the menu
// columns' values as text (trimmed; a null is empty).
struct PersonalContact {
    QString mobilePhone;
    QString clientName;
    QHash<QString, QString> values; // by column
};

// The template with every occurrence of each menu item's placeholder
// replaced by the contact's value (basic items first, then custom ones, in
// menu order), trimmed. Other "<%...%>" text stays as it is.
QString ExpandPlaceholders(const QString &text, const FieldMenus &menus, const PersonalContact &contact);

// The contacts holding these numbers, by number: a contact holds a number when
// its MobilePhone, as it becomes a recipient (EnteredNumber), is that number,
// so one stored as "138-0013-8002" holds 13800138002. The first record (in
// record order) of each number holds, one storing the number as it stands
// before one storing it in groups; numbers no contact holds (or whose
// MobilePhone is null) are missing.
// pump (when given) runs between the statements.
QHash<QString, PersonalContact> LookUpContacts(Database &db, const FieldMenus &menus, const QStringList &numbers,
                                               const std::function<void()> &pump = {});

// The pages of one expanded copy for a mobile number (long-message mode: the
// whole copy; forPreview leaves that mode out) and for a PHS number (always
// 58 characters a page).
QStringList MobileCopyPages(const QString &copy, const MessageOptions &options, int mobilePageChars,
                            bool forPreview = false);
QStringList PhsCopyPages(const QString &copy, const MessageOptions &options);
// In long-message mode a mobile copy over the account's longest long
// message stops the send ("长短信模式发送 总长度不能大于N字！").
bool CopyTooLong(const QString &copy, const MessageOptions &options, const AccountLimits &limits);
QString CopyTooLongMessage(const AccountLimits &limits);

// What a personalised send did.
struct PersonalResult {
    SendResult send;
    int noContact = 0;      // ticked numbers left out because no contact holds them
    bool tooLong = false;   // a mobile copy over the long-message maximum stopped the send there
    QString tooLongMessage; // then: the message; what came before it was sent and filed
    // The closing message: the send's summary and the numbers left out; a
    // send stopped by a long copy says so first.
    QString summary() const;
};

// Sends the template to the ticked entries of both lists: the checks (on
// the template), going online and the balance check of SmsSender, then for
// each ticked number (mobiles first, in list order) its contact's copy;
// numbers no contact holds are left out and counted.
PersonalResult SendPersonal(SmsSender &sender, Database &db, const FieldMenus &menus, const RecipientList &mobiles,
                            const RecipientList &phones, const MessageOptions &options, const AccountLimits &current,
                            const ForbiddenWords &words, const SmsSender::GoOnline &goOnline);

// One row of the preview: a page of one copy as it will be sent.
struct PersonalPreviewRow {
    QString number;
    QString page;
    QString sendTime;      // of a scheduled send, "yyyy-mm-dd hh:mm:ss"
    QStringList lostChars; // characters of the page GBK cannot carry
};

// The preview of a personalised send: its rows (mobile pages without
// long-message mode, as the preview always shows them), and what the send
// of the expanded copies really takes.
struct PersonalPreview {
    std::vector<PersonalPreviewRow> rows;
    int copies = 0;      // ticked numbers with a contact
    int noContact = 0;   // ticked numbers no contact holds
    int mobilePages = 0; // pages the send submits to mobile numbers
    int phsPages = 0;
    qint64 charged = 0;    // messages the gateway charges for them
    QStringList lostChars; // of every row, without repeats
    bool tooLong = false;  // a mobile copy is over the long-message maximum
    qint64 costPoints() const { return charged * kPointsPerPage; }
    // "共N个号码（M个号码没有联系人），实际发送手机X条、小灵通Y条，计费Z条，约扣P点。"
    QString countsText() const;
};
PersonalPreview PreviewPersonal(Database &db, const FieldMenus &menus, const RecipientList &mobiles,
                                const RecipientList &phones, const MessageOptions &options,
                                const AccountLimits &limits);
