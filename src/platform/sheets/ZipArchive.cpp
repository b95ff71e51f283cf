#include "platform/sheets/ZipArchive.h"

#include "platform/sheets/SheetWorkbook.h"

#include <QFile>

#include <zip.h>

ZipArchive::~ZipArchive()
{
    if (m_zip)
        zip_discard(m_zip);
}

std::shared_ptr<ZipArchive> ZipArchive::finishOpen(zip *archive, int code, const QString &name, QString *error)
{
    if (!archive) {
        QString what;
        switch (code) {
        case ZIP_ER_NOZIP:
            what = QStringLiteral("不是完整的 zip 压缩包（找不到 zip 目录，文件可能不完整）。");
            break;
        case ZIP_ER_INCONS:
        case ZIP_ER_CRC:
            what = QStringLiteral("已损坏（zip 目录前后不一致）。");
            break;
        case ZIP_ER_OPEN:
        case ZIP_ER_READ:
            what = QStringLiteral("无法读取。");
            break;
        default: {
            zip_error_t detail;
            zip_error_init_with_code(&detail, code);
            what = QStringLiteral("无法作为 zip 压缩包打开：%1。").arg(QString::fromUtf8(zip_error_strerror(&detail)));
            zip_error_fini(&detail);
        }
        }
        *error = SheetWorkbook::fileError(name, what);
        return nullptr;
    }
    std::shared_ptr<ZipArchive> result(new ZipArchive);
    result->m_zip = archive;
    result->m_name = name;
    return result;
}

std::shared_ptr<ZipArchive> ZipArchive::openFile(const QString &path, QString *error)
{
    int code = 0;
    zip *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    return finishOpen(archive, code, path, error);
}

std::shared_ptr<ZipArchive> ZipArchive::openBytes(const QByteArray &bytes, const QString &name, QString *error)
{
    zip_error_t detail;
    zip_error_init(&detail);
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &detail);
    zip *archive = source ? zip_open_from_source(source, ZIP_RDONLY, &detail) : nullptr;
    const int code = zip_error_code_zip(&detail);
    zip_error_fini(&detail);
    if (source && !archive)
        zip_source_free(source);
    std::shared_ptr<ZipArchive> result = finishOpen(archive, code, name, error);
    if (result)
        result->m_bytes = bytes; // shares the data the source points into
    return result;
}

QString ZipArchive::findEntry(const QString &name) const
{
    const QByteArray utf8 = name.toUtf8();
    zip_int64_t index = zip_name_locate(m_zip, utf8.constData(), 0);
    if (index < 0)
        index = zip_name_locate(m_zip, utf8.constData(), ZIP_FL_NOCASE);
    if (index < 0)
        return {};
    const char *found = zip_get_name(m_zip, zip_uint64_t(index), 0);
    return found ? QString::fromUtf8(found) : QString();
}

std::unique_ptr<ZipArchive::Entry> ZipArchive::open(const QString &name, qint64 limit, QString *error) const
{
    const QByteArray utf8 = name.toUtf8();
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(m_zip, utf8.constData(), 0, &stat) != 0) {
        *error = SheetWorkbook::fileError(m_name, QStringLiteral("中缺少“%1”部分，不是完整的工作簿。").arg(name));
        return nullptr;
    }
    const qint64 claimed = (stat.valid & ZIP_STAT_SIZE) ? qint64(stat.size) : 0;
    const qint64 compressed = (stat.valid & ZIP_STAT_COMP_SIZE) ? qint64(stat.comp_size) : 0;
    if (claimed > limit || (claimed > kRatioGrace && claimed / qMax<qint64>(compressed, 1) > kMaxRatio)) {
        *error = SheetWorkbook::fileError(
            m_name, QStringLiteral("中的“%1”解压后有 %2 字节，超出可读取的范围（可能是“zip 炸弹”），已拒绝读取。")
                        .arg(name)
                        .arg(claimed));
        return nullptr;
    }
    zip_file *file = zip_fopen(m_zip, utf8.constData(), 0);
    if (!file) {
        *error = SheetWorkbook::fileError(
            m_name, QStringLiteral("中的“%1”无法读取：%2。").arg(name, QString::fromUtf8(zip_strerror(m_zip))));
        return nullptr;
    }
    std::unique_ptr<Entry> entry(new Entry);
    entry->m_file = file;
    entry->m_archive = m_name;
    entry->m_name = name;
    entry->m_compressed = compressed;
    entry->m_size = claimed;
    entry->m_limit = limit;
    return entry;
}

bool ZipArchive::readAll(const QString &name, qint64 limit, QByteArray *bytes, QString *error) const
{
    std::unique_ptr<Entry> entry = open(name, limit, error);
    if (!entry)
        return false;
    bytes->clear();
    char buffer[64 * 1024];
    for (;;) {
        const qint64 got = entry->read(buffer, sizeof buffer);
        if (got < 0) {
            *error = entry->error();
            return false;
        }
        if (got == 0)
            return true;
        bytes->append(buffer, got);
    }
}

ZipArchive::Entry::~Entry()
{
    if (m_file)
        zip_fclose(m_file);
}

qint64 ZipArchive::Entry::read(char *buffer, qint64 size)
{
    if (!m_error.isEmpty())
        return -1;
    const zip_int64_t got = zip_fread(m_file, buffer, zip_uint64_t(size));
    if (got < 0) {
        m_error = SheetWorkbook::fileError(
            m_archive,
            QStringLiteral("中的“%1”已损坏或不完整：%2。").arg(m_name, QString::fromUtf8(zip_file_strerror(m_file))));
        return -1;
    }
    m_inflated += got;
    if (m_inflated > m_limit || (m_inflated > kRatioGrace && m_inflated / qMax<qint64>(m_compressed, 1) > kMaxRatio)) {
        m_error = SheetWorkbook::fileError(
            m_archive, QStringLiteral("中的“%1”解压后超出可读取的范围（可能是“zip 炸弹”），已拒绝读取。").arg(m_name));
        return -1;
    }
    return got;
}
