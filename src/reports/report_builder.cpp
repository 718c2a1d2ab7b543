#include "reports/report_builder.h"

#include "core/position_rules.h"
#include "widgets/data_grid.h"

#include <map>
#include <set>

namespace sdelka::report {

using Number = Fixed<6>;

QStringList BuiltBand::texts() const {
    QStringList out;
    for (const BuiltCell& cell : cells) {
        if (!cell.text.trimmed().isEmpty())
            out << cell.text.trimmed();
    }
    return out;
}

QString formatNumber(Number value, Format format) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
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

const Number Regional = Number::fromUnits(1200000);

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
    std::map<QString, Number> sums;
    int lastRow = -1;
    void reset() {
        sums.clear();
        lastRow = -1;
    }
};

class Builder {
public:
    Builder(const Layout& layout, const DataSet& rows, const QString& title)
        : layout_(layout), rows_(rows), title_(title),
          room_(printableSize(layout.landscape).height()), sections_(layout.sections.size() + 1) {
        for (const Band& band : layout_.bands) {
            if (band.kind == BandKind::PageFooter)
                footer_ = &band;
        }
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

    std::vector<Page> build() {
        newPage();
        for (const Band* band : bandsOf(BandKind::ReportHeading))
            place(*band, rows_.recordCount() > 0 ? 0 : -1, 0);
        const int levels = int(layout_.sections.size());
        for (int row = 0; row < rows_.recordCount(); ++row) {
            int opened = levels + 1; // the outermost section that starts here
            for (int level = 1; level <= levels; ++level) {
                const QString& field = layout_.sections[level - 1];
                if (row == 0 || rows_.value(row, field) != rows_.value(row - 1, field)) {
                    opened = level;
                    break;
                }
            }
            if (row > 0)
                closeSections(opened);
            // A heading moves to the next page with its first detail line.
            double needed = height(bandsOf(BandKind::Detail));
            for (int level = opened; level <= levels; ++level)
                needed += height(sectionBands(BandKind::SectionHeading, level));
            if (y_ + needed > usable())
                newPage();
            for (int level = opened; level <= levels; ++level)
                for (const Band* band : sectionBands(BandKind::SectionHeading, level))
                    place(*band, row, level);
            for (Section& section : sections_) {
                for (const QString& field : summed_)
                    section.sums[field] += decimalOf<6>(rows_.value(row, field));
                section.lastRow = row;
            }
            for (const Band* band : bandsOf(BandKind::Detail))
                place(*band, row, levels);
        }
        if (rows_.recordCount() > 0)
            closeSections(1);
        for (const Band* band : bandsOf(BandKind::ReportFooter))
            place(*band, sections_[0].lastRow, 0);
        finishPages();
        return std::move(pages_);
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
    static double height(const Band& band) {
        double h = band.gapAfter;
        for (const Line& line : band.lines)
            h += line.height;
        return h;
    }
    static double height(const std::vector<const Band*>& bands) {
        double h = 0;
        for (const Band* band : bands)
            h += height(*band);
        return h;
    }
    double usable() const { return room_ - (footer_ ? height(*footer_) : 0); }

    // Footers close from the innermost section outwards, down to `level`.
    void closeSections(int level) {
        for (int l = int(layout_.sections.size()); l >= level; --l) {
            for (const Band* band : sectionBands(BandKind::SectionFooter, l))
                place(*band, sections_[l].lastRow, l);
            sections_[l].reset();
        }
    }

    void newPage() {
        pages_.emplace_back();
        y_ = 0;
        for (const Band* band : bandsOf(BandKind::PageHeading))
            put(pages_.back(), *band, -1, 0);
    }

    void place(const Band& band, int row, int level) {
        if (y_ + height(band) > usable() && y_ > 0)
            newPage();
        put(pages_.back(), band, row, level);
    }

    void put(Page& page, const Band& band, int row, int level) {
        BuiltBand built;
        built.kind = band.kind;
        built.level = band.level;
        built.background = band.background;
        built.frame = band.frame;
        built.lineAbove = band.lineAbove;
        built.lineBelow = band.lineBelow;
        const double width = printableSize(layout_.landscape).width();
        double top = y_;
        for (const Line& line : band.lines) {
            for (const Cell& cell : line.cells) {
                BuiltCell out;
                out.rect = QRectF(cell.left, top, cell.width, line.height);
                out.text = textOf(cell, row, level);
                out.alignment = cell.alignment;
                out.bold = cell.bold;
                out.points = cell.points > 0 ? cell.points : layout_.points;
                out.background = cell.background;
                out.frame = cell.frame;
                if (!cell.alertField.isEmpty() && row >= 0 &&
                    rows_.value(row, cell.alertField).toBool())
                    out.colour = QColor(255, 0, 0);
                built.cells.push_back(std::move(out));
            }
            top += line.height;
        }
        built.rect = QRectF(0, y_, width, top - y_);
        page.bands.push_back(std::move(built));
        y_ = top + band.gapAfter;
    }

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
            if (cell.format != Format::Default)
                return formatNumber(decimalOf<6>(value), cell.format);
            const int column = rows_.fieldIndex(cell.text);
            return DataSetModel::displayText(value, column >= 0 && rows_.isDecimalColumn(column));
        }
        case Cell::Kind::Amount:
            return formatNumber(amountOf(cell.amount, level), cell.format);
        case Cell::Kind::ProductKind:
            return row < 0 ? QString() : productKind(field(cell.text).toInt());
        case Cell::Kind::Colour:
            return row < 0 ? QString() : colourText(field(cell.text));
        case Cell::Kind::PageNumber:
            return pageNumber_;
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

    // The page footers go in once the number of pages is known.
    void finishPages() {
        if (!footer_)
            return;
        const int count = int(pages_.size());
        for (int p = 0; p < count; ++p) {
            y_ = room_ - height(*footer_);
            pageNumber_ = QStringLiteral("Страница %1 из %2").arg(p + 1).arg(count);
            put(pages_[p], *footer_, -1, 0);
        }
    }

    const Layout& layout_;
    const DataSet& rows_;
    const QString title_;
    const double room_;
    const Band* footer_ = nullptr;
    std::set<QString> summed_;
    std::vector<Section> sections_;
    std::vector<Page> pages_;
    double y_ = 0;
    QString pageNumber_;
};

} // namespace

std::vector<Page> buildPages(const Layout& layout, const DataSet& rows, const QString& title) {
    return Builder(layout, rows, title).build();
}

} // namespace sdelka::report
