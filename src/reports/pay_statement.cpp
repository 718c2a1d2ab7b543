#include "reports/pay_statement.h"

#include "catalogs/catalog_common.h"
#include "core/calendar.h"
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
    double left;
    double width;
    Format format;
};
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

Layout payLayout() {
    Layout l;
    l.name = QStringLiteral("PayStatement");
    l.points = 8;
    l.sections = {QStringLiteral("part")};
    Cell title = textCell(0, 190, {}, true);
    title.kind = Cell::Kind::Title;
    title.points = 10;
    const Cell count =
        fieldCell(55, 15, QStringLiteral("unaccepted_count"), Format::Default, Qt::AlignLeft, true);
    const Cell money =
        fieldCell(90, 30, QStringLiteral("unaccepted_money"), Format::Two, Qt::AlignLeft, true);
    Band heading;
    heading.kind = BandKind::ReportHeading;
    heading.lines = {{{title}, 8},
                     {{textCell(0, 55, QStringLiteral("Не принято мастером позиций:")), count,
                       textCell(70, 20, QStringLiteral("на сумму")), money},
                      6}};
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
        value.alertField = QStringLiteral("unaccepted");
        if (c.left >= 115)
            value.alignment = Qt::AlignRight | Qt::AlignVCenter;
        detail.push_back(value);
    }
    Band section;
    section.kind = BandKind::SectionHeading;
    section.level = 1;
    section.lines = {{{part}, 6}, {titles, 5}};
    section.background = QColor(224, 224, 224);
    l.bands.push_back(section);
    Band line;
    line.kind = BandKind::Detail;
    line.lines = {{detail, 4.5}};
    l.bands.push_back(line);
    Band footer;
    footer.kind = BandKind::SectionFooter;
    footer.level = 1;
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
    totals.lines = {
        {{textCell(100, 30, QStringLiteral("с р/к"), true, Qt::AlignRight | Qt::AlignVCenter),
          textCell(130, 30, QStringLiteral("без р/к"), true, Qt::AlignRight | Qt::AlignVCenter),
          textCell(160, 20, QStringLiteral("часы"), true, Qt::AlignRight | Qt::AlignVCenter)}},
        total(QStringLiteral("Сделка:"), {{sumOf("m_piece")}}, {{sumOf("h_piece")}}),
        total(QStringLiteral("Хоз. работы:"), {{sumOf("m_house")}}, {}),
        total(QStringLiteral("Ср. сдельная:"), {{sumOf("m_average")}}, {}),
        total(QStringLiteral("Итого:"), {{sumOf("m_piece"), sumOf("m_house"), sumOf("m_average")}},
              {{sumOf("h_piece"), sumOf("h_entries")}}),
    };
    l.bands.push_back(totals);
    Cell number = textCell(120, 70, {}, false, Qt::AlignRight | Qt::AlignVCenter);
    number.kind = Cell::Kind::PageNumber;
    Band page;
    page.kind = BandKind::PageFooter;
    page.lines = {{{number}, 6}};
    l.bands.push_back(page);
    return l;
}

} // namespace

PayStatement::PayStatement(Database& db)
    : ReportForm(db, QStringLiteral("pay"), sql::PayStatement, payLayout()) {}

void PayStatement::load(int workerId, int month, int year) {
    const MonthRange range = monthRange(month, year);
    query.close();
    query.setParam(QStringLiteral("w_id"), workerId);
    query.setParam(QStringLiteral("first"), range.first);
    query.setParam(QStringLiteral("next"), range.next);
    query.open();
    DataSet name(query.database(), QStringLiteral("name"), sql::WorkerName);
    name.setParam(QStringLiteral("id"), workerId);
    name.open();
    title = QStringLiteral("Расчетный листок: %1, %2 %3")
                .arg(name.isEmpty() ? QString::number(workerId)
                                    : name.field(QStringLiteral("fio")).toString().trimmed())
                .arg(QLocale(QLocale::Russian).standaloneMonthName(month))
                .arg(year);
}

ExportResult exportPayStatement(const PayStatement& statement, SpreadsheetWriter& writer) {
    ExportResult result = beginExport(writer, QStringLiteral("Расчетный листок"));
    if (!result.started)
        return result;
    const DataSet& rows = statement.query;
    writer.WriteCell(1, 1, 1, statement.title, true, true, true);
    int line = 2;
    for (int c = 0; c < int(std::size(Columns)); ++c)
        writer.WriteCell(1, c + 1, line, QString::fromUtf8(Columns[c].title), true, true, true);
    Fixed<6> piece, house, average;
    for (int r = 0; r < rows.recordCount(); ++r) {
        ++line;
        for (int c = 0; c < int(std::size(Columns)); ++c) {
            const QVariant value = rows.value(r, QString::fromLatin1(Columns[c].field));
            if (value.isNull())
                continue;
            if (rows.isDecimalColumn(rows.fieldIndex(QString::fromLatin1(Columns[c].field))) ||
                value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
                writer.WriteNumber(1, c + 1, line, decimalOf<6>(value).toDouble());
            else
                writer.WriteCell(1, c + 1, line,
                                 value.typeId() == QMetaType::QDate
                                     ? value.toDate().toString(QStringLiteral("dd.MM.yyyy"))
                                     : value.toString(),
                                 true, true, false);
        }
        piece += rows.decimal<6>(r, QStringLiteral("m_piece"));
        house += rows.decimal<6>(r, QStringLiteral("m_house"));
        average += rows.decimal<6>(r, QStringLiteral("m_average"));
    }
    line += 2;
    const Fixed<6> regional = Fixed<6>::fromUnits(1200000);
    const std::pair<QString, Fixed<6>> totals[] = {
        {QStringLiteral("Сделка:"), piece},
        {QStringLiteral("Хоз. работы:"), house},
        {QStringLiteral("Ср. сдельная:"), average},
        {QStringLiteral("Итого:"), piece + house + average},
    };
    writer.WriteCell(1, 2, line, QStringLiteral("с р/к"), true, true, true);
    writer.WriteCell(1, 3, line, QStringLiteral("без р/к"), true, true, true);
    for (const auto& [what, money] : totals) {
        ++line;
        writer.WriteCell(1, 1, line, what, true, true, true);
        writer.WriteNumber(1, 2, line, money.rounded<2>().toDouble());
        writer.WriteNumber(1, 3, line, divide<2>(money, regional).toDouble());
    }
    finishExport(writer, result);
    return result;
}

QString showPayStatement(PayStatement& statement, SpreadsheetWriter& writer, int workerId,
                         int month, int year, QWidget* parent) {
    statement.load(workerId, month, year);
    QString pdf;
    try {
        pdf = presentPages(statement.build(), false, statement.title, parent,
                           {{QStringLiteral("Excel"), [&statement, &writer] {
                                 showExportResult(exportPayStatement(statement, writer));
                             }}});
    } catch (...) {
        statement.query.close();
        throw;
    }
    statement.query.close();
    return pdf;
}

} // namespace sdelka
