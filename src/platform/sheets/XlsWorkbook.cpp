#include "platform/sheets/XlsWorkbook.h"

#include "platform/sheets/BiffCells.h"
#include "platform/sheets/CellText.h"
#include "platform/sheets/CompoundFile.h"

#include <QFile>
#include <QtEndian>

#include <freexl.h>

#include <algorithm>

struct XlsWorkbook::Handle {
    const void *xls = nullptr;
    // Per worksheet, the cells read from the workbook stream that FreeXL
    // leaves empty or shows otherwise (see BiffCells.h).
    std::vector<QHash<quint32, QString>> ownCells;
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
        return QStringLiteral(
            "不是 Excel 97-2003 工作簿（.xls）：它是 zip 压缩包（可能是改了扩展名的 .xlsx 工作簿）。");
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

// FreeXL sets aside memory for every cell of each worksheet's declared range
// (its DIMENSIONS record) as soon as it opens a file, 16 bytes a cell, so a
// file of a few kilobytes that declares many full-size worksheets takes
// gigabytes. All declared ranges together may hold as many cells as two
// full-size worksheets (about 512 MB in FreeXL).
constexpr qint64 kMaxDeclaredCells = qint64(2) * 65536 * 256;

// The cells of the ranges the DIMENSIONS records of a workbook stream
// declare, each counted from row and column 0 as FreeXL sets them aside;
// counting stops beyond kMaxDeclaredCells.
qint64 declaredCells(QByteArrayView stream)
{
    const auto u16 = [](QByteArrayView bytes, qsizetype at) { return qFromLittleEndian<quint16>(bytes.data() + at); };
    qint64 cells = 0;
    for (qsizetype at = 0; at + 4 <= stream.size() && cells <= kMaxDeclaredCells;) {
        const quint16 id = u16(stream, at);
        const quint16 length = u16(stream, at + 2);
        const QByteArrayView body = stream.sliced(at + 4, std::min<qsizetype>(length, stream.size() - at - 4));
        if (id == 0x002F) // FILEPASS: the records after it are encrypted, FreeXL refuses the file
            break;
        if (id == 0x0200 && body.size() >= 14) // BIFF8: rows 32-bit (first, last + 1), columns 16-bit
            cells += qint64(qFromLittleEndian<quint32>(body.data() + 4)) * u16(body, 10);
        else if (id == 0x0200 && body.size() >= 10) // BIFF5/7: 16-bit rows
            cells += qint64(u16(body, 2)) * u16(body, 6);
        at += 4 + length;
    }
    return cells;
}

// Reads the workbook stream before FreeXL does: false and *what when its
// worksheets declare more cells than kMaxDeclaredCells, else the cells of
// BiffCells in *sheets. A container this cannot read is left to FreeXL,
// which tells what is wrong with it.
bool inspectWorkbook(QFile &file, QString *what, std::vector<BiffCells::Sheet> *sheets)
{
    const qint64 size = file.size();
    uchar *mapped = size > 0 ? file.map(0, size) : nullptr;
    QByteArray read;
    if (!mapped) {
        file.seek(0);
        read = file.readAll();
    }
    const QByteArrayView bytes = mapped ? QByteArrayView(mapped, size) : QByteArrayView(read);
    QList<QByteArray> streams;
    CompoundFile::readStreams(bytes, {QStringLiteral("Workbook"), QStringLiteral("Book")}, &streams);
    if (mapped)
        file.unmap(mapped);
    qint64 cells = 0;
    for (const QByteArray &stream : std::as_const(streams))
        cells += declaredCells(stream);
    if (cells <= kMaxDeclaredCells) {
        if (!streams.isEmpty())
            *sheets = BiffCells::read(streams.constFirst());
        return true;
    }
    *what =
        QStringLiteral("的工作表声明的范围共超过 %1 个单元格，超出可读取的范围（可能是特意构造的文件），已拒绝读取。")
            .arg(kMaxDeclaredCells);
    return false;
}

class XlsRowReader : public SheetRowReader
{
public:
    XlsRowReader(std::shared_ptr<XlsWorkbook::Handle> handle, int sheet, const QString &name)
        : m_handle(std::move(handle)), m_sheet(sheet), m_name(name)
    {}

    double fractionRead() const override { return m_rows > 0 ? double(m_next) / double(m_rows) : 0.0; }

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
        m_rows = rows;
        if (m_next >= rows)
            return false;
        const unsigned int current = m_next++;
        m_rowNumber = current + 1;
        const QHash<quint32, QString> &ownCells = m_handle->ownCells.at(size_t(m_sheet));
        for (unsigned short column = 0; column < columns; ++column) {
            if (!ownCells.isEmpty()) {
                const auto own = ownCells.constFind(BiffCells::key(current, column));
                if (own != ownCells.constEnd()) {
                    row->appendCell(*own);
                    continue;
                }
            }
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
    unsigned int m_rows = 0;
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
    if (!head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        *error = fileError(path, describeNonXls(head));
        return nullptr;
    }
    QString tooBig;
    std::vector<BiffCells::Sheet> ownCells;
    if (!inspectWorkbook(file, &tooBig, &ownCells)) {
        *error = fileError(path, tooBig);
        return nullptr;
    }
    file.close();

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
        // FreeXL's worksheets are those of the stream, matched by name to be sure.
        handle->ownCells.emplace_back();
        for (BiffCells::Sheet &sheet : ownCells)
            if (sheet.name == workbook->m_sheetNames.constLast()) {
                handle->ownCells.back() = std::move(sheet.cells);
                sheet.name.clear();
                break;
            }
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
