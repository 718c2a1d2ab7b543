#pragma once

#include <functional>
#include <vector>

namespace sdelka {

// Rows in the order of their section keys (the outermost first) fall into sections: a section
// of a level runs as long as its key and the keys of the levels outside it keep their values.
// For each row, the outermost level whose section opens at it and the outermost level whose
// section closes after it; levels count from 1, and levels + 1 means none.
struct SectionBreak {
    int opens = 1;
    int closes = 1;
};

// `differs(row, level)` tells whether the key of the level differs between the row and the one
// before it (asked for rows from 1 on).
std::vector<SectionBreak> sectionBreaks(int rows, int levels,
                                        const std::function<bool(int row, int level)>& differs);

// The rows of each section of a level, first to last, in order.
struct RowRange {
    int first = 0;
    int last = -1;
    friend bool operator==(const RowRange&, const RowRange&) = default;
};
std::vector<RowRange> sectionsOf(const std::vector<SectionBreak>& breaks, int level);

} // namespace sdelka
