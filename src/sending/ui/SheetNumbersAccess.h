#pragma once

#include <functional>

class QWidget;
struct NumberImportResult;

// The send window's "号码导入" → "Excel导入" reaches the worksheet loader,
// whose windows build on the sending ones, through this function; the loader
// installs it at start. Without it the entry stays disabled. True with the
// numbers of the chosen worksheet column when a load completed.
using SheetNumbersImport = std::function<bool(QWidget *parent, NumberImportResult *numbers)>;

void SetSheetNumbersImport(SheetNumbersImport import);
const SheetNumbersImport &sheetNumbersImport();
