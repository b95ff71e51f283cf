#include "platform/sheets/BiffCells.h"

#include "platform/sheets/CellText.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace BiffCells {

namespace {

enum Record : quint16 {
    kFormula = 0x0006,
    kEof = 0x000A,
    kFilePass = 0x002F,
    kDateMode = 0x0022,
    kExtendedFormat = 0x00E0,
    kFormat = 0x041E,
    kBoundSheet = 0x0085,
    kBoolErr = 0x0205,
    kNumber = 0x0203,
    kRk = 0x027E,
    kMulRk = 0x00BD,
    kString = 0x0207,
    kArray = 0x0221,
    kTable = 0x0236,
    kSharedFormula = 0x04BC,
    kBof = 0x0809,
};

quint16 u16(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.data() + at);
}

QString errorText(quint8 code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    default:
        return QStringLiteral("#N/A");
    }
}

// A BIFF8 string of `count` characters at `at`: an options byte (bit 0: two
// bytes a character; 0x08: rich text runs follow; 0x04: phonetic data
// follows), the run count and phonetic size when present, then the
// characters. Characters beyond the record (continued in another record) are
// left out.
QString biffString(QByteArrayView body, qsizetype at, int count)
{
    if (at >= body.size())
        return {};
    const quint8 options = quint8(body[at++]);
    if (options & 0x08)
        at += 2;
    if (options & 0x04)
        at += 4;
    QString text;
    if (options & 0x01) {
        for (int i = 0; i < count && at + 2 <= body.size(); ++i, at += 2)
            text += QChar(u16(body, at));
    } else {
        for (int i = 0; i < count && at < body.size(); ++i, ++at)
            text += QChar(char16_t(quint8(body[at]))); // compressed: the low bytes of UTF-16
    }
    return text;
}

// The records of one substream from `at`, until its EOF (substreams nested in
// it, such as embedded charts, skipped); `visit` gets each record of its own.
// Returns the number of bytes walked.
template<typename Visit>
qsizetype walkSubstream(QByteArrayView stream, qsizetype at, Visit visit)
{
    const qsizetype start = at;
    int depth = 0;
    while (at + 4 <= stream.size()) {
        const quint16 id = u16(stream, at);
        const quint16 length = u16(stream, at + 2);
        const QByteArrayView body = stream.sliced(at + 4, std::min<qsizetype>(length, stream.size() - at - 4));
        at += 4 + length;
        if (id == kBof) {
            ++depth;
        } else if (id == kEof) {
            if (--depth <= 0)
                break;
        } else if (depth == 1 && !visit(id, body)) {
            break;
        }
    }
    return std::min(at, stream.size()) - start;
}

bool isBiff8Bof(QByteArrayView stream, qsizetype at, quint16 kind)
{
    return at >= 0 && at + 8 <= stream.size() && u16(stream, at) == kBof && u16(stream, at + 2) >= 4 &&
           u16(stream, at + 4) == 0x0600 && u16(stream, at + 6) == kind;
}

// What the globals say about showing numbers: per cell format (XF), whether
// it shows a date (1) or a time of day (2).
struct NumberStyles {
    std::vector<quint8> kinds;
    bool date1904 = false;

    QString text(double number, quint16 xf) const
    {
        const quint8 kind = xf < kinds.size() ? kinds[xf] : 0;
        if (!kind)
            return CellText::fromNumber(number);
        return CellText::fromSerialDate(number, date1904,
                                        kind == 2 ? CellText::DateStyle::Time : CellText::DateStyle::Date);
    }
};

// An RK number: 30 bits of a double's top (or of a whole number), perhaps
// to be divided by 100.
double rkValue(quint32 rk)
{
    double value = 0;
    if (rk & 0x02) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100 : value;
}

