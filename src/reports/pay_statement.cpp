/*
 * Builds a worker's monthly pay statement: a print layout, the loading of its rows, a spreadsheet
 * export and a preview. The layout has a grey heading, one section per "part" with its column
 * titles, detail lines that turn red while unaccepted, per-part sums, the totals of each kind with
 * and without the regional coefficient, signatures and a page number. PayStatement::load finds the
 * worker, reads the month's close state and whether the journal is installed, then reads the rows
 * with a layout made for that worker and that state. exportPayStatement writes the same content
 * into cells, taking its parts from the built report so they match the print. showPayStatement
 * loads and previews, with the export as an extra action.
 */
#include "reports/pay_statement.h"

#include "core/calendar.h"
#include "core/wording.h"
#include "data/statements.h"
#include "positions/month_close.h"
#include "reports/report_builder.h"
#include "reports/report_output.h"
#include "reports/report_statements.h"

namespace sdelka {

using namespace report;

namespace {

// The detail columns: title, field, left, width, format.
struct Column {
    const char* title;
    const char* field;
    // Left and width are positions on the 190-wide line every band uses; each column starts where
    // the one before ends (0+18=18, 18+7=25, …, 182+8=190).
    double left;
    double width;
    // Only "Сумма" uses Format::Two, which also makes the export write it as money instead of a
    // plain number.
    Format format;
};
// The order here is both the order of the detail cells and of the spreadsheet columns; the export
// relies on "Сумма" being second to last.
const Column Columns[] = {
    {"Дата", "day", 0, 18, Format::Default},
    {"См.", "shift", 18, 7, Format::Default},
    {"Изделие / группа", "what", 25, 38, Format::Default},
    {"Операция", "vid", 63, 30, Format::Default},
    {"Вид", "kind_text", 93, 22, Format::Default},
    {"Цвет", "color", 115, 9, Format::Default},
    {"Кол-во", "kol_vo", 124, 12, Format::Default},
    {"Брак", "brak", 136, 9, Format::Default},
    {"Цена", "price", 145, 13, Format::Default},
    {"Часы", "hours", 158, 9, Format::Default},
    {"Сумма", "summa", 167, 15, Format::Two},
    {"OK", "mark", 182, 8, Format::Default},
};

// Amounts of the statement stand at the right of their cells.
Cell amountAtRight(double left, double width, Amount amount, Format format = Format::Two) {
    return amountCell(left, width, std::move(amount), format, true,
                      Qt::AlignRight | Qt::AlignVCenter);
}

// Who the statement is for, as its heading and signatures name him.
struct Worker {
    QString name;
    QString code;
    QString position;
};

// `closed` is the note of a closed month, a line of its own under the title; a month closed
// before, open or closed now, says how many of its lines changed since the close.
Layout payLayout(const Worker& worker = {}, const QString& closed = {}, bool closedBefore = false) {
    Layout l;
    l.name = QStringLiteral("PayStatement");
    l.points = 8;
    // Rows are grouped by the field "part": a new level-1 section starts wherever part differs
    // from the previous row, which is what the level-1 heading and footer below attach to.
    l.sections = {QStringLiteral("part")};
    // Empty text because a Title cell prints the title the report is built with, not its own text.
    Cell title = textCell(0, 190, {}, true);
    title.kind = Cell::Kind::Title;
    title.points = 10;
    // Each value in bold right after its label, on the label's line.
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    // Count and money start at 48 and 75, right where the labels "Не принято мастером позиций:"
    // (0–48) and "на сумму" (60–75) end.
    const Cell count =
        fieldCell(48, 12, QStringLiteral("unaccepted_count"), Format::Default, left, true);
    const Cell money =
        fieldCell(75, 35, QStringLiteral("unaccepted_money"), Format::Two, left, true);
    Band heading;
    heading.kind = BandKind::ReportHeading;
    heading.lines = {
        {{title}, 8},
        {{textCell(0, 26, QStringLiteral("Табельный номер:")), textCell(26, 34, worker.code, true),
          textCell(60, 17, QStringLiteral("Должность:")), textCell(77, 113, worker.position, true)},
         5},
        {{textCell(0, 48, QStringLiteral("Не принято мастером позиций:")), count,
          textCell(60, 15, QStringLiteral("на сумму")), money},
         5}};
    // Appended last, so it comes after the unaccepted line.
    if (closedBefore)
        heading.lines.push_back(
            {{textCell(0, 60, QStringLiteral("Изменено после закрытия (изм.):")),
              fieldCell(60, 20, QStringLiteral("changed_count"), Format::Default, left, true)},
             5});
    // Inserted at index 1, right under the title; with both options the lines are title, note,
    // code and position, unaccepted, changed.
    if (!closed.isEmpty())
        heading.lines.insert(heading.lines.begin() + 1, {{textCell(0, 190, closed, true)}, 5});
    heading.background = QColor(244, 244, 244);
    heading.gapAfter = 1;
    l.bands.push_back(heading);

    const Cell part =
        fieldCell(0, 190, QStringLiteral("part_name"), Format::Default, Qt::AlignLeft, true);
    std::vector<Cell> titles;
    std::vector<Cell> detail;
    for (const Column& c : Columns) {
        titles.push_back(
            textCell(c.left, c.width, QString::fromUtf8(c.title), true, Qt::AlignCenter));
        Cell value = fieldCell(c.left, c.width, QString::fromLatin1(c.field), c.format,
                               Qt::AlignLeft | Qt::AlignVCenter);
        // The builder paints the cell red whenever the row's "unaccepted" field is true, so every
        // cell of such a line is red.
        value.alertField = QStringLiteral("unaccepted");
        // The seven columns from "Цвет" (115) on are numbers or short marks and are right-aligned;
        // the others stay at the left.
        if (c.left >= 115)
            value.alignment = Qt::AlignRight | Qt::AlignVCenter;
        detail.push_back(value);
    }
    Band section;
    section.kind = BandKind::SectionHeading;
    section.level = 1;
    // The part's name (6 high) and then the column titles (5 high); as a level-1 heading the
    // builder keeps it on the page of the part's first line.
    section.lines = {{{part}, 6}, {titles, 5}};
    section.background = QColor(224, 224, 224);
    l.bands.push_back(section);
    Band line;
    line.kind = BandKind::Detail;
    // 4.5 is only the minimum: the builder makes a line as tall as its tallest fitted text needs.
    line.lines = {{detail, 4.5}};
    l.bands.push_back(line);
    Band footer;
    footer.kind = BandKind::SectionFooter;
    footer.level = 1;
    // Sit under "Часы" (158) and "Сумма" (167); the sums cover only the part's rows, since the
    // builder resets a section's sums once its footer is placed.
    footer.lines = {{{textCell(93, 60, QStringLiteral("Итого:"), true),
                      amountAtRight(158, 9, {{sumOf("hours")}}, Format::Default),
                      amountAtRight(167, 15, {{sumOf("summa")}})}}};
    footer.gapAfter = 2;
    l.bands.push_back(footer);

    // The totals of each kind, with and without the regional coefficient, and the hours.
    const auto total = [](const QString& what, Amount money, Amount hours) {
        return Line{{textCell(40, 60, what, true), amountAtRight(100, 30, money),
                     amountAtRight(130, 30, withoutRegional(money)),
                     amountAtRight(160, 20, hours, Format::Default)}};
    };
    Band totals;
    totals.kind = BandKind::ReportFooter;
    totals.frame = true;
    totals.background = QColor(220, 220, 220);
    // valueOf terms are not summed: the builder takes them from the last row of the whole report,
    // since the month's totals are the same on every row.
    totals.lines = {
        {{textCell(100, 30, QStringLiteral("с р/к"), true, Qt::AlignRight | Qt::AlignVCenter),
          textCell(130, 30, QStringLiteral("без р/к"), true, Qt::AlignRight | Qt::AlignVCenter),
          textCell(160, 20, QStringLiteral("часы"), true, Qt::AlignRight | Qt::AlignVCenter)}},
        total(QStringLiteral("Сделка:"), {{valueOf("t_piece")}}, {{valueOf("h_piece")}}),
        total(QStringLiteral("Хоз. работы:"), {{valueOf("t_house")}}, {{valueOf("h_house")}}),
        total(QStringLiteral("Ср. сдельная:"), {{valueOf("t_average")}}, {{valueOf("h_average")}}),
        total(QStringLiteral("Итого:"), {{valueOf("t_all")}}, {{valueOf("h_all")}}),
    };
    l.bands.push_back(totals);

    // The day it was printed, and the signatures of the clerk who hands it out and of the
    // worker who received it.
    const QString blank(28, QLatin1Char('_'));
    Band signatures;
    signatures.kind = BandKind::ReportFooter;
    signatures.lines = {
        {{textCell(0, 100,
                   QStringLiteral("Дата печати: %1")
                       .arg(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))))},
         10},
        {{textCell(0, 40, QStringLiteral("Расчетчик:")), textCell(40, 60, blank),
          textCell(100, 90, QStringLiteral("(подпись, Ф.И.О.)"))},
         8},
        {{textCell(0, 40, QStringLiteral("С расчетом ознакомлен:")), textCell(40, 60, blank),
          textCell(100, 90, worker.name)},
         8},
    };
    l.bands.push_back(signatures);
    // Its text is filled in only after all pages are laid out, as "Страница n из m".
    Cell number = textCell(120, 70, {}, false, Qt::AlignRight | Qt::AlignVCenter);
    number.kind = Cell::Kind::PageNumber;
    Band page;
    page.kind = BandKind::PageFooter;
    page.lines = {{{number}, 6}};
    l.bands.push_back(page);
    return l;
}

} // namespace

