#include "platform/sheets/XlsxWorkbook.h"

#include "platform/sheets/CellText.h"
#include "platform/sheets/XmlPart.h"
#include "platform/sheets/ZipArchive.h"

#include <QDateTime>
#include <QFile>
#include <QHash>

namespace {

using Token = QXmlStreamReader::TokenType;

// Texts in workbooks escape characters XML cannot hold as _xHHHH_.
void decodeEscapes(QString *text)
{
    qsizetype at = text->indexOf(QLatin1String("_x"));
    if (at < 0)
        return;
    QString out;
    out.reserve(text->size());
    qsizetype from = 0;
    while (at >= 0) {
        bool ok = false;
        const ushort code = at + 7 <= text->size() && text->at(at + 6) == QLatin1Char('_')
                                ? QStringView(*text).mid(at + 2, 4).toUShort(&ok, 16)
                                : 0;
        if (ok) {
            out += QStringView(*text).mid(from, at - from);
            out += QChar(code);
            from = at + 7;
            at = text->indexOf(QLatin1String("_x"), from);
        } else {
            at = text->indexOf(QLatin1String("_x"), at + 1);
        }
    }
    out += QStringView(*text).mid(from);
    *text = out;
}

bool isTrue(QStringView value)
{
    return value == QLatin1String("1") || value == QLatin1String("true");
}

QString fromIsoDate(QStringView value)
{
    const QString text = value.trimmed().toString();
    QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!moment.isValid()) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (date.isValid())
            return date.toString(QStringLiteral("yyyy-MM-dd"));
        const QTime time = QTime::fromString(text, Qt::ISODateWithMs);
        return time.isValid() ? time.toString(QStringLiteral("hh:mm:ss")) : text;
    }
    if (moment.time() == QTime(0, 0))
        return moment.date().toString(QStringLiteral("yyyy-MM-dd"));
    return moment.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// The rows of one worksheet part, streamed.
class XlsxRowReader : public SheetRowReader
{
public:
    XlsxRowReader(std::shared_ptr<ZipArchive> zip, std::shared_ptr<const XlsxWorkbook::Shared> shared,
                  std::unique_ptr<XmlPart> xml, const QString &name)
        : m_zip(std::move(zip)), m_shared(std::move(shared)), m_xml(std::move(xml)), m_name(name)
    {
    }

    bool next(SheetRow *row) override;

private:
    bool fail(const QString &what)
    {
        if (m_error.isEmpty())
            m_error = SheetWorkbook::fileError(m_name, what);
        m_done = true;
        return false;
    }
    bool finishCell(SheetRow *row);

    std::shared_ptr<ZipArchive> m_zip;
    std::shared_ptr<const XlsxWorkbook::Shared> m_shared;
    std::unique_ptr<XmlPart> m_xml;
    QString m_name;
    bool m_done = false;

    // The cell being read.
    int m_column = 0;
    QString m_type;
    int m_style = 0;
    QString m_value;
    bool m_capture = false;
    bool m_inInline = false;
    int m_phoneticDepth = 0;
    qsizetype m_rowChars = 0;
};

int columnOf(QStringView reference)
{
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size(); ++i) {
        const char16_t c = reference[i].unicode();
        if (c >= 'A' && c <= 'Z')
            column = column * 26 + (c - 'A' + 1);
        else if (c >= 'a' && c <= 'z')
            column = column * 26 + (c - 'a' + 1);
        else
            break;
        if (column > SheetLimits::kMaxColumns)
            return SheetLimits::kMaxColumns; // beyond XFD
    }
    return i == 0 ? -1 : column - 1;
}

