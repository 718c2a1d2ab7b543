// The month timesheets on a table of 2,000,000 positions with one month fully entered: the four
// timesheets opened against one plain select of the same sums, the household rebuild of the
// ledger against single statements per day and group, and the general timesheet's spreadsheet
// against libxlsxwriter called directly with the same cells.
#include "bench_checks.h"
#include "bench_data.h"
#include "comparisons.h"
#include "core/calendar.h"
#include "positions/hours_ledger.h"
#include "timesheets/group_timesheets.h"
#include "timesheets/month_timesheet.h"
#include "timesheets/timesheet_statements.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace sdelka;
using namespace sdelka::bench;

namespace {

constexpr int Month = 3;
constexpr int Year = 2027;
constexpr int Workers = 300;
constexpr int WorkingDays = 22;
constexpr int TotalPositions = 2000000;
// The other months hold as many positions a day as the register's large table.
constexpr int PositionsPerDay = 400;
// Months before the timesheet's month whose ledger is built as well.
constexpr int LedgerMonthsBefore = 12;

// Household works (two entries, on the same keys on some days) and average piecework of every
// worker on each of the first 22 working days of the month, the group changing from day to day.
void addEntries(BenchDatabase& b, int month, int year) {
    b.exec(QStringLiteral(
               "insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, i_year, "
               "i_smena, cnt, price, i_holiday, i_night) "
               "select 50 + (w + day) % 2, case when n = 3 then 7778 else 7777 end, w, d, %1, "
               "%2, 1, 1 + (w + n + day) % 4, case when n = 3 then 150 else 120 end, 0, "
               "case n when 1 then 0 when 2 then ((w + day) % 3 = 0)::int else w % 2 end "
               "from (select d::date, extract(day from d)::int as day from "
               "generate_series(make_date(%2, %1, 1), make_date(%2, %1, 1) + interval '1 month' "
               "- interval '1 day', interval '1 day') d where extract(isodow from d) < 6 "
               "order by d limit %4) days, generate_series(1, %3) w, generate_series(1, 3) n "
               "order by d, w, n;"
               "analyze accounts_dep.fatigue;")
               .arg(month)
               .arg(year)
               .arg(Workers)
               .arg(WorkingDays));
}

BenchDatabase& timesheetTable() {
    return benchDatabase(QStringLiteral("bench_timesheets"), [](BenchDatabase& b) {
        b.seedCatalog(Workers);
        b.exec(QStringLiteral("insert into cmn_classifier.item(id, id_level, s_code, s_caption, "
                              "b_excluded) values (51, 2, '51', 'Ремонт', 0)"));
        const int monthPositions = Workers * 4 * WorkingDays;
        const QDate first(Year, Month, 1);
        b.fillWithoutIndexes(QStringLiteral("accounts_dep.smena"), [&] {
            b.addDays(first.addDays(-1), (TotalPositions - monthPositions) / PositionsPerDay,
                      PositionsPerDay);
        });
        b.addMonth(Month, Year, Workers);
        const int positions =
            b.dm().readInt(QStringLiteral("select count(*) as cnt from accounts_dep.smena"),
                           QStringLiteral("cnt"));
        if (positions != TotalPositions)
            throw std::runtime_error("the table holds " + std::to_string(positions) +
                                     " positions instead of " + std::to_string(TotalPositions));
        const QDate before = first.addMonths(-1);
        addEntries(b, before.month(), before.year());
        addEntries(b, Month, Year);

        HoursLedger ledger(b.dm());
        for (int m = LedgerMonthsBefore; m >= 1; --m) {
            const QDate month = first.addMonths(-m);
            ledger.rebuildMonth(month.month(), month.year());
        }
        ledger.rebuildMonth(Month, Year);
        ledger.rebuildHouseholdMonth(before.month(), before.year());
        ledger.rebuildHouseholdMonth(Month, Year);
        b.exec(QStringLiteral("analyze accounts_dep.h_tabel"));
    });
}

QStringList dayColumns(const QString& prefix) {
    QStringList columns;
    for (int d = 1; d <= 31; ++d)
        columns << prefix + QStringLiteral("d%1").arg(d);
    return columns;
}

QString daySums() {
    QStringList sums;
    for (int d = 1; d <= 31; ++d)
        sums << QStringLiteral("sum(h.d%1) as d%1").arg(d);
    return sums.join(QStringLiteral(", "));
}

// The month's sums per worker in one select, each source grouped by the worker once and
// nothing else done to it: the hours and money of his positions, those of his entries and the
// 31 day sums of his ledger rows. (One grouped pass over the three sources put together is
// slower than this: every row then carries all 35 sums through the grouping.)
QString sumsStatement() {
    return QStringLiteral(
               "select w, s.pt, s.pm, f.et, f.em, %1 from (select s.w_id as w, sum(s.time) as pt, "
               "sum((s.kol_vo-s.brak)*s.cena::numeric) as pm from accounts_dep.smena s where "
               "s.data>=:first and s.data<:next group by s.w_id) s "
               "full join (select f.id_p::int as w, sum(f.cnt) as et, sum(f.cnt*f.price) as em "
               "from accounts_dep.fatigue f where f.d_date>=:first and f.d_date<:next group by "
               "f.id_p) f using (w) "
               "full join (select h.w_id as w, %2 from accounts_dep.h_tabel h where "
               "h.year=:year and h.month=:month group by h.w_id) h using (w)")
        .arg(dayColumns(QStringLiteral("h.")).join(QStringLiteral(", ")), daySums());
}

using Rows = std::vector<std::vector<QVariant>>;

// Runs the plain select and holds its rows as they came.
Rows readSums(QSqlQuery& query) {
    if (!query.exec())
        throw std::runtime_error(query.lastError().text().toStdString());
    Rows rows;
    const int columns = query.record().count();
    while (query.next()) {
        std::vector<QVariant> row(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c)
            row[std::size_t(c)] = query.value(c);
        rows.push_back(std::move(row));
    }
    return rows;
}

QSqlQuery sumsQuery(Database& db) {
    QSqlQuery query(db.connection());
    query.setForwardOnly(true);
    // Numeric sums come as the server's exact text, as the program reads them.
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!query.prepare(sumsStatement()))
        throw std::runtime_error(query.lastError().text().toStdString());
    const MonthRange range = monthRange(Month, Year);
    query.bindValue(QStringLiteral(":first"), range.first);
    query.bindValue(QStringLiteral(":next"), range.next);
    query.bindValue(QStringLiteral(":year"), Year);
    query.bindValue(QStringLiteral(":month"), Month);
    return query;
}

