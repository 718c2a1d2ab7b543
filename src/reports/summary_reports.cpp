/*
 * Supplies the period output report for the spreadsheet. The period defaults to the previous
 * month, with its end taken as the first day not included. openOutput opens the XLS_Rep rows for
 * it and sets the kind filter before opening. exportOutput writes a bold, frozen header and one
 * line per row, reporting progress as it goes.
 */
#include "reports/summary_reports.h"

#include "core/position_rules.h"
#include "core/wording.h"
#include "reports/report_statements.h"

namespace sdelka {

// All switches the filter off. Otherwise a row is kept when its naimen being 0 matches the kind:
// Finished keeps naimen 0, any other kind keeps the rest.
void filterByKind(DataSet& rows, OutputKind kind) {
    if (kind == OutputKind::All) {
        rows.setFiltered(false);
        return;
    }
    const bool finished = kind == OutputKind::Finished;
    rows.setFilter([finished](const RowView& row) {
        return (row[QStringLiteral("naimen")].toInt() == 0) == finished;
    });
    rows.setFiltered(true);
}

// The first of last month up to the first of this one: on the 15th of March, from the 1st of
// February to the 1st of March.
ReportPeriod previousMonth(const QDate& today) {
    const QDate first(today.year(), today.month(), 1);
    return {first.addMonths(-1), first};
}

QString periodTitle(const QString& report, const ReportPeriod& period) {
    const QString format = QStringLiteral("dd.MM.yyyy");
    return QStringLiteral("   %1 за период с %2 по %3")
        .arg(report, period.from.toString(format), period.to.toString(format));
}

// Colour 1 adds " (грунт)", 2 and up add the number, as "(цвет: 3)", and 0 or below leaves the
// operation as it is.
QString operationWithColour(const QString& operation, int colour) {
    if (colour == 1)
        return operation + QStringLiteral(" (грунт)");
    if (colour > 1)
        return operation + QStringLiteral(" (цвет: %1)").arg(colour);
    return operation;
}

std::unique_ptr<DataSet> openOutput(Database& db, const ReportPeriod& period, OutputKind kind) {
    // Both dates are passed at the start of their day, so the whole of the first day is taken.
    auto rows = std::make_unique<DataSet>(db, QStringLiteral("XLS_Rep"), sql::XLS_Rep);
    rows->setParam(QStringLiteral("data1"), period.from.startOfDay());
    rows->setParam(QStringLiteral("data2"), period.to.startOfDay());
    filterByKind(*rows, kind);
    rows->open();
    return rows;
}

QString nothingInPeriodText(const ReportPeriod& period) {
    const QString format = QStringLiteral("dd.MM.yyyy");
    return QStringLiteral("За период с %1 по %2 нет ни одной позиции: отчет был бы пуст.")
        .arg(period.from.toString(format), period.to.toString(format));
}

ExportResult exportOutput(const DataSet& rows, SpreadsheetWriter& writer,
                          const ReportPeriod& period, const ExportProgress& progress) {
    ExportResult result =
        beginExport(writer, periodDocumentName(QStringLiteral("Выпуск"), period.from, period.to));
    // If the spreadsheet could not be begun, nothing is written and the result says so.
    if (!result.started)
        return result;
    const QStringList header = {QStringLiteral("Наименование"), QStringLiteral("Операция"),
                                QStringLiteral("Вид продукции"), QStringLiteral("Коробки"),
                                QStringLiteral("Кол-во")};
    for (int c = 0; c < header.size(); ++c)
        writer.WriteText(c + 1, 1, header[c], SpreadsheetWriter::TextStyle::Bold);
    writer.FreezeRows(1);
    const int total = rows.recordCount();
    if (progress)
        progress(0, total);
    for (int r = 0; r < total; ++r) {
        const int line = r + 2;
        writer.WriteCell(1, 1, line, rows.value(r, QStringLiteral("nom")).toString());
        writer.WriteCell(1, 2, line,
                         operationWithColour(rows.value(r, QStringLiteral("vid")).toString(),
                                             rows.value(r, QStringLiteral("color")).toInt()));
        writer.WriteCell(1, 3, line, productKind(rows.value(r, QStringLiteral("naimen")).toInt()));
        const QVariant mass = rows.value(r, QStringLiteral("mass"));
        // A null mass or count leaves its cell empty rather than writing zero.
        if (!mass.isNull())
            writer.WriteNumber(1, 4, line, decimalOf<6>(mass).toDouble());
        // Whole pieces, to the nearest one: cutting the fraction would understate the output.
        const QVariant pieces = rows.value(r, QStringLiteral("kolvo"));
        if (!pieces.isNull())
            writer.WriteNumber(1, 5, line, decimalOf<0>(pieces).toDouble());
        if (progress)
            progress(r + 1, total);
    }
    finishExport(writer, result);
    return result;
}

} // namespace sdelka
