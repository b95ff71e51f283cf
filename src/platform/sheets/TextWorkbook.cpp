#include "platform/sheets/TextWorkbook.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr qsizetype kChunk = 256 * 1024;
constexpr qsizetype kSample = kChunk;

// Strict UTF-8 check (no overlong forms, no surrogates). With allowCut, a
// sequence cut off by the end of the bytes still counts as valid.
bool isUtf8(const char *text, qsizetype length, bool allowCut = false)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    const unsigned char *end = p + length;
    while (p < end) {
        // ASCII eight bytes at a time.
        std::uint64_t word;
        if (end - p >= 8 && (std::memcpy(&word, p, 8), (word & 0x8080808080808080ULL) == 0)) {
            p += 8;
            continue;
        }
        if (*p < 0x80) {
            ++p;
            continue;
        }
        // The common case of Chinese text: a complete three-byte sequence.
        if ((*p & 0xF0) == 0xE0 && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
            const unsigned code = (unsigned(*p & 0x0F) << 12) | (unsigned(p[1] & 0x3F) << 6) | unsigned(p[2] & 0x3F);
            if (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))
                return false;
            p += 3;
            continue;
        }
        int more;
        unsigned minimum;
        unsigned code;
        if ((*p & 0xE0) == 0xC0) {
            more = 1, minimum = 0x80, code = *p & 0x1F;
        } else if ((*p & 0xF0) == 0xE0) {
            more = 2, minimum = 0x800, code = *p & 0x0F;
        } else if ((*p & 0xF8) == 0xF0) {
            more = 3, minimum = 0x10000, code = *p & 0x07;
        } else {
            return false;
        }
        ++p;
        for (int i = 0; i < more; ++i, ++p) {
            if (p == end)
                return allowCut;
            if ((*p & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (*p & 0x3F);
        }
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
    }
    return true;
}

// Chinese text in UTF-8 is made of three-byte sequences. GBK text that
// happens to pass as UTF-8 pairs up into two-byte ones only (伟业 is CE B0
// D2 B5): without a longer sequence, valid UTF-8 with non-ASCII bytes is
// taken for GBK, as the settings file reader takes it.
bool looksLikeGbk(const QByteArray &validUtf8)
{
    bool twoByte = false;
    for (const char byte : validUtf8) {
        const auto value = static_cast<unsigned char>(byte);
        if (value >= 0xE0)
            return false;
        twoByte = twoByte || value >= 0xC0;
    }
    return twoByte;
}

bool hasUtf8Bom(const QByteArray &bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF");
}

} // namespace

QString TextWorkbook::tableName(const QString &path)
{
    return QFileInfo(path).fileName().replace(QLatin1Char('.'), QLatin1Char('#'));
}

QString TextWorkbook::checkSample(const QByteArray &sample, bool atEnd)
{
    if (sample.isEmpty() || (atEnd && sample == "\xEF\xBB\xBF"))
        return QStringLiteral("是空文件。");
    if (sample.startsWith("\xFF\xFE") || sample.startsWith("\xFE\xFF"))
        return QStringLiteral("是 UTF-16（Unicode）编码的文本，请另存为 UTF-8 或 ANSI（GBK）编码的文本文件。");
    if (sample.startsWith("PK\x03\x04"))
        return QStringLiteral("不是文本文件：它是 zip 压缩包（可能是改了扩展名的 .xlsx 工作簿）。");
    if (sample.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return QStringLiteral("不是文本文件：它是 Office 复合文档（可能是改了扩展名的 .xls 工作簿）。");
    if (std::memchr(sample.constData(), 0, size_t(sample.size())))
        return QStringLiteral("不是文本文件：其中有二进制数据。");
    return {};
}

std::unique_ptr<SheetWorkbook> TextWorkbook::open(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = fileError(path, QStringLiteral("无法打开：%1").arg(file.errorString()));
        return nullptr;
    }
    const QByteArray sample = file.read(kSample);
    const QString problem = checkSample(sample, file.atEnd());
    if (!problem.isEmpty()) {
        *error = fileError(path, problem);
        return nullptr;
    }
    std::unique_ptr<TextWorkbook> workbook(new TextWorkbook(path));
    workbook->m_sheetNames = {tableName(path)};
    return workbook;
}

std::unique_ptr<SheetRowReader> TextWorkbook::rows(int index, QString *error) const
{
    if (index != 0) {
        *error = fileError(m_path, QStringLiteral("没有第 %1 张表。").arg(index + 1));
        return nullptr;
    }
    auto file = std::make_unique<QFile>(m_path);
    if (!file->open(QIODevice::ReadOnly)) {
        *error = fileError(m_path, QStringLiteral("无法打开：%1").arg(file->errorString()));
        return nullptr;
    }
    return std::make_unique<TextRowReader>(std::move(file), m_path);
}

TextRowReader::TextRowReader(std::unique_ptr<QIODevice> device, const QString &name)
    : m_device(std::move(device)), m_name(name), m_gbk("GBK", QStringConverter::Flag::Stateless)
{
    if (!m_gbk.isValid()) // without ICU there is no GBK; keep the bytes readable
        m_gbk = QStringDecoder(QStringConverter::Latin1, QStringConverter::Flag::Stateless);
}

bool TextRowReader::fail(const QString &what)
{
    m_error = SheetWorkbook::fileError(m_name, what);
    return false;
}

