#pragma once

#include "platform/sheets/SheetWorkbook.h"

#include <memory>

// An Excel 97-2003 workbook (.xls), read through FreeXL. FreeXL parses the
// whole workbook when it opens it (the format caps a worksheet at 65 536 rows
// and 256 columns), setting memory aside for every cell of each worksheet's
// declared range, so a file whose ranges together exceed two full-size
// worksheets is refused before FreeXL sees it. Numbers arrive as doubles,
// dates and times already as "yyyy-mm-dd hh:mm:ss" texts chosen by the
// cell's format. Formula results and boolean and error cells, which FreeXL
// does not give as the sheet shows them, are read from the workbook stream
// itself (BiffCells.h).
class XlsWorkbook : public SheetWorkbook
{
public:
    static std::unique_ptr<SheetWorkbook> open(const QString &path, QString *error);
    ~XlsWorkbook() override;

    std::unique_ptr<SheetRowReader> rows(int index, QString *error) const override;

    struct Handle;

private:
    explicit XlsWorkbook(const QString &path) : SheetWorkbook(Kind::Xls, path) {}
    std::shared_ptr<Handle> m_handle;
};