bool XlsxRowReader::next(SheetRow *row)
{
    row->clear();
    m_rowChars = 0;
    bool inRow = false;
    while (!m_done) {
        const Token token = m_xml->next();
        if (token == Token::Invalid) {
            if (m_xml->failed()) {
                m_error = m_xml->error();
                m_done = true;
                return false;
            }
            m_done = true;
            return inRow;
        }
        if (token == Token::StartElement) {
            const QStringView name = m_xml->name();
            if (name == QLatin1String("row")) {
                inRow = true;
                m_column = 0;
                const qint64 number = m_xml->attribute(QLatin1String("r")).toLongLong();
                m_rowNumber = number > 0 ? number : m_rowNumber + 1;
            } else if (name == QLatin1String("c") && inRow) {
                const QStringView reference = m_xml->attribute(QLatin1String("r"));
                if (!reference.isEmpty()) {
                    const int column = columnOf(reference);
                    if (column >= SheetLimits::kMaxColumns)
                        return fail(QStringLiteral("第 %1 行有超出第 %2 列的单元格“%3”。")
                                        .arg(m_rowNumber)
                                        .arg(SheetLimits::kMaxColumns)
                                        .arg(reference));
                    if (column >= 0)
                        m_column = column;
                }
                m_type = m_xml->attribute(QLatin1String("t")).toString();
                m_style = m_xml->attribute(QLatin1String("s")).toInt();
                m_value.truncate(0);
                m_capture = false;
                m_inInline = false;
                m_phoneticDepth = 0;
            } else if (name == QLatin1String("v")) {
                m_capture = true;
            } else if (name == QLatin1String("is")) {
                m_inInline = true;
            } else if (name == QLatin1String("rPh")) {
                ++m_phoneticDepth;
            } else if (name == QLatin1String("t") && m_inInline && m_phoneticDepth == 0) {
                m_capture = true;
            }
        } else if (token == Token::Characters) {
            if (m_capture) {
                m_value += m_xml->xml().text();
                if (m_rowChars + m_value.size() > SheetLimits::kMaxRowBytes)
                    return fail(QStringLiteral("第 %1 行的内容超过 16 MB。").arg(m_rowNumber));
            }
        } else if (token == Token::EndElement) {
            const QStringView name = m_xml->name();
            if (name == QLatin1String("v") || name == QLatin1String("t")) {
                m_capture = false;
            } else if (name == QLatin1String("rPh")) {
                --m_phoneticDepth;
            } else if (name == QLatin1String("is")) {
                m_inInline = false;
            } else if (name == QLatin1String("c") && inRow) {
                if (!finishCell(row))
                    return false;
                ++m_column;
            } else if (name == QLatin1String("row")) {
                return true;
            } else if (name == QLatin1String("sheetData")) {
                m_done = true;
                return inRow;
            }
        }
    }
    return false;
}

bool XlsxRowReader::finishCell(SheetRow *row)
{
    if (m_column >= SheetLimits::kMaxColumns)
        return fail(QStringLiteral("第 %1 行的单元格超过 %2 列。").arg(m_rowNumber).arg(SheetLimits::kMaxColumns));
    if (m_column < row->size())
        return true; // a cell out of order or repeated: the first one counts
    if (m_value.isEmpty())
        return true;
    const XlsxWorkbook::Shared &shared = *m_shared;
    row->padTo(m_column);
    if (m_type == QLatin1String("s")) {
        bool ok = false;
        const qulonglong index = QStringView(m_value).trimmed().toULongLong(&ok);
        if (!ok || index >= shared.stringEnds.size())
            return fail(QStringLiteral("第 %1 行引用了不存在的共享字符串“%2”。").arg(m_rowNumber).arg(m_value));
        const quint32 begin = index == 0 ? 0 : shared.stringEnds[size_t(index) - 1];
        row->appendCell(QStringView(shared.text).mid(begin, shared.stringEnds[size_t(index)] - begin));
    } else if (m_type == QLatin1String("inlineStr") || m_type == QLatin1String("str")) {
        decodeEscapes(&m_value);
        row->appendCell(m_value);
    } else if (m_type == QLatin1String("b")) {
        row->appendCell(CellText::fromBool(isTrue(QStringView(m_value).trimmed())));
    } else if (m_type == QLatin1String("e")) {
        row->appendCell(m_value);
    } else if (m_type == QLatin1String("d")) {
        row->appendCell(fromIsoDate(m_value));
    } else {
        const quint8 kind =
            m_style >= 0 && size_t(m_style) < shared.styleKinds.size() ? shared.styleKinds[size_t(m_style)] : 0;
        bool ok = false;
        const double number = kind ? QStringView(m_value).trimmed().toDouble(&ok) : 0;
        if (kind && ok)
            row->appendCell(CellText::fromSerialDate(number, shared.date1904,
                                                     kind == 2 ? CellText::DateStyle::Time : CellText::DateStyle::Date));
        else
            row->appendCell(CellText::fromStoredNumber(m_value));
    }
    m_rowChars += row->cell(row->size() - 1).size();
    if (m_rowChars > SheetLimits::kMaxRowBytes)
        return fail(QStringLiteral("第 %1 行的内容超过 16 MB。").arg(m_rowNumber));
    return true;
}

