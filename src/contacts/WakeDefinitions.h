#pragma once

#include "contacts/CustomFields.h"

#include <QList>
#include <QString>

class Database;

// The custom date reminders of MYN_WakeDefine: each names one custom date
// slot of the contacts, the popup's title (the slot's caption) and text, and
// how the slot's dates compare with the day. Only the eight CustomFieldDT
// slots are ever used as a column: a row naming anything else is left out.

inline constexpr int kRemindContentMaxChars = 255;

struct WakeDefinition {
    int id = 0;
    QString caption;   // AFieldCaption, trimmed: the popup's title
    QString fieldName; // AFieldName: one of CustomFieldDT0 ... CustomFieldDT7, as the table spells it
    QString content;   // RemindContent, trimmed: the popup's text
    bool ignoreYear = false;
    bool ignoreMonth = false;
    bool showSendSms = false; // a click on the popup opens the send window
};

// The slot's own spelling when the name (trimmed, any case) is one of the
// eight custom date slots; empty otherwise.
QString CustomDateSlot(const QString &name);

// The definitions in ID order. A row whose AFieldName is no custom date slot
// is left out, said on the debug output (category moyun.reminders, info) and
// added to *skipped.
// Throws DbError.
QList<WakeDefinition> LoadWakeDefinitions(Database &db, QList<WakeDefinition> *skipped = nullptr);

// The date fields a definition can be made for: the custom date slots
// switched on in at least one view, each once, in ID order. Throws DbError.
QList<FieldDef> OfferedDateFields(Database &db);

enum class WakeDefineResult {
    Done,
    NoField,         // no field chosen, or not an offered date field
    EmptyContent,    // no text for the popup
    SameField,       // the field has a definition already
    ContentTooLong,  // more than kRemindContentMaxChars characters
    NoSuchDefinition // delete: no row with that ID
};

// The dialog's message for a refusal ("请选择自定义字段！" ...); empty for Done.
QString WakeDefineMessage(WakeDefineResult result);

// Adds a definition: caption, field name and content are trimmed; the field
// must be an offered date field (the caption is taken as given, as the
// dialog shows it) and have no definition yet. *id receives the new row's ID.
// The slot's day index is made when the file lacks it (a pass over the
// contacts).
// Throws DbError when the database fails.
WakeDefineResult AddWakeDefinition(Database &db, const WakeDefinition &definition, int *id = nullptr);

// Deletes the definition with this ID. Throws DbError.
WakeDefineResult DeleteWakeDefinition(Database &db, int id);
