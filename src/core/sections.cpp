#include "core/sections.h"

namespace sdelka {

std::vector<SectionBreak> sectionBreaks(int rows, int levels,
                                        const std::function<bool(int row, int level)>& differs) {
    std::vector<SectionBreak> breaks(std::size_t(std::max(rows, 0)));
    // The outermost level that changes from row r - 1 to row r opens a section at r and closes
    // one after r - 1; the first row opens every level and the last closes every level.
    const auto firstChange = [&](int row) {
        for (int level = 1; level <= levels; ++level) {
            if (differs(row, level))
                return level;
        }
        return levels + 1;
    };
    for (int r = 0; r < rows; ++r) {
        const int change = r == 0 ? 1 : firstChange(r);
        breaks[std::size_t(r)].opens = change;
        if (r > 0)
            breaks[std::size_t(r - 1)].closes = change;
    }
    if (rows > 0)
        breaks.back().closes = 1;
    return breaks;
}

std::vector<RowRange> sectionsOf(const std::vector<SectionBreak>& breaks, int level) {
    std::vector<RowRange> ranges;
    for (int r = 0; r < int(breaks.size()); ++r) {
        if (breaks[std::size_t(r)].opens <= level)
            ranges.push_back({r, r});
        if (!ranges.empty())
            ranges.back().last = r;
    }
    return ranges;
}

} // namespace sdelka