// Looks at the first bytes of a file named .xlsx that is no zip archive.
QString describeNonZip(const QByteArray &head)
{
    if (head.isEmpty())
        return QStringLiteral("是空文件。");
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return QStringLiteral("不是 Excel 2007 工作簿（.xlsx）：它是 Office 复合文档，可能设了打开密码，"
                              "或是改了扩展名的 Excel 97-2003 工作簿（.xls）。");
    if (!head.contains('\0'))
        return QStringLiteral("不是 Excel 2007 工作簿（.xlsx）：它是文本文件（可能是改了扩展名的 CSV 文件）。");
    return QStringLiteral("不是 Excel 2007 工作簿（.xlsx）：它不是 zip 压缩包。");
}

} // namespace

std::unique_ptr<SheetWorkbook> XlsxWorkbook::open(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = fileError(path, QStringLiteral("无法打开：%1").arg(file.errorString()));
        return nullptr;
    }
    const QByteArray head = file.read(4096);
    file.close();
    if (!head.startsWith("PK\x03\x04")) {
        *error = fileError(path, describeNonZip(head));
        return nullptr;
    }
    std::shared_ptr<ZipArchive> zip = ZipArchive::openFile(path, error);
    if (!zip)
        return nullptr;
    return finishOpen(std::move(zip), path, error);
}

std::unique_ptr<SheetWorkbook> XlsxWorkbook::openBytes(const QByteArray &bytes, const QString &name, QString *error)
{
    if (!bytes.startsWith("PK\x03\x04")) {
        *error = fileError(name, describeNonZip(bytes.left(4096)));
        return nullptr;
    }
    std::shared_ptr<ZipArchive> zip = ZipArchive::openBytes(bytes, name, error);
    if (!zip)
        return nullptr;
    return finishOpen(std::move(zip), name, error);
}

std::unique_ptr<SheetWorkbook> XlsxWorkbook::finishOpen(std::shared_ptr<ZipArchive> zip, const QString &name,
                                                        QString *error)
{
    std::unique_ptr<XlsxWorkbook> workbook(new XlsxWorkbook(name));
    workbook->m_zip = std::move(zip);
    if (!workbook->readStructure(error))
        return nullptr;
    return workbook;
}

bool XlsxWorkbook::readRelationships(const QString &part, QStringList *ids, QStringList *types,
                                     QStringList *targets, QString *error) const
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    const QString relsPart = (slash < 0 ? QString() : part.left(slash + 1)) + QStringLiteral("_rels/") +
                             part.mid(slash + 1) + QStringLiteral(".rels");
    const QString entry = m_zip->findEntry(relsPart);
    if (entry.isEmpty())
        return true; // no relationships
    std::unique_ptr<ZipArchive::Entry> stream = m_zip->open(entry, kMaxPartBytes, error);
    if (!stream)
        return false;
    XmlPart xml(std::move(stream), m_path, entry);
    while (xml.next() != Token::Invalid) {
        if (xml.xml().isStartElement() && xml.name() == QLatin1String("Relationship")) {
            if (xml.attribute(QLatin1String("TargetMode")) == QLatin1String("External"))
                continue;
            ids->append(xml.attribute(QLatin1String("Id")).toString());
            types->append(xml.attribute(QLatin1String("Type")).toString());
            targets->append(ResolvePartPath(part, xml.attribute(QLatin1String("Target")).toString()));
        }
    }
    if (xml.failed()) {
        *error = xml.error();
        return false;
    }
    return true;
}