// A worker's month as the plain select gives it.
struct WorkerMonth {
    qint64 pieceHours = 0;
    Money pieceMoney;
    qint64 entryHours = 0;
    Money entryMoney;
    std::array<qint64, 31> days{};
};

std::map<int, WorkerMonth> workerMonths(const Rows& rows) {
    std::map<int, WorkerMonth> months;
    for (const auto& row : rows) {
        WorkerMonth& m = months[row[0].toInt()];
        m.pieceHours = row[1].toLongLong();
        m.pieceMoney = decimalOf<2>(row[2]);
        m.entryHours = row[3].toLongLong();
        m.entryMoney = decimalOf<2>(row[4]);
        for (int d = 0; d < 31; ++d)
            m.days[std::size_t(d)] = row[std::size_t(5 + d)].toLongLong();
    }
    return months;
}

qint64 daySum(const std::array<qint64, 31>& days) {
    qint64 sum = 0;
    for (qint64 d : days)
        sum += d;
    return sum;
}

void selectTimesheetSums(benchmark::State& state) {
    guarded(state, [&] {
        QSqlQuery query = sumsQuery(timesheetTable().db());
        Rows rows;
        for (auto _ : state) {
            rows = readSums(query);
            if (!verified(state, !rows.empty(), "the select of the sums read no rows"))
                break;
        }
        // The ledger rows sum to the hours of the positions and entries they were built from.
        for (const auto& [worker, m] : workerMonths(rows)) {
            if (!verified(state, daySum(m.days) == m.pieceHours + m.entryHours,
                          "worker " + std::to_string(worker) +
                              ": the ledger's days do not sum to his hours"))
                break;
        }
        state.counters["rows"] = double(rows.size());
    });
}
BENCHMARK(selectTimesheetSums)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reads every field of every row, as the grid does when it shows the timesheet; the count of
// fields that hold a value.
int readAll(const DataSet& set) {
    int filled = 0;
    // Every timesheet ends with its day columns.
    const int columns = set.fieldIndex(QStringLiteral("d31")) + 1;
    for (int r = 0; r < set.recordCount(); ++r) {
        for (int c = 0; c < columns; ++c)
            filled += set.value(r, c).isNull() ? 0 : 1;
    }
    return filled;
}

// What a timesheet must show: each row's days sum to its hours; the piecework timesheet has
// each worker's hours and money of his positions, and the general one his hours and money of
// positions and entries together and the day sums of all his ledger rows, as the plain select
// gives them.
std::optional<std::string> timesheetDifference(const DataSet& set, TimesheetMode mode,
                                               const std::map<int, WorkerMonth>& expected) {
    const bool perWorker = mode == TimesheetMode::Piecework || mode == TimesheetMode::General;
    if (perWorker && set.recordCount() != int(expected.size()))
        return "the timesheet has " + std::to_string(set.recordCount()) + " rows for " +
               std::to_string(expected.size()) + " workers";
    for (int r = 0; r < set.recordCount(); ++r) {
        const int worker = set.value(r, QStringLiteral("id")).toInt();
        const std::string who = "worker " + std::to_string(worker) + ": ";
        std::array<qint64, 31> days{};
        for (int d = 0; d < 31; ++d)
            days[std::size_t(d)] = set.value(r, QStringLiteral("d%1").arg(d + 1)).toLongLong();
        const qint64 hours = set.value(r, QStringLiteral("i_time")).toLongLong();
        const Money money = set.decimal<2>(r, QStringLiteral("f_price"));
        if (daySum(days) != hours)
            return who + "the days do not sum to the row's hours";
        if (!perWorker)
            continue;
        const auto it = expected.find(worker);
        if (it == expected.end())
            return who + "not in the plain select";
        const WorkerMonth& m = it->second;
        const bool general = mode == TimesheetMode::General;
        if (hours != (general ? m.pieceHours + m.entryHours : m.pieceHours))
            return who + "hours " + std::to_string(hours) + " differ from the plain select's";
        if (money != (general ? m.pieceMoney + m.entryMoney : m.pieceMoney))
            return who + "money " + money.toDatabase().toStdString() +
                   " differs from the plain select's";
        if (general && days != m.days)
            return who + "the day sums differ from the plain select's";
    }
    return std::nullopt;
}

