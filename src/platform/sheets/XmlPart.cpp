#include "platform/sheets/XmlPart.h"

#include "platform/sheets/SheetWorkbook.h"

#include <QStringList>

namespace {
constexpr qint64 kFeed = 256 * 1024;
}

XmlPart::XmlPart(std::unique_ptr<ZipArchive::Entry> entry, const QString &archive, const QString &name)
    : m_entry(std::move(entry)), m_archive(archive), m_name(name)
{
    m_buffer.resize(kFeed);
}

bool XmlPart::fail(const QString &what)
{
    if (m_error.isEmpty())
        m_error = SheetWorkbook::fileError(m_archive, QStringLiteral("中的“%1”%2").arg(m_name, what));
    m_done = true;
    return false;
}

QXmlStreamReader::TokenType XmlPart::next()
{
    while (!m_done) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        if (token == QXmlStreamReader::Invalid) {
            if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && !m_fed) {
                const qint64 got = m_entry->read(m_buffer.data(), kFeed);
                if (got < 0) {
                    m_error = m_entry->error();
                    m_done = true;
                } else if (got == 0) {
                    m_fed = true;
                    if (m_rootClosed) {
                        m_done = true;
                        break;
                    }
                    fail(QStringLiteral("不完整（XML 在第 %1 行中断）。").arg(m_xml.lineNumber()));
                } else {
                    m_xml.addData(QByteArray(m_buffer.constData(), got));
                }
                continue;
            }
            fail(QStringLiteral("不是有效的 XML（第 %1 行：%2）。").arg(m_xml.lineNumber()).arg(m_xml.errorString()));
            break;
        }
        if (token == QXmlStreamReader::DTD) {
            fail(QStringLiteral("含有文档类型声明（DTD），工作簿里不应有，已拒绝读取。"));
            break;
        }
        if (token == QXmlStreamReader::EntityReference) {
            fail(QStringLiteral("含有未声明的实体引用“&%1;”，已拒绝读取。").arg(m_xml.name()));
            break;
        }
        if (token == QXmlStreamReader::StartElement) {
            // The reader keeps every open element: a deep nest costs memory
            // with every level, and workbooks nest only a few.
            if (++m_depth > kMaxDepth) {
                fail(QStringLiteral("元素嵌套超过 %1 层，已拒绝读取。").arg(kMaxDepth));
                break;
            }
        } else if (token == QXmlStreamReader::EndElement && --m_depth == 0) {
            m_rootClosed = true;
        }
        if (token == QXmlStreamReader::EndDocument) {
            m_done = true;
            break;
        }
        return token;
    }
    return QXmlStreamReader::Invalid;
}

QStringView XmlPart::attribute(QLatin1StringView localName) const
{
    for (const QXmlStreamAttribute &attribute : m_xml.attributes())
        if (attribute.name() == localName)
            return attribute.value();
    return {};
}

bool XmlPart::skipElement()
{
    int depth = 1;
    while (depth > 0) {
        const QXmlStreamReader::TokenType token = next();
        if (token == QXmlStreamReader::Invalid)
            return false;
        if (token == QXmlStreamReader::StartElement)
            ++depth;
        else if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    return true;
}

QString ResolvePartPath(const QString &sourcePart, const QString &target)
{
    QString path = target;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.startsWith(QLatin1Char('/'))) {
        const qsizetype slash = sourcePart.lastIndexOf(QLatin1Char('/'));
        path = (slash < 0 ? QString() : sourcePart.left(slash + 1)) + path;
    }
    QStringList parts;
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    return parts.join(QLatin1Char('/'));
}
