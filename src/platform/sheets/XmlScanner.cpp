#include "platform/sheets/XmlScanner.h"

#include "platform/sheets/SheetWorkbook.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace {

constexpr qsizetype kChunk = 256 * 1024;

inline bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

QByteArrayView localName(QByteArrayView name)
{
    for (qsizetype i = name.size() - 1; i >= 0; --i)
        if (name[i] == ':')
            return name.sliced(i + 1);
    return name;
}

void appendUtf8(QString *out, QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    static thread_local QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const qsizetype start = out->size();
    out->resize(start + decoder.requiredSpace(bytes.size()));
    QChar *end = decoder.appendToBuffer(out->data() + start, bytes);
    out->truncate(end - out->constData());
}

bool needsDecoding(QByteArrayView raw)
{
    return std::memchr(raw.data(), '&', size_t(raw.size())) || std::memchr(raw.data(), '\r', size_t(raw.size()));
}

void appendCodePoint(QByteArray *out, char32_t code)
{
    if (code < 0x80) {
        out->append(char(code));
    } else if (code < 0x800) {
        out->append(char(0xC0 | (code >> 6)));
        out->append(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out->append(char(0xE0 | (code >> 12)));
        out->append(char(0x80 | ((code >> 6) & 0x3F)));
        out->append(char(0x80 | (code & 0x3F)));
    } else {
        out->append(char(0xF0 | (code >> 18)));
        out->append(char(0x80 | ((code >> 12) & 0x3F)));
        out->append(char(0x80 | ((code >> 6) & 0x3F)));
        out->append(char(0x80 | (code & 0x3F)));
    }
}

} // namespace

XmlScanner::XmlScanner(std::unique_ptr<ZipArchive::Entry> entry, const QString &archive, const QString &part)
    : m_entry(std::move(entry)), m_archive(archive), m_part(part)
{
    m_buffer.resize(kChunk);
}

XmlScanner::Token XmlScanner::fail(const QString &what)
{
    if (m_error.isEmpty())
        m_error = SheetWorkbook::fileError(m_archive, QStringLiteral("中的“%1”%2").arg(m_part, what));
    m_eof = true;
    m_pos = m_end = 0;
    return Error;
}

// Moves the unread bytes to the front and reads one more chunk after them.
bool XmlScanner::fill(qsizetype)
{
    if (m_eof || failed())
        return false;
    if (m_pos > 0) {
        std::memmove(m_buffer.data(), m_buffer.constData() + m_pos, size_t(m_end - m_pos));
        m_end -= m_pos;
        m_pos = 0;
    }
    if (m_end + kChunk > m_buffer.size())
        m_buffer.resize(m_end + kChunk);
    const qint64 got = m_entry->read(m_buffer.data() + m_end, kChunk);
    if (got < 0) {
        const QString error = m_entry->error();
        fail({});
        m_error = error;
        return false;
    }
    if (got == 0) {
        m_eof = true;
        return false;
    }
    m_end += got;
    return true;
}

bool XmlScanner::ensure(qsizetype count)
{
    while (m_end - m_pos < count)
        if (!fill(0))
            return false;
    return true;
}

double XmlScanner::fractionRead() const
{
    const qint64 size = m_entry->size();
    const qint64 consumed = m_entry->inflated() - (m_end - m_pos);
    return size > 0 ? std::clamp(double(consumed) / double(size), 0.0, 1.0) : 0.0;
}

XmlScanner::Token XmlScanner::next()
{
    if (failed())
        return Error;
    if (m_pendingEnd) {
        m_pendingEnd = false;
        --m_depth;
        return EndElement;
    }
    if (!m_started) {
        m_started = true;
        ensure(3);
        if (failed())
            return Error;
        const QByteArrayView head(m_buffer.constData() + m_pos, m_end - m_pos);
        if (head.startsWith("\xEF\xBB\xBF"))
            m_pos += 3;
        else if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
            return fail(QStringLiteral("是 UTF-16 编码的 XML，无法读取。"));
    }
    qsizetype scanned = 0; // bytes after m_pos already searched for the next '<'
    for (;;) {
        if (m_pos + scanned >= m_end && !fill(0)) {
            if (failed())
                return Error;
            if (m_depth > 0 || !m_sawRoot)
                return fail(QStringLiteral("不完整（XML 中途结束）。"));
            return End; // what is left after the root element is white space
        }
        if (scanned == 0 && m_buffer.at(m_pos) == '<') {
            const Token token = scanTag();
            if (token == Text && m_text.isEmpty() && !failed())
                continue; // a comment or processing instruction
            return token;
        }
        const char *from = m_buffer.constData() + m_pos;
        const char *lt = static_cast<const char *>(std::memchr(from + scanned, '<', size_t(m_end - m_pos - scanned)));
        if (!lt) {
            scanned = m_end - m_pos;
            if (scanned > kMaxToken)
                return fail(QStringLiteral("中有超过 32 MB 的文字，已拒绝读取。"));
            continue;
        }
        m_text = QByteArrayView(from, lt - from);
        m_textIsCdata = false;
        m_pos = lt - m_buffer.constData();
        scanned = 0;
        if (m_depth > 0)
            return Text;
    }
}

