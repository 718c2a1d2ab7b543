/*
 * Builds the day columns of a month grid and colours them by dayColumnOf, which sorts each day
 * number into a workday, a weekend or a day past the month's end. Title colours come from
 * dayTitleColour; cell text colours come from dayTextColour, which reads the day from a field name
 * such as "d5". The year box fills in two steps: askYears queues the years statement on a batch,
 * and fillYears reads the result after the batch has run. loadYears does both with a batch of its
 * own.
 */
#include "widgets/month_grid.h"

#include "widgets/controls.h"

#include "data/batch.h"

namespace sdelka {

std::optional<QColor> dayTitleColour(DayColumn column) {
    switch (column) {
    case DayColumn::Weekend:
        return WeekendRed;
    case DayColumn::PastMonthEnd:
        return Silver;
    case DayColumn::Workday:
        break;
    }
    return std::nullopt;
}

std::optional<QColor> dayTextColour(const QString& field, int month, int year,
                                    const QWidget& grid) {
    bool isDay = false;
    // Example: "d31" gives 31. For "d" or "dx", isDay stays false, and a field not starting with
    // 'd' leaves it false too, so both return none.
    const int day = field.startsWith(QLatin1Char('d')) ? field.mid(1).toInt(&isDay) : 0;
    if (!isDay || day < 1 || day > 31)
        return std::nullopt;
    switch (dayColumnOf(day, month, year)) {
    case DayColumn::Weekend:
        return WeekendRed;
    case DayColumn::PastMonthEnd:
        // The Base colour is the cell background, so the text of a day past the month's end cannot
        // be seen.
        return grid.palette().color(QPalette::Base);
    case DayColumn::Workday:
        break;
    }
    return std::nullopt;
}

std::vector<GridColumn> dayColumns(int month, int year, bool keepPastMonth) {
    std::vector<GridColumn> columns;
    for (int d = 1; d <= 31; ++d) {
        GridColumn day{QString::number(d), QStringLiteral("d%1").arg(d), 20, Qt::AlignCenter};
        const DayColumn kind = dayColumnOf(d, month, year);
        day.titleColour = dayTitleColour(kind);
        day.hidden = kind == DayColumn::PastMonthEnd && !keepPastMonth;
        day.fitTitle = false;
        columns.push_back(day);
    }
    return columns;
}

QComboBox* monthBox(const char* name) {
    auto* box = named(new QComboBox, name);
    box->addItems(monthNames());
    return box;
}

void loadYears(QComboBox* box, DataSet& years, int year) {
    Batch batch(years.database());
    askYears(years, batch);
    batch.run();
    fillYears(box, years, year);
}

void askYears(DataSet& years, Batch& batch) {
    years.close();
    // Set on every call, so the statement always sees the current year even after midnight on 31
    // December.
    years.setParam(QStringLiteral("current_year"), QDate::currentDate().year());
    batch.open(years);
}

void fillYears(QComboBox* box, const DataSet& years, int year) {
    box->clear();
    for (int r = 0; r < years.recordCount(); ++r) {
        const int y = years.value(r, QStringLiteral("year")).toInt();
        box->addItem(QString::number(y), y);
    }
    const int index = box->findData(year);
    // findData gives -1 when the year is absent, so the last year is chosen. On an empty list
    // count()-1 is also -1, which leaves no selection.
    box->setCurrentIndex(index >= 0 ? index : box->count() - 1);
}

} // namespace sdelka