// The base form gets a layout with no worker, no note and no changed-count line; load makes the
// one actually used.
PayStatement::PayStatement(Database& db)
    : ReportForm(db, QStringLiteral("pay"), sql::PayStatement, payLayout()) {}

LoadedReport PayStatement::load(int workerId, int month, int year) const {
    DataSet found(database(), QStringLiteral("name"), sql::WorkerName);
    found.setParam(QStringLiteral("id"), workerId);
    found.open();
    // Refused before any row is read, so no statement is shown for an unknown id.
    if (found.isEmpty())
        throw Refusal(
            QStringLiteral("Работника с номером %1 нет в списке работников.").arg(workerId));
    // Trimmed, since the heading and the signature line print these as they are.
    const Worker worker{found.field(QStringLiteral("fio")).toString().trimmed(),
                        found.field(QStringLiteral("s_code")).toString().trimmed(),
                        found.field(QStringLiteral("s_staffpos_hl")).toString().trimmed()};
    const MonthRange range = monthRange(month, year);
    const MonthState state = readMonthState(database(), month, year);
    const QString closed = closedNote(state);
    // The lines changed since the close are known where the journal is kept.
    const bool changesKnown = state.at.isValid() && readInt(database(), sql::JournalInstalled,
                                                            QStringLiteral("installed")) > 0;
    // The callback binds the worker and the month's bounds to the row query; title, document name,
    // layout and query follow.
    LoadedReport loaded = read(
        [&](DataSet& rows) {
            rows.setParam(QStringLiteral("w_id"), workerId);
            rows.setParam(QStringLiteral("first"), range.first);
            rows.setParam(QStringLiteral("next"), range.next);
        },
        QStringLiteral("Расчетный листок: %1, %2 %3")
            .arg(worker.name)
            .arg(QLocale(QLocale::Russian).standaloneMonthName(month))
            .arg(year),
        monthDocumentName(QStringLiteral("Расчетный листок ") + worker.name, month, year),
        payLayout(worker, closed, changesKnown),
        changesKnown ? sql::PayStatementWithChanges : sql::PayStatement);
    // The export reads the note from here to write it beside the title.
    loaded.setNote(closed);
    return loaded;
}

