#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <vector>

// The cells of an Excel 97-2003 workbook that FreeXL does not report as the
// sheet shows them, read from the workbook stream itself: the cached results
// of formulas (FreeXL leaves formula cells empty), boolean and error cells
// (FreeXL gives booleans as 1 and 0), and numbers under a date format
// (FreeXL drops their time of day when the format shows the date alone; they
// read as in .xlsx files: the date, with its time when it has one).
namespace BiffCells {

struct Sheet {
    QString name;
    QHash<quint32, QString> cells; // by key(row, column)
};

inline quint32 key(unsigned int row, unsigned int column)
{
    return (quint32(row) << 8) | (column & 0xFF);
}

// One entry per worksheet of a BIFF8 workbook stream, in workbook order; none
// for other versions, an encrypted workbook or a stream that does not start
// as a workbook.
std::vector<Sheet> read(QByteArrayView stream);

} // namespace BiffCells