bool TextRowReader::refill()
{
    if (m_atEnd)
        return false;
    m_chunk.resize(kChunk);
    const qint64 got = m_device->read(m_chunk.data(), kChunk);
    if (got < 0) {
        m_atEnd = true;
        fail(QStringLiteral("读取失败：%1").arg(m_device->errorString()));
        return false;
    }
    m_pos = 0;
    m_end = got;
    if (got == 0) {
        m_atEnd = true;
        return false;
    }
    return true;
}

double TextRowReader::fractionRead() const
{
    const qint64 size = m_device->size();
    const qint64 consumed = m_device->pos() - (m_end - m_pos);
    return size > 0 ? std::clamp(double(consumed) / double(size), 0.0, 1.0) : 0.0;
}

inline int TextRowReader::get()
{
    if (m_pos < m_end || refill())
        return static_cast<unsigned char>(m_chunk.at(m_pos++));
    return -1;
}

inline int TextRowReader::peek()
{
    if (m_pos < m_end || refill())
        return static_cast<unsigned char>(m_chunk.at(m_pos));
    return -1;
}

bool TextRowReader::next(SheetRow *row)
{
    row->clear();
    if (failed())
        return false;
    if (!m_started) {
        m_started = true;
        // Decide the encoding from the leading sample.
        QByteArray sample;
        while (sample.size() < kSample && refill())
            sample.append(m_chunk.constData(), m_end);
        if (failed())
            return false;
        const bool whole = m_atEnd;
        const QString problem = TextWorkbook::checkSample(sample, whole);
        if (!problem.isEmpty())
            return fail(problem);
        qsizetype start = 0;
        if (hasUtf8Bom(sample))
            start = 3;
        else
            m_gbkOnly = !isUtf8(sample.constData(), sample.size(), !whole) || looksLikeGbk(sample);
        m_chunk = sample;
        m_pos = start;
        m_end = sample.size();
    }

    int c = get();
    if (c < 0)
        return false;
    m_rowNumber = m_line;
    m_record.truncate(0);
    m_fieldEnds.clear();
    for (;;) {
        if (c == '"') {
            const qint64 openedOn = m_line;
            for (;;) {
                // Copy the run up to the next quote in one go.
                const char *from = m_chunk.constData() + m_pos;
                const char *quote = static_cast<const char *>(std::memchr(from, '"', size_t(m_end - m_pos)));
                const qsizetype run = quote ? quote - from : m_end - m_pos;
                for (qsizetype i = 0; i < run; ++i)
                    if (from[i] == '\n' || (from[i] == '\r' && (i + 1 >= run || from[i + 1] != '\n')))
                        ++m_line;
                m_record.append(from, run);
                m_pos += run;
                if (m_record.size() > SheetLimits::kMaxRowBytes)
                    return fail(QStringLiteral("第 %1 行起的一行超过 16 MB，可能缺少一个结束引号。").arg(m_rowNumber));
                if (!quote) {
                    if (refill())
                        continue;
                    if (failed())
                        return false;
                    return fail(
                        QStringLiteral("从第 %1 行开始的带引号字段没有结束引号（文件可能不完整）。").arg(openedOn));
                }
                ++m_pos; // the quote
                if (peek() == '"') {
                    ++m_pos;
                    m_record.append('"');
                    continue;
                }
                break;
            }
            c = get();
        }
        // An unquoted field, or what follows a closing quote up to the
        // delimiter: the run from c (the byte before m_pos) on, in one go.
        while (c >= 0 && c != ',' && c != '\n' && c != '\r') {
            const char *from = m_chunk.constData() + m_pos - 1;
            const char *stop = m_chunk.constData() + m_end;
            const char *at = from + 1;
            while (at < stop && *at != ',' && *at != '\n' && *at != '\r')
                ++at;
            m_record.append(from, at - from);
            m_pos = at - m_chunk.constData();
            if (m_record.size() > SheetLimits::kMaxRowBytes)
                return fail(QStringLiteral("第 %1 行超过 16 MB。").arg(m_rowNumber));
            c = get();
        }
        m_fieldEnds.push_back(m_record.size());
        if (m_fieldEnds.size() > size_t(SheetLimits::kMaxColumns))
            return fail(QStringLiteral("第 %1 行的字段超过 %2 个。").arg(m_rowNumber).arg(SheetLimits::kMaxColumns));
        if (c == ',') {
            c = get();
            continue;
        }
        if (c == '\r' && peek() == '\n')
            ++m_pos;
        if (c >= 0)
            ++m_line;
        break;
    }
    if (failed())
        return false;
    if (std::memchr(m_record.constData(), 0, size_t(m_record.size())))
        return fail(QStringLiteral("第 %1 行有二进制数据，不是文本。").arg(m_rowNumber));
    decodeRecord(row);
    return true;
}

void TextRowReader::decodeRecord(SheetRow *row)
{
    if (!m_gbkOnly && isUtf8(m_record.constData(), m_record.size())) {
        row->takeUtf8(m_record, m_fieldEnds); // UTF-8 already: the bytes as they are
        return;
    }
    qsizetype begin = 0;
    for (const qsizetype end : m_fieldEnds) {
        row->appendCell(m_gbk, m_record.constData() + begin, end - begin);
        begin = end;
    }
}
