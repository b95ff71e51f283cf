#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class Database;

// The rules of the contact editor, shared by its window and moyun-cli: what
// its boxes hold when it opens (cleared or loaded), what a save refuses, what
// it warns about before saving, and what one save writes.

enum class ClientEditMode { Add = 0, Edit = 1, Browse = 2 };

// How the editor holds a column.
enum class EditorInput {
    Text,   // a text box, stored trimmed; an empty box is stored as empty text
    Sex,    // the sex box's fixed list: "", "男", "女"
    Date,   // a date box: its date when the text reads as one, else null
    Lunar,  // "阴历" (IsCnCalendar), which also decides CnCalendar
    Group,  // the group boxes: a group ID of the list, or -1 "未分组"
    Number, // a whole-number box, 0 when empty
    YesNo,  // a check box
};

struct EditorColumn {
    QString name; // the MYN_ClientInfo column
    EditorInput input;
};

// Every column a save sets, in the order it sets them. CnCalendar is not
// among them: it follows from Birthday and IsCnCalendar.
const std::vector<EditorColumn> &EditorColumns();
// The column of a name given without regard to case; nullptr when the editor
// does not write it (ID, CnCalendar, a name that is no column).
const EditorColumn *FindEditorColumn(const QString &name);
// The 32 custom slots, CustomFieldStr0 ... CustomFieldBL7.
QStringList CustomSlotNames();

// The custom slots the "自定义信息" page shows: those switched on in any
// view, in DisplayOrder (then view row order), each slot once, at the place
// of its first shown row. Throws DbError.
struct CustomSlot {
    QString name;      // a slot name of CustomSlotNames()
    QString caption;   // trimmed
    EditorInput input; // by the slot's family: Text, Number, Date or YesNo
};
QList<CustomSlot> EditorCustomSlots(Database &db);

// The sex box's entries: "", "男", "女".
const QStringList &SexChoices();

// An entry of the group boxes (cbbGroupName and the parallel cbbGroupID).
struct GroupChoice {
    int id = 0;
    QString name; // trimmed
};
// The groups of MYN_GroupInfo in table order, then "未分组" (-1): a flat list.
// Throws DbError.
QList<GroupChoice> LoadGroupChoices(Database &db);

// What the editor's boxes hold: one text per column of EditorColumns(), as
// typed. Check boxes hold "1" or "0", the group boxes the group ID's decimal
// text. A column never set reads as its cleared value.
class ClientInput
{
public:
    QString text(const QString &column) const;
    void setText(const QString &column, const QString &text);
    bool ticked(const QString &column) const;
    void setTicked(const QString &column, bool ticked);
    int groupId() const;
    void setGroupId(int groupId);

private:
    QHash<QString, QString> m_texts;
};

// "ClearInputs": every box empty, number boxes "0", nothing ticked, the sex
// box on its empty entry, the group on the first entry of the list.
ClientInput ClearedClientInput(const QList<GroupChoice> &groups);

// "LoadClient": the stored contact as the boxes show it: texts trimmed, a sex
// other than "男" or "女" as the empty entry, dates as yyyy-MM-dd (empty when
// null or unreadable), numbers in decimal. A GroupID not in the list (0, a
// deleted group) shows the first entry, which a later save writes. False
// when there is no such contact (the input is then the cleared one).
// Throws DbError.
bool LoadClientInput(Database &db, qint64 clientId, const QList<GroupChoice> &groups, ClientInput *input);

// The national-ID box loses the focus: the birthday and sex it gives go into
// the input (ReadNationalId). False when the number holds no real date: the
// birthday box is then emptied and the editor says kNationalIdFormatError.
bool ApplyNationalId(ClientInput &input);

// A date box's text as a date: ISO yyyy-MM-dd, yyyy/M/d or the locale's
// short format; invalid for anything else.
QDate ParseEditorDate(const QString &text);

enum class ClientSaveResult {
    Done = 0,
    EmptyName = 1,    // "请输入客户姓名！"
    EmptyMobile = 2,  // "请输入手机号码！"
    BadMobile = 3,    // "请输入正确手机号码！": neither a mobile nor a PHS number (EnteredNumber)
    NoSuchClient = 4, // the contact being edited is gone
    BadSex = 5,       // not one of SexChoices() (only moyun-cli can give one)
    NoSuchGroup = 6,  // not in the group list (only moyun-cli)
    BadNumber = 7,    // a number slot that is no whole number
    ReadOnly = 8,     // browsing saves nothing
};
// The message of a refusal; empty for Done.
QString ClientSaveResultMessage(ClientSaveResult result);
inline const QString kClientSaved = QStringLiteral("添加客户信息成功！");

// The checks of "保存", in the window's order. A name or number of blanks
// only counts as empty (it would be stored as empty text). The mobile is
// checked as a number typed in groups reads (EnteredNumber), so "138 0013
// 8002" and "138-0013-8002" pass. *column receives the column refused.
ClientSaveResult CheckClientInput(const ClientInput &input, const QList<GroupChoice> &groups,
                                  QString *column = nullptr);

// What the editor says before saving; the user may still save.
enum class SaveWarning {
    WrongCheckChar,  // an 18-character ID whose check character is not the one its digits give
    LunarOutOfRange, // "阴历" ticked on a birthday the lunar table does not cover: no lunar text
};
QList<SaveWarning> SaveWarnings(const ClientInput &input);
QString SaveWarningText(SaveWarning warning, const ClientInput &input);
// The short name moyun-cli prints: "wrong-check-char", "lunar-out-of-range".
const char *SaveWarningName(SaveWarning warning);

// The columns one save writes (EditorColumns() and CnCalendar) with their
// values: trimmed texts (the mobile as EnteredNumber reads it: "138 0013
// 8002" is stored as 13800138002), Birthday with IsCnCalendar and CnCalendar
// (LunarDateText of a lunar birthday, else empty; a birthday that does not
// read as a date stores null, not lunar and no lunar text), numbers, null
// for unreadable dates, 0/1 for check boxes. Call after CheckClientInput.
struct StoredValue {
    QString column;
    QVariant value;
};
QList<StoredValue> StoredValues(const ClientInput &input);

// "保存": checks the input and writes the whole record in one statement (an
// insert in Add mode, an update of clientId in Edit mode). *savedId receives
// the contact's ID. Throws DbError.
ClientSaveResult SaveClient(Database &db, ClientEditMode mode, qint64 clientId, const ClientInput &input,
                            const QList<GroupChoice> &groups, qint64 *savedId = nullptr);