void openTimesheet(benchmark::State& state) {
    guarded(state, [&] {
        BenchDatabase& table = timesheetTable();
        const auto mode = TimesheetMode(state.range(0));
        DataSet set(table.db(), QStringLiteral("TabelSet"), timesheetStatement(mode));
        bindMonth(set, mode, Month, Year);
        int filled = 0;
        for (auto _ : state) {
            set.reopen();
            filled = readAll(set);
            if (!verified(state, set.recordCount() > 0 && filled > 0, "the timesheet is empty"))
                break;
        }
        QSqlQuery query = sumsQuery(table.db());
        const auto difference = timesheetDifference(set, mode, workerMonths(readSums(query)));
        verified(state, !difference, difference.value_or(std::string()));
        state.counters["rows"] = set.recordCount();
    });
}
BENCHMARK(openTimesheet)
    ->Arg(int(TimesheetMode::Piecework))
    ->Arg(int(TimesheetMode::Household))
    ->Arg(int(TimesheetMode::AveragePiecework))
    ->Arg(int(TimesheetMode::General))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

AddComparison openPiecework{{"piecework timesheet, 300 workers, 2,000,000 positions: opened vs "
                             "the month's sums in one plain select",
                             "selectTimesheetSums", "openTimesheet/9", 3}};
AddComparison openHousehold{{"household-works timesheet, 300 workers: opened vs the month's "
                             "sums in one plain select",
                             "selectTimesheetSums", "openTimesheet/14", 3}};
AddComparison openAverage{{"average-piecework timesheet, 300 workers: opened vs the month's "
                           "sums in one plain select",
                           "selectTimesheetSums", "openTimesheet/15", 3}};
AddComparison openGeneral{{"general timesheet, 300 workers, 2,000,000 positions: opened vs "
                           "the month's sums in one plain select",
                           "selectTimesheetSums", "openTimesheet/17", 3}};

// The household rebuild as single statements: per day the day's entries grouped by their keys,
// then per group a count of its ledger row and an update of the day or an insert of the row,
// each statement assembled with its values in the text.
void householdStatementByStatement(TDataModule6& dm, int month, int year) {
    dm.execute(QStringLiteral("delete from accounts_dep.h_tabel where smena=0 and "
                              "month=%1 and year=%2")
                   .arg(month)
                   .arg(year));
    DataSet dt(dm.ADO_DB, QStringLiteral("dt"),
               QStringLiteral("select f.id_p, f.id_o, f.i_night, sum(f.cnt) as tim, f.id_nom from "
                              "accounts_dep.fatigue f where f.d_date = :data group by f.id_p, "
                              "f.id_o, f.i_night, f.id_nom"));
    const int days = QDate(year, month, 1).daysInMonth();
    for (int day = 1; day <= days; ++day) {
        dt.setParam(QStringLiteral("data"), QDate(year, month, day));
        dt.reopen();
        for (int r = 0; r < dt.recordCount(); ++r) {
            const int worker = dt.value(r, QStringLiteral("id_p")).toInt();
            const int kind = dt.value(r, QStringLiteral("id_o")).toInt();
            const int night = dt.value(r, QStringLiteral("i_night")).toInt();
            const int group = dt.value(r, QStringLiteral("id_nom")).toInt();
            const int hours = dt.value(r, QStringLiteral("tim")).toInt();
            const QString key = QStringLiteral("w_id=%1 and i_type=%2 and i_night=%3 and "
                                               "month=%4 and year=%5 and id_nom=%6")
                                    .arg(worker)
                                    .arg(kind)
                                    .arg(night)
                                    .arg(month)
                                    .arg(year)
                                    .arg(group);
            const int cnt = dm.readInt(
                QStringLiteral(
                    "select count(w_id) as cnt from accounts_dep.h_tabel h_tabel where ") +
                    key,
                QStringLiteral("cnt"));
            if (cnt != 0)
                dm.execute(QStringLiteral("update accounts_dep.h_tabel set d%1='%2' where ")
                               .arg(day)
                               .arg(hours) +
                           key);
            else
                dm.execute(QStringLiteral("insert into accounts_dep.h_tabel(i_type, w_id, "
                                          "i_night, month, year, id_nom, d%1) values(%2, %3, %4, "
                                          "%5, %6, %7, %8)")
                               .arg(day)
                               .arg(kind)
                               .arg(worker)
                               .arg(night)
                               .arg(month)
                               .arg(year)
                               .arg(group)
                               .arg(hours));
        }
        dt.close();
    }
}

