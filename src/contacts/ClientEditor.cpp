#include "contacts/ClientEditor.h"

#include "calendar/LunarCalendar.h"
#include "contacts/CustomFields.h"
#include "contacts/GroupTree.h"
#include "contacts/NationalId.h"
#include "platform/IniFile.h"
#include "platform/db/Database.h"
#include "sending/Numbers.h"

namespace {

const QString kName = QStringLiteral("ClientName");
const QString kSex = QStringLiteral("Sex");
const QString kBirthday = QStringLiteral("Birthday");
const QString kLunar = QStringLiteral("IsCnCalendar");
const QString kLunarText = QStringLiteral("CnCalendar");
const QString kNationalId = QStringLiteral("ClientNationalID");
const QString kMobile = QStringLiteral("MobilePhone");
const QString kGroup = QStringLiteral("GroupID");

std::vector<EditorColumn> buildEditorColumns()
{
    std::vector<EditorColumn> columns{{kName, EditorInput::Text},
                                      {kSex, EditorInput::Sex},
                                      {kBirthday, EditorInput::Date},
                                      {kLunar, EditorInput::Lunar}};
    for (const char *text : {"ClientNationalID", "MobilePhone", "TelPhone", "ClientQQ", "ClientMSN", "ClientEmail",
                             "ClientAddress", "CompanyName", "ClientDept", "ClientDuty", "CompanyPhone", "CompanyFax",
                             "CompanyEmail", "CompanyWeb", "CompanyAddress", "CompanyPostalCode", "Remark"})
        columns.push_back({QString::fromLatin1(text), EditorInput::Text});
    columns.push_back({kGroup, EditorInput::Group});
    const struct {
        const char *family;
        EditorInput input;
    } families[] = {{"CustomFieldStr", EditorInput::Text},
                    {"CustomFieldInt", EditorInput::Number},
                    {"CustomFieldDT", EditorInput::Date},
                    {"CustomFieldBL", EditorInput::YesNo}};
    for (const auto &family : families)
        for (int slot = 0; slot < 8; ++slot)
            columns.push_back({QString::fromLatin1(family.family) + QString::number(slot), family.input});
    return columns;
}

bool isTick(EditorInput input)
{
    return input == EditorInput::Lunar || input == EditorInput::YesNo;
}

// A number box's value; false when the text is no whole number.
bool numberValue(const QString &text, int *value)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        *value = 0;
        return true;
    }
    bool ok = false;
    *value = trimmed.toInt(&ok);
    return ok;
}

bool hasGroup(const QList<GroupChoice> &groups, int groupId)
{
    for (const GroupChoice &group : groups)
        if (group.id == groupId)
            return true;
    return false;
}

QString storedDateText(const Statement &row, int column)
{
    if (row.isNull(column))
        return QString();
    const QDate date = ParseDbDate(row.text(column).trimmed());
    return date.isValid() ? DbDateText(date) : QString();
}

} // namespace

const std::vector<EditorColumn> &EditorColumns()
{
    static const std::vector<EditorColumn> columns = buildEditorColumns();
    return columns;
}

