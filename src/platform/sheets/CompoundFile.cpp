#include "platform/sheets/CompoundFile.h"

#include <QString>
#include <QtEndian>

#include <algorithm>
#include <vector>

namespace CompoundFile {

namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFirstMarker = 0xFFFFFFFA; // sector ids from here on mark free, end or table sectors
constexpr qsizetype kHeaderSize = 512;
constexpr qsizetype kEntrySize = 128;

class Reader
{
public:
    explicit Reader(QByteArrayView file) : m_file(file) {}

    bool open()
    {
        if (m_file.size() < kHeaderSize || !m_file.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
            return false;
        const int shift = u16(0x1E);
        m_miniShift = u16(0x20);
        if ((shift != 9 && shift != 12) || m_miniShift < 1 || m_miniShift >= shift)
            return false;
        m_sectorSize = qsizetype(1) << shift;
        m_sectors = (m_file.size() - 1) / m_sectorSize; // the header takes the first sector's room
        m_cutoff = u32(0x38);

        // The sectors of the allocation table: 109 listed in the header, the rest in a chain of DIFAT sectors.
        std::vector<quint32> tableSectors;
        for (qsizetype at = 0x4C; at < kHeaderSize; at += 4)
            if (u32(at) < kFirstMarker)
                tableSectors.push_back(u32(at));
        quint32 difat = u32(0x44);
        for (qsizetype visited = 0; difat < kFirstMarker; ++visited) {
            const QByteArrayView sector = sectorBytes(difat);
            if (visited >= m_sectors || sector.size() < m_sectorSize)
                return false;
            for (qsizetype at = 0; at + 4 < m_sectorSize; at += 4)
                if (const quint32 id = read32(sector, at); id < kFirstMarker)
                    tableSectors.push_back(id);
            difat = read32(sector, m_sectorSize - 4);
        }
        if (qsizetype(tableSectors.size()) > m_sectors)
            return false;
        for (const quint32 id : tableSectors) {
            const QByteArrayView sector = sectorBytes(id);
            if (sector.size() < m_sectorSize)
                return false;
            for (qsizetype at = 0; at < m_sectorSize; at += 4)
                m_fat.push_back(read32(sector, at));
        }

        QByteArray miniFat;
        if (!readChain(m_fat, u32(0x3C), -1, false, &miniFat))
            return false;
        for (qsizetype at = 0; at + 4 <= miniFat.size(); at += 4)
            m_miniFat.push_back(read32(miniFat, at));
        if (!readChain(m_fat, u32(0x30), -1, false, &m_directory) || m_directory.size() < kEntrySize)
            return false;
        // The root entry (the first) holds the mini stream.
        return m_directory.at(66) == 5 && readChain(m_fat, entry32(0, 116), entrySize(0), false, &m_miniStream);
    }

    bool readStreams(const QStringList &names, QList<QByteArray> *streams)
    {
        for (qsizetype entry = 1; (entry + 1) * kEntrySize <= m_directory.size(); ++entry) {
            const qsizetype at = entry * kEntrySize;
            if (m_directory.at(at + 66) != 2) // not a stream
                continue;
            const int nameBytes = qFromLittleEndian<quint16>(m_directory.constData() + at + 64);
            if (nameBytes < 2 || nameBytes > 64)
                continue;
            QString name;
            for (int i = 0; i + 2 < nameBytes; i += 2)
                name += QChar(qFromLittleEndian<quint16>(m_directory.constData() + at + i));
            if (!names.contains(name, Qt::CaseInsensitive))
                continue;
            const qint64 size = entrySize(entry);
            QByteArray bytes;
            if (!readChain(size < m_cutoff ? m_miniFat : m_fat, entry32(entry, 116), size, size < m_cutoff, &bytes))
                return false;
            streams->append(bytes);
        }
        return true;
    }

private:
    static quint32 read32(QByteArrayView bytes, qsizetype at) { return qFromLittleEndian<quint32>(bytes.data() + at); }
    quint32 u32(qsizetype at) const { return read32(m_file, at); }
    int u16(qsizetype at) const { return qFromLittleEndian<quint16>(m_file.data() + at); }
    quint32 entry32(qsizetype entry, qsizetype offset) const
    {
        return read32(m_directory, entry * kEntrySize + offset);
    }
    // A stream's size; files with 512-byte sectors keep only the low 32 bits.
    qint64 entrySize(qsizetype entry) const
    {
        const quint64 low = entry32(entry, 120);
        const quint64 high = m_sectorSize == 512 ? 0 : entry32(entry, 124);
        return qint64(std::min<quint64>((high << 32) | low, quint64(m_file.size())));
    }

    // Sector `id` of the file (the last one may be short); empty outside the file.
    QByteArrayView sectorBytes(quint32 id) const
    {
        const qint64 begin = (qint64(id) + 1) * m_sectorSize;
        if (id >= kFirstMarker || begin >= m_file.size())
            return {};
        return m_file.sliced(begin, std::min<qint64>(m_sectorSize, m_file.size() - begin));
    }

    // Follows a chain of `table` from `start`, appending its sectors (of the
    // file, or mini sectors of the mini stream) up to `size` bytes (-1: the
    // whole chain). A chain that leaves the table or the file fails.
    bool readChain(const std::vector<quint32> &table, quint32 start, qint64 size, bool mini, QByteArray *out) const
    {
        const qsizetype unit = mini ? (qsizetype(1) << m_miniShift) : m_sectorSize;
        // A chain visits each sector once, so it has at most as many steps as
        // there are sectors; more means it loops.
        const size_t units = mini ? size_t((m_miniStream.size() + unit - 1) >> m_miniShift) : size_t(m_sectors);
        out->reserve(qsizetype(size < 0 ? 0 : std::min<qint64>(size, m_file.size())));
        size_t steps = 0;
        for (quint32 id = start; id != kEndOfChain && (size < 0 || out->size() < size); id = table[id]) {
            if (id >= kFirstMarker && size < 0)
                return true; // an empty chain
            if (id >= table.size() || ++steps > units)
                return false;
            QByteArrayView piece;
            if (mini) {
                const qint64 begin = qint64(id) << m_miniShift;
                if (begin < m_miniStream.size())
                    piece =
                        QByteArrayView(m_miniStream).sliced(begin, std::min<qint64>(unit, m_miniStream.size() - begin));
            } else {
                piece = sectorBytes(id);
            }
            if (piece.isEmpty())
                return false;
            if (size >= 0)
                piece = piece.first(std::min<qint64>(piece.size(), size - out->size()));
            out->append(piece);
        }
        return true;
    }

    QByteArrayView m_file;
    qsizetype m_sectorSize = 512;
    int m_miniShift = 6;
    qint64 m_sectors = 0;
    quint32 m_cutoff = 4096;
    std::vector<quint32> m_fat;
    std::vector<quint32> m_miniFat;
    QByteArray m_directory;
    QByteArray m_miniStream;
};

} // namespace

bool readStreams(QByteArrayView file, const QStringList &names, QList<QByteArray> *streams)
{
    Reader reader(file);
    return reader.open() && reader.readStreams(names, streams);
}

} // namespace CompoundFile
