#include "platform/sheets/XlsxWorkbook.h"

#include "platform/sheets/CellText.h"
#include "platform/sheets/XmlPart.h"
#include "platform/sheets/XmlScanner.h"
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
                  std::unique_ptr<XmlScanner> xml, const QString &name)
        : m_zip(std::move(zip)), m_shared(std::move(shared)), m_xml(std::move(xml)), m_name(name)
    {}

    bool next(SheetRow *row) override;
    double fractionRead() const override { return m_xml->fractionRead(); }

private:
    bool fail(const QString &what)
    {
        if (m_error.isEmpty())
            m_error = SheetWorkbook::fileError(m_name, what);
        m_done = true;
        return false;
    }
    void startCell()
    {
        m_inCell = true;
        m_value.truncate(0);
        m_raw.truncate(0);
        m_capture = false;
        m_inInline = false;
        m_phoneticDepth = 0;
    }
    bool finishCell(SheetRow *row);

    std::shared_ptr<ZipArchive> m_zip;
    std::shared_ptr<const XlsxWorkbook::Shared> m_shared;
    std::unique_ptr<XmlScanner> m_xml;
    QString m_name;
    bool m_done = false;

    // The cell being read.
    int m_column = 0;
    enum class Type { Number, Shared, Inline, Formula, Bool, Error, Date };
    Type m_type = Type::Number;
    int m_style = 0;
    QString m_value;  // the text of a string cell
    QByteArray m_raw; // the stored value of any other cell
    QByteArray m_number;
    bool m_inCell = false; // between <c> and its </c>: only there is text captured
    bool m_capture = false;
    bool m_inInline = false;
    int m_phoneticDepth = 0;
    qsizetype m_rowChars = 0;
};

