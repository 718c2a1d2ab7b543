#include "catalogs/prices_export.h"

#include "catalogs/operation_statements.h"
#include "core/position_rules.h"

namespace sdelka {

ExportResult exportPrices(TDataModule6& dm, SpreadsheetWriter& writer,
                          const ExportProgress& progress) {
    DataSet report(dm.ADO_DB, QStringLiteral("XLS_Rep"), sql::OperationsReport);
    report.open();
    // The prices as they are today.
    ExportResult result = beginExport(
        writer, QStringLiteral("Цены %1").arg(QDate::currentDate().toString(u"dd.MM.yyyy")));
    if (!result.started)
        return result;
    const QStringList header = {QStringLiteral("Марка"), QStringLiteral("Операция"),
                                QStringLiteral("Цена"), QStringLiteral("Вид")};
    for (int c = 0; c < header.size(); ++c)
        writer.WriteText(c + 1, 1, header[c], SpreadsheetWriter::TextStyle::Bold);
    writer.FreezeRows(1);
    const int total = report.recordCount();
    if (progress)
        progress(0, total);
    for (int r = 0; r < total; ++r) {
        const int row = r + 2;
        writer.WriteCell(1, 1, row, report.value(r, QStringLiteral("marka")).toString());
        writer.WriteCell(1, 2, row, report.value(r, QStringLiteral("vid")).toString());
        // A price goes in as a number: as text, 1000 and more would carry a group separator.
        // It is read exactly, to the four places of a piece price; only the cell takes a double.
        if (!report.value(r, QStringLiteral("cena")).isNull())
            writer.WriteNumber(1, 3, row, report.decimal<4>(r, QStringLiteral("cena")).toDouble());
        writer.WriteCell(1, 4, row, productKind(report.value(r, QStringLiteral("naimen")).toInt()));
        if (progress)
            progress(r + 1, total);
    }
    finishExport(writer, result);
    return result;
}

} // namespace sdelka
