#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace sdelka::report {

// How a number prints: "#0.00", "#0.000", "#0", or as the field's own text.
enum class Format { Default, Two, Three, Whole };

// One part of an amount: a field summed over the rows of the band's section, or the value of a
// field that the query computes once per section (the same on each of its rows).
struct Term {
    bool summed = true;
    QString field;
};
inline Term sumOf(const QString& field) {
    return {true, field};
}
inline Term valueOf(const QString& field) {
    return {false, field};
}

// An amount of a footer: its terms added up, divided by the sum of `over` when given (0 when
// that is 0), and divided by the regional coefficient 1.2 for the amounts "без р/к".
struct Amount {
    std::vector<Term> terms;
    std::vector<Term> over = {};
    bool withoutRegional = false;
};

// One cell of a line: where it stands (millimetres from the left margin) and what it shows.
struct Cell {
    enum class Kind {
        Text,        // the text given
        Field,       // a field of the row (of the section's first row in a heading)
        Title,       // the title the caller sets
        Amount,      // an amount over the section
        ProductKind, // "Готовая продукция" or "Заготовки" from the field naimen
        Colour,      // " (грунт)", " (RAL: n)" or a blank from the field color
        Sum31,       // the sum of the fields sd1 .. sd31 of the row
        PageNumber, // "Страница n из m"
    };
    Kind kind = Kind::Text;
    double left = 0;
    double width = 0;
    QString text = {}; // Text: the text; Field, ProductKind, Colour: the field
    report::Amount amount = {};
    Format format = Format::Default;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool bold = false;
    std::optional<QColor> background = {};
    bool frame = false;
    double points = 0;       // 0: the layout's size
    QString alertField = {}; // the text is red on the rows where this field is true
};

// Small builders of cells, so that a layout reads as the list of what it prints.
inline Cell textCell(double left, double width, const QString& text, bool bold = false,
                     Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    Cell c;
    c.left = left;
    c.width = width;
    c.text = text;
    c.bold = bold;
    c.alignment = alignment;
    return c;
}
inline Cell fieldCell(double left, double width, const QString& name,
                      Format format = Format::Default, Qt::Alignment alignment = Qt::AlignCenter,
                      bool bold = false) {
    Cell c = textCell(left, width, name, bold, alignment);
    c.kind = Cell::Kind::Field;
    c.format = format;
    return c;
}
inline Cell amountCell(double left, double width, Amount a, Format format, bool bold = true,
                       Qt::Alignment alignment = Qt::AlignCenter) {
    Cell c = textCell(left, width, {}, bold, alignment);
    c.kind = Cell::Kind::Amount;
    c.amount = std::move(a);
    c.format = format;
    return c;
}
inline Cell kindCell(Cell::Kind kind, double left, double width, const QString& name = {}) {
    Cell c = textCell(left, width, name);
    c.kind = kind;
    return c;
}
inline Amount withoutRegional(Amount a) {
    a.withoutRegional = true;
    return a;
}

struct Line {
    std::vector<Cell> cells;
    double height = 5;
};

// The kinds of band in the order they print on a page.
enum class BandKind {
    ReportHeading,  // once, at the top of the first page
    PageHeading,    // at the top of every page
    SectionHeading, // before the first row of a section
    Detail,         // one per row
    SectionFooter,  // after the last row of a section, with its sums
    ReportFooter,   // once, after the last row, with the sums of all rows
    PageFooter,     // at the bottom of every page: the page number
};

struct Band {
    BandKind kind = BandKind::Detail;
    int level = 0; // of a section heading or footer: 1 the outer section, 2 the inner one
    std::vector<Line> lines;
    std::optional<QColor> background = {};
    bool frame = false;
    bool lineAbove = false;
    bool lineBelow = false;
    double gapAfter = 0;
};

// A printed layout: paper, type size, the fields its sections break on (outer first; the
// query orders its rows by them) and its bands. Page footers print the page number.
struct Layout {
    QString name;
    bool landscape = false;
    double points = 10;
    QStringList sections;
    std::vector<Band> bands;
};

// What the engine built: the texts of every band on every page and where they stand.
struct BuiltCell {
    QRectF rect;       // millimetres inside the margins
    QString text;      // what the cell prints, whole
    QStringList lines; // how it is laid into the cell: one line, or more when it is too wide
    Qt::Alignment alignment;
    bool bold = false;
    double points = 10;
    std::optional<QColor> background;
    bool frame = false;
    std::optional<QColor> colour;
};

struct BuiltBand {
    BandKind kind = BandKind::Detail;
    int level = 0;
    QRectF rect;
    std::optional<QColor> background;
    bool frame = false;
    bool lineAbove = false;
    bool lineBelow = false;
    double gapAfter = 0; // the room left below the band before the next one
    std::vector<BuiltCell> cells;

    // The band's texts, left to right and line by line, without the empty ones.
    QStringList texts() const;
};

struct Page {
    std::vector<BuiltBand> bands;
};

// A4 with margins of 10 mm: the room inside the margins.
constexpr double PageWidth = 210;
constexpr double PageHeight = 297;
constexpr double Margin = 10;
inline QSizeF printableSize(bool landscape) {
    return landscape ? QSizeF(PageHeight - 2 * Margin, PageWidth - 2 * Margin)
                     : QSizeF(PageWidth - 2 * Margin, PageHeight - 2 * Margin);
}

} // namespace sdelka::report
