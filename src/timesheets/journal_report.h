#pragma once

#include "data/dataset.h"
#include "positions/journal.h"
#include "spreadsheet/export_result.h"

namespace sdelka {

// The change history's records as a spreadsheet: the period and the filter above, then one line
// per record, newest first, as the journal screen shows them.
ExportResult exportJournal(const DataSet& records, SpreadsheetWriter& writer,
                           const JournalFilter& filter);

} // namespace sdelka