// The month's household rows of the ledger, each as one line of its values without its id, in
// a fixed order: what two rebuilds of the same entries must both leave.
using LedgerRows = std::vector<QString>;

LedgerRows householdRowsOf(TDataModule6& dm, int month, int year) {
    QStringList columns{QStringLiteral("w_id"), QStringLiteral("smena"), QStringLiteral("i_type"),
                        QStringLiteral("i_night"), QStringLiteral("id_nom")};
    columns << dayColumns(QString());
    const QString list = columns.join(QStringLiteral(", "));
    DataSet rows(dm.ADO_DB, QStringLiteral("household_check"),
                 QStringLiteral("select %1 from accounts_dep.h_tabel where smena=0 and "
                                "month=:month and year=:year order by %1")
                     .arg(list));
    rows.setParam(QStringLiteral("month"), month);
    rows.setParam(QStringLiteral("year"), year);
    rows.open();
    LedgerRows result;
    result.reserve(std::size_t(rows.recordCount()));
    for (int r = 0; r < rows.recordCount(); ++r) {
        QStringList values;
        for (int c = 0; c < columns.size(); ++c) {
            const QVariant v = rows.value(r, c);
            values << (v.isNull() ? QStringLiteral("null") : v.toString());
        }
        result.push_back(values.join(QLatin1Char(' ')));
    }
    return result;
}

// Empties the month's household rows, so a rebuild has to write every one itself.
void clearHouseholdMonth(BenchDatabase& table) {
    table.exec(QStringLiteral("delete from accounts_dep.h_tabel where smena=0 and month=%1 and "
                              "year=%2")
                   .arg(Month)
                   .arg(Year));
}

// What each rebuild left, once it ran.
std::optional<LedgerRows>& statementRows() {
    static std::optional<LedgerRows> rows;
    return rows;
}
std::optional<LedgerRows>& programRows() {
    static std::optional<LedgerRows> rows;
    return rows;
}

// Both rebuilds wrote rows, and the same rows, once both have run.
void checkHouseholdRows(benchmark::State& state) {
    if (statementRows() && !verified(state, !statementRows()->empty(),
                                     "the statement-by-statement rebuild wrote no household rows"))
        return;
    if (programRows() &&
        !verified(state, !programRows()->empty(), "the ledger's rebuild wrote no household rows"))
        return;
    if (!statementRows() || !programRows())
        return;
    const LedgerRows& a = *statementRows();
    const LedgerRows& b = *programRows();
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QString left = i < a.size() ? a[i] : QStringLiteral("no row");
        const QString right = i < b.size() ? b[i] : QStringLiteral("no row");
        if (left != right) {
            verified(state, false,
                     "the household rows differ (" + std::to_string(a.size()) + " and " +
                         std::to_string(b.size()) + " rows); row " + std::to_string(i + 1) +
                         ": statement by statement \"" + left.toStdString() + "\", ledger \"" +
                         right.toStdString() + "\"");
            return;
        }
    }
}

void rebuildTimesheetHouseholdSingleStatements(benchmark::State& state) {
    guarded(state, [&] {
        BenchDatabase& table = timesheetTable();
        clearHouseholdMonth(table);
        for (auto _ : state)
            householdStatementByStatement(table.dm(), Month, Year);
        statementRows() = householdRowsOf(table.dm(), Month, Year);
        checkHouseholdRows(state);
        state.counters["rows"] = double(statementRows()->size());
    });
}
BENCHMARK(rebuildTimesheetHouseholdSingleStatements)->Unit(benchmark::kMillisecond)->Iterations(1);

void rebuildTimesheetHousehold(benchmark::State& state) {
    guarded(state, [&] {
        BenchDatabase& table = timesheetTable();
        TDataModule6& dm = table.dm();
        HoursLedger ledger(dm);
        clearHouseholdMonth(table);
        for (auto _ : state)
            ledger.rebuildHouseholdMonth(Month, Year);
        programRows() = householdRowsOf(dm, Month, Year);
        state.counters["rows"] = double(programRows()->size());
        // Run alone, it still compares with the statement-by-statement rows, built now; the
        // ledger's own rows are written back afterwards.
        if (!statementRows()) {
            clearHouseholdMonth(table);
            householdStatementByStatement(dm, Month, Year);
            statementRows() = householdRowsOf(dm, Month, Year);
            ledger.rebuildHouseholdMonth(Month, Year);
        }
        checkHouseholdRows(state);
    });
}
BENCHMARK(rebuildTimesheetHousehold)->Unit(benchmark::kMillisecond)->UseRealTime();

AddComparison household{{"household rebuild, 300 workers x 22 days of entries: ledger vs "
                         "statement by statement",
                         "rebuildTimesheetHouseholdSingleStatements", "rebuildTimesheetHousehold",
                         1.0 / 50}};

// One cell of a spreadsheet as a direct caller holds it: a number, or a text already in UTF-8,
// with its format as flags (1 text, 2 bold, 4 money with two decimals).
struct SheetCell {
    lxw_row_t row;
    lxw_col_t column;
    bool isNumber;
    double number;
    std::string utf8;
    int format;
};

