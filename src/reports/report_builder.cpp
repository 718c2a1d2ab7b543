/*
 * Lays a layout's bands out on pages for a set of rows. Builder walks the rows once, adding each
 * row to the sums of every open section level, building the bands that go with that row from cells
 * with fitted text and placing them top down. A page breaks when a band, or the group of a row's
 * headings, detail and footers, does not fit above the room kept for the page footer. Section
 * levels come from the layout's section fields; level 0 is the whole report, used by the report
 * heading and footer. Page footers go in last so the page count is known; buildReport also returns
 * each closed section's rows and sums.
 */
#include "reports/report_builder.h"

#include "core/position_rules.h"
#include "core/sections.h"
#include "data/shown_value.h"
#include "reports/report_text.h"

#include <algorithm>
#include <map>
#include <set>

namespace sdelka::report {

using Number = Fixed<6>;

// The texts of the non-blank cells, trimmed, in cell order.
QStringList BuiltBand::texts() const {
    QStringList out;
    for (const BuiltCell& cell : cells) {
        if (!cell.text.trimmed().isEmpty())
            out << cell.text.trimmed();
    }
    return out;
}

// Two, Three and Whole round to 2, 3 and 0 decimals; Default keeps the value's short form.
QString formatNumber(Number value, Format format) {
    // Grouped as on screen ("92 951,00"), in the user's locale.
    const QLocale locale;
    switch (format) {
    case Format::Two:
        return value.rounded<2>().toString(locale);
    case Format::Three:
        return value.rounded<3>().toString(locale);
    case Format::Whole:
        return value.rounded<0>().toString(locale);
    case Format::Default:
        break;
    }
    return value.toShortString(locale);
}

namespace {

// The divisor of every withoutRegional amount.
const Number Regional = Number::fromUnits(1200000);

// Colour 1 gives " (грунт)", a higher number its RAL code (7 gives " (RAL: 7)"), and zero,
// negatives or non-numbers a single space.
QString colourText(const QVariant& colour) {
    const int c = colour.toInt();
    if (c == 1)
        return QStringLiteral(" (грунт)");
    if (c > 1)
        return QStringLiteral(" (RAL: %1)").arg(c);
    return QStringLiteral(" ");
}

// The sums of one open section (level 0 is the whole report): every summed field over its
// rows so far, and its last row for the fields computed once per section.
struct Section {
    // Holds only the fields some Amount term marks as summed.
    std::map<QString, Number> sums;
    // Both stay -1 until a row is added, which is how termValue tells an empty section.
    int firstRow = -1;
    int lastRow = -1;
    void reset() {
        sums.clear();
        firstRow = -1;
        lastRow = -1;
    }
};

// Single use: build moves the result out.
class Builder {
public:
    Builder(const Layout& layout, const DataSet& rows, const QString& title)
        : layout_(layout), rows_(rows), title_(title),
          room_(printableSize(layout.landscape).height()), sections_(layout.sections.size() + 1) {
        // If several page footers are given, the last one is used; its full height with its gap is
        // kept free at the foot of every page.
        for (const Band& band : layout_.bands) {
            if (band.kind != BandKind::PageFooter)
                continue;
            // The page number always fits its one line: the room it takes is known up front.
            footer_ = &band;
            footerHeight_ = band.gapAfter;
            for (const Line& line : band.lines)
                footerHeight_ += line.height;
        }
        // Gathers every field summed by any cell, in the numerator or the divisor of its amount.
        for (const Band& band : layout_.bands) {
            for (const Line& line : band.lines) {
                for (const Cell& cell : line.cells) {
                    for (const auto* terms : {&cell.amount.terms, &cell.amount.over})
                        for (const Term& term : *terms)
                            if (term.summed)
                                summed_.insert(term.field);
                }
            }
        }
    }

