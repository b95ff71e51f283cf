#pragma once

#include "platform/sheets/ZipArchive.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstring>
#include <memory>
#include <vector>

// A small, fast pull scanner for the two big parts of a workbook, the
// worksheets and the shared strings, which are too large for
// QXmlStreamReader's pace (about 25 MB/s here; this one is several times
// faster). It reads UTF-8 XML in chunks straight from the zip entry and
// reports elements (namespace prefixes dropped) and character data.
//
// It resolves only XML's five predefined entities and character references.
// A document type declaration, any other entity, a token longer than
// kMaxToken or a document that ends early is an error. Element nesting is
// counted, not checked by name: what matters here is which elements hold
// which text, and a damaged part cannot do more than end the reading.
class XmlScanner
{
public:
    // Cheap comparison of a name with a literal.
    template<qsizetype N>
    static bool is(QByteArrayView name, const char (&literal)[N])
    {
        return name.size() == N - 1 && std::memcmp(name.data(), literal, N - 1) == 0;
    }

public:
    static constexpr qsizetype kMaxToken = 32 * 1024 * 1024;

    enum Token { StartElement, EndElement, Text, End, Error };

    XmlScanner(std::unique_ptr<ZipArchive::Entry> entry, const QString &archive, const QString &part);

    Token next();
    const QString &error() const { return m_error; }
    bool failed() const { return !m_error.isEmpty(); }
    // The share of the part read so far, 0 to 1 (0 when its size is unknown).
    double fractionRead() const;

    // The local name of the element of the last StartElement or EndElement.
    QByteArrayView name() const { return m_name; }
    // The raw value of an attribute of the last StartElement (by local name),
    // empty when it has none; `found` tells the two apart. A malformed
    // attribute list makes the scanner fail (see error()).
    QByteArrayView attribute(QByteArrayView localName, bool *found = nullptr);
    // The last Text token's characters, entities resolved, appended to *out.
    bool appendText(QString *out);
    // The same as UTF-8 bytes.
    bool appendTextBytes(QByteArray *out);
    // The same for an attribute's value.
    bool appendAttribute(QByteArrayView localName, QString *out);
    // An attribute as a whole number; `fallback` when absent or not a number.
    qint64 attributeNumber(QByteArrayView localName, qint64 fallback);

private:
    bool fill(qsizetype keep);
    bool ensure(qsizetype count);
    Token fail(const QString &what);
    Token scanTag();
    bool parseAttributes(const char *begin, const char *end);
    bool decodeInto(QByteArrayView raw, QString *out, bool isCdata);
    bool decodeBytes(QByteArrayView raw, QByteArray *decoded, bool isCdata);

    std::unique_ptr<ZipArchive::Entry> m_entry;
    QString m_archive;
    QString m_part;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qsizetype m_end = 0;
    bool m_eof = false;
    bool m_started = false;
    int m_depth = 0;
    bool m_sawRoot = false;
    bool m_pendingEnd = false;
    QString m_error;

    QByteArrayView m_name;
    QByteArrayView m_text;
    bool m_textIsCdata = false;
    struct Attribute {
        QByteArrayView name;
        QByteArrayView value;
    };
    std::vector<Attribute> m_attributes;
    const char *m_attributesBegin = nullptr;
    const char *m_attributesEnd = nullptr;
    bool m_attributesParsed = true;
    QByteArray m_decoded;
};