// A spreadsheet's cells, read once from the rows, and the width of each column fitted to its
// longest text.
struct Sheet {
    int rows = 0;
    std::vector<SheetCell> cells;
    std::map<lxw_col_t, double> widths;
};

// Collects the cells of a sheet as its export writes them.
class SheetCells {
public:
    explicit SheetCells(int rows) { sheet_.rows = rows; }
    void text(int column, int row, const QString& value, int format) {
        if (value.isEmpty())
            return;
        sheet_.cells.push_back(
            {lxw_row_t(row - 1), lxw_col_t(column - 1), false, 0, value.toStdString(), format});
        fit(column, int(std::min<qsizetype>(value.size(), 100)));
    }
    void number(int column, int row, double value, int format) {
        sheet_.cells.push_back(
            {lxw_row_t(row - 1), lxw_col_t(column - 1), true, value, std::string(), format});
    }
    void number(int column, int row, const QVariant& value, int format) {
        if (!value.isNull())
            number(column, row, decimalOf<6>(value).toDouble(), format);
    }
    // The day numbers 1 to 31 from the given column on, bold.
    void days(int firstColumn) {
        for (int d = 1; d <= 31; ++d) {
            number(firstColumn + d - 1, 2, double(d), 2);
            fit(firstColumn + d - 1, int(QString::number(d).size()));
        }
    }
    Sheet done() {
        for (const auto& [column, width] : fitted_)
            sheet_.widths[column] = std::min(width + 2, 100);
        return std::move(sheet_);
    }

private:
    void fit(int column, int width) {
        int& widest = fitted_[lxw_col_t(column - 1)];
        widest = std::max(widest, width);
    }
    Sheet sheet_;
    std::map<lxw_col_t, int> fitted_;
};

// The general timesheet's cells: the heading, the day numbers and the totals' titles in bold,
// then per worker his name as text and his numbers.
Sheet generalSheet(Database& db) {
    DataSet rows(db, QStringLiteral("TabelSet"), timesheetStatement(TimesheetMode::General));
    bindMonth(rows, TimesheetMode::General, Month, Year);
    rows.open();
    SheetCells sheet(rows.recordCount());
    sheet.text(1, 1, monthNames().at(Month - 1) + QLatin1Char(' ') + QString::number(Year), 3);
    sheet.text(1, 2, QStringLiteral("Фамилия И.О."), 3);
    sheet.days(3);
    sheet.text(34, 2, QStringLiteral("Итого (ч.)"), 3);
    sheet.text(35, 2, QStringLiteral("Итого (р.)"), 3);
    for (int r = 0; r < rows.recordCount(); ++r) {
        const int line = r + 3;
        sheet.text(1, line, rows.value(r, QStringLiteral("fio")).toString(), 1);
        for (int d = 1; d <= 31; ++d)
            sheet.number(d + 2, line, rows.value(r, QStringLiteral("d%1").arg(d)), 0);
        sheet.number(34, line, rows.value(r, QStringLiteral("i_time")), 0);
        sheet.number(35, line, rows.value(r, QStringLiteral("f_price")), 4);
    }
    return sheet.done();
}

// Writes the cells with libxlsxwriter alone, as often as the benchmark runs: the formats, the
// cells, the widths, the frozen heading of two rows and the title.
void writeDirect(benchmark::State& state, const Sheet& sheet, const QString& title) {
    if (!verified(state, sheet.rows > 0, "the sheet has no rows"))
        return;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("direct.xlsx"));
    const std::string path = QFile::encodeName(file).toStdString();
    const std::string titleUtf8 = title.toStdString();
    for (auto _ : state) {
        lxw_workbook* workbook = workbook_new(path.c_str());
        lxw_worksheet* worksheet = workbook_add_worksheet(workbook, "Лист1");
        lxw_format* formats[8] = {};
        for (int f = 1; f < 8; ++f) {
            formats[f] = workbook_add_format(workbook);
            if (f & 1)
                format_set_num_format_index(formats[f], 49);
            if (f & 2)
                format_set_bold(formats[f]);
            if (f & 4)
                format_set_num_format(formats[f], "0.00");
        }
        for (const SheetCell& c : sheet.cells) {
            if (c.isNumber)
                worksheet_write_number(worksheet, c.row, c.column, c.number, formats[c.format]);
            else
                worksheet_write_string(worksheet, c.row, c.column, c.utf8.c_str(),
                                       formats[c.format]);
        }
        for (const auto& [column, width] : sheet.widths)
            worksheet_set_column(worksheet, column, column, width, nullptr);
        worksheet_freeze_panes(worksheet, 2, 0);
        lxw_doc_properties properties = {};
        properties.title = const_cast<char*>(titleUtf8.c_str());
        workbook_set_properties(workbook, &properties);
        if (!verified(state, workbook_close(workbook) == LXW_NO_ERROR && written(file),
                      "workbook_close wrote no file"))
            break;
        QFile::remove(file);
    }
    state.counters["cells"] = double(sheet.cells.size());
}