int PayStatement::workerOfCode(const QString& code) const {
    DataSet found(database(), QStringLiteral("code"), sql::WorkersOfCode);
    // Trimmed as the worker's code is trimmed when shown.
    found.setParam(QStringLiteral("code"), code.trimmed());
    found.open();
    if (found.isEmpty())
        throw Refusal(
            QStringLiteral("Работника с табельным номером %1 нет в списке работников.").arg(code));
    // A code shared by several workers is refused rather than picking one of them.
    if (found.recordCount() > 1)
        throw Refusal(QStringLiteral("Табельный номер %1 у нескольких работников; укажите "
                                     "работника его номером (--worker).")
                          .arg(code));
    return found.field(QStringLiteral("id")).toInt();
}

ExportResult exportPayStatement(const LoadedReport& statement, SpreadsheetWriter& writer) {
    ExportResult result = beginExport(writer, statement.fileName());
    // Nothing is written when the writer could not begin the file.
    if (!result.started)
        return result;
    const DataSet& rows = statement.rows();
    constexpr auto Bold = SpreadsheetWriter::TextStyle::Bold;
    const auto text = [&writer](int column, int line, const QString& value,
                                SpreadsheetWriter::TextStyle style = {}) {
        writer.WriteText(column, line, value, style);
    };
    // A field of the month's totals, the same on every line; 0 without lines.
    const auto totalOf = [&rows](const char* field) {
        return rows.isEmpty() ? Fixed<6>() : rows.decimal<6>(0, QString::fromLatin1(field));
    };
    // Writes any plain number, counts included, not only hours.
    const auto hours = [&writer](int column, int line, Fixed<6> value) {
        writer.WriteNumber(1, column, line, value.toDouble());
    };
    text(1, 1, statement.title(), Bold);
    if (!statement.note().isEmpty())
        text(6, 1, statement.note(), Bold);
    text(1, 2, QStringLiteral("Не принято мастером позиций:"));
    hours(2, 2, totalOf("unaccepted_count"));
    text(3, 2, QStringLiteral("на сумму"));
    writer.WriteMoney(1, 4, 2, totalOf("unaccepted_money").rounded<2>());
    // Written only when the count is above zero.
    if (const Fixed<6> changed = totalOf("changed_count"); changed > Fixed<6>()) {
        text(5, 2, QStringLiteral("Изменено после закрытия (изм.):"));
        hours(6, 2, changed);
    }

    // 12 columns, so sumColumn is 11, the 1-based column of "Сумма" (index 10); "Итого:" goes to 9
    // ("Цена") and the hours to 10 ("Часы").
    const int columns = int(std::size(Columns));
    const int sumColumn = columns - 1; // "Сумма", before the mark
    int line = 3;
    // The parts as the printed statement has them, each with its lines and its footer's sums.
    for (const BuiltSection& part : statement.build().sections) {
        // The part's name is taken from its first row.
        text(1, ++line, rows.value(part.first, QStringLiteral("part_name")).toString(), Bold);
        ++line;
        for (int c = 0; c < columns; ++c)
            text(c + 1, line, QString::fromUtf8(Columns[c].title), Bold);
        for (int r = part.first; r <= part.last; ++r) {
            ++line;
            for (int c = 0; c < columns; ++c) {
                const QString field = QString::fromLatin1(Columns[c].field);
                const QVariant value = rows.value(r, field);
                // A null value leaves its cell empty.
                if (value.isNull())
                    continue;
                // Money first by format, then any decimal or integer column as a number, then
                // dates, and text for the rest.
                if (Columns[c].format == Format::Two)
                    writer.WriteMoney(1, c + 1, line, decimalOf<2>(value));
                else if (rows.isDecimalColumn(rows.fieldIndex(field)) ||
                         value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
                    hours(c + 1, line, decimalOf<6>(value));
                else if (value.typeId() == QMetaType::QDate)
                    writer.WriteDate(1, c + 1, line, value.toDate());
                else
                    text(c + 1, line, value.toString());
            }
        }
        text(sumColumn - 2, ++line, QStringLiteral("Итого:"), Bold);
        hours(sumColumn - 1, line, part.sums.at(QStringLiteral("hours")));
        writer.WriteMoney(1, sumColumn, line, part.sums.at(QStringLiteral("summa")).rounded<2>(),
                          true);
        // Leaves a blank line after each part.
        ++line;
    }

    // The totals of each kind, with and without the regional coefficient, and the hours.
    line += 1;
    text(2, line, QStringLiteral("с р/к"), Bold);
    text(3, line, QStringLiteral("без р/к"), Bold);
    text(4, line, QStringLiteral("часы"), Bold);
    // Must hold the same value as the builder's Regional, or the exported "без р/к" figures differ
    // from the printed ones.
    const Fixed<6> regional = Fixed<6>::fromUnits(1200000);
    const std::tuple<QString, const char*, const char*> totals[] = {
        {QStringLiteral("Сделка:"), "t_piece", "h_piece"},
        {QStringLiteral("Хоз. работы:"), "t_house", "h_house"},
        {QStringLiteral("Ср. сдельная:"), "t_average", "h_average"},
        {QStringLiteral("Итого:"), "t_all", "h_all"},
    };
    // Each kind on its own line: label, with r/k, without r/k and hours, under the headings
    // written above.
    for (const auto& [what, money, hoursField] : totals) {
        ++line;
        text(1, line, what, Bold);
        writer.WriteMoney(1, 2, line, totalOf(money).rounded<2>(), true);
        writer.WriteMoney(1, 3, line, divide<2>(totalOf(money), regional), true);
        hours(4, line, totalOf(hoursField));
    }
    finishExport(writer, result);
    return result;
}

void showPayStatement(const PayStatement& statement, SpreadsheetWriter& writer, int workerId,
                      int month, int year, QWidget* parent) {
    const LoadedReport loaded = statement.load(workerId, month, year);
    // The "Excel" action exports the statement already loaded for the preview and reports how the
    // export went.
    loaded.present(
        parent, {{QStringLiteral("Excel"), QStringLiteral("ExcelAction"),
                  [&loaded, &writer] { showExportResult(exportPayStatement(loaded, writer)); }}});
}

} // namespace sdelka
