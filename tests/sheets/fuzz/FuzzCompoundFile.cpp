// libFuzzer target: any bytes as the compound file of an .xls workbook, read
// as far as its workbook streams, and each stream (or the bytes themselves)
// as the records of a workbook.

#include "platform/sheets/BiffCells.h"
#include "platform/sheets/CompoundFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QList<QByteArray> streams;
    CompoundFile::readStreams(bytes, {QStringLiteral("Workbook"), QStringLiteral("Book")}, &streams);
    qsizetype cells = 0;
    for (const QByteArray &stream : std::as_const(streams))
        for (const BiffCells::Sheet &sheet : BiffCells::read(stream))
            cells += sheet.cells.size();
    for (const BiffCells::Sheet &sheet : BiffCells::read(bytes))
        cells += sheet.cells.size();
    return cells < 0 ? 1 : 0;
}
