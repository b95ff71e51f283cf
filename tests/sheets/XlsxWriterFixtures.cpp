#include "XlsxWriterFixtures.h"

#include <QFile>

#include <xlsxwriter.h>

namespace XlsxWriterFixtures {

namespace {

lxw_datetime at(int year, int month, int day, int hour = 0, int minute = 0, double second = 0)
{
    lxw_datetime value;
    value.year = year;
    value.month = month;
    value.day = day;
    value.hour = hour;
    value.min = minute;
    value.sec = second;
    return value;
}

lxw_workbook *create(const QString &path, bool constantMemory)
{
    lxw_workbook_options options{};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    return workbook_new_opt(QFile::encodeName(path).constData(), &options);
}

} // namespace

bool writeContacts(const QString &path, bool constantMemory)
{
    lxw_workbook *book = create(path, constantMemory);
    if (!book)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(book, "客户名单");
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format *dateTime = workbook_add_format(book);
    format_set_num_format(dateTime, "yyyy-mm-dd hh:mm:ss");
    lxw_format *builtin = workbook_add_format(book);
    format_set_num_format_index(builtin, 14);

    const char *header[] = {"姓名", "手机", "身份证", "生日", "登记时间", "金额", "备注", "VIP"};
    for (int c = 0; c < 8; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), header[c], nullptr);

    worksheet_write_string(sheet, 1, 0, "张三", nullptr);
    worksheet_write_number(sheet, 1, 1, 13800138000.0, nullptr);
    worksheet_write_number(sheet, 1, 2, 110101199001011234.0, nullptr);
    lxw_datetime birthday = at(1990, 1, 15);
    worksheet_write_datetime(sheet, 1, 3, &birthday, date);
    lxw_datetime registered = at(2023, 5, 6, 14, 30, 5);
    worksheet_write_datetime(sheet, 1, 4, &registered, dateTime);
    worksheet_write_number(sheet, 1, 5, 3.14, nullptr);
    worksheet_write_boolean(sheet, 1, 7, 1, nullptr);

    worksheet_write_string(sheet, 2, 0, "李四", nullptr);
    worksheet_write_number(sheet, 2, 1, 13912345678.0, nullptr);
    worksheet_write_string(sheet, 2, 2, "11010119900101123X", nullptr);
    lxw_datetime leap = at(2000, 2, 29);
    worksheet_write_datetime(sheet, 2, 3, &leap, date);
    lxw_datetime midnight = at(2023, 5, 6);
    worksheet_write_datetime(sheet, 2, 4, &midnight, dateTime);
    worksheet_write_number(sheet, 2, 5, 0.1, nullptr);
    worksheet_write_string(sheet, 2, 6, "两行\n备注", nullptr);
    worksheet_write_boolean(sheet, 2, 7, 0, nullptr);

    worksheet_write_string(sheet, 4, 0, "王五", nullptr);
    worksheet_write_number(sheet, 4, 1, 15800001111.0, nullptr);
    worksheet_write_number(sheet, 4, 5, -2.5, nullptr);

    worksheet_write_string(sheet, 5, 0, "赵六", nullptr);
    lxw_datetime endOfYear = at(2024, 12, 31);
    worksheet_write_datetime(sheet, 5, 3, &endOfYear, builtin);

    lxw_worksheet *other = workbook_add_worksheet(book, "It's 2024");
    worksheet_write_string(other, 0, 0, "号码", nullptr);
    worksheet_write_number(other, 1, 0, 13700137000.0, nullptr);
    workbook_add_worksheet(book, "空表");
    return workbook_close(book) == LXW_NO_ERROR;
}

bool writeFeatures(const QString &path)
{
    lxw_workbook *book = create(path, false);
    if (!book)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(book, "功能");
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format *chineseDate = workbook_add_format(book);
    format_set_num_format(chineseDate, "yyyy\"年\"m\"月\"d\"日\"");
    lxw_format *timeOfDay = workbook_add_format(book);
    format_set_num_format(timeOfDay, "h:mm");
    lxw_format *money = workbook_add_format(book);
    format_set_num_format(money, "\"¥\"#,##0.00");

    lxw_rich_string_tuple first = {bold, const_cast<char *>("王")};
    lxw_rich_string_tuple second = {nullptr, const_cast<char *>("小明")};
    lxw_rich_string_tuple *rich[] = {&first, &second, nullptr};
    worksheet_write_rich_string(sheet, 0, 0, rich, nullptr);
    worksheet_write_formula_num(sheet, 0, 1, "=1+2", nullptr, 3);
    worksheet_write_formula_str(sheet, 0, 2, "=\"13\"&\"800138000\"", nullptr, "13800138000");
    lxw_datetime day = at(2024, 2, 10);
    worksheet_write_datetime(sheet, 0, 3, &day, chineseDate);
    lxw_datetime clock = at(0, 0, 0, 8, 45);
    worksheet_write_datetime(sheet, 0, 4, &clock, timeOfDay);
    worksheet_write_number(sheet, 0, 5, 1234.5, money);
    worksheet_write_number(sheet, 0, 6, 1e-7, nullptr);
    worksheet_write_number(sheet, 0, 7, 6222021234567890.0, nullptr);
    worksheet_write_number(sheet, 0, 8, 123456.789, nullptr);
    worksheet_write_number(sheet, 0, 9, -0.5, nullptr);
    worksheet_write_string(sheet, 0, 10, "tab\there", nullptr);
    return workbook_close(book) == LXW_NO_ERROR;
}

bool writeGrid(const QString &path, int rows, int columns)
{
    lxw_workbook *book = create(path, true);
    if (!book)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(book, "grid");
    for (int c = 0; c < columns; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), QByteArray("c" + QByteArray::number(c + 1)).constData(),
                               nullptr);
    for (int r = 1; r <= rows; ++r)
        for (int c = 0; c < columns; ++c)
            worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), double(r) * 100000 + c, nullptr);
    return workbook_close(book) == LXW_NO_ERROR;
}

} // namespace XlsxWriterFixtures
