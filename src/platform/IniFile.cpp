#include "platform/IniFile.h"

#include "platform/TextCodec.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>


namespace {

// A name as the file holds it once written in GBK: a character GBK cannot
// hold becomes '?', and invisible ones (U+FEFF, U+200B ...) vanish. Names are
// matched in this form, so rewriting a file never turns one of its sections
// or keys into a second one that hides what was written.
QString storedName(const QString &name)
{
    for (const QChar c : name)
        if (c.unicode() >= 0x80)
            return TextCodec::fromGbk(TextCodec::toGbk(name));
    return name;
}

bool sameName(const QString &a, const QString &b)
{
    return storedName(a).compare(storedName(b), Qt::CaseInsensitive) == 0;
}

bool containsName(const QStringList &names, const QString &name)
{
    for (const QString &known : names)
        if (sameName(known, name))
            return true;
    return false;
}

// How a file is written back: in the encoding it was found in (a file saved
// as UTF-16 stays UTF-16, as on Windows; one saved as UTF-8 stays UTF-8, with
// its byte-order mark when it had one); files the program creates, and those
// in GBK or plain ASCII, are written in GBK.
enum class IniEncoding { Gbk, Utf8, Utf8Bom, Utf16LE, Utf16BE };

// A parsed INI file: its lines as text, and where each section and key is.
struct IniLines {
    QStringList lines;
    IniEncoding encoding = IniEncoding::Gbk;

    static IniLines load(const QString &file)
    {
        IniLines ini;
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return ini;
        const QByteArray bytes = f.readAll();
        QString text;
        // Notepad's "Unicode" files carry a byte-order mark; Windows reads them.
        if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
            const bool little = bytes.startsWith("\xFF\xFE");
            ini.encoding = little ? IniEncoding::Utf16LE : IniEncoding::Utf16BE;
            text = QStringDecoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE).decode(bytes);
        } else if (TextCodec::isUtf8Text(bytes)) {
            ini.encoding = bytes.startsWith("\xEF\xBB\xBF") ? IniEncoding::Utf8Bom : IniEncoding::Utf8;
            text = TextCodec::decodeUtf8OrGbk(bytes);
        } else {
            // Read as the file will be once written in GBK (characters GBK
            // cannot hold become '?', invisible ones vanish), so a write never
            // changes what the file's other lines say.
            text = TextCodec::fromGbk(TextCodec::toGbk(TextCodec::decodeUtf8OrGbk(bytes)));
        }
        text.replace(QChar(0), QLatin1Char(' ')); // a NUL would end the text early for no good reason
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        ini.lines = text.split(QLatin1Char('\n'));
        if (!ini.lines.isEmpty() && ini.lines.constLast().isEmpty())
            ini.lines.removeLast();
        return ini;
    }

    static bool isSectionLine(const QString &line, QString *name = nullptr)
    {
        const QString trimmed = line.trimmed();
        if (!trimmed.startsWith(QLatin1Char('[')))
            return false;
        const int close = trimmed.indexOf(QLatin1Char(']'));
        if (close < 0)
            return false;
        if (name)
            *name = trimmed.mid(1, close - 1).trimmed();
        return true;
    }

    // Splits "key=value" into its parts; comment lines and lines without '='
    // are not keys.
    static bool isKeyLine(const QString &line, QString *key, QString *value = nullptr)
    {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
            return false;
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            return false;
        *key = line.left(equals).trimmed();
        if (value)
            *value = line.mid(equals + 1).trimmed();
        return !key->isEmpty();
    }

    // Index of the first line of the first section with this name, or -1.
    int findSection(const QString &section) const
    {
        QString name;
        for (int i = 0; i < lines.size(); ++i)
            if (isSectionLine(lines.at(i), &name) && sameName(name, section))
                return i;
        return -1;
    }

    // One past the last line that belongs to the section starting at header.
    int sectionEnd(int header) const
    {
        int i = header + 1;
        while (i < lines.size() && !isSectionLine(lines.at(i)))
            ++i;
        return i;
    }

    int findKey(int header, const QString &key, QString *value = nullptr) const
    {
        const int end = sectionEnd(header);
        QString name;
        for (int i = header + 1; i < end; ++i)
            if (isKeyLine(lines.at(i), &name, value) && sameName(name, key))
                return i;
        return -1;
    }
};