const EditorColumn *FindEditorColumn(const QString &name)
{
    for (const EditorColumn &column : EditorColumns())
        if (column.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return &column;
    return nullptr;
}

QStringList CustomSlotNames()
{
    QStringList names;
    for (const EditorColumn &column : EditorColumns())
        if (column.name.startsWith(QLatin1String("CustomField")))
            names << column.name;
    return names;
}

QList<CustomSlot> EditorCustomSlots(Database &db)
{
    Statement statement = db.prepare(
        QStringLiteral("SELECT f.ID, f.AFieldName, f.AFieldCaption, f.AFieldType, f.BasicField, f.ADisplayWidth "
                       "FROM MYN_ViewInfo v INNER JOIN MYN_CustomFields f ON v.FieldID = f.ID "
                       "WHERE v.Display <> 0 AND f.BasicField = 0 ORDER BY v.DisplayOrder, v.ID"));
    QList<CustomSlot> shown;
    QStringList placed;
    for (const FieldDef &field : ReadFieldRows(db, statement)) {
        // The slot's family decides its control, whatever the row's kind says.
        const EditorColumn *column = FindEditorColumn(field.name);
        if (!column || !field.name.startsWith(QLatin1String("CustomField")) || placed.contains(column->name))
            continue;
        placed << column->name;
        shown.append({column->name, field.caption, column->input});
    }
    return shown;
}

const QStringList &SexChoices()
{
    static const QStringList choices{QString(), QStringLiteral("男"), QStringLiteral("女")};
    return choices;
}

QList<GroupChoice> LoadGroupChoices(Database &db)
{
    QList<GroupChoice> groups;
    Statement statement = db.prepare(QStringLiteral("SELECT ID, GroupName FROM MYN_GroupInfo ORDER BY ID"));
    while (statement.step())
        groups.append({int(statement.integer(0)), statement.text(1).trimmed()});
    groups.append({kUngroupedGroupId, kUngroupedGroupName});
    return groups;
}

QString ClientInput::text(const QString &column) const
{
    const auto found = m_texts.constFind(column);
    if (found != m_texts.constEnd())
        return found.value();
    const EditorColumn *known = FindEditorColumn(column);
    return known && (known->input == EditorInput::Number || isTick(known->input)) ? QStringLiteral("0") : QString();
}

void ClientInput::setText(const QString &column, const QString &text)
{
    m_texts.insert(column, text);
}

bool ClientInput::ticked(const QString &column) const
{
    return text(column) == QLatin1String("1");
}

void ClientInput::setTicked(const QString &column, bool ticked)
{
    setText(column, ticked ? QStringLiteral("1") : QStringLiteral("0"));
}

int ClientInput::groupId() const
{
    return text(kGroup).toInt();
}

void ClientInput::setGroupId(int groupId)
{
    setText(kGroup, QString::number(groupId));
}

ClientInput ClearedClientInput(const QList<GroupChoice> &groups)
{
    ClientInput input;
    input.setGroupId(groups.isEmpty() ? kUngroupedGroupId : groups.constFirst().id);
    return input;
}

bool LoadClientInput(Database &db, qint64 clientId, const QList<GroupChoice> &groups, ClientInput *input)
{
    *input = ClearedClientInput(groups);
    Statement row = db.prepare(QStringLiteral("SELECT * FROM MYN_ClientInfo WHERE ID = ?"));
    row.bind(1, clientId);
    if (!row.step())
        return false;
    for (const EditorColumn &column : EditorColumns()) {
        const int at = row.columnIndex(column.name);
        if (at < 0)
            continue;
        switch (column.input) {
        case EditorInput::Text:
            input->setText(column.name, row.text(at).trimmed());
            break;
        case EditorInput::Sex: {
            const QString sex = row.text(at).trimmed();
            input->setText(column.name, SexChoices().contains(sex) ? sex : QString());
            break;
        }
        case EditorInput::Date:
            input->setText(column.name, storedDateText(row, at));
            break;
        case EditorInput::Lunar:
        case EditorInput::YesNo:
            input->setTicked(column.name, row.boolean(at));
            break;
        case EditorInput::Group:
            if (hasGroup(groups, int(row.integer(at))))
                input->setGroupId(int(row.integer(at)));
            break;
        case EditorInput::Number:
            input->setText(column.name, QString::number(row.integer(at)));
            break;
        }
    }
    return true;
}

bool ApplyNationalId(ClientInput &input)
{
    const NationalIdFacts facts = ReadNationalId(input.text(kNationalId));
    if (!facts.applies)
        return true;
    if (facts.sexIndex > 0)
        input.setText(kSex, SexChoices().at(facts.sexIndex));
    input.setText(kBirthday, facts.birthday.isValid() ? facts.birthdayText : QString());
    return facts.birthday.isValid();
}

QDate ParseEditorDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QDate();
    const QDate date = ParseStoredDate(trimmed);
    return date.isValid() ? date : ParseDbDate(trimmed);
}

QString ClientSaveResultMessage(ClientSaveResult result)
{
    switch (result) {
    case ClientSaveResult::Done:
        return QString();
    case ClientSaveResult::EmptyName:
        return QStringLiteral("请输入客户姓名！");
    case ClientSaveResult::EmptyMobile:
        return QStringLiteral("请输入手机号码！");
    case ClientSaveResult::BadMobile:
        return QStringLiteral("请输入正确手机号码！");
    case ClientSaveResult::NoSuchClient:
        return QStringLiteral("该客户信息已不存在（可能已被删除），无法保存！");
    case ClientSaveResult::BadSex:
        return QStringLiteral("性别只能是“男”、“女”或空！");
    case ClientSaveResult::NoSuchGroup:
        return QStringLiteral("所选分组不存在！");
    case ClientSaveResult::BadNumber:
        return QStringLiteral("数字字段只能填写整数！");
    case ClientSaveResult::ReadOnly:
        return QStringLiteral("浏览客户信息时不能保存！");
    }
    return QString();
}

ClientSaveResult CheckClientInput(const ClientInput &input, const QList<GroupChoice> &groups, QString *column)
{
    const auto refuse = [column](const QString &name, ClientSaveResult result) {
        if (column)
            *column = name;
        return result;
    };
    if (input.text(kName).trimmed().isEmpty())
        return refuse(kName, ClientSaveResult::EmptyName);
    const QString mobile = EnteredNumber(input.text(kMobile));
    if (mobile.isEmpty())
        return refuse(kMobile, ClientSaveResult::EmptyMobile);
    if (!IsMobileNumber(mobile) && !IsPhsNumber(mobile))
        return refuse(kMobile, ClientSaveResult::BadMobile);
    if (!SexChoices().contains(input.text(kSex)))
        return refuse(kSex, ClientSaveResult::BadSex);
    if (!hasGroup(groups, input.groupId()) || input.text(kGroup).trimmed() != QString::number(input.groupId()))
        return refuse(kGroup, ClientSaveResult::NoSuchGroup);
    for (const EditorColumn &editor : EditorColumns()) {
        int value = 0;
        if (editor.input == EditorInput::Number && !numberValue(input.text(editor.name), &value))
            return refuse(editor.name, ClientSaveResult::BadNumber);
    }
    return ClientSaveResult::Done;
}

