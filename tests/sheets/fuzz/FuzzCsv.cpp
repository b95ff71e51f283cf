// libFuzzer target: any bytes as a delimited text file.

#include "platform/sheets/TextWorkbook.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TextWorkbook::checkSample(bytes.left(256 * 1024), true);
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    TextRowReader reader(std::move(buffer), QStringLiteral("fuzz.csv"));
    SheetRow row;
    qsizetype cells = 0;
    while (reader.next(&row)) {
        for (int i = 0; i < row.size(); ++i)
            cells += row.cell(i).size();
        row.truncate(row.usedWidth());
        row.padTo(4);
    }
    return cells < 0 ? 1 : 0;
}
