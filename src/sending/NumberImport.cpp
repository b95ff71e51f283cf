/*
 * Reads phone numbers from a text file or a worksheet column and sorts them into a mobile and a
 * PHS list. Both entry points attach the source to the database as a table and hand it to
 * ImportColumn, which normalises, classifies and deduplicates row by row. Failures come back in
 * the result's error with ok left false, and NumberImportReport words a finished result for the
 * user.
 */
#include "sending/NumberImport.h"

#include "sending/NumberSet.h"
#include "sending/Numbers.h"

#include "platform/db/Database.h"
#include "platform/sheets/SheetModule.h"

#include <QFileInfo>

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool allDigits(QStringView text)
{
    for (const QChar c : text)
        if (!isDigit(c))
            return false;
    return true;
}

} // namespace

// The result is a view into the caller's text, which must outlive it. "037112345678" becomes
// "37112345678"; "0371-1234" holds a non-digit and keeps its zero; "000" becomes empty and is then
// skipped like a blank line.
QStringView NormaliseImported(QStringView value)
{
    QStringView text = value.trimmed();
    if (!text.isEmpty() && allDigits(text)) {
        qsizetype zeros = 0;
        while (zeros < text.size() && text.at(zeros) == QLatin1Char('0'))
            ++zeros;
        text = text.mid(zeros);
    }
    return text;
}

// Expects a value from NormaliseImported. "1012345678" passes as PHS because its 1 is followed by
// 0, while "1212345678" is neither kind. The length test comes first and keeps at(0) and at(1) in
// range.
ImportedKind ClassifyImported(QStringView value)
{
    if (IsMobileNumber(value, ActiveNumberPlan()))
        return ImportedKind::Mobile;
    // PHS: 10 or 11 digits, not starting with 1 unless with 10.
    if ((value.size() == 10 || value.size() == 11) && allDigits(value) &&
        (value.at(0) != QLatin1Char('1') || value.at(1) == QLatin1Char('0')))
        return ImportedKind::Phs;
    return ImportedKind::None;
}

namespace {

// Reads one column of an attached file or worksheet into the two lists.
void ImportColumn(Database &db, const SheetAttachment &source, const QString &column, qsizetype expectedRows,
                  NumberImportResult &result, const std::function<bool(double)> &progress = {})
{
    qint64 read = 0;
    NumberSet seen;
    seen.reserve(expectedRows);
    try {
        Statement rows = db.prepare(QStringLiteral("SELECT ") + SheetAttachment::quoteIdentifier(column) +
                                    QStringLiteral(" FROM ") + source.tableName());
        while (rows.step()) {
            // Without a callback the short circuit skips the counting; with one, it is asked at
            // every 256th row. A stop resets the whole result, so numbers already gathered are
            // dropped and ok stays false.
            if (progress && ++read % 256 == 0 && !progress(source.fractionRead())) {
                result = {};
                result.cancelled = true;
                return;
            }
            // value points into cell, so cell has to stay alive until the row is done.
            const QString cell = rows.text(0);
            const QStringView value = NormaliseImported(cell);
            if (value.isEmpty())
                continue;
            const ImportedKind kind = ClassifyImported(value);
            if (kind == ImportedKind::None) {
                ++result.notNumbers;
                continue;
            }
            // The normalised form is compared, so one number written with and without its leading
            // 0 is a repeat. Lines that hold no number were counted above, each time they occur.
            if (!seen.insert(value)) {
                ++result.repeated;
                continue;
            }
            if (kind == ImportedKind::Mobile)
                result.mobiles.append(value.toString());
            else
                result.phones.append(QLatin1Char('0') + value);
        }
    } catch (const DbError &e) {
        // A partly read column must not pass for an import, so the lists are emptied; the line
        // counts keep what was reached.
        result.error = e.message();
        result.mobiles.clear();
        result.phones.clear();
        return;
    }
    result.ok = true;
}

} // namespace

NumberImportResult ImportNumberFile(Database &db, const QString &path)
{
    NumberImportResult result;
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        result.error = QStringLiteral("无法读取文件 ") + info.fileName();
        return result;
    }
    if (info.size() == 0) {
        result.ok = true;
        return result;
    }

    // Declared here so that the attachment outlives the statement ImportColumn runs on it.
    SheetAttachment source;
    QString error;
    if (!source.attach(db.handle(), path, QString(), false, &error)) {
        result.error = error;
        return result;
    }
    // A rough row count from the size: about 13 bytes a line.
    ImportColumn(db, source, QStringLiteral("F1"), qsizetype(std::min<qint64>(info.size() / 13 + 16, 4000000)), result);
    return result;
}

NumberImportResult ImportSheetNumbers(Database &db, const QString &path, const QString &sheet, bool header,
                                      const QString &column, const std::function<bool(double)> &progress)
{
    NumberImportResult result;
    SheetAttachment source;
    QString error;
    if (!source.attach(db.handle(), path, sheet, header, &error)) {
        result.error = error;
        return result;
    }
    if (!source.columnNames().contains(column)) {
        result.error = QStringLiteral("工作表中没有列“%1”").arg(column);
        return result;
    }
    // 1024 is a starting size for the set of seen numbers, not a limit on the rows.
    ImportColumn(db, source, column, 1024, result, progress);
    return result;
}

QString NumberImportReport(const NumberImportResult &result)
{
    // The success text is used whatever ok, error and cancelled say, so the caller has to check
    // those first.
    QString text = QStringLiteral("导入成功！手机号码 ") + QString::number(result.mobiles.size()) +
                   QStringLiteral(" 个，小灵通号码 ") + QString::number(result.phones.size()) + QStringLiteral(" 个。");
    const int left = result.notNumbers + result.repeated;
    if (left == 0)
        return text;
    QStringList why;
    if (result.notNumbers > 0)
        why << QString::number(result.notNumbers) + QStringLiteral(" 行不是号码");
    if (result.repeated > 0)
        why << QString::number(result.repeated) + QStringLiteral(" 行是重复的号码");
    return text + QStringLiteral("\n另有 ") + QString::number(left) + QStringLiteral(" 行没有导入：") +
           why.join(QStringLiteral("，")) + QStringLiteral("。");
}