    BuiltReport build() {
        newPage();
        for (const Band* band : bandsOf(BandKind::ReportHeading))
            place(make(*band, rows_.recordCount() > 0 ? 0 : -1, 0));
        const int levels = int(layout_.sections.size());
        const int count = rows_.recordCount();
        // The callback says whether a level's field changes from the previous row; the first row
        // has no previous one to compare.
        const std::vector<SectionBreak> breaks =
            sectionBreaks(count, levels, [this](int row, int level) {
                const QString& field = layout_.sections[level - 1];
                return rows_.value(row, field) != rows_.value(row - 1, field);
            });
        for (int row = 0; row < count; ++row) {
            // The sections that start at this row and those that end with it: a heading stays
            // with its first line, a footer with its last.
            const int opened = breaks[std::size_t(row)].opens;
            const int closed = breaks[std::size_t(row)].closes;
            // Every level, 0 included, takes the row in before its bands are made, so a footer
            // that closes at this row already counts it.
            for (Section& section : sections_) {
                for (const QString& field : summed_)
                    section.sums[field] += decimalOf<6>(rows_.value(row, field));
                if (section.firstRow < 0)
                    section.firstRow = row;
                section.lastRow = row;
            }
            std::vector<BuiltBand> together;
            // Opening at a level opens every deeper level too; a value above levels adds no
            // heading.
            for (int level = opened; level <= levels; ++level)
                for (const Band* band : sectionBands(BandKind::SectionHeading, level))
                    together.push_back(make(*band, row, level));
            for (const Band* band : bandsOf(BandKind::Detail))
                together.push_back(make(*band, row, levels));
            for (int level = levels; level >= closed; --level)
                for (const Band* band : sectionBands(BandKind::SectionFooter, level))
                    together.push_back(make(*band, row, level));
            // The row's bands move to a new page together; a page that is still empty is kept, so
            // a group taller than a page is split band by band by place.
            if (y_ > 0 && y_ + heightOf(together) > usable())
                newPage();
            for (BuiltBand& band : together)
                place(std::move(band));
            // Each level closed here is recorded with its row range and sums, then cleared; level
            // 0 is never cleared. With one level and parts A, A, B, row 1 records rows 0–1.
            for (int level = levels; level >= closed && level >= 1; --level) {
                const Section& done = sections_[level];
                built_.sections.push_back({level, done.firstRow, done.lastRow, done.sums});
                sections_[level].reset();
            }
        }
        for (const Band* band : bandsOf(BandKind::ReportFooter))
            place(make(*band, sections_[0].lastRow, 0));
        finishPages();
        return std::move(built_);
    }

private:
    std::vector<const Band*> bandsOf(BandKind kind) const {
        std::vector<const Band*> found;
        for (const Band& band : layout_.bands) {
            if (band.kind == kind)
                found.push_back(&band);
        }
        return found;
    }
    std::vector<const Band*> sectionBands(BandKind kind, int level) const {
        std::vector<const Band*> found;
        for (const Band& band : layout_.bands) {
            if (band.kind == kind && band.level == level)
                found.push_back(&band);
        }
        return found;
    }
    // A built band's height with the gap that follows it.
    static double heightOf(const BuiltBand& band) { return band.rect.height() + band.gapAfter; }
    static double heightOf(const std::vector<BuiltBand>& bands) {
        double h = 0;
        for (const BuiltBand& band : bands)
            h += heightOf(band);
        return h;
    }
    // The height bands may take on a page: the printable height minus the footer's room.
    double usable() const { return room_ - footerHeight_; }

    void newPage() {
        built_.pages.emplace_back();
        // With y_ at 0 the page heading bands placed next never start yet another page.
        y_ = 0;
        for (const Band* band : bandsOf(BandKind::PageHeading))
            place(make(*band, -1, 0));
    }

    // Puts a built band at the current place, on a new page when it does not fit this one.
    void place(BuiltBand band) {
        // Only the band's height must fit; the gap after it may reach into the footer room.
        if (y_ > 0 && y_ + band.rect.height() > usable())
            newPage();
        const double shift = y_;
        // Cell rectangles are on the page too, so they move with their band.
        band.rect.translate(0, shift);
        for (BuiltCell& cell : band.cells)
            cell.rect.translate(0, shift);
        y_ += heightOf(band);
        built_.pages.back().bands.push_back(std::move(band));
    }

    // The band of a row (-1 for none) and section level, its texts laid into their cells, at
    // the top of an empty page: a line is as tall as the tallest text it holds needs.
    BuiltBand make(const Band& band, int row, int level) const {
        BuiltBand built;
        built.kind = band.kind;
        built.level = band.level;
        built.background = band.background;
        built.frame = band.frame;
        built.lineAbove = band.lineAbove;
        built.lineBelow = band.lineBelow;
        built.gapAfter = band.gapAfter;
        const double width = printableSize(layout_.landscape).width();
        double top = 0;
        for (const Line& line : band.lines) {
            double height = line.height;
            const std::size_t first = built.cells.size();
            for (const Cell& cell : line.cells) {
                // A cell without its own size uses the layout's.
                const double points = cell.points > 0 ? cell.points : layout_.points;
                const QString whole = textOf(cell, row, level);
                const FittedText text = fitText(whole, cell.width, points, cell.bold);
                BuiltCell out;
                out.text = whole;
                out.lines = text.lines;
                out.points = text.points;
                out.alignment = cell.alignment;
                out.bold = cell.bold;
                out.background = cell.background;
                out.frame = cell.frame;
                if (!cell.alertField.isEmpty() && row >= 0 &&
                    rows_.value(row, cell.alertField).toBool())
                    out.colour = QColor(255, 0, 0);
                out.rect = QRectF(cell.left, top, cell.width, 0);
                // Each cell may grow its line to the fitted text plus padding above and below.
                height = std::max(height, text.height() + 2 * CellPadding);
                built.cells.push_back(std::move(out));
            }
            // All cells of one line take the line's final height so backgrounds and frames line
            // up.
            for (std::size_t c = first; c < built.cells.size(); ++c)
                built.cells[c].rect.setHeight(height);
            top += height;
        }
        built.rect = QRectF(0, 0, width, top);
        return built;
    }

