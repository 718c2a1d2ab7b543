/*
 * Defines the layouts of five printed reports as bands of cells, and ties each report class to its
 * query name, SQL statement and layout. A form's constructor hands these to ReportForm. Its load
 * passes a binding lambda to read, which makes a fresh DataSet, lets the lambda set parameters,
 * opens it and moves it into a LoadedReport. That LoadedReport rebuilds pages or a BuiltReport
 * from its layout and rows on every call, and present sends the pages to the preview. The helpers
 * in the anonymous namespace share the grey shades and alignments, so bands of the same kind look
 * alike across the reports.
 */
#include "reports/report_forms.h"

#include "core/calendar.h"
#include "core/wording.h"
#include "reports/report_builder.h"
#include "reports/report_output.h"
#include "reports/report_statements.h"

namespace sdelka {

using namespace report;

namespace {

// Band and cell fills as RGB shades: headings lightest, section headings and footers darker,
// footer amounts in ValueGrey.
const QColor HeadingGrey(244, 244, 244);
const QColor SectionGrey(224, 224, 224);
const QColor FooterGrey(220, 220, 220);
const QColor ValueGrey(239, 239, 239);
const QColor White(255, 255, 255);
constexpr Qt::Alignment Centre = Qt::AlignCenter;
// Adds vertical centring so right-aligned cells sit on the same baseline as the default left,
// vertically centred cells.
constexpr Qt::Alignment Right = Qt::AlignRight | Qt::AlignVCenter;

// A bold, centred caption with a white fill of its own, so it keeps white even inside a grey band.
Cell caption(double left, double width, const QString& t) {
    Cell c = textCell(left, width, t, true, Centre);
    c.background = White;
    return c;
}
// Level stays 0 for bands that are neither section headings nor footers; section bands pass 1 or 2
// to say which break they follow.
Band band(BandKind kind, std::vector<Line> lines, int level = 0) {
    Band b;
    b.kind = kind;
    b.level = level;
    b.lines = std::move(lines);
    return b;
}

// The report heading: the title across the page, and under it the captions of the columns
// when the layout has any, so neither takes the other's room.
Band reportHeading(std::vector<Cell> captions = {}) {
    // Empty text with Kind::Title, so the builder prints the caller's title here. Its 190 mm is
    // the portrait room inside the margins (210 − 2 × 10).
    Cell title = textCell(0, 190, {}, true);
    title.kind = Cell::Kind::Title;
    std::vector<Line> lines = {{{title}, 8}};
    if (!captions.empty())
        lines.push_back({std::move(captions), 6});
    Band b = band(BandKind::ReportHeading, std::move(lines));
    b.background = HeadingGrey;
    b.gapAfter = 0.5;
    return b;
}

// One 6 mm line. The level ties it to the field in Layout::sections it breaks on: 1 the first, 2
// the second.
Band sectionHeading(int level, std::vector<Cell> cells, std::optional<QColor> background) {
    Band b = band(BandKind::SectionHeading, {{std::move(cells), 6}}, level);
    b.background = background;
    return b;
}

// The report footer: framed and bold, its value cells light grey.
Band reportFooter(std::vector<Line> lines, QColor background) {
    // Every cell of every line turns bold, and amount cells get ValueGrey. Cells that set no fill
    // show the band's background.
    for (Line& line : lines) {
        for (Cell& cell : line.cells) {
            cell.bold = true;
            if (cell.kind == Cell::Kind::Amount)
                cell.background = ValueGrey;
        }
    }
    Band b = band(BandKind::ReportFooter, std::move(lines));
    b.background = background;
    b.frame = true;
    return b;
}

Band pageFooter(double width) {
    // The page number fills the last 70 mm of the given width, right-aligned at 8 points. Callers
    // pass 190 for portrait and 277 for landscape.
    Cell number = textCell(width - 70, 70, {}, false, Right);
    number.kind = Cell::Kind::PageNumber;
    number.points = 8;
    return band(BandKind::PageFooter, {{{number}, 6}});
}

// A money line of a footer: a caption, the amount and the amount without the coefficient.
Line moneyLine(double captionLeft, const QString& what, double left, Amount a, Format format,
               double width = 25) {
    // The caption spans from captionLeft up to the amount and is right-aligned against it. For
    // example, moneyLine(110, "Итого:", 140, …) with width 25 gives a caption at 110–140, the
    // amount at 140–165 and the amount without the coefficient at 165–190.
    return {{textCell(captionLeft, left - captionLeft, what, true, Right),
             amountCell(left, width, a, format),
             amountCell(left + width, width, withoutRegional(a), format)}};
}

// Breaks first on w_id, then on nom, so level-1 bands frame a worker and level-2 bands frame a
// group within that worker. The query must order rows the same way.
Layout workersLayout() {
    Layout l;
    l.name = QStringLiteral("TForm16");
    l.sections = {QStringLiteral("w_id"), QStringLiteral("nom")};
    const Amount summa{{sumOf("summa")}};
    l.bands.push_back(reportHeading());
    l.bands.push_back(sectionHeading(
        1,
        {fieldCell(0, 130, "fio", Format::Default, Qt::AlignLeft | Qt::AlignVCenter, true),
         textCell(140, 50, QStringLiteral("Сумма без Р/К"), true, Right)},
        SectionGrey));
    l.bands.push_back(sectionHeading(
        2, {fieldCell(5, 185, "nom", Format::Default, Qt::AlignLeft | Qt::AlignVCenter, true)},
        White));
    l.bands.push_back(
        band(BandKind::Detail,
             {{{kindCell(Cell::Kind::ProductKind, 5, 45, "naimen"), fieldCell(50, 60, "vid"),
                fieldCell(110, 30, "kolvo"), fieldCell(140, 25, "summa", Format::Three)}}}));
    // Adds the group's summed summa to f_sum7 and f_sum8, which are read once per section rather
    // than summed, since they repeat on each of its rows.
    const Amount groupTotal{{sumOf("summa"), valueOf("f_sum7"), valueOf("f_sum8")}};
    // The level-2 footer's first line puts household works and average piecework beside the
    // group's kolvo and summa sums. Its second line is the group total with and without the
    // coefficient.
    l.bands.push_back(
        band(BandKind::SectionFooter,
             {{{textCell(5, 15, QStringLiteral("Хоз.р.:")),
                amountCell(20, 20, {{valueOf("f_sum7")}}, Format::Two),
                textCell(40, 15, QStringLiteral("Ср. сд.:")),
                amountCell(55, 20, {{valueOf("f_sum8")}}, Format::Two),
                amountCell(110, 30, {{sumOf("kolvo")}}, Format::Default),
                amountCell(140, 25, summa, Format::Three),
                amountCell(165, 25, withoutRegional(summa), Format::Three)}},
              moneyLine(110, QStringLiteral("Итого:"), 140, groupTotal, Format::Three)},
             2));
    // The worker footer (level 1) shows summa in two decimals, then summa plus f_sum78 in three.
    // lineBelow and a 2 mm gap separate one worker from the next.
    Band worker =
        band(BandKind::SectionFooter,
             {moneyLine(110, {}, 140, summa, Format::Two),
              moneyLine(110, {}, 140, {{sumOf("summa"), valueOf("f_sum78")}}, Format::Three)},
             1);
    worker.lineBelow = true;
    worker.gapAfter = 2;
    l.bands.push_back(worker);
    // Grand totals use the fields with the _all suffix in place of the per-section f_sum7 and
    // f_sum8, added to summa over all rows.
    l.bands.push_back(reportFooter(
        {moneyLine(0, {}, 140, summa, Format::Two),
         moneyLine(0, QStringLiteral("Хоз.р.:"), 140, {{valueOf("f_sum7_all")}}, Format::Two),
         moneyLine(0, QStringLiteral("Ср.сд.:"), 140, {{valueOf("f_sum8_all")}}, Format::Two),
         moneyLine(0, QStringLiteral("Итого:"), 140,
                   {{sumOf("summa"), valueOf("f_sum7_all"), valueOf("f_sum8_all")}}, Format::Two)},
        FooterGrey));
    l.bands.push_back(pageFooter(190));
    return l;
}

// A single section on nom. The heading captions at 130 and 160 sit over the mass and kolvo columns
// of the detail and footer lines.
Layout productsLayout() {
    Layout l;
    l.name = QStringLiteral("TForm17");
    l.sections = {QStringLiteral("nom")};
    l.bands.push_back(reportHeading({caption(130, 30, QStringLiteral("Коробки")),
                                     caption(160, 30, QStringLiteral("Количество"))}));
    l.bands.push_back(sectionHeading(
        1, {fieldCell(0, 190, "nom", Format::Default, Qt::AlignLeft | Qt::AlignVCenter, true)},
        SectionGrey));
    l.bands.push_back(
        band(BandKind::Detail,
             {{{kindCell(Cell::Kind::ProductKind, 5, 45, "naimen"), fieldCell(50, 50, "vid"),
                kindCell(Cell::Kind::Colour, 100, 30, "color"), fieldCell(130, 30, "mass"),
                fieldCell(160, 30, "kolvo")}}}));
    l.bands.push_back(band(BandKind::SectionFooter,
                           {{{amountCell(130, 30, {{sumOf("mass")}}, Format::Default),
                              amountCell(160, 30, {{sumOf("kolvo")}}, Format::Default)}}},
                           1));
    // The report footer prints the mass total as a whole number, while the section footers use the
    // field's own text format.
    l.bands.push_back(reportFooter({{{textCell(0, 130, QStringLiteral("Итого:")),
                                      amountCell(130, 30, {{sumOf("mass")}}, Format::Whole),
                                      amountCell(160, 30, {{sumOf("kolvo")}}, Format::Default)}}},
                                   FooterGrey));
    l.bands.push_back(pageFooter(190));
    return l;
}

// One section per worker (w_id). Column captions go in each worker's heading instead of the report
// heading, so they repeat for every worker.
Layout workersDetailLayout() {
    Layout l;
    l.name = QStringLiteral("TForm20");
    l.sections = {QStringLiteral("w_id")};
    l.bands.push_back(reportHeading());
    l.bands.push_back(sectionHeading(
        1,
        {fieldCell(0, 110, "fio", Format::Default, Qt::AlignLeft | Qt::AlignVCenter, true),
         caption(110, 20, QStringLiteral("Часы")), caption(130, 20, QStringLiteral("Брак")),
         caption(150, 20, QStringLiteral("Количество")), caption(170, 20, QStringLiteral("Сумма"))},
        SectionGrey));
    l.bands.push_back(
        band(BandKind::Detail,
             {{{fieldCell(0, 45, "marka", Format::Default, Qt::AlignLeft | Qt::AlignVCenter),
                fieldCell(45, 40, "vid"), kindCell(Cell::Kind::ProductKind, 85, 25, "naimen"),
                fieldCell(110, 20, "sum_time"), fieldCell(130, 20, "brk"),
                fieldCell(150, 20, "kolvo"), fieldCell(170, 20, "summa", Format::Two)}}}));
    // The worker's money by kind: hours, with and without the coefficient.
    const auto row = [](const QString& what, Amount hours, Amount money, Format hoursFormat) {
        // Hours at 80–110, money with the coefficient at 110–150, and the same money without it at
        // 150–190, matching the caption line below.
        return Line{{textCell(30, 50, what, true), amountCell(80, 30, hours, hoursFormat),
                     amountCell(110, 40, money, Format::Two),
                     amountCell(150, 40, withoutRegional(money), Format::Two)}};
    };
    const Amount summa{{sumOf("summa")}};
    // The first line sums rejects, pieces and money under their detail columns. The second
    // captions the block, and the kind rows follow: day and night household work, day and night
    // average piecework, piecework, and the total of them all.
    std::vector<Line> footer = {
        {{amountCell(130, 20, {{sumOf("brk")}}, Format::Default),
          amountCell(150, 20, {{sumOf("kolvo")}}, Format::Default),
          amountCell(170, 20, summa, Format::Two)}},
        {{caption(80, 30, QStringLiteral("Часы")),
          caption(110, 40, QStringLiteral("Сумма с р/к (р.)")),
          caption(150, 40, QStringLiteral("Сумма без р/к (р.)"))}},
        row(QStringLiteral("Хоз. раб. (дн.)"), {{valueOf("f_sum7h")}}, {{valueOf("f_sum7")}},
            Format::Default),
        row(QStringLiteral("Хоз. раб. (нч.)"), {{valueOf("f_sum7h_n")}}, {{valueOf("f_sum7_n")}},
            Format::Default),
        row(QStringLiteral("Ср. сд. (дн.)"), {{valueOf("f_sum8h")}}, {{valueOf("f_sum8")}},
            Format::Default),
        row(QStringLiteral("Ср. сд. (нч.)"), {{valueOf("f_sum8h_n")}}, {{valueOf("f_sum8_n")}},
            Format::Default),
        row(QStringLiteral("Сдел."), {{sumOf("sum_time")}}, summa, Format::Two),
        row(QStringLiteral("Итого:"),
            {{sumOf("sum_time"), valueOf("f_sum7h"), valueOf("f_sum7h_n"), valueOf("f_sum8h"),
              valueOf("f_sum8h_n")}},
            {{sumOf("summa"), valueOf("f_sum7"), valueOf("f_sum7_n"), valueOf("f_sum8"),
              valueOf("f_sum8_n")}},
            Format::Two),
    };
    // The hourly rate divides summed summa by summed sum_time through Amount::over, giving 0 when
    // the hours sum is 0. For example, 1200 over 80 h prints 15.00, and 12.50 without the
    // coefficient (15 / 1.2).
    Line rate = row(QStringLiteral("Цена ср. сд. за 1 ч.:"), {},
                    {{sumOf("summa")}, {sumOf("sum_time")}}, Format::Two);
    // Cell 1 is the hours amount. An empty text cell replaces it, so the rate line leaves the
    // hours column blank.
    rate.cells[1] = textCell(80, 30, {});
    footer.push_back(rate);
    Band worker = band(BandKind::SectionFooter, std::move(footer), 1);
    worker.gapAfter = 3;
    l.bands.push_back(worker);
    // The report footer is white here, not FooterGrey, and prints its kolvo total with two
    // decimals.
    l.bands.push_back(reportFooter(
        {{{amountCell(150, 20, {{sumOf("kolvo")}}, Format::Two),
           amountCell(170, 20, summa, Format::Two)}},
         moneyLine(0, QStringLiteral("Хоз.р.:"), 140, {{valueOf("f_sum7_all")}}, Format::Two),
         moneyLine(0, QStringLiteral("Ср.сд.:"), 140, {{valueOf("f_sum8_all")}}, Format::Two),
         moneyLine(0, QStringLiteral("Итого:"), 140,
                   {{sumOf("summa"), valueOf("f_sum7_all"), valueOf("f_sum8_all")}}, Format::Two)},
        White));
    l.bands.push_back(pageFooter(190));
    return l;
}

// Heading captions, detail fields and both footers share the column edges 115, 130, 150 and 170,
// so every total stands under its column.
Layout productsDetailLayout() {
    Layout l;
    l.name = QStringLiteral("TForm21");
    l.sections = {QStringLiteral("nom")};
    l.bands.push_back(reportHeading(
        {caption(115, 15, QStringLiteral("Брак")), caption(130, 20, QStringLiteral("Коробки")),
         caption(150, 20, QStringLiteral("Кол-во")), caption(170, 20, QStringLiteral("Сумма"))}));
    l.bands.push_back(sectionHeading(
        1, {fieldCell(0, 190, "nom", Format::Default, Qt::AlignLeft | Qt::AlignVCenter, true)},
        SectionGrey));
    l.bands.push_back(
        band(BandKind::Detail,
             {{{fieldCell(0, 45, "marka", Format::Default, Qt::AlignLeft | Qt::AlignVCenter),
                fieldCell(45, 35, "vid", Format::Default, Qt::AlignLeft | Qt::AlignVCenter),
                fieldCell(80, 8, "color"), kindCell(Cell::Kind::ProductKind, 88, 27, "naimen"),
                fieldCell(115, 15, "brk"), fieldCell(130, 20, "mass"), fieldCell(150, 20, "kolvo"),
                fieldCell(170, 20, "summa", Format::Three)}}}));
    // Appends the four column sums after any leading cells. The section footer passes none, while
    // the report footer passes an "Итого:" caption spanning 0–115.
    const auto sums = [](std::vector<Cell> before) {
        before.push_back(amountCell(115, 15, {{sumOf("brk")}}, Format::Default));
        before.push_back(amountCell(130, 20, {{sumOf("mass")}}, Format::Two));
        before.push_back(amountCell(150, 20, {{sumOf("kolvo")}}, Format::Default));
        before.push_back(amountCell(170, 20, {{sumOf("summa")}}, Format::Two));
        return Line{before};
    };
    l.bands.push_back(band(BandKind::SectionFooter, {sums({})}, 1));
    l.bands.push_back(
        reportFooter({sums({textCell(0, 115, QStringLiteral("Итого:"))})}, FooterGrey));
    l.bands.push_back(pageFooter(190));
    return l;
}

// Landscape, so the room is 277 mm (297 − 2 × 10). The name column is 62 mm and each of 31 day
// columns 6.5 mm, ending at 263.5 mm and leaving 13.5 mm for the total.
Layout monthSheetLayout() {
    Layout l;
    l.name = QStringLiteral("TForm15");
    l.landscape = true;
    constexpr double Name = 62, Day = 6.5;
    const double total = Name + 31 * Day;
    Cell month = textCell(0, Name, {}, true);
    month.kind = Cell::Kind::Title;
    std::vector<Cell> heading = {month};
    std::vector<Cell> detail = {
        fieldCell(0, Name, "fio", Format::Default, Qt::AlignLeft | Qt::AlignVCenter)};
    // Day d starts at 62 + (d − 1) × 6.5: day 1 at 62, day 31 at 257. Its field is sd1 to sd31,
    // printed at 9 points.
    for (int d = 1; d <= 31; ++d) {
        heading.push_back(textCell(Name + (d - 1) * Day, Day, QString::number(d), true, Centre));
        Cell day = fieldCell(Name + (d - 1) * Day, Day, QStringLiteral("sd%1").arg(d));
        day.points = 9;
        detail.push_back(day);
    }
    heading.push_back(textCell(total, 277 - total, QStringLiteral("Итого"), true, Centre));
    // The row total of sd1 to sd31, in the last 13.5 mm, bold and centred.
    Cell sum = kindCell(Cell::Kind::Sum31, total, 277 - total, {});
    sum.bold = true;
    sum.alignment = Centre;
    detail.push_back(sum);
    // A page heading instead of a report heading, so the month title and day numbers repeat on
    // every page.
    Band top = band(BandKind::PageHeading, {{heading, 7}});
    top.lineAbove = top.lineBelow = true;
    Band line = band(BandKind::Detail, {{detail, 5}});
    line.lineAbove = line.lineBelow = true;
    // No sections and no report heading or footer: only the repeated heading, one line per row and
    // the page number.
    l.bands = {top, line, pageFooter(277)};
    return l;
}

} // namespace

// Takes ownership of the rows. The accessors and build methods dereference rows_ without a check,
// so it must not be null.
LoadedReport::LoadedReport(Layout layout, std::unique_ptr<DataSet> rows, QString title,
                           QString fileName)
    : layout_(std::move(layout)), rows_(std::move(rows)), title_(std::move(title)),
      fileName_(std::move(fileName)) {}

// Builds afresh from the stored layout and rows on every call; nothing is cached.
std::vector<Page> LoadedReport::pages() const {
    return buildPages(layout_, *rows_, title_);
}

BuiltReport LoadedReport::build() const {
    return buildReport(layout_, *rows_, title_);
}

void LoadedReport::present(QWidget* parent, const std::vector<PreviewAction>& actions) const {
    presentPages(pages(), layout_.landscape, title_, fileName_, parent, actions);
}

ReportForm::ReportForm(Database& db, const QString& queryName, const QString& sql, Layout layout)
    : db_(db), queryName_(queryName), sql_(sql), layout_(std::move(layout)) {}

// Uses the layout the form was made with.
LoadedReport ReportForm::read(const std::function<void(DataSet&)>& bind, const QString& title,
                              const QString& fileName) const {
    return read(bind, title, fileName, layout_);
}

// Uses the form's own statement.
LoadedReport ReportForm::read(const std::function<void(DataSet&)>& bind, const QString& title,
                              const QString& fileName, Layout layout) const {
    return read(bind, title, fileName, std::move(layout), sql_);
}

LoadedReport ReportForm::read(const std::function<void(DataSet&)>& bind, const QString& title,
                              const QString& fileName, Layout layout,
                              const QString& statement) const {
    // Each read makes a new DataSet, so each LoadedReport owns its rows apart from earlier loads.
    // bind runs before open, so the parameters and filter are in place when the statement
    // executes.
    auto rows = std::make_unique<DataSet>(db_, queryName_, statement);
    bind(*rows);
    rows->open();
    return {std::move(layout), std::move(rows), title, fileName};
}

LoadedReport PeriodReport::load(const ReportPeriod& period, OutputKind kind,
                                const QString& name) const {
    // The lambda captures period and kind by reference. read calls it before returning, so they
    // are still alive when it runs.
    return read(
        [&](DataSet& rows) {
            // Both bounds are passed as the start of their day.
            rows.setParam(QStringLiteral("data1"), period.from.startOfDay());
            rows.setParam(QStringLiteral("data2"), period.to.startOfDay());
            filterByKind(rows, kind);
        },
        periodTitle(name, period), periodDocumentName(name, period.from, period.to));
}

// TForm16 and TForm17 share the query name t_Report but run different statements with different
// layouts.
TForm16::TForm16(Database& db)
    : PeriodReport(db, QStringLiteral("t_Report"), sql::WorkersReport, workersLayout()) {}
TForm17::TForm17(Database& db)
    : PeriodReport(db, QStringLiteral("t_Report"), sql::ProductsReport, productsLayout()) {}
TForm20::TForm20(Database& db)
    : PeriodReport(db, QStringLiteral("w_Report"), sql::WorkersDetailReport,
                   workersDetailLayout()) {}
TForm21::TForm21(Database& db)
    : PeriodReport(db, QStringLiteral("i_Report"), sql::ProductsDetailReport,
                   productsDetailLayout()) {}
TForm15::TForm15(Database& db)
    : ReportForm(db, QStringLiteral("H_Tabel"), sql::H_Tabel, monthSheetLayout()) {}

// month is 1-based: 1 takes the first entry of monthNames().
LoadedReport TForm15::load(int month, int year) const {
    return read(
        [&](DataSet& rows) {
            rows.setParam(QStringLiteral("mnth"), month);
            rows.setParam(QStringLiteral("yea"), year);
        },
        QStringLiteral("%1 %2 г.").arg(monthNames().at(month - 1)).arg(year),
        monthDocumentName(QStringLiteral("Табель по времени"), month, year));
}

} // namespace sdelka
