#pragma once

#include "platform/sheets/SheetWorkbook.h"

#include <QByteArray>
#include <QIODevice>
#include <QStringDecoder>

// A comma-delimited text file (.txt, .csv) as one table.
//
// Fields may be enclosed in double quotes; inside them commas, line breaks
// and doubled quotes ("") stand for themselves. Lines end with CRLF, LF or CR.
//
// Encoding: a UTF-8 byte-order mark means UTF-8. Otherwise the first 256 KiB
// decide: when they are valid UTF-8 the file is read as UTF-8, and a single
// line further on that is not valid UTF-8 is read as GBK (a file that starts
// in plain ASCII may still hold GBK text later on); when they are not, or
// when their only non-ASCII characters are two-byte sequences (GBK text that
// passes as UTF-8; Chinese UTF-8 has three-byte ones), the whole file is read
// as GBK. The file is read in chunks, never held whole.
class TextWorkbook : public SheetWorkbook
{
public:
    static std::unique_ptr<SheetWorkbook> open(const QString &path, QString *error);

    std::unique_ptr<SheetRowReader> rows(int index, QString *error) const override;

    // The table name of a text file: its file name with "." replaced by "#".
    static QString tableName(const QString &path);

    // Checks the leading bytes of a text source; an empty text when they are
    // fine, else what is wrong with them.
    static QString checkSample(const QByteArray &sample, bool atEnd);

private:
    explicit TextWorkbook(const QString &path) : SheetWorkbook(Kind::Text, path) {}
};

// The rows of one text source; works on any device (a file, a buffer).
class TextRowReader : public SheetRowReader
{
public:
    // `name` is what error texts call the source.
    TextRowReader(std::unique_ptr<QIODevice> device, const QString &name);

    bool next(SheetRow *row) override;
    double fractionRead() const override;

private:
    bool refill();
    int get();
    int peek();
    bool fail(const QString &what);
    void decodeRecord(SheetRow *row);

    std::unique_ptr<QIODevice> m_device;
    QString m_name;
    QByteArray m_chunk;
    qsizetype m_pos = 0;
    qsizetype m_end = 0;
    bool m_atEnd = false;
    bool m_started = false;
    bool m_gbkOnly = false;
    qint64 m_line = 1;

    QByteArray m_record; // the unquoted bytes of every field of the current record
    std::vector<qsizetype> m_fieldEnds;
    QStringDecoder m_gbk;
};
