#pragma once

#include "platform/sheets/SheetWorkbook.h"

#include <memory>
#include <vector>

class ZipArchive;

// An Excel 2007 workbook (.xlsx): a zip archive of XML parts, read with
// libzip and QXmlStreamReader. The worksheets are found through the
// workbook's relationships (targets written relative or absolute); cells are
// shared strings (rich text runs joined, phonetic runs left out), inline
// strings, numbers, booleans, errors and cached formula values. Number cells
// whose style has a date format read as dates.
//
// Worksheets are streamed. The shared strings are held in memory, up to
// kMaxStringChars characters in all; a larger table is refused.
class XlsxWorkbook : public SheetWorkbook
{
public:
    static constexpr qint64 kMaxPartBytes = 64 * 1024 * 1024;              // workbook, relationships, styles
    static constexpr qint64 kMaxStringsBytes = qint64(1024) * 1024 * 1024; // sharedStrings.xml
    static constexpr qint64 kMaxSheetBytes = qint64(4) * 1024 * 1024 * 1024;
    static constexpr qsizetype kMaxStringChars = 64 * 1024 * 1024;
    static constexpr qsizetype kMaxStrings = 16 * 1024 * 1024;

    static std::unique_ptr<SheetWorkbook> open(const QString &path, QString *error);
    // The same from the bytes of a workbook; `name` is what error texts call it.
    static std::unique_ptr<SheetWorkbook> openBytes(const QByteArray &bytes, const QString &name, QString *error);

    std::unique_ptr<SheetRowReader> rows(int index, QString *error) const override;

    // What is in the shared strings and styles parts, loaded on the first
    // read of rows (listing the worksheets does not need them).
    struct Shared {
        QString text;                    // every shared string, one after the other
        std::vector<quint32> stringEnds; // end of string i in text
        std::vector<quint8> styleKinds;  // per cell style: 0 plain, 1 date, 2 time of day
        bool date1904 = false;
    };

private:
    XlsxWorkbook(const QString &path) : SheetWorkbook(Kind::Xlsx, path) {}
    static std::unique_ptr<SheetWorkbook> finishOpen(std::shared_ptr<ZipArchive> zip, const QString &name,
                                                     QString *error);
    bool readStructure(QString *error);
    bool readRelationships(const QString &part, QStringList *ids, QStringList *types, QStringList *targets,
                           QString *error) const;
    bool loadShared(QString *error) const;
    bool loadStrings(Shared *shared, QString *error) const;
    bool loadStyles(Shared *shared, QString *error) const;

    std::shared_ptr<ZipArchive> m_zip;
    QStringList m_sheetParts;
    QString m_stringsPart;
    QString m_stylesPart;
    bool m_date1904 = false;
    mutable std::shared_ptr<const Shared> m_shared;
};
