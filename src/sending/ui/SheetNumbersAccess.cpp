#include "sending/ui/SheetNumbersAccess.h"

namespace {
SheetNumbersImport &installed()
{
    static SheetNumbersImport import;
    return import;
}
} // namespace

void SetSheetNumbersImport(SheetNumbersImport import)
{
    installed() = std::move(import);
}

const SheetNumbersImport &sheetNumbersImport()
{
    return installed();
}
