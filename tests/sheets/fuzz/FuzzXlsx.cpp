// libFuzzer target: workbooks. The first byte chooses what the rest is:
//   0: a whole .xlsx archive;
//   1: the XML of a worksheet, 2: of the shared strings, 3: of the styles,
//   4: of the workbook part, each placed into an otherwise valid archive
// (stored, uncompressed), so that the XML readers are reached at all.

#include "platform/sheets/XlsxWorkbook.h"

#include <QByteArray>

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

quint32 crc32(const QByteArray &bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> entries{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (const char byte : bytes)
        c = table[(c ^ quint8(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void put16(QByteArray &out, quint32 value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

void put32(QByteArray &out, quint32 value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// A zip archive of stored entries.
QByteArray storedZip(const QList<std::pair<QByteArray, QByteArray>> &entries)
{
    QByteArray out;
    QByteArray directory;
    for (const auto &[name, data] : entries) {
        const quint32 offset = quint32(out.size());
        const quint32 crc = crc32(data);
        put32(out, 0x04034b50);
        put16(out, 20), put16(out, 0), put16(out, 0), put16(out, 0), put16(out, 0);
        put32(out, crc), put32(out, quint32(data.size())), put32(out, quint32(data.size()));
        put16(out, quint32(name.size())), put16(out, 0);
        out += name;
        out += data;
        put32(directory, 0x02014b50);
        put16(directory, 20), put16(directory, 20), put16(directory, 0), put16(directory, 0);
        put16(directory, 0), put16(directory, 0);
        put32(directory, crc), put32(directory, quint32(data.size())), put32(directory, quint32(data.size()));
        put16(directory, quint32(name.size())), put16(directory, 0), put16(directory, 0);
        put16(directory, 0), put16(directory, 0), put32(directory, 0), put32(directory, offset);
        directory += name;
    }
    const quint32 directoryOffset = quint32(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0), put16(out, 0), put16(out, quint32(entries.size())), put16(out, quint32(entries.size()));
    put32(out, quint32(directory.size())), put32(out, directoryOffset), put16(out, 0);
    return out;
}

const char kRels[] = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                     "relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
                     "officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
const char kWorkbookRels[] =
    "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "sharedStrings\" Target=\"sharedStrings.xml\"/>"
    "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/></Relationships>";
const char kWorkbook[] = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                         "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
const char kSheet[] = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" s=\"1\">"
                      "<v>45000.5</v></c></row></sheetData></worksheet>";
const char kStrings[] = "<sst><si><t>a</t></si><si><r><t>b</t></r><rPh><t>c</t></rPh></si></sst>";
const char kStyles[] = "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/></numFmts>"
                       "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    QByteArray archive;
    const int mode = data[0] % 5;
    if (mode == 0) {
        archive = rest;
    } else {
        archive = storedZip({{QByteArrayLiteral("_rels/.rels"), QByteArray(kRels)},
                             {QByteArrayLiteral("xl/workbook.xml"), mode == 4 ? rest : QByteArray(kWorkbook)},
                             {QByteArrayLiteral("xl/_rels/workbook.xml.rels"), QByteArray(kWorkbookRels)},
                             {QByteArrayLiteral("xl/worksheets/sheet1.xml"), mode == 1 ? rest : QByteArray(kSheet)},
                             {QByteArrayLiteral("xl/sharedStrings.xml"), mode == 2 ? rest : QByteArray(kStrings)},
                             {QByteArrayLiteral("xl/styles.xml"), mode == 3 ? rest : QByteArray(kStyles)}});
    }
    QString error;
    const std::unique_ptr<SheetWorkbook> workbook =
        XlsxWorkbook::openBytes(archive, QStringLiteral("fuzz.xlsx"), &error);
    if (!workbook)
        return 0;
    qsizetype cells = 0;
    for (int sheet = 0; sheet < workbook->sheetNames().size() && sheet < 4; ++sheet) {
        const std::unique_ptr<SheetRowReader> rows = workbook->rows(sheet, &error);
        if (!rows)
            continue;
        SheetRow row;
        while (rows->next(&row))
            for (int i = 0; i < row.size(); ++i)
                cells += row.cell(i).size();
    }
    return cells < 0 ? 1 : 0;
}
