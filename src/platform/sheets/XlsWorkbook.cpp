#include "platform/sheets/XlsWorkbook.h"

#include "platform/sheets/CellText.h"

#include <QFile>

#include <freexl.h>

struct XlsWorkbook::Handle
{
    const void *xls = nullptr;
    ~Handle()
    {
        if (xls)
            freexl_close(xls);
    }
};

namespace {

QString describeNonXls(const QByteArray &head)
{
    if (head.isEmpty())
        return QStringLiteral("是空文件。");
    if (head.startsWith("PK\x03\x04"))
        return QStringLiteral("不是 Excel 97-2003 工作簿（.xls）：它是 zip 压缩包（可能是改了扩展名的 .xlsx 工作簿）。");
    if (!head.contains('\0'))
        return QStringLiteral("不是 Excel 97-2003 工作簿（.xls）：它是文本文件（可能是改了扩展名的 CSV 文件或网页）。");
    return QStringLiteral("不是 Excel 97-2003 工作簿（.xls）。");
}

QString describeFreeXlError(int code)
{
    switch (code) {
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("太大，内存不足。");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("不是 Excel 工作簿：这份 Office 文档里没有工作簿（可能是 Word 或 PowerPoint 文档）。");
    case FREEXL_CRAFTED_FILE:
        return QStringLiteral("严重损坏（可能是特意构造的恶意文件），已拒绝读取。");
    default:
        return QStringLiteral("已损坏或不完整，无法读取（FreeXL 错误 %1）。").arg(code);
    }
}

class XlsRowReader : public SheetRowReader
{
public:
    XlsRowReader(std::shared_ptr<XlsWorkbook::Handle> handle, int sheet, const QString &name)
        : m_handle(std::move(handle)), m_sheet(sheet), m_name(name)
    {
    }

    bool next(SheetRow *row) override
    {
        row->clear();
        if (failed())
            return false;
        // One FreeXL handle has one active worksheet; select ours for every row.
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(m_handle->xls, static_cast<unsigned short>(m_sheet)) != FREEXL_OK ||
            freexl_worksheet_dimensions(m_handle->xls, &rows, &columns) != FREEXL_OK) {
            m_error = SheetWorkbook::fileError(m_name, QStringLiteral("的第 %1 张工作表无法读取。").arg(m_sheet + 1));
            return false;
        }
        if (m_next >= rows)
            return false;
        const unsigned int current = m_next++;
        m_rowNumber = current + 1;
        for (unsigned short column = 0; column < columns; ++column) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(m_handle->xls, current, column, &value) != FREEXL_OK) {
                m_error = SheetWorkbook::fileError(
                    m_name, QStringLiteral("的第 %1 行第 %2 列无法读取。").arg(m_rowNumber).arg(column + 1));
                return false;
            }
            switch (value.type) {
            case FREEXL_CELL_INT:
                row->appendCell(QString::number(value.value.int_value));
                break;
            case FREEXL_CELL_DOUBLE:
                row->appendCell(CellText::fromNumber(value.value.double_value));
                break;
            case FREEXL_CELL_DATETIME: {
                // A date-time at midnight reads as the date alone, as in the other formats.
                QString text = QString::fromUtf8(value.value.text_value ? value.value.text_value : "");
                if (text.endsWith(QLatin1String(" 00:00:00")))
                    text.chop(9);
                row->appendCell(text);
                break;
            }
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_TIME:
                row->appendCell(value.value.text_value ? QString::fromUtf8(value.value.text_value) : QString());
                break;
            default:
                row->closeCell();
            }
        }
        return true;
    }

private:
    std::shared_ptr<XlsWorkbook::Handle> m_handle;
    int m_sheet;
    QString m_name;
    unsigned int m_next = 0;
};

} // namespace

XlsWorkbook::~XlsWorkbook() = default;

std::unique_ptr<SheetWorkbook> XlsWorkbook::open(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = fileError(path, QStringLiteral("无法打开：%1").arg(file.errorString()));
        return nullptr;
    }
    const QByteArray head = file.read(4096);
    file.close();
    if (!head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        *error = fileError(path, describeNonXls(head));
        return nullptr;
    }

    auto handle = std::make_shared<Handle>();
    const int rc = freexl_open(QFile::encodeName(path).constData(), &handle->xls);
    if (rc != FREEXL_OK) {
        *error = fileError(path, describeFreeXlError(rc));
        return nullptr;
    }
    unsigned int info = 0;
    if (freexl_get_info(handle->xls, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        *error = fileError(path, QStringLiteral("设了打开密码，请在 Excel 中取消密码后再导入。"));
        return nullptr;
    }
    unsigned int count = 0;
    if (freexl_get_info(handle->xls, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
        *error = fileError(path, QStringLiteral("的工作表目录无法读取。"));
        return nullptr;
    }
    std::unique_ptr<XlsWorkbook> workbook(new XlsWorkbook(path));
    for (unsigned int i = 0; i < count && i < 65536; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(handle->xls, static_cast<unsigned short>(i), &name) != FREEXL_OK) {
            *error = fileError(path, QStringLiteral("的第 %1 张工作表的名字无法读取。").arg(i + 1));
            return nullptr;
        }
        workbook->m_sheetNames.append(QString::fromUtf8(name ? name : ""));
    }
    workbook->m_handle = std::move(handle);
    return workbook;
}

std::unique_ptr<SheetRowReader> XlsWorkbook::rows(int index, QString *error) const
{
    if (index < 0 || index >= m_sheetNames.size()) {
        *error = fileError(m_path, QStringLiteral("没有第 %1 张工作表。").arg(index + 1));
        return nullptr;
    }
    return std::make_unique<XlsRowReader>(m_handle, index, m_path);
}