qsizetype readSheet(QByteArrayView stream, qsizetype at, const NumberStyles &styles, Sheet *sheet)
{
    quint32 pendingString = 0;
    bool pending = false;
    // A number under a date format reads as its date with the time of day
    // it carries: FreeXL gives only the date when the format shows no time.
    const auto dated = [&](quint32 cell, quint16 xf, double number) {
        if (xf < styles.kinds.size() && styles.kinds[xf] == 1)
            sheet->cells.insert(cell, styles.text(number, xf));
    };
    return walkSubstream(stream, at, [&](quint16 id, QByteArrayView body) {
        if (pending && id == kString && body.size() >= 3) {
            sheet->cells.insert(pendingString, biffString(body, 2, u16(body, 0)));
            pending = false;
        } else if (pending && id != kSharedFormula && id != kArray && id != kTable) {
            pending = false; // the string record that should have followed is missing
        }
        if (id == kFormula && body.size() >= 14) {
            const quint32 cell = key(u16(body, 0), u16(body, 2));
            const QByteArrayView result = body.sliced(6, 8);
            if (u16(result, 6) != 0xFFFF) {
                double number = 0;
                std::memcpy(&number, result.data(), sizeof number);
                sheet->cells.insert(cell, styles.text(qFromLittleEndian(number), u16(body, 4)));
            } else if (result[0] == 0) { // a text, in the string record that follows
                pendingString = cell;
                pending = true;
            } else if (result[0] == 1) {
                sheet->cells.insert(cell, CellText::fromBool(result[2] != 0));
            } else if (result[0] == 2) {
                sheet->cells.insert(cell, errorText(quint8(result[2])));
            } else {
                sheet->cells.insert(cell, QString());
            }
        } else if (id == kNumber && body.size() >= 14) {
            double number = 0;
            std::memcpy(&number, body.data() + 6, sizeof number);
            dated(key(u16(body, 0), u16(body, 2)), u16(body, 4), qFromLittleEndian(number));
        } else if (id == kRk && body.size() >= 10) {
            dated(key(u16(body, 0), u16(body, 2)), u16(body, 4), rkValue(qFromLittleEndian<quint32>(body.data() + 6)));
        } else if (id == kMulRk && body.size() >= 12) {
            // Row, first column, then (format, RK) pairs, then the last column.
            const quint16 row = u16(body, 0);
            unsigned int column = u16(body, 2);
            for (qsizetype pair = 4; pair + 6 <= body.size() - 2; pair += 6, ++column)
                dated(key(row, column), u16(body, pair), rkValue(qFromLittleEndian<quint32>(body.data() + pair + 2)));
        } else if (id == kBoolErr && body.size() >= 8) {
            const quint32 cell = key(u16(body, 0), u16(body, 2));
            sheet->cells.insert(cell, body[7] ? errorText(quint8(body[6])) : CellText::fromBool(body[6] != 0));
        }
        return true;
    });
}

} // namespace

std::vector<Sheet> read(QByteArrayView stream)
{
    std::vector<Sheet> sheets;
    if (!isBiff8Bof(stream, 0, 0x0005)) // the workbook globals
        return sheets;
    std::vector<qsizetype> offsets;
    NumberStyles styles;
    QHash<int, QString> formatCodes;
    std::vector<quint16> xfFormats;
    bool encrypted = false;
    walkSubstream(stream, 0, [&](quint16 id, QByteArrayView body) {
        if (id == kFilePass) {
            encrypted = true;
            return false;
        }
        if (id == kDateMode && body.size() >= 2)
            styles.date1904 = u16(body, 0) == 1;
        else if (id == kFormat && body.size() >= 5)
            formatCodes.insert(u16(body, 0), biffString(body, 4, u16(body, 2)));
        else if (id == kExtendedFormat && body.size() >= 4 && xfFormats.size() < 65536)
            xfFormats.push_back(u16(body, 2));
        // BOUNDSHEET: where the sheet's substream starts, its visibility and kind (0: worksheet), its name.
        if (id == kBoundSheet && body.size() >= 8 && body[5] == 0) {
            offsets.push_back(qsizetype(qFromLittleEndian<quint32>(body.data())));
            sheets.push_back({biffString(body, 7, quint8(body[6])), {}});
        }
        return sheets.size() < 65536;
    });
    if (encrypted)
        return {};
    for (const quint16 format : xfFormats) {
        bool timeOnly = false;
        const bool date = CellText::isDateFormat(format, formatCodes.value(format), &timeOnly);
        styles.kinds.push_back(date ? (timeOnly ? 2 : 1) : 0);
    }
    // Each worksheet's records are its own part of the stream, so all of them
    // together are read in one pass over it. Sheets that name the same or
    // nested parts could make that many passes; reading stops after two.
    qsizetype budget = 2 * stream.size();
    for (size_t i = 0; i < sheets.size() && budget > 0; ++i)
        if (isBiff8Bof(stream, offsets[i], 0x0010))
            budget -= readSheet(stream, offsets[i], styles, &sheets[i]);
    return sheets;
}

} // namespace BiffCells