// Windows drops one pair of matching quotes around a value.
QString unquote(const QString &value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

// Line breaks in a name or value would create lines of their own.
QString singleLine(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\0'), QLatin1Char(' '));
    return text;
}

QByteArray encoded(const QString &text, IniEncoding encoding)
{
    switch (encoding) {
    case IniEncoding::Utf16LE:
        return QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom).encode(text);
    case IniEncoding::Utf16BE:
        return QStringEncoder(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom).encode(text);
    case IniEncoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case IniEncoding::Utf8:
        return text.toUtf8();
    case IniEncoding::Gbk:
        break;
    }
    return TextCodec::toGbk(text);
}

bool saveLines(const QString &file, const IniLines &ini, QString *error)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = out.errorString();
        return false;
    }
    QString text = ini.lines.join(QStringLiteral("\r\n"));
    text += QStringLiteral("\r\n");
    out.write(encoded(text, ini.encoding));
    if (!out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

bool parseWholeNumber(const QString &text, int *number)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (ok)
        *number = value;
    return ok;
}

} // namespace

QString ReadIniString(const QString &file, const QString &section, const QString &key, const QString &defaultValue)
{
    const IniLines ini = IniLines::load(file);
    const int header = ini.findSection(section);
    if (header < 0)
        return defaultValue;
    QString value;
    if (ini.findKey(header, key, &value) < 0)
        return defaultValue;
    return unquote(value);
}

bool WriteIniString(const QString &file, const QString &section, const QString &key, const QString &value,
                    QString *error)
{
    IniLines ini = IniLines::load(file);
    const QString line = singleLine(key).trimmed() + QLatin1Char('=') + singleLine(value);
    int header = ini.findSection(section);
    if (header < 0) {
        ini.lines << QLatin1Char('[') + singleLine(section).trimmed() + QLatin1Char(']') << line;
        return saveLines(file, ini, error);
    }
    const int existing = ini.findKey(header, key);
    if (existing >= 0) {
        // Windows replaces the value and keeps the key as the file spells it.
        QString name;
        IniLines::isKeyLine(ini.lines.at(existing), &name);
        ini.lines[existing] = name + QLatin1Char('=') + singleLine(value);
    } else {
        // After the section's last non-blank line, so blank separators stay.
        int at = ini.sectionEnd(header);
        while (at > header + 1 && ini.lines.at(at - 1).trimmed().isEmpty())
            --at;
        ini.lines.insert(at, line);
    }
    return saveLines(file, ini, error);
}

bool ReadIniBool(const QString &file, const QString &section, const QString &key, bool defaultValue)
{
    int number = 0;
    if (!parseWholeNumber(ReadIniString(file, section, key, QString()), &number))
        return defaultValue;
    return number != 0;
}

bool WriteIniBool(const QString &file, const QString &section, const QString &key, bool value, QString *error)
{
    return WriteIniString(file, section, key, value ? QStringLiteral("1") : QStringLiteral("0"), error);
}

int ReadIniInt(const QString &file, const QString &section, const QString &key, int defaultValue)
{
    int number = defaultValue;
    parseWholeNumber(ReadIniString(file, section, key, QString()), &number);
    return number;
}

QDate ParseStoredDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    QDate date = QDate::fromString(trimmed, Qt::ISODate);
    if (date.isValid())
        return date;
    const QLocale locale;
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    date = locale.toDate(trimmed, format);
    return date;
}

QDate ReadIniDate(const QString &file, const QString &section, const QString &key, const QDate &defaultValue)
{
    const QDate date = ParseStoredDate(ReadIniString(file, section, key, QString()));
    return date.isValid() ? date : defaultValue;
}

bool WriteIniDate(const QString &file, const QString &section, const QString &key, const QDate &value, QString *error)
{
    return WriteIniString(file, section, key, value.toString(Qt::ISODate), error);
}

QStringList IniSections(const QString &file)
{
    const IniLines ini = IniLines::load(file);
    QStringList sections;
    QString name;
    for (const QString &line : ini.lines)
        if (IniLines::isSectionLine(line, &name) && !containsName(sections, name))
            sections << storedName(name);
    return sections;
}

QStringList IniKeys(const QString &file, const QString &section)
{
    const IniLines ini = IniLines::load(file);
    const int header = ini.findSection(section);
    QStringList keys;
    if (header < 0)
        return keys;
    const int end = ini.sectionEnd(header);
    QString key;
    for (int i = header + 1; i < end; ++i)
        if (IniLines::isKeyLine(ini.lines.at(i), &key) && !containsName(keys, key))
            keys << storedName(key);
    return keys;
}
