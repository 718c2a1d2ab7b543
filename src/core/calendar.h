#pragma once

#include <QDate>
#include <QStringList>

namespace sdelka {

// Saturday and Sunday are days off.
inline bool isWeekend(const QDate& day) {
    return day.dayOfWeek() >= Qt::Saturday;
}

// The month as the timesheets read it: from its first day inclusive to the first day of the
// next month exclusive.
struct MonthRange {
    QDate first;
    QDate next;
    int days() const { return first.daysInMonth(); }
};

inline MonthRange monthRange(int month, int year) {
    const QDate first(year, month, 1);
    return {first, first.addMonths(1)};
}

// The month names as the month boxes list them, January first.
inline const QStringList& monthNames() {
    static const QStringList names = {
        QStringLiteral("Январь"),  QStringLiteral("Февраль"), QStringLiteral("Март"),
        QStringLiteral("Апрель"),  QStringLiteral("Май"),     QStringLiteral("Июнь"),
        QStringLiteral("Июль"),    QStringLiteral("Август"),  QStringLiteral("Сентябрь"),
        QStringLiteral("Октябрь"), QStringLiteral("Ноябрь"),  QStringLiteral("Декабрь")};
    return names;
}

// What a day column of a month grid is in a month: a working day, a Saturday or Sunday, or a
// day the month does not have (the 31st of April).
enum class DayColumn { Workday, Weekend, PastMonthEnd };
inline DayColumn dayColumnOf(int day, int month, int year) {
    const MonthRange range = monthRange(month, year);
    if (day > range.days())
        return DayColumn::PastMonthEnd;
    return isWeekend(range.first.addDays(day - 1)) ? DayColumn::Weekend : DayColumn::Workday;
}

} // namespace sdelka
