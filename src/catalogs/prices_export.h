#pragma once

#include "data/data_module.h"
#include "spreadsheet/export_result.h"

namespace sdelka {

// The prices spreadsheet: every operation with its own price and kind, whether it has norms or
// not, titled "Цены".
ExportResult exportPrices(TDataModule6& dm, SpreadsheetWriter& writer,
                          const ExportProgress& progress);

} // namespace sdelka