void writeTimesheetLibxlsxwriterDirect(benchmark::State& state) {
    guarded(state, [&] {
        writeDirect(state, generalSheet(timesheetTable().db()), QStringLiteral("Общий табель"));
    });
}
// Timed by the clock on the wall, as the export it is compared with; the median of five runs,
// since a few milliseconds of writing files vary from run to run.
BENCHMARK(writeTimesheetLibxlsxwriterDirect)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2)
    ->Repetitions(5);

// Times an export the way a screen runs it, into a folder of its own; each run must write its
// file whole.
void timeExport(benchmark::State& state,
                const std::function<ExportResult(SpreadsheetWriter&)>& write) {
    QTemporaryDir dir;
    qputenv("SDELKA_EXPORT_DIR", dir.path().toUtf8());
    qputenv("SDELKA_NO_OPEN", "1");
    SpreadsheetWriter writer;
    for (auto _ : state) {
        const ExportResult result = write(writer);
        if (!verified(state, result.started && result.errors.empty() && written(result.savedPath),
                      "the spreadsheet was not written"))
            break;
        QFile::remove(result.savedPath);
    }
}

void exportTimesheetSpreadsheet(benchmark::State& state) {
    guarded(state, [&] {
        // The screen writes the rows it shows; the direct writer has them at hand as well.
        const auto rows = openTimesheet(timesheetTable().db(), TimesheetMode::General, Month, Year);
        timeExport(state, [&](SpreadsheetWriter& writer) {
            return exportTimesheet(*rows, writer, TimesheetMode::General, Month, Year, {});
        });
    });
}
BENCHMARK(exportTimesheetSpreadsheet)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2)
    ->Repetitions(5);

AddComparison spreadsheet{{"spreadsheet of the general timesheet, 300 workers: export vs "
                           "libxlsxwriter direct",
                           "writeTimesheetLibxlsxwriterDirect", "exportTimesheetSpreadsheet", 1.5}};

} // namespace