int columnOf(QByteArrayView reference)
{
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size(); ++i) {
        const char c = reference[i];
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
        const XmlScanner::Token token = m_xml->next();
        if (token == XmlScanner::Error) {
            m_error = m_xml->error();
            m_done = true;
            return false;
        }
        if (token == XmlScanner::End) {
            m_done = true;
            return inRow;
        }
        const QByteArrayView name = m_xml->name();
        if (token == XmlScanner::StartElement) {
            if (XmlScanner::is(name, "c") && inRow) {
                const QByteArrayView reference = m_xml->attribute("r");
                if (!reference.isEmpty()) {
                    const int column = columnOf(reference);
                    if (column >= SheetLimits::kMaxColumns)
                        return fail(QStringLiteral("第 %1 行有超出第 %2 列的单元格“%3”。")
                                        .arg(m_rowNumber)
                                        .arg(SheetLimits::kMaxColumns)
                                        .arg(QString::fromUtf8(reference)));
                    if (column >= 0)
                        m_column = column;
                }
                const QByteArrayView type = m_xml->attribute("t");
                m_type = XmlScanner::is(type, "s")           ? Type::Shared
                         : XmlScanner::is(type, "inlineStr") ? Type::Inline
                         : XmlScanner::is(type, "str")       ? Type::Formula
                         : XmlScanner::is(type, "b")         ? Type::Bool
                         : XmlScanner::is(type, "e")         ? Type::Error
                         : XmlScanner::is(type, "d")         ? Type::Date
                                                             : Type::Number;
                m_style = int(m_xml->attributeNumber("s", 0));
                startCell();
            } else if (XmlScanner::is(name, "v")) {
                m_capture = m_inCell;
            } else if (XmlScanner::is(name, "row")) {
                inRow = true;
                m_column = 0;
                m_inCell = false;
                const qint64 number = m_xml->attributeNumber("r", 0);
                m_rowNumber = number > 0 ? number : m_rowNumber + 1;
            } else if (XmlScanner::is(name, "is")) {
                m_inInline = m_inCell;
            } else if (XmlScanner::is(name, "rPh")) {
                ++m_phoneticDepth;
            } else if (XmlScanner::is(name, "t") && m_inInline && m_phoneticDepth == 0) {
                m_capture = true;
            }
        } else if (token == XmlScanner::Text) {
            if (m_capture) {
                const bool text = m_type == Type::Inline || m_type == Type::Formula || m_type == Type::Error;
                if (!(text ? m_xml->appendText(&m_value) : m_xml->appendTextBytes(&m_raw))) {
                    m_error = m_xml->error();
                    m_done = true;
                    return false;
                }
                if (m_rowChars + m_value.size() + m_raw.size() > SheetLimits::kMaxRowBytes)
                    return fail(QStringLiteral("第 %1 行的内容超过 16 MB。").arg(m_rowNumber));
            }
        } else if (token == XmlScanner::EndElement) {
            if (XmlScanner::is(name, "v") || XmlScanner::is(name, "t")) {
                m_capture = false;
            } else if (XmlScanner::is(name, "c") && inRow && m_inCell) {
                // An end tag without its start is no cell: it must not give
                // the last cell's text once more.
                if (!finishCell(row))
                    return false;
                startCell();
                m_inCell = false;
                ++m_column;
            } else if (XmlScanner::is(name, "row")) {
                return true;
            } else if (XmlScanner::is(name, "rPh")) {
                --m_phoneticDepth;
            } else if (XmlScanner::is(name, "is")) {
                m_inInline = false;
            } else if (XmlScanner::is(name, "sheetData")) {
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
    if (m_value.isEmpty() && m_raw.isEmpty())
        return true;
    const XlsxWorkbook::Shared &shared = *m_shared;
    row->padTo(m_column);
    const QByteArrayView raw = QByteArrayView(m_raw).trimmed();
    switch (m_type) {
    case Type::Shared: {
        qulonglong index = 0;
        bool ok = !raw.isEmpty() && raw.size() < 12;
        for (const char c : raw) {
            ok = ok && c >= '0' && c <= '9';
            index = index * 10 + qulonglong(c - '0');
        }
        if (!ok || index >= shared.stringEnds.size())
            return fail(
                QStringLiteral("第 %1 行引用了不存在的共享字符串“%2”。").arg(m_rowNumber).arg(QString::fromUtf8(raw)));
        const quint32 begin = index == 0 ? 0 : shared.stringEnds[size_t(index) - 1];
        row->appendCell(QStringView(shared.text).mid(begin, shared.stringEnds[size_t(index)] - begin));
        break;
    }
    case Type::Inline:
    case Type::Formula:
        decodeEscapes(&m_value);
        row->appendCell(m_value);
        break;
    case Type::Error:
        row->appendCell(m_value);
        break;
    case Type::Bool:
        row->appendCell(CellText::fromBool(raw == "1" || raw == "true"));
        break;
    case Type::Date:
        row->appendCell(fromIsoDate(QString::fromUtf8(raw)));
        break;
    case Type::Number: {
        const quint8 kind =
            m_style >= 0 && size_t(m_style) < shared.styleKinds.size() ? shared.styleKinds[size_t(m_style)] : 0;
        bool ok = false;
        const double number = kind ? raw.toDouble(&ok) : 0;
        if (kind && ok)
            row->appendCell(CellText::fromSerialDate(
                number, shared.date1904, kind == 2 ? CellText::DateStyle::Time : CellText::DateStyle::Date));
        else if (CellText::plainStoredNumber(raw, &m_number))
            row->appendCell(QLatin1StringView(m_number));
        else
            row->appendCell(CellText::fromStoredNumber(raw));
        break;
    }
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

bool XlsxWorkbook::readRelationships(const QString &part, QStringList *ids, QStringList *types, QStringList *targets,
                                     QString *error) const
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
        *error = fileError(
            m_path, QStringLiteral("不是 Excel 2007 工作簿（.xlsx）：压缩包里没有工作簿部分（xl/workbook.xml）。"));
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
    XmlScanner xml(std::move(stream), m_path, m_stringsPart);
    bool capture = false;
    int phonetic = 0;
    bool inItem = false;
    for (;;) {
        const XmlScanner::Token token = xml.next();
        if (token == XmlScanner::End)
            return true;
        if (token == XmlScanner::Error) {
            *error = xml.error();
            return false;
        }
        const QByteArrayView name = xml.name();
        if (token == XmlScanner::StartElement) {
            if (XmlScanner::is(name, "si")) {
                inItem = true;
            } else if (XmlScanner::is(name, "rPh")) {
                ++phonetic;
            } else if (XmlScanner::is(name, "t") && inItem && phonetic == 0) {
                capture = true;
            }
        } else if (token == XmlScanner::Text && capture) {
            if (!xml.appendText(&shared->text)) {
                *error = xml.error();
                return false;
            }
            if (shared->text.size() > kMaxStringChars) {
                *error = fileError(
                    m_path, QStringLiteral("的共享字符串表超过 %1 个字符，超出可读取的范围。").arg(kMaxStringChars));
                return false;
            }
        } else if (token == XmlScanner::EndElement) {
            if (XmlScanner::is(name, "t")) {
                capture = false;
            } else if (XmlScanner::is(name, "rPh")) {
                --phonetic;
            } else if (XmlScanner::is(name, "si")) {
                inItem = false;
                if (shared->stringEnds.size() >= size_t(kMaxStrings)) {
                    *error = fileError(m_path,
                                       QStringLiteral("的共享字符串超过 %1 个，超出可读取的范围。").arg(kMaxStrings));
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
    auto xml = std::make_unique<XmlScanner>(std::move(stream), m_path, m_sheetParts.at(index));
    return std::make_unique<XlsxRowReader>(m_zip, m_shared, std::move(xml), m_path);
}
