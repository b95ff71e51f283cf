#pragma once

#include "platform/sheets/ZipArchive.h"

#include <QXmlStreamReader>

#include <memory>

// An XML part of a workbook read as a stream of tokens, fed from the zip entry
// in chunks. Document type declarations and entity references are refused:
// workbooks never carry them, and they are how XML is made to explode or to
// read other files.
class XmlPart
{
public:
    // Deeper nesting is refused as soon as it is met.
    static constexpr int kMaxDepth = 256;

    XmlPart(std::unique_ptr<ZipArchive::Entry> entry, const QString &archive, const QString &name);

    // The next token; Invalid at the end of the document or on an error,
    // which error() then describes.
    QXmlStreamReader::TokenType next();
    QXmlStreamReader &xml() { return m_xml; }
    const QString &error() const { return m_error; }
    bool failed() const { return !m_error.isEmpty(); }
    bool atEnd() const { return m_done; }
    // Name of the current element without its namespace prefix.
    QStringView name() const { return m_xml.name(); }
    // An attribute of the current element by its local name (any namespace).
    QStringView attribute(QLatin1StringView localName) const;

    // Skips the rest of the current element.
    bool skipElement();

private:
    bool fail(const QString &what);

    std::unique_ptr<ZipArchive::Entry> m_entry;
    QString m_archive;
    QString m_name;
    QXmlStreamReader m_xml;
    QByteArray m_buffer;
    bool m_fed = false;
    bool m_done = false;
    int m_depth = 0;
    bool m_rootClosed = false;
    QString m_error;
};

// The path of a relationship's target: relative to the folder of the part
// that names it, or absolute from the archive's root when it starts with "/".
QString ResolvePartPath(const QString &sourcePart, const QString &target);