// The month-end from the command line against the same export from the screen: the screen
// opens the timesheet and writes it; `sdelka export` also connects and puts the file in place.
namespace {

void exportGeneralFromScreen(benchmark::State& state) {
    guarded(state, [&] {
        Database& db = timesheetTable().db();
        timeExport(state, [&](SpreadsheetWriter& writer) {
            return exportTimesheet(*openTimesheet(db, TimesheetMode::General, Month, Year), writer,
                                   TimesheetMode::General, Month, Year, {});
        });
    });
}
BENCHMARK(exportGeneralFromScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

void exportGeneralFromCommand(benchmark::State& state) {
    guarded(state, [&] {
        timesheetTable();
        timeExportCommand(state, QStringLiteral("general"), QStringLiteral("bench_timesheets"),
                          QStringLiteral("xlsx"), Month, Year);
    });
}
BENCHMARK(exportGeneralFromCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

AddComparison commandLine{{"sdelka export of the general timesheet vs the screen's export, 300 "
                           "workers",
                           "exportGeneralFromScreen", "exportGeneralFromCommand", 1.5}};

} // namespace

// The timesheets by nomenclature group and the pay summary of the same month, against the bare
// grouped selects of their sums, and the grouped spreadsheet against libxlsxwriter direct.
namespace {

// The month's entries of a kind per group, worker and night kind, and the ledger's day sums of
// its household rows, each grouped once.
QString groupSumsStatement() {
    return QStringLiteral(
               "select h.id_nom, h.w_id, h.i_night, f.t, f.m, %1 from (select h.id_nom, h.w_id, "
               "h.i_night, %2 from accounts_dep.h_tabel h where h.year=:year and "
               "h.month=:month and h.i_type=:kind group by 1, 2, 3) h left join (select "
               "f.id_nom, f.id_p, f.i_night, sum(f.cnt) as t, sum(f.cnt*f.price) as m from "
               "accounts_dep.fatigue f where f.d_date>=:first and f.d_date<:next and "
               "f.id_o=:kind group by 1, 2, 3) f on f.id_nom=h.id_nom and f.id_p=h.w_id and "
               "f.i_night=h.i_night")
        .arg(dayColumns(QStringLiteral("h.")).join(QStringLiteral(", ")), daySums());
}

// The month's money per group and worker: the entries' and the positions' (by the group of the
// position's product), each grouped once.
const QString PaySumsStatement = QStringLiteral(
    "select x.id_nom, x.w, sum(x.m) from (select f.id_nom, f.id_p::int as w, "
    "sum(f.cnt*f.price) as m from accounts_dep.fatigue f where f.d_date>=:first and "
    "f.d_date<:next group by 1, 2 union all select g.id_class_item, s.w_id, "
    "sum((s.kol_vo-s.brak)*s.cena::numeric) from accounts_dep.smena s join "
    "cmn_gds_and_srv.gds_and_srv g on g.id=s.i_id where s.data>=:first and s.data<:next group "
    "by 1, 2) x group by 1, 2");

QSqlQuery monthQuery(Database& db, const QString& sql, int kind = 0) {
    QSqlQuery query(db.connection());
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!query.prepare(sql))
        throw std::runtime_error(query.lastError().text().toStdString());
    const MonthRange range = monthRange(Month, Year);
    query.bindValue(QStringLiteral(":first"), range.first);
    query.bindValue(QStringLiteral(":next"), range.next);
    if (sql.contains(QLatin1String(":year"))) {
        query.bindValue(QStringLiteral(":year"), Year);
        query.bindValue(QStringLiteral(":month"), Month);
        query.bindValue(QStringLiteral(":kind"), kind);
    }
    return query;
}

// A line's key: group, worker and night kind (-1 for none).
using LineKey = std::array<int, 3>;

// The exact sums of the baseline's rows by key: one money per row, and the hours and day sums
// where the rows have them.
struct KeyedSums {
    Money money;
    qint64 hours = 0;
    std::array<qint64, 31> days{};
};

std::map<LineKey, KeyedSums> keyedSums(const Rows& rows, bool withNight) {
    std::map<LineKey, KeyedSums> sums;
    for (const auto& row : rows) {
        KeyedSums& s = sums[{row[0].toInt(), row[1].toInt(), withNight ? row[2].toInt() : -1}];
        if (withNight) {
            s.hours = row[3].toLongLong();
            s.money = decimalOf<2>(row[4]);
            for (int d = 0; d < 31; ++d)
                s.days[std::size_t(d)] = row[std::size_t(5 + d)].toLongLong();
        } else {
            s.money = decimalOf<2>(row[2]);
        }
    }
    return sums;
}

// What a grouped screen must show: one line per key of the baseline with its sums.
std::optional<std::string> groupedDifference(const DataSet& set,
                                             const std::map<LineKey, KeyedSums>& expected,
                                             bool withNight) {
    if (set.recordCount() != int(expected.size()))
        return "the screen has " + std::to_string(set.recordCount()) + " lines for " +
               std::to_string(expected.size()) + " in the plain select";
    const QString worker = withNight ? QStringLiteral("id") : QStringLiteral("w_id");
    const QString money = withNight ? QStringLiteral("f_price") : QStringLiteral("sum_all");
    for (int r = 0; r < set.recordCount(); ++r) {
        const LineKey key{set.value(r, QStringLiteral("id_nom")).toInt(),
                          set.value(r, worker).toInt(),
                          withNight ? set.value(r, QStringLiteral("i_night")).toInt() : -1};
        const auto it = expected.find(key);
        const std::string who =
            "group " + std::to_string(key[0]) + ", worker " + std::to_string(key[1]) + ": ";
        if (it == expected.end())
            return who + "not in the plain select";
        if (set.decimal<2>(r, money) != it->second.money)
            return who + "money differs from the plain select's";
        if (!withNight)
            continue;
        std::array<qint64, 31> days{};
        for (int d = 0; d < 31; ++d)
            days[std::size_t(d)] = set.value(r, QStringLiteral("d%1").arg(d + 1)).toLongLong();
        if (set.value(r, QStringLiteral("i_time")).toLongLong() != it->second.hours ||
            days != it->second.days)
            return who + "hours differ from the plain select's";
    }
    return std::nullopt;
}

void selectGroupSums(benchmark::State& state) {
    guarded(state, [&] {
        QSqlQuery query =
            monthQuery(timesheetTable().db(), groupSumsStatement(), int(state.range(0)));
        Rows rows;
        for (auto _ : state) {
            rows = readSums(query);
            if (!verified(state, !rows.empty(), "the select of the sums read no rows"))
                break;
        }
        state.counters["rows"] = double(rows.size());
    });
}
BENCHMARK(selectGroupSums)->Arg(7777)->Arg(7778)->Unit(benchmark::kMillisecond)->UseRealTime();

void openGroupTimesheetBench(benchmark::State& state) {
    guarded(state, [&] {
        Database& db = timesheetTable().db();
        const auto kind = GroupTimesheetKind(state.range(0));
        DataSet set(db, QStringLiteral("TabelSet"), groupTimesheetStatement());
        bindGroupTimesheet(set, kind, Month, Year);
        for (auto _ : state) {
            set.reopen();
            if (!verified(state, readAll(set) > 0, "the timesheet is empty"))
                break;
        }
        QSqlQuery query = monthQuery(db, groupSumsStatement(), int(kind));
        const auto difference = groupedDifference(set, keyedSums(readSums(query), true), true);
        verified(state, !difference, difference.value_or(std::string()));
        state.counters["rows"] = set.recordCount();
    });
}
BENCHMARK(openGroupTimesheetBench)
    ->Name("openGroupTimesheet")
    ->Arg(7777)
    ->Arg(7778)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void selectPaySums(benchmark::State& state) {
    guarded(state, [&] {
        QSqlQuery query = monthQuery(timesheetTable().db(), PaySumsStatement);
        Rows rows;
        for (auto _ : state) {
            rows = readSums(query);
            if (!verified(state, !rows.empty(), "the select of the sums read no rows"))
                break;
        }
        state.counters["rows"] = double(rows.size());
    });
}
BENCHMARK(selectPaySums)->Unit(benchmark::kMillisecond)->UseRealTime();

void openPayrollSummaryBench(benchmark::State& state) {
    guarded(state, [&] {
        Database& db = timesheetTable().db();
        DataSet set(db, QStringLiteral("H_Tabel"), sql::H_Tabel_Pay);
        bindPayrollSummary(set, Month, Year);
        for (auto _ : state) {
            set.reopen();
            if (!verified(state, set.recordCount() > 0, "the summary is empty"))
                break;
        }
        QSqlQuery query = monthQuery(db, PaySumsStatement);
        const auto difference = groupedDifference(set, keyedSums(readSums(query), false), false);
        verified(state, !difference, difference.value_or(std::string()));
        state.counters["rows"] = set.recordCount();
    });
}
BENCHMARK(openPayrollSummaryBench)
    ->Name("openPayrollSummary")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

AddComparison openHouseholdByGroup{
    {"household works by group, 300 workers in 2 groups: opened vs the month's sums in one "
     "plain select",
     "selectGroupSums/7777", "openGroupTimesheet/7777", 3}};
AddComparison openAverageByGroup{
    {"average piecework by group, 300 workers: opened vs the month's sums in one plain select",
     "selectGroupSums/7778", "openGroupTimesheet/7778", 3}};
AddComparison openPayroll{{"pay summary by group, 300 workers, 2,000,000 positions: opened vs "
                           "the month's money in one plain select",
                           "selectPaySums", "openPayrollSummary", 3}};

// The household works by group as a direct caller writes them: the same cells, formats and
// column widths as the screen's spreadsheet.
Sheet householdByGroupSheet(const DataSet& rows) {
    SheetCells sheet(rows.recordCount());
    sheet.text(1, 1, monthNames().at(Month - 1) + QLatin1Char(' ') + QString::number(Year), 3);
    sheet.text(1, 2, QStringLiteral("ХОЗ. РАБОТЫ"), 3);
    sheet.text(2, 2, QStringLiteral("Фамилия И.О."), 3);
    sheet.days(4);
    sheet.text(35, 2, QStringLiteral("Итого (ч.)"), 3);
    sheet.text(36, 2, QStringLiteral("Итого (р.)"), 3);
    sheet.text(37, 2, QStringLiteral("Час (р.)"), 3);
    Money grand;
    int line = 3;
    const auto close = [&](int last) {
        sheet.text(2, line, QStringLiteral("ИТОГО:"), 3);
        const Money group = rows.decimal<2>(last, QStringLiteral("f_price_nom"));
        sheet.number(36, line++, group.toDouble(), 6);
        grand += group;
    };
    for (int r = 0; r < rows.recordCount(); ++r) {
        const bool opens = r == 0 || rows.value(r, QStringLiteral("id_nom")) !=
                                         rows.value(r - 1, QStringLiteral("id_nom"));
        if (opens) {
            if (r > 0)
                close(r - 1);
            sheet.text(1, line++, rows.value(r, QStringLiteral("s_nom")).toString().trimmed(), 3);
        }
        sheet.text(2, line, rows.value(r, QStringLiteral("fio")).toString().trimmed(), 1);
        sheet.text(3, line, rows.value(r, QStringLiteral("s_night")).toString(), 1);
        for (int d = 1; d <= 31; ++d)
            sheet.number(d + 3, line, rows.value(r, QStringLiteral("d%1").arg(d)), 0);
        sheet.number(35, line, rows.value(r, QStringLiteral("i_time")), 0);
        sheet.number(36, line, rows.value(r, QStringLiteral("f_price")), 4);
        sheet.number(37, line, rows.value(r, QStringLiteral("average_price")), 4);
        ++line;
    }
    close(rows.recordCount() - 1);
    sheet.text(1, line, QStringLiteral("ИТОГО:"), 3);
    sheet.number(36, line, grand.toDouble(), 6);
    return sheet.done();
}

void writeGroupedLibxlsxwriterDirect(benchmark::State& state) {
    guarded(state, [&] {
        const auto rows =
            openGroupTimesheet(timesheetTable().db(), GroupTimesheetKind::Household, Month, Year);
        writeDirect(state, householdByGroupSheet(*rows),
                    QStringLiteral("Табель по ном. гр. хоз. работы"));
    });
}
// Timed by the clock on the wall, as the export it is compared with; the median of five runs,
// since a few milliseconds of writing files vary from run to run.
BENCHMARK(writeGroupedLibxlsxwriterDirect)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2)
    ->Repetitions(5);

void exportGroupedSpreadsheet(benchmark::State& state) {
    guarded(state, [&] {
        const auto rows =
            openGroupTimesheet(timesheetTable().db(), GroupTimesheetKind::Household, Month, Year);
        timeExport(state, [&](SpreadsheetWriter& writer) {
            return exportGroupTimesheet(*rows, writer, GroupTimesheetKind::Household, Month, Year,
                                        {});
        });
    });
}
BENCHMARK(exportGroupedSpreadsheet)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2)
    ->Repetitions(5);

AddComparison groupedSpreadsheet{{"spreadsheet of the household works by group, 300 workers: "
                                  "export vs libxlsxwriter direct",
                                  "writeGroupedLibxlsxwriterDirect", "exportGroupedSpreadsheet",
                                  1.5}};

} // namespace