XmlScanner::Token XmlScanner::scanTag()
{
    // Make sure the tag's start is there to tell its kind.
    ensure(9);
    const auto at = [this](const char *prefix) {
        const qsizetype length = qsizetype(std::strlen(prefix));
        return m_end - m_pos >= length && std::memcmp(m_buffer.constData() + m_pos, prefix, size_t(length)) == 0;
    };
    const char *terminator = ">";
    int kind = 0; // 0 element, 1 end tag, 2 skip to terminator, 3 CDATA
    const char second = m_pos + 1 < m_end ? m_buffer.at(m_pos + 1) : '\0';
    if (second != '?' && second != '!' && second != '/') {
        // the common case: an element
    } else if (at("<?")) {
        terminator = "?>", kind = 2;
    } else if (at("<!--")) {
        terminator = "-->", kind = 2;
    } else if (at("<![CDATA[")) {
        terminator = "]]>", kind = 3;
    } else if (at("<!")) {
        return fail(QStringLiteral("含有文档类型声明（DTD），工作簿里不应有，已拒绝读取。"));
    } else if (at("</")) {
        kind = 1;
    }
    const qsizetype terminatorLength = qsizetype(std::strlen(terminator));

    // Find the end of the token, reading on as needed; quotes only matter in elements.
    qsizetype scanned = kind == 3 ? 9 : 1;
    char quote = 0;
    qsizetype endAt = -1;
    while (endAt < 0) {
        const char *base = m_buffer.constData() + m_pos;
        const qsizetype available = m_end - m_pos;
        if (kind == 0) {
            for (; scanned < available; ++scanned) {
                const char c = base[scanned];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    endAt = scanned;
                    break;
                }
            }
        } else {
            const QByteArrayView haystack(base, available);
            const qsizetype found = haystack.indexOf(QByteArrayView(terminator), scanned);
            if (found >= 0)
                endAt = found;
            else
                scanned = qMax(scanned, available - terminatorLength + 1);
        }
        if (endAt >= 0)
            break;
        if (available > kMaxToken)
            return fail(QStringLiteral("中有超过 32 MB 的标记，已拒绝读取。"));
        if (!fill(0)) {
            if (failed())
                return Error;
            return fail(QStringLiteral("不完整（XML 中途结束）。"));
        }
    }

    const char *begin = m_buffer.constData() + m_pos;
    m_pos += endAt + terminatorLength;
    if (kind == 2) {
        m_text = {};
        return Text; // skipped; next() goes on
    }
    if (kind == 3) {
        m_text = QByteArrayView(begin + 9, endAt - 9);
        m_textIsCdata = true;
        if (m_depth == 0)
            return fail(QStringLiteral("不是有效的 XML（根元素之外有 CDATA）。"));
        if (m_text.isEmpty())
            m_text = QByteArrayView("", 0);
        return Text;
    }
    if (kind == 1) {
        QByteArrayView name(begin + 2, endAt - 2);
        name = name.trimmed();
        m_name = localName(name);
        if (--m_depth < 0)
            return fail(QStringLiteral("不是有效的 XML（多余的结束标记“%1”）。").arg(QString::fromUtf8(name)));
        return EndElement;
    }

    // An element: name, attributes, and maybe "/>".
    const char *end = begin + endAt;
    bool selfClosing = false;
    if (end > begin + 1 && end[-1] == '/') {
        selfClosing = true;
        --end;
    }
    const char *p = begin + 1;
    while (p < end && !isSpace(*p))
        ++p;
    const QByteArrayView name(begin + 1, p - begin - 1);
    if (name.isEmpty())
        return fail(QStringLiteral("不是有效的 XML（空的元素名）。"));
    m_name = localName(name);
    // Attributes are parsed when first asked for: most elements are never asked.
    m_attributesBegin = p;
    m_attributesEnd = end;
    m_attributesParsed = false;
    m_attributes.clear();
    if (m_depth == 0 && m_sawRoot)
        return fail(QStringLiteral("不是有效的 XML（根元素之后还有元素）。"));
    ++m_depth;
    m_sawRoot = true;
    m_pendingEnd = selfClosing;
    return StartElement;
}