bool XlsxWorkbook::readStructure(QString *error)
{
    QStringList ids, types, targets;
    if (!readRelationships(QString(), &ids, &types, &targets, error))
        return false;
    QString workbookPart;
    for (int i = 0; i < types.size(); ++i)
        if (types.at(i).endsWith(QLatin1String("/officeDocument")))
            workbookPart = targets.at(i);
    if (workbookPart.isEmpty() || m_zip->findEntry(workbookPart).isEmpty())
        workbookPart = QStringLiteral("xl/workbook.xml");
    workbookPart = m_zip->findEntry(workbookPart);
    if (workbookPart.isEmpty()) {
        *error = fileError(m_path, QStringLiteral("不是 Excel 2007 工作簿（.xlsx）：压缩包里没有工作簿部分（xl/workbook.xml）。"));
        return false;
    }

    ids.clear(), types.clear(), targets.clear();
    if (!readRelationships(workbookPart, &ids, &types, &targets, error))
        return false;
    for (int i = 0; i < types.size(); ++i) {
        if (types.at(i).endsWith(QLatin1String("/sharedStrings")))
            m_stringsPart = m_zip->findEntry(targets.at(i));
        else if (types.at(i).endsWith(QLatin1String("/styles")))
            m_stylesPart = m_zip->findEntry(targets.at(i));
    }

    std::unique_ptr<ZipArchive::Entry> stream = m_zip->open(workbookPart, kMaxPartBytes, error);
    if (!stream)
        return false;
    XmlPart xml(std::move(stream), m_path, workbookPart);
    while (xml.next() != Token::Invalid) {
        if (!xml.xml().isStartElement())
            continue;
        if (xml.name() == QLatin1String("workbookPr")) {
            m_date1904 = isTrue(xml.attribute(QLatin1String("date1904")));
        } else if (xml.name() == QLatin1String("sheet")) {
            const QString name = xml.attribute(QLatin1String("name")).toString();
            const int at = int(ids.indexOf(xml.attribute(QLatin1String("id")).toString()));
            if (at < 0 || !types.at(at).endsWith(QLatin1String("/worksheet")))
                continue; // a chart sheet, or a sheet without its part
            const QString part = m_zip->findEntry(targets.at(at));
            if (part.isEmpty())
                continue;
            m_sheetNames.append(name);
            m_sheetParts.append(part);
        }
    }
    if (xml.failed()) {
        *error = xml.error();
        return false;
    }
    return true;
}

