#include "contacts/WakeDefinitions.h"

#include "app/Schema.h"
#include "platform/db/Database.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcReminders)

namespace {

constexpr int kDateSlots = 8;

QString slotName(int index)
{
    return QStringLiteral("CustomFieldDT") + QString::number(index);
}

} // namespace

QString CustomDateSlot(const QString &name)
{
    const QString wanted = name.trimmed();
    for (int i = 0; i < kDateSlots; ++i) {
        const QString slot = slotName(i);
        if (wanted.compare(slot, Qt::CaseInsensitive) == 0)
            return slot;
    }
    return QString();
}

QList<WakeDefinition> LoadWakeDefinitions(Database &db, QList<WakeDefinition> *skipped)
{
    Statement statement = db.prepare(QStringLiteral("SELECT ID, AFieldCaption, AFieldName, RemindContent, IgnoreYear, "
                                                    "IgnoreMonth, ShowSendSms FROM MYN_WakeDefine ORDER BY ID"));
    QList<WakeDefinition> definitions;
    while (statement.step()) {
        WakeDefinition definition;
        definition.id = int(statement.integer(0));
        definition.caption = statement.text(1).trimmed();
        definition.fieldName = CustomDateSlot(statement.text(2));
        definition.content = statement.text(3).trimmed();
        definition.ignoreYear = statement.boolean(4);
        definition.ignoreMonth = statement.boolean(5);
        definition.showSendSms = statement.boolean(6);
        if (definition.fieldName.isEmpty()) {
            qCInfo(lcReminders) << "reminder definition" << definition.id
                                << "skipped: its field is no custom date field:" << statement.text(2);
            definition.fieldName = statement.text(2).trimmed();
            if (skipped)
                skipped->append(definition);
            continue;
        }
        definitions.append(definition);
    }
    return definitions;
}

QList<FieldDef> OfferedDateFields(Database &db)
{
    QList<FieldDef> fields;
    for (const FieldDef &field : FieldsShownInAnyView(db, true)) {
        if (field.kind == int(FieldKind::Date) && !CustomDateSlot(field.name).isEmpty())
            fields.append(field);
    }
    return fields;
}

QString WakeDefineMessage(WakeDefineResult result)
{
    switch (result) {
    case WakeDefineResult::Done:
        return QString();
    case WakeDefineResult::NoField:
        return QStringLiteral("请选择自定义字段！");
    case WakeDefineResult::EmptyContent:
        return QStringLiteral("请输入提醒内容！");
    case WakeDefineResult::SameField:
        return QStringLiteral("选择的提醒字段已存在！");
    case WakeDefineResult::ContentTooLong:
        return QStringLiteral("提醒内容不能超过%1个字！").arg(kRemindContentMaxChars);
    case WakeDefineResult::NoSuchDefinition:
        return QStringLiteral("所选的自定义提醒已不存在！");
    }
    return QString();
}

WakeDefineResult AddWakeDefinition(Database &db, const WakeDefinition &definition, int *id)
{
    const QString caption = definition.caption.trimmed();
    const QString content = definition.content.trimmed();
    if (caption.isEmpty())
        return WakeDefineResult::NoField;
    if (content.isEmpty())
        return WakeDefineResult::EmptyContent;
    QString field;
    const QString slot = CustomDateSlot(definition.fieldName);
    for (const FieldDef &offered : OfferedDateFields(db)) {
        if (offered.name == slot)
            field = slot;
    }
    if (field.isEmpty())
        return WakeDefineResult::NoField;
    if (!db.queryValue(QStringLiteral("SELECT ID FROM MYN_WakeDefine WHERE trim(AFieldName) = ?"), field).isNull())
        return WakeDefineResult::SameField;
    if (content.size() > kRemindContentMaxChars)
        return WakeDefineResult::ContentTooLong;
    Transaction transaction(db);
    db.execute(QStringLiteral("INSERT INTO MYN_WakeDefine (AFieldCaption, AFieldName, IgnoreYear, IgnoreMonth, "
                              "ShowSendSms, RemindContent) VALUES (?, ?, ?, ?, ?, ?)"),
               caption, field, definition.ignoreYear, definition.ignoreMonth, definition.showSendSms, content);
    if (id)
        *id = int(db.lastInsertId());
    // The check finds the slot's dates through this index.
    EnsureContactIndex(db, QStringLiteral("MYN_ClientInfo_") + field + QStringLiteral("Day"));
    transaction.commit();
    return WakeDefineResult::Done;
}

WakeDefineResult DeleteWakeDefinition(Database &db, int id)
{
    return db.execute(QStringLiteral("DELETE FROM MYN_WakeDefine WHERE ID = ?"), id) > 0
               ? WakeDefineResult::Done
               : WakeDefineResult::NoSuchDefinition;
}