QList<SaveWarning> SaveWarnings(const ClientInput &input)
{
    QList<SaveWarning> warnings;
    if (HasWrongCheckChar(input.text(kNationalId)))
        warnings << SaveWarning::WrongCheckChar;
    const QDate birthday = ParseEditorDate(input.text(kBirthday));
    if (input.ticked(kLunar) && birthday.isValid() && LunarDateText(birthday).isEmpty())
        warnings << SaveWarning::LunarOutOfRange;
    return warnings;
}

QString SaveWarningText(SaveWarning warning, const ClientInput &input)
{
    switch (warning) {
    case SaveWarning::WrongCheckChar: {
        QChar expected;
        HasWrongCheckChar(input.text(kNationalId), &expected);
        return QStringLiteral("身份证号码的最后一位校验码不正确（按前17位应为“%1”），请核对身份证号。").arg(expected);
    }
    case SaveWarning::LunarOutOfRange:
        return QStringLiteral(
                   "阴历只能换算%1年至%2年的日期，该出生日期不在此范围内，不保存阴历生日，也不会按阴历提醒生日。")
            .arg(kLunarFirstYear)
            .arg(kLunarLastYear);
    }
    return QString();
}

const char *SaveWarningName(SaveWarning warning)
{
    return warning == SaveWarning::WrongCheckChar ? "wrong-check-char" : "lunar-out-of-range";
}

QList<StoredValue> StoredValues(const ClientInput &input)
{
    QList<StoredValue> values;
    for (const EditorColumn &column : EditorColumns()) {
        const QString text = input.text(column.name);
        switch (column.input) {
        case EditorInput::Text:
            // The mobile is stored as the plain number, however it was typed.
            values.append({column.name, column.name == kMobile ? EnteredNumber(text) : text.trimmed()});
            break;
        case EditorInput::Sex:
            values.append({column.name, text});
            break;
        case EditorInput::Date: {
            const QDate date = ParseEditorDate(text);
            values.append({column.name, date.isValid() ? QVariant(DbDateText(date)) : QVariant()});
            break;
        }
        case EditorInput::Lunar: {
            // A birthday that does not read as a date is no lunar birthday.
            const QDate birthday = ParseEditorDate(input.text(kBirthday));
            const bool lunar = birthday.isValid() && input.ticked(column.name);
            values.append({column.name, int(lunar)});
            values.append({kLunarText, lunar ? LunarDateText(birthday) : QString()});
            break;
        }
        case EditorInput::Group:
            values.append({column.name, input.groupId()});
            break;
        case EditorInput::Number: {
            int number = 0;
            numberValue(text, &number);
            values.append({column.name, number});
            break;
        }
        case EditorInput::YesNo:
            values.append({column.name, int(input.ticked(column.name))});
            break;
        }
    }
    return values;
}

ClientSaveResult SaveClient(Database &db, ClientEditMode mode, qint64 clientId, const ClientInput &input,
                            const QList<GroupChoice> &groups, qint64 *savedId)
{
    if (mode == ClientEditMode::Browse)
        return ClientSaveResult::ReadOnly;
    const ClientSaveResult checked = CheckClientInput(input, groups);
    if (checked != ClientSaveResult::Done)
        return checked;
    const QList<StoredValue> values = StoredValues(input);
    // The column names come from the fixed list of EditorColumns().
    QStringList names, marks;
    for (const StoredValue &value : values) {
        names << value.column;
        marks << QStringLiteral("?");
    }
    QString sql;
    if (mode == ClientEditMode::Add)
        sql = QStringLiteral("INSERT INTO MYN_ClientInfo (") + names.join(QLatin1Char(',')) +
              QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    else
        sql = QStringLiteral("UPDATE MYN_ClientInfo SET ") + names.join(QStringLiteral(" = ?, ")) +
              QStringLiteral(" = ? WHERE ID = ?");
    Statement statement = db.prepare(sql);
    int index = 1;
    for (const StoredValue &value : values)
        statement.bind(index++, value.value);
    if (mode == ClientEditMode::Edit)
        statement.bind(index, clientId);
    statement.exec();
    if (mode == ClientEditMode::Edit && db.changes() == 0)
        return ClientSaveResult::NoSuchClient;
    if (savedId)
        *savedId = mode == ClientEditMode::Add ? db.lastInsertId() : clientId;
    return ClientSaveResult::Done;
}
