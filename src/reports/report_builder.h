#pragma once

#include "data/dataset.h"
#include "reports/report_layout.h"

#include <map>

namespace sdelka::report {

// A section of the rows as the engine found it: its level (1 the outermost), its first and last
// row, and the sums of the fields its footers add up.
struct BuiltSection {
    int level = 1;
    int first = 0;
    int last = -1;
    std::map<QString, Fixed<6>> sums;
};

// A report as the engine builds it: its pages, and its sections in the order they close.
struct BuiltReport {
    std::vector<Page> pages;
    std::vector<BuiltSection> sections;
};

// Turns a layout and the visible rows of an open data set into pages. Every layout gives at
// least one page, also without rows. Sums are exact decimals.
BuiltReport buildReport(const Layout& layout, const DataSet& rows, const QString& title);
std::vector<Page> buildPages(const Layout& layout, const DataSet& rows, const QString& title);

// A number as a format prints it, in the user's decimal mark and grouping; Default as short
// as it reads, ungrouped.
QString formatNumber(Fixed<6> value, Format format);

} // namespace sdelka::report
