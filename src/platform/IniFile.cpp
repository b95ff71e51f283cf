#include "platform/IniFile.h"

#include "platform/PrivateFiles.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Names are compared by this key: stored form, case folded.
QString nameKey(const QString &name)
{
    return storedName(name).toCaseFolded();
}

// Why the file is not read (empty: it is read, or there is none).
enum class IniState { Readable, Missing, NotAFile, TooLarge, Unreadable };

// Only a regular file within the size bound is read: a device would never
// end, a FIFO would wait for a writer. The file is opened without waiting
// and checked on the open descriptor, so it cannot change in between.
IniState readIniBytes(const QString &file, QByteArray *bytes, QString *reason = nullptr)
{
    const QByteArray path = QFile::encodeName(file);
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return IniState::Missing;
        if (reason)
            *reason = QString::fromLocal8Bit(std::strerror(errno));
        return IniState::Unreadable;
    }
    struct stat info {};
    IniState state = IniState::Readable;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        state = IniState::NotAFile;
    } else if (info.st_size > kMaxIniFileBytes) {
        state = IniState::TooLarge;
    } else if (bytes) {
        // Read one byte past the bound to see a file that grew meanwhile.
        bytes->resize(qsizetype(info.st_size) + 1);
        qsizetype got = 0;
        while (got < bytes->size()) {
            const ssize_t n = ::read(fd, bytes->data() + got, size_t(bytes->size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
            if (got == bytes->size() && got <= kMaxIniFileBytes)
                bytes->resize(qMin<qsizetype>(got * 2, kMaxIniFileBytes + 1));
        }
        bytes->resize(got);
        if (got > kMaxIniFileBytes) {
            bytes->clear();
            state = IniState::TooLarge;
        }
    }
    ::close(fd);
    return state;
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
        QByteArray bytes;
        if (readIniBytes(file, &bytes) != IniState::Readable)
            return ini;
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
    // The key of a name read from the file: a file read through GBK holds
    // its names in stored form already, which saves a conversion per line.
    QString keyOf(const QString &name) const
    {
        return encoding == IniEncoding::Gbk ? name.toCaseFolded() : nameKey(name);
    }

    int findSection(const QString &section) const
    {
        const QString wanted = nameKey(section);
        QString name;
        for (int i = 0; i < lines.size(); ++i)
            if (isSectionLine(lines.at(i), &name) && keyOf(name) == wanted)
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
        const QString wanted = nameKey(key);
        QString name;
        for (int i = header + 1; i < end; ++i)
            if (isKeyLine(lines.at(i), &name, value) && keyOf(name) == wanted)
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
    // A file that is not read is not replaced either: what it holds is
    // not known, and a device or a FIFO is no settings file.
    const QString problem = IniFileProblem(file);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = out.errorString();
        return false;
    }
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString text = ini.lines.join(QStringLiteral("\r\n"));
    text += QStringLiteral("\r\n");
    out.write(encoded(text, ini.encoding));
    if (!out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    MakeFilePrivate(file); // the settings may hold sealed passwords
    return true;
}

// True when the name's key was not seen before.
bool addNew(QSet<QString> &seen, const QString &key)
{
    const qsizetype before = seen.size();
    seen.insert(key);
    return seen.size() > before;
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

QString IniFileProblem(const QString &file)
{
    QString reason;
    switch (readIniBytes(file, nullptr, &reason)) {
    case IniState::Readable:
    case IniState::Missing:
        return QString();
    case IniState::NotAFile:
        return QStringLiteral("设置文件“%1”不是普通文件，已忽略，使用默认设置。").arg(file);
    case IniState::TooLarge:
        return QStringLiteral("设置文件“%1”超过 %2 MB，已忽略，使用默认设置。")
            .arg(file)
            .arg(kMaxIniFileBytes / (1024 * 1024));
    case IniState::Unreadable:
        return QStringLiteral("设置文件“%1”无法读取（%2），使用默认设置。").arg(file, reason);
    }
    return QString();
}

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
    QSet<QString> seen;
    QString name;
    for (const QString &line : ini.lines)
        if (IniLines::isSectionLine(line, &name) && addNew(seen, ini.keyOf(name)))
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
    QSet<QString> seen;
    QString key;
    for (int i = header + 1; i < end; ++i)
        if (IniLines::isKeyLine(ini.lines.at(i), &key) && addNew(seen, ini.keyOf(key)))
            keys << storedName(key);
    return keys;
}