bool XlsxWorkbook::loadStrings(Shared *shared, QString *error) const
{
    if (m_stringsPart.isEmpty())
        return true;
    std::unique_ptr<ZipArchive::Entry> stream = m_zip->open(m_stringsPart, kMaxStringsBytes, error);
    if (!stream)
        return false;
    XmlPart xml(std::move(stream), m_path, m_stringsPart);
    bool capture = false;
    int phonetic = 0;
    bool inItem = false;
    for (Token token; (token = xml.next()) != Token::Invalid;) {
        if (token == Token::StartElement) {
            if (xml.name() == QLatin1String("si")) {
                inItem = true;
            } else if (xml.name() == QLatin1String("rPh")) {
                ++phonetic;
            } else if (xml.name() == QLatin1String("t") && inItem && phonetic == 0) {
                capture = true;
            }
        } else if (token == Token::Characters && capture) {
            if (shared->text.size() + xml.xml().text().size() > kMaxStringChars) {
                *error = fileError(m_path, QStringLiteral("的共享字符串表超过 %1 个字符，超出可读取的范围。")
                                               .arg(kMaxStringChars));
                return false;
            }
            shared->text += xml.xml().text();
        } else if (token == Token::EndElement) {
            if (xml.name() == QLatin1String("t")) {
                capture = false;
            } else if (xml.name() == QLatin1String("rPh")) {
                --phonetic;
            } else if (xml.name() == QLatin1String("si")) {
                inItem = false;
                if (shared->stringEnds.size() >= size_t(kMaxStrings)) {
                    *error = fileError(m_path, QStringLiteral("的共享字符串超过 %1 个，超出可读取的范围。").arg(kMaxStrings));
                    return false;
                }
                // Escapes only shorten a string, so the bound above still holds.
                const quint32 begin = shared->stringEnds.empty() ? 0 : shared->stringEnds.back();
                if (shared->text.indexOf(QLatin1String("_x"), begin) >= 0) {
                    QString item = shared->text.mid(begin);
                    decodeEscapes(&item);
                    shared->text.truncate(begin);
                    shared->text += item;
                }
                shared->stringEnds.push_back(quint32(shared->text.size()));
            }
        }
    }
    if (xml.failed()) {
        *error = xml.error();
        return false;
    }
    return true;
}

bool XlsxWorkbook::loadStyles(Shared *shared, QString *error) const
{
    if (m_stylesPart.isEmpty())
        return true;
    std::unique_ptr<ZipArchive::Entry> stream = m_zip->open(m_stylesPart, kMaxPartBytes, error);
    if (!stream)
        return false;
    XmlPart xml(std::move(stream), m_path, m_stylesPart);
    QHash<int, QString> codes;
    std::vector<int> formats;
    bool inCellXfs = false;
    for (Token token; (token = xml.next()) != Token::Invalid;) {
        if (token == Token::StartElement) {
            if (xml.name() == QLatin1String("numFmt")) {
                codes.insert(xml.attribute(QLatin1String("numFmtId")).toInt(),
                             xml.attribute(QLatin1String("formatCode")).toString());
            } else if (xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (xml.name() == QLatin1String("xf") && inCellXfs) {
                if (formats.size() >= size_t(1 << 20)) {
                    *error = fileError(m_path, QStringLiteral("的单元格样式过多，已拒绝读取。"));
                    return false;
                }
                formats.push_back(xml.attribute(QLatin1String("numFmtId")).toInt());
            }
        } else if (token == Token::EndElement && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    if (xml.failed()) {
        *error = xml.error();
        return false;
    }
    shared->styleKinds.reserve(formats.size());
    for (const int id : formats) {
        bool timeOnly = false;
        const bool date = CellText::isDateFormat(id, codes.value(id), &timeOnly);
        shared->styleKinds.push_back(date ? (timeOnly ? 2 : 1) : 0);
    }
    return true;
}

bool XlsxWorkbook::loadShared(QString *error) const
{
    if (m_shared)
        return true;
    auto shared = std::make_shared<Shared>();
    shared->date1904 = m_date1904;
    if (!loadStrings(shared.get(), error) || !loadStyles(shared.get(), error))
        return false;
    m_shared = std::move(shared);
    return true;
}

std::unique_ptr<SheetRowReader> XlsxWorkbook::rows(int index, QString *error) const
{
    if (index < 0 || index >= m_sheetParts.size()) {
        *error = fileError(m_path, QStringLiteral("没有第 %1 张工作表。").arg(index + 1));
        return nullptr;
    }
    if (!loadShared(error))
        return nullptr;
    std::unique_ptr<ZipArchive::Entry> stream = m_zip->open(m_sheetParts.at(index), kMaxSheetBytes, error);
    if (!stream)
        return nullptr;
    auto xml = std::make_unique<XmlPart>(std::move(stream), m_path, m_sheetParts.at(index));
    return std::make_unique<XlsxRowReader>(m_zip, m_shared, std::move(xml), m_path);
}
