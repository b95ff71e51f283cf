#include "platform/sheets/SheetWorkbook.h"

#include "platform/sheets/TextWorkbook.h"
#include "platform/sheets/XlsWorkbook.h"
#include "platform/sheets/XlsxWorkbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

SheetRowReader::~SheetRowReader() = default;
SheetWorkbook::~SheetWorkbook() = default;

QString SheetWorkbook::fileError(const QString &path, const QString &what)
{
    return QStringLiteral("文件“%1”%2").arg(QDir::toNativeSeparators(path), what);
}

std::unique_ptr<SheetWorkbook> SheetWorkbook::open(const QString &path, QString *error)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        *error = fileError(path, QStringLiteral("不存在。"));
        return nullptr;
    }
    if (info.isDir()) {
        *error = fileError(path, QStringLiteral("是文件夹，不是文件。"));
        return nullptr;
    }
    if (!info.isFile()) { // a pipe or a device could block or never end
        *error = fileError(path, QStringLiteral("不是普通文件（是管道或设备）。"));
        return nullptr;
    }
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("txt") || suffix == QLatin1String("csv"))
        return TextWorkbook::open(path, error);
    if (suffix == QLatin1String("xls"))
        return XlsWorkbook::open(path, error);
    if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xlsm"))
        return XlsxWorkbook::open(path, error);

    // Any other name: the first bytes tell.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = fileError(path, QStringLiteral("无法打开：%1").arg(file.errorString()));
        return nullptr;
    }
    const QByteArray head = file.read(8);
    file.close();
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return XlsWorkbook::open(path, error);
    if (head.startsWith("PK\x03\x04"))
        return XlsxWorkbook::open(path, error);
    *error = fileError(path, QStringLiteral("不是工作簿（.xls、.xlsx）或文本文件（.txt、.csv）。"));
    return nullptr;
}
