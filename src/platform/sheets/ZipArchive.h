#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

struct zip;
struct zip_file;

// A zip archive opened read-only, whose entries are read in chunks under
// bounds that refuse zip bombs: a part may not inflate beyond its own size
// limit, nor (after the first MiB) beyond kMaxRatio times its compressed size.
// The bounds are checked on the bytes actually inflated, not only on the
// sizes the archive claims.
class ZipArchive
{
public:
    static constexpr qint64 kMaxRatio = 200;
    static constexpr qint64 kRatioGrace = 1024 * 1024;

    ~ZipArchive();
    // `name` is what error texts call the archive. nullptr and *error when it
    // is no zip archive or is damaged.
    static std::shared_ptr<ZipArchive> openFile(const QString &path, QString *error);
    static std::shared_ptr<ZipArchive> openBytes(const QByteArray &bytes, const QString &name, QString *error);

    // The entry's exact name, or the first that matches it without regard to
    // case; empty when there is none.
    QString findEntry(const QString &name) const;

    class Entry
    {
    public:
        ~Entry();
        // Up to `size` bytes; 0 at the end, -1 on an error (error() says what).
        qint64 read(char *buffer, qint64 size);
        const QString &error() const { return m_error; }
        // Bytes inflated so far, and the size the archive gives for the entry (0 unknown).
        qint64 inflated() const { return m_inflated; }
        qint64 size() const { return m_size; }

    private:
        friend class ZipArchive;
        Entry() = default;
        zip_file *m_file = nullptr;
        QString m_archive;
        QString m_name;
        qint64 m_compressed = 0;
        qint64 m_limit = 0;
        qint64 m_inflated = 0;
        qint64 m_size = 0;
        QString m_error;
    };

    // Opens an entry for reading; nullptr and *error when it cannot be read
    // or already claims more than `limit` bytes or a bomb's ratio.
    std::unique_ptr<Entry> open(const QString &name, qint64 limit, QString *error) const;
    // Reads a whole (small) entry; false and *error when that fails.
    bool readAll(const QString &name, qint64 limit, QByteArray *bytes, QString *error) const;

private:
    ZipArchive() = default;
    static std::shared_ptr<ZipArchive> finishOpen(zip *archive, int code, const QString &name, QString *error);

    zip *m_zip = nullptr;
    QByteArray m_bytes; // the archive itself when opened from memory
    QString m_name;
};
