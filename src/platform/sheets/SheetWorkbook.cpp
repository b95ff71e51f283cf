#include "platform/sheets/SheetWorkbook.h"

#include "platform/sheets/TextWorkbook.h"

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
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("txt") || suffix == QLatin1String("csv"))
        return TextWorkbook::open(path, error);
    *error = fileError(path, QStringLiteral("不是能读取的文本文件（.txt、.csv）。"));
    return nullptr;
}
