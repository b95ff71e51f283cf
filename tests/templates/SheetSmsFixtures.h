#pragma once

// Message worksheets for the spreadsheet send's tests, written by libxlsxwriter.

#include <QDateTime>
#include <QFile>
#include <QString>

#include <vector>

#include <xlsxwriter.h>

// The message sheet of most cases: a header row, then the rows.
inline const char *const kHeader[] = {"手机号", "短信内容", "发送时间"};

struct SheetLine {
    const char *number;
    const char *text;
    const char *time; // "@" + date-time: a date cell; else a text cell
};

inline bool WriteMessageSheet(const QString &path, const std::vector<SheetLine> &lines)
{
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    if (!book)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(book, "短信");
    lxw_format *dateTime = workbook_add_format(book);
    format_set_num_format(dateTime, "yyyy-mm-dd hh:mm:ss");
    for (int c = 0; c < 3; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), kHeader[c], nullptr);
    lxw_row_t r = 1;
    for (const SheetLine &line : lines) {
        // Numbers as a user types them: a number cell unless it has a leading 0.
        const QString number = QString::fromUtf8(line.number);
        if (!number.isEmpty() && !number.startsWith(QLatin1Char('0')) && number.toLongLong() > 0)
            worksheet_write_number(sheet, r, 0, number.toDouble(), nullptr);
        else if (!number.isEmpty())
            worksheet_write_string(sheet, r, 0, line.number, nullptr);
        worksheet_write_string(sheet, r, 1, line.text, nullptr);
        const QString time = QString::fromUtf8(line.time);
        if (time.startsWith(QLatin1Char('@'))) {
            const QDateTime at = QDateTime::fromString(time.mid(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            lxw_datetime value{at.date().year(), at.date().month(),  at.date().day(),
                               at.time().hour(), at.time().minute(), double(at.time().second())};
            worksheet_write_datetime(sheet, r, 2, &value, dateTime);
        } else if (!time.isEmpty()) {
            worksheet_write_string(sheet, r, 2, line.time, nullptr);
        }
        ++r;
    }
    return workbook_close(book) == LXW_NO_ERROR;
}