    // Summed terms come from the section's sums; other terms from the section's last row, as the
    // values computed once per section are the same on each of its rows.
    Number termValue(const Term& term, int level) const {
        const Section& section = sections_[level];
        if (term.summed) {
            const auto it = section.sums.find(term.field);
            return it == section.sums.end() ? Number() : it->second;
        }
        // A report-wide field (the period's household works) is on every row; when the kind
        // filter leaves none, the first row read still holds it.
        if (section.lastRow < 0)
            return level == 0 ? decimalOf<6>(rows_.rawValue(0, term.field)) : Number();
        return decimalOf<6>(rows_.value(section.lastRow, term.field));
    }
    // Terms are added; with divisor terms the total is divided by their sum, and a zero divisor
    // gives 0 (300 over 0 hours is 0). The regional division comes last.
    Number amountOf(const Amount& amount, int level) const {
        Number value;
        for (const Term& term : amount.terms)
            value += termValue(term, level);
        if (!amount.over.empty()) {
            Number divisor;
            for (const Term& term : amount.over)
                divisor += termValue(term, level);
            value = divisor.isZero() ? Number() : divide<6>(value, divisor);
        }
        return amount.withoutRegional ? divide<6>(value, Regional) : value;
    }

    QString textOf(const Cell& cell, int row, int level) const {
        const auto field = [&](const QString& name) {
            return row < 0 ? QVariant() : rows_.value(row, name);
        };
        switch (cell.kind) {
        case Cell::Kind::Text:
            return cell.text;
        case Cell::Kind::Title:
            return title_;
        case Cell::Kind::Field: {
            const QVariant value = field(cell.text);
            if (value.isNull())
                return {};
            // A formatted field is read as a number; otherwise it is shown as on screen, decimal
            // columns as decimals.
            if (cell.format != Format::Default)
                return formatNumber(decimalOf<6>(value), cell.format);
            const int column = rows_.fieldIndex(cell.text);
            return displayText(value, column >= 0 && rows_.isDecimalColumn(column));
        }
        case Cell::Kind::Amount:
            return formatNumber(amountOf(cell.amount, level), cell.format);
        case Cell::Kind::ProductKind:
            return row < 0 ? QString() : productKind(field(cell.text).toInt());
        case Cell::Kind::Colour:
            return row < 0 ? QString() : colourText(field(cell.text));
        case Cell::Kind::PageNumber:
            return pageNumber_;
        // Adds the row's day fields sd1 to sd31.
        case Cell::Kind::Sum31: {
            if (row < 0)
                return {};
            Number total;
            for (int d = 1; d <= 31; ++d)
                total += decimalOf<6>(field(QStringLiteral("sd%1").arg(d)));
            return formatNumber(total, cell.format);
        }
        }
        return {};
    }

    // The page footers go in once the number of pages is known, at the foot of each page.
    void finishPages() {
        if (!footer_)
            return;
        const int count = int(built_.pages.size());
        for (int p = 0; p < count; ++p) {
            // Set before make, since the page number cell reads it; page 2 of 3 gives "Страница 2
            // из 3".
            pageNumber_ = QStringLiteral("Страница %1 из %2").arg(p + 1).arg(count);
            BuiltBand band = make(*footer_, -1, 0);
            // Sits at the bottom of the printable height, whatever the page holds above it.
            const double top = room_ - band.rect.height();
            band.rect.translate(0, top);
            for (BuiltCell& cell : band.cells)
                cell.rect.translate(0, top);
            built_.pages[p].bands.push_back(std::move(band));
        }
    }

    const Layout& layout_;
    const DataSet& rows_;
    const QString title_;
    const double room_;
    const Band* footer_ = nullptr;
    double footerHeight_ = 0;
    std::set<QString> summed_;
    std::vector<Section> sections_;
    BuiltReport built_;
    double y_ = 0;
    QString pageNumber_;
};

} // namespace

// A fresh Builder for each call, as a builder's state lasts one build.
BuiltReport buildReport(const Layout& layout, const DataSet& rows, const QString& title) {
    return Builder(layout, rows, title).build();
}

// For callers that need the pages and not the sections.
std::vector<Page> buildPages(const Layout& layout, const DataSet& rows, const QString& title) {
    return buildReport(layout, rows, title).pages;
}

} // namespace sdelka::report
