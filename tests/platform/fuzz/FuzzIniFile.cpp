// libFuzzer target: any bytes as Config.ini. Reading never fails; a key
// written into the file reads back, and every other plain-ASCII key of the
// file keeps its value.

#include "platform/IniFile.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool isAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

QHash<QString, QString> asciiValues(const QString &file)
{
    QHash<QString, QString> values;
    for (const QString &section : IniSections(file)) {
        if (!isAscii(section))
            continue;
        for (const QString &key : IniKeys(file, section)) {
            const QString value = ReadIniString(file, section, key, QString());
            if (isAscii(key) && isAscii(value))
                values.insert(section.toLower() + QLatin1Char('\n') + key.toLower(), value);
        }
    }
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/Config.ini");
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        out.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    QHash<QString, QString> before = asciiValues(file);
    const QString section = QStringLiteral("SysOption");
    const QString key = QStringLiteral("DefaultUserName");
    const QString value = QStringLiteral("新值 v");
    if (!WriteIniString(file, section, key, value))
        std::abort();
    if (ReadIniString(file, section, key, QString()) != value)
        std::abort();
    QHash<QString, QString> after = asciiValues(file);
    const QString written = section.toLower() + QLatin1Char('\n') + key.toLower();
    before.remove(written);
    after.remove(written);
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (after.value(it.key(), QStringLiteral("<gone>")) != it.value())
            std::abort();
    return 0;
}