bool XmlScanner::parseAttributes(const char *p, const char *end)
{
    m_attributes.clear();
    for (;;) {
        while (p < end && isSpace(*p))
            ++p;
        if (p >= end)
            return true;
        const char *nameBegin = p;
        while (p < end && !isSpace(*p) && *p != '=')
            ++p;
        const QByteArrayView name(nameBegin, p - nameBegin);
        while (p < end && isSpace(*p))
            ++p;
        if (p >= end || *p != '=') {
            fail(QStringLiteral("不是有效的 XML（属性“%1”没有值）。").arg(QString::fromUtf8(name)));
            return false;
        }
        ++p;
        while (p < end && isSpace(*p))
            ++p;
        if (p >= end || (*p != '"' && *p != '\'')) {
            fail(QStringLiteral("不是有效的 XML（属性“%1”的值没有引号）。").arg(QString::fromUtf8(name)));
            return false;
        }
        const char quote = *p++;
        const char *close = static_cast<const char *>(std::memchr(p, quote, size_t(end - p)));
        if (!close) {
            fail(QStringLiteral("不是有效的 XML（属性“%1”的值没有结束引号）。").arg(QString::fromUtf8(name)));
            return false;
        }
        if (m_attributes.size() >= 4096) {
            fail(QStringLiteral("不是有效的工作簿（一个元素的属性过多）。"));
            return false;
        }
        m_attributes.push_back({localName(name), QByteArrayView(p, close - p)});
        p = close + 1;
    }
}

QByteArrayView XmlScanner::attribute(QByteArrayView localName, bool *found)
{
    if (!m_attributesParsed) {
        m_attributesParsed = true;
        if (!parseAttributes(m_attributesBegin, m_attributesEnd))
            m_attributes.clear();
    }
    for (const Attribute &attribute : m_attributes)
        if (attribute.name.size() == localName.size() &&
            std::memcmp(attribute.name.data(), localName.data(), size_t(localName.size())) == 0) {
            if (found)
                *found = true;
            return attribute.value;
        }
    if (found)
        *found = false;
    return {};
}

qint64 XmlScanner::attributeNumber(QByteArrayView localName, qint64 fallback)
{
    const QByteArrayView raw = attribute(localName).trimmed();
    if (raw.isEmpty() || raw.size() > 18)
        return fallback;
    qint64 value = 0;
    qsizetype i = raw.startsWith('-') ? 1 : 0;
    if (i == raw.size())
        return fallback;
    for (; i < raw.size(); ++i) {
        if (raw[i] < '0' || raw[i] > '9')
            return fallback;
        value = value * 10 + (raw[i] - '0');
    }
    return raw.startsWith('-') ? -value : value;
}

bool XmlScanner::decodeInto(QByteArrayView raw, QString *out, bool isCdata)
{
    if (isCdata || !needsDecoding(raw)) {
        appendUtf8(out, raw);
        return true;
    }
    m_decoded.truncate(0);
    if (!decodeBytes(raw, &m_decoded, isCdata))
        return false;
    appendUtf8(out, m_decoded);
    return true;
}

bool XmlScanner::appendTextBytes(QByteArray *out)
{
    if (m_textIsCdata || !needsDecoding(m_text)) {
        out->append(m_text);
        return true;
    }
    return decodeBytes(m_text, out, m_textIsCdata);
}

bool XmlScanner::decodeBytes(QByteArrayView raw, QByteArray *decoded, bool isCdata)
{
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\r') { // line ends are normalised to LF, as XML says
            decoded->append('\n');
            if (i + 1 < raw.size() && raw[i + 1] == '\n')
                ++i;
            continue;
        }
        if (c != '&' || isCdata) {
            decoded->append(c);
            continue;
        }
        const qsizetype semicolon = raw.indexOf(';', i);
        if (semicolon < 0 || semicolon - i > 12) {
            fail(QStringLiteral("含有不完整的实体引用，已拒绝读取。"));
            return false;
        }
        const QByteArrayView entity = raw.sliced(i + 1, semicolon - i - 1);
        if (entity == "lt") {
            decoded->append('<');
        } else if (entity == "gt") {
            decoded->append('>');
        } else if (entity == "amp") {
            decoded->append('&');
        } else if (entity == "quot") {
            decoded->append('"');
        } else if (entity == "apos") {
            decoded->append('\'');
        } else if (entity.startsWith('#')) {
            bool ok = false;
            const uint code = entity.startsWith("#x") ? entity.sliced(2).toByteArray().toUInt(&ok, 16)
                                                      : entity.sliced(1).toByteArray().toUInt(&ok, 10);
            if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
                fail(QStringLiteral("含有无效的字符引用“&%1;”，已拒绝读取。").arg(QString::fromLatin1(entity)));
                return false;
            }
            appendCodePoint(decoded, char32_t(code));
        } else {
            fail(QStringLiteral("含有未声明的实体引用“&%1;”，已拒绝读取。").arg(QString::fromUtf8(entity)));
            return false;
        }
        i = semicolon;
    }
    return true;
}

bool XmlScanner::appendText(QString *out)
{
    return decodeInto(m_text, out, m_textIsCdata);
}

bool XmlScanner::appendAttribute(QByteArrayView localName, QString *out)
{
    return decodeInto(attribute(localName), out, false);
}
