#pragma once

#include "data/dataset.h"
#include "reports/report_layout.h"

namespace sdelka::report {

// Turns a layout and the visible rows of an open data set into pages. Every layout gives at
// least one page, also without rows. Sums are exact decimals.
std::vector<Page> buildPages(const Layout& layout, const DataSet& rows, const QString& title);

// A number as a format prints it, in the user's decimal mark and without grouping.
QString formatNumber(Fixed<6> value, Format format);

} // namespace sdelka::report
