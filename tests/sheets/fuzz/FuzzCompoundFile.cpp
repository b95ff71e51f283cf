// libFuzzer target: any bytes as the compound file of an .xls workbook, read
// as far as the streams the workbook check looks at.

#include "platform/sheets/CompoundFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QList<QByteArray> streams;
    CompoundFile::readStreams(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)),
                              {QStringLiteral("Workbook"), QStringLiteral("Book")}, &streams);
    qsizetype bytes = 0;
    for (const QByteArray &stream : streams)
        bytes += stream.size();
    return bytes < 0 ? 1 : 0;
}
