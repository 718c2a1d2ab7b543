// The printed reports of the summary reports screen on a year of a 300-worker shop, about
// 2,000,000 positions and the year's household works and average piecework: each report's query
// against one plain grouped select of the bare sums behind its lines, its pages against its
// query, a PDF of a hundred pages and more, the screen's spreadsheet of the year, and `sdelka
// export` of a month's report against the same file written the screen's way.
#include "bench_checks.h"
#include "bench_data.h"
#include "comparisons.h"
#include "reports/report_builder.h"
#include "reports/report_forms.h"
#include "reports/report_output.h"
#include "reports/report_statements.h"
#include "reports/summary_reports.h"
#include "spreadsheet/spreadsheet_writer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace sdelka;
using namespace sdelka::bench;

namespace {

constexpr int Year = 2026;
constexpr int Month = 3;
constexpr int Workers = 300;
// Every worker's positions on each working day: over the 261 working days of the year the shop
// enters about two million.
constexpr int PositionsPerWorkerDay = 25;
// The group captions of the products besides the catalog's own "Мебель" (group 50).
const QStringList MoreGroups = {QStringLiteral("Окна"), QStringLiteral("Двери"),
                                QStringLiteral("Лестницы"), QStringLiteral("Кухни")};

const ReportPeriod Periods[] = {
    {QDate(Year, 1, 1), QDate(Year + 1, 1, 1)},
    {QDate(Year, Month, 1), QDate(Year, Month, 1).addMonths(1)},
};
const char* const PeriodNames[] = {"a year of about 2,000,000 positions",
                                   "a month of it, about 2,000,000 positions in the table"};
enum PeriodIndex { WholeYear = 0, OneMonth = 1 };

// The working days of the year as a sub-select: each day, its day of the year and its week.
QString yearDays() {
    return QStringLiteral("(select d::date, extract(doy from d)::int as doy, (d::date - "
                          "make_date(%1, 1, 1)) / 7 as week from generate_series(make_date(%1, 1, "
                          "1), make_date(%1, 12, 31), interval '1 day') d where extract(isodow "
                          "from d) < 6) days")
        .arg(Year);
}

int workingDays(const ReportPeriod& period) {
    int count = 0;
    for (QDate d = period.from; d < period.to; d = d.addDays(1))
        count += d.dayOfWeek() < 6 ? 1 : 0;
    return count;
}

// The catalog's 40 products spread over five groups, of four masses. Each working day a
// worker makes two products, which change every week, in one of his two operations (one
// finished, one blanks); the painting operation (8) is a primer or RAL 9005. On every fourth
// working day he also has a household-works and an average-piecework entry, some at night.
BenchDatabase& reportTable() {
    return benchDatabase(QStringLiteral("bench_reports"), [](BenchDatabase& b) {
        b.seedCatalog(Workers);
        QStringList groups;
        for (int g = 0; g < MoreGroups.size(); ++g)
            groups << QStringLiteral("(%1, 2, '%1', '%2', 0)").arg(51 + g).arg(MoreGroups[g]);
        b.exec(QStringLiteral("insert into cmn_classifier.item(id, id_level, s_code, s_caption, "
                              "b_excluded) values %1;"
                              "update cmn_gds_and_srv.gds_and_srv set id_class_item = 50 + id % "
                              "5, massa = 1 + (id % 4) * 0.25 where id <= 40")
                   .arg(groups.join(QStringLiteral(", "))));
        const QString year = yearDays();
        b.fillWithoutIndexes(QStringLiteral("accounts_dep.smena"), [&] {
            b.exec(QStringLiteral(
                       "insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, brak, data, "
                       "smena, color, time, vvod, ok, prize, id_doc, id_doc_item, f_gds_qty_use, "
                       "id_gds_use, id_cons_use) "
                       "select w, p, p * 10 + v, 0.5 * (1 + (p + v) % 7), 5 + j % 11, "
                       "(j % 7 = 0)::int, d, 1 + j % 4, case when v = 8 then case when j % 3 = 0 "
                       "then 9005 else 1 end else 0 end, 1 + j % 3, d, 'no', "
                       "case when v = 1 then 10 else 0 end, 0, 0, 0, 0, 0 "
                       "from %1, generate_series(1, %2) w, generate_series(0, %3) j, "
                       "lateral (select 1 + (w + week + 13 * (j % 2)) % 40 as p, case when "
                       "(j / 2) % 2 = 0 then 1 + w % 8 else 1 + (w + 3) % 8 end as v) pick "
                       "order by d, w, j")
                       .arg(year)
                       .arg(Workers)
                       .arg(PositionsPerWorkerDay - 1));
        });
        b.exec(QStringLiteral(
                   "insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, i_year, "
                   "i_smena, cnt, price, i_holiday, i_night) "
                   "select 50 + (w + doy) % 5, 7776 + n, w, d, extract(month from d), %2, 1, "
                   "1 + (w + n + doy) % 4, case when n = 1 then 120 else 150 end * case when "
                   "(w + n + doy) % 3 = 0 then 1.07 else 1 end, 0, ((w + n + doy) % 3 = 0)::int "
                   "from %1, generate_series(1, %3) w, generate_series(1, 2) n "
                   "where (w + doy) % 4 = 0 order by d, w, n")
                   .arg(year)
                   .arg(Year)
                   .arg(Workers));
        // Sets the rows' hint bits now rather than in the first timed run, and gives the planner
        // the statistics of every table, the small catalog ones too, as a database in use has
        // them.
        b.exec(QStringLiteral("vacuum analyze"));
        const int positions =
            b.dm().readInt(QStringLiteral("select count(*) as cnt from accounts_dep.smena"),
                           QStringLiteral("cnt"));
        const int expected = Workers * PositionsPerWorkerDay * workingDays(Periods[WholeYear]);
        if (positions != expected)
            throw std::runtime_error("the table holds " + std::to_string(positions) +
                                     " positions instead of " + std::to_string(expected));
    });
}

using Number = Fixed<6>;

// How a compared field of a report adds up to the sums of its key (a worker or a group):
// summed over the key's rows; the same on each of its rows and taken once; the same on each
// row of an inner section and taken once per section; the same on every row of the report,
// equal to the sum of the field over all keys of the plain select.
enum class Sum { Rows, Once, Section, All };

struct Compared {
    QString field;
    Sum how;
};

// A report as the screen prints it and what it must add up to. The plain select gives the bare
// sums behind the report's lines, each row under its key (a worker or a group), its columns
// named after the fields whose sums per key they add up to.
struct Report {
    const char* name;
    QString title;
    std::unique_ptr<PeriodReport> (*make)(Database&);
    QString key;
    std::vector<Compared> compared;
    QString plainSelect;
    // The sums the report's footer must print, in its formats.
    std::vector<std::pair<QString, report::Format>> footer;
};

template <class Form> std::unique_ptr<PeriodReport> make(Database& db) {
    return std::make_unique<Form>(db);
}

// Null under the name of each sum, for the half of a union that has no such sum.
QString nullsFor(const QStringList& sums) {
    QStringList nulls;
    for (const QString& sum : sums)
        nulls << QStringLiteral("null as ") + sum.section(QStringLiteral(" as "), -1);
    return nulls.join(QStringLiteral(", "));
}

// The bare sums behind the lines of a report by workers: each worker's positions summed by
// product, operation and colour, and his entries summed by `entriesBy`, one after the other.
QString perWorker(const QStringList& positionSums, const QStringList& entrySums,
                  const QString& entriesBy) {
    return QStringLiteral("select w_id, %1, %2 from accounts_dep.smena where data>=:first and "
                          "data<:next group by w_id, i_id, o_id, color union all select "
                          "id_p::int, %3, %4 from accounts_dep.fatigue where d_date>=:first and "
                          "d_date<:next group by %5")
        .arg(positionSums.join(QStringLiteral(", ")), nullsFor(entrySums), nullsFor(positionSums),
             entrySums.join(QStringLiteral(", ")), entriesBy);
}

// The bare sums behind the lines of a report by products: the positions summed by product,
// operation and colour (`kolvo` among the sums), each line then named by its product's group,
// with its mass.
QString perGroup(const QStringList& positionSums) {
    return QStringLiteral("select i.s_caption as nom, g.massa*s.kolvo as mass, s.* from (select "
                          "i_id, o_id, color, %1 from accounts_dep.smena where data>=:first and "
                          "data<:next group by i_id, o_id, color) s join "
                          "cmn_gds_and_srv.gds_and_srv g on g.id=s.i_id join "
                          "cmn_classifier.item i on i.id=g.id_class_item")
        .arg(positionSums.join(QStringLiteral(", ")));
}

const QString PieceMoney = QStringLiteral("sum((kol_vo-brak)*cena::numeric) as summa");

// An entry sum of one kind and, when given, of day (0) or night (1).
QString entrySum(const QString& what, const QString& name, int kind, int night = -1) {
    return QStringLiteral("sum(%1) filter (where id_o=%2%3) as %4")
        .arg(what)
        .arg(kind)
        .arg(night < 0 ? QString() : QStringLiteral(" and i_night=%1").arg(night), name);
}

const std::vector<Report>& reports() {
    using report::Format;
    static const std::vector<Report> list = [] {
        const QString money = QStringLiteral("cnt*price");
        const QString hours = QStringLiteral("cnt");
        QStringList detailEntries;
        for (const auto& [suffix, night] : {std::pair{"", 0}, std::pair{"_n", 1}}) {
            for (int kind : {7777, 7778}) {
                const QString name = QStringLiteral("f_sum%1").arg(kind % 10);
                detailEntries << entrySum(money, name + suffix, kind, night)
                              << entrySum(hours, name + QStringLiteral("h") + suffix, kind, night);
            }
        }
        detailEntries << entrySum(money, QStringLiteral("f_sum7_all"), 7777)
                      << entrySum(money, QStringLiteral("f_sum8_all"), 7778);
        return std::vector<Report>{
            {"by workers",
             QStringLiteral("Отчет по рабочим"),
             make<TForm16>,
             QStringLiteral("w_id"),
             {{QStringLiteral("kolvo"), Sum::Rows},
              {QStringLiteral("summa"), Sum::Rows},
              {QStringLiteral("f_sum7"), Sum::Section},
              {QStringLiteral("f_sum8"), Sum::Section},
              {QStringLiteral("f_sum78"), Sum::Once},
              {QStringLiteral("f_sum7_all"), Sum::All},
              {QStringLiteral("f_sum8_all"), Sum::All}},
             perWorker({QStringLiteral("sum(kol_vo-brak) as kolvo"), PieceMoney},
                       {entrySum(money, QStringLiteral("f_sum7"), 7777),
                        entrySum(money, QStringLiteral("f_sum8"), 7778),
                        QStringLiteral("sum(cnt*price) as f_sum78"),
                        entrySum(money, QStringLiteral("f_sum7_all"), 7777),
                        entrySum(money, QStringLiteral("f_sum8_all"), 7778)},
                       QStringLiteral("id_p, id_nom")),
             {{QStringLiteral("summa"), Format::Two}, {QStringLiteral("f_sum7_all"), Format::Two}}},
            {"by products",
             QStringLiteral("Отчет по продукции"),
             make<TForm17>,
             QStringLiteral("nom"),
             {{QStringLiteral("kolvo"), Sum::Rows}, {QStringLiteral("mass"), Sum::Rows}},
             perGroup({QStringLiteral("sum(kol_vo-brak) as kolvo")}),
             {{QStringLiteral("kolvo"), Format::Default}, {QStringLiteral("mass"), Format::Whole}}},
            {"detailed by workers",
             QStringLiteral("Детальный отчет по рабочим"),
             make<TForm20>,
             QStringLiteral("w_id"),
             {{QStringLiteral("sum_time"), Sum::Rows},
              {QStringLiteral("kolvo"), Sum::Rows},
              {QStringLiteral("brk"), Sum::Rows},
              {QStringLiteral("summa"), Sum::Rows},
              {QStringLiteral("f_sum7"), Sum::Once},
              {QStringLiteral("f_sum7h"), Sum::Once},
              {QStringLiteral("f_sum8"), Sum::Once},
              {QStringLiteral("f_sum8h"), Sum::Once},
              {QStringLiteral("f_sum7_n"), Sum::Once},
              {QStringLiteral("f_sum7h_n"), Sum::Once},
              {QStringLiteral("f_sum8_n"), Sum::Once},
              {QStringLiteral("f_sum8h_n"), Sum::Once},
              {QStringLiteral("f_sum7_all"), Sum::All},
              {QStringLiteral("f_sum8_all"), Sum::All}},
             perWorker({QStringLiteral("sum(time) as sum_time"),
                        QStringLiteral("sum(kol_vo) as kolvo"), QStringLiteral("sum(brak) as brk"),
                        PieceMoney},
                       detailEntries, QStringLiteral("id_p")),
             {{QStringLiteral("kolvo"), Format::Two}, {QStringLiteral("summa"), Format::Two}}},
            {"detailed by products",
             QStringLiteral("Детальный отчет по продукции"),
             make<TForm21>,
             QStringLiteral("nom"),
             {{QStringLiteral("kolvo"), Sum::Rows},
              {QStringLiteral("brk"), Sum::Rows},
              {QStringLiteral("summa"), Sum::Rows},
              {QStringLiteral("mass"), Sum::Rows}},
             perGroup({QStringLiteral("sum(kol_vo) as kolvo"), QStringLiteral("sum(brak) as brk"),
                       PieceMoney}),
             {{QStringLiteral("brk"), Format::Default},
              {QStringLiteral("mass"), Format::Two},
              {QStringLiteral("kolvo"), Format::Default},
              {QStringLiteral("summa"), Format::Two}}},
        };
    }();
    return list;
}
enum ReportIndex { ByWorkers = 0, ByProducts = 1, DetailByWorkers = 2, DetailByProducts = 3 };

// The reports and periods measured: the four over the year, the detailed one by workers over
// the month.
struct Case {
    int report;
    int period;
};
const Case Cases[] = {{ByWorkers, WholeYear},
                      {ByProducts, WholeYear},
                      {DetailByWorkers, WholeYear},
                      {DetailByProducts, WholeYear},
                      {DetailByWorkers, OneMonth}};

void addCases(benchmark::internal::Benchmark* b) {
    for (const Case& c : Cases)
        b->Args({c.report, c.period});
}

// What a report adds up to: per key the compared fields, and the report-wide ones.
struct Sums {
    std::map<QString, std::map<QString, Number>> byKey;
    std::map<QString, Number> whole;
};

using Rows = std::vector<std::vector<QVariant>>;

QSqlQuery plainQuery(Database& db, const Report& r, const ReportPeriod& period) {
    QSqlQuery query(db.connection());
    query.setForwardOnly(true);
    // Numeric sums come as the server's exact text, as the program reads them.
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!query.prepare(r.plainSelect))
        throw std::runtime_error(query.lastError().text().toStdString());
    query.bindValue(QStringLiteral(":first"), period.from);
    query.bindValue(QStringLiteral(":next"), period.to);
    return query;
}

// Runs the plain select and holds its rows as they came, with its column names.
Rows readPlain(QSqlQuery& query, QStringList& columns) {
    if (!query.exec())
        throw std::runtime_error(query.lastError().text().toStdString());
    const QSqlRecord record = query.record();
    columns.clear();
    for (int c = 0; c < record.count(); ++c)
        columns << record.fieldName(c);
    Rows rows;
    while (query.next()) {
        std::vector<QVariant> row(static_cast<std::size_t>(record.count()));
        for (int c = 0; c < record.count(); ++c)
            row[std::size_t(c)] = query.value(c);
        rows.push_back(std::move(row));
    }
    return rows;
}

Sums plainSums(const Report& r, const QStringList& columns, const Rows& rows) {
    const auto column = [&](const QString& name) {
        const qsizetype c = columns.indexOf(name);
        if (c < 0)
            throw std::runtime_error("the plain select has no column " + name.toStdString());
        return std::size_t(c);
    };
    Sums sums;
    for (const auto& row : rows) {
        auto& key = sums.byKey[row[column(r.key)].toString()];
        for (const Compared& c : r.compared) {
            const Number value = decimalOf<6>(row[column(c.field)]);
            (c.how == Sum::All ? sums.whole[c.field] : key[c.field]) += value;
        }
    }
    return sums;
}

// The plain select's sums of a report and period, selected once.
const Sums& expectedSums(int report, int period) {
    static std::map<std::pair<int, int>, Sums> known;
    const auto at = std::make_pair(report, period);
    auto it = known.find(at);
    if (it == known.end()) {
        const Report& r = reports().at(std::size_t(report));
        QSqlQuery query = plainQuery(reportTable().db(), r, Periods[period]);
        QStringList columns;
        const Rows rows = readPlain(query, columns);
        it = known.emplace(at, plainSums(r, columns, rows)).first;
    }
    return it->second;
}

Sums reportSums(const Report& r, const DataSet& rows, const QString& section) {
    Sums sums;
    for (int row = 0; row < rows.recordCount(); ++row) {
        const QVariant key = rows.value(row, r.key);
        const bool newKey = row == 0 || key != rows.value(row - 1, r.key);
        const bool newSection = newKey || rows.value(row, section) != rows.value(row - 1, section);
        auto& keySums = sums.byKey[key.toString()];
        for (const Compared& c : r.compared) {
            const Number value = rows.decimal<6>(row, c.field);
            switch (c.how) {
            case Sum::Rows:
                keySums[c.field] += value;
                break;
            case Sum::Once:
                if (newKey)
                    keySums[c.field] = value;
                break;
            case Sum::Section:
                if (newSection)
                    keySums[c.field] += value;
                break;
            case Sum::All:
                if (row == 0)
                    sums.whole[c.field] = value;
                break;
            }
        }
    }
    return sums;
}

std::string text(const Number& n) {
    return n.toDatabase().toStdString();
}

// The first sum in which the report differs from the plain select.
std::optional<std::string> sumsDifference(const Sums& report, const Sums& expected) {
    if (report.byKey.size() != expected.byKey.size())
        return "the report has " + std::to_string(report.byKey.size()) +
               " keys, the plain select " + std::to_string(expected.byKey.size());
    for (const auto& [key, fields] : expected.byKey) {
        const auto found = report.byKey.find(key);
        if (found == report.byKey.end())
            return key.toStdString() + " is not in the report";
        for (const auto& [field, value] : fields) {
            const Number got = found->second.at(field);
            if (got != value)
                return key.toStdString() + ": " + field.toStdString() + " is " + text(got) +
                       " in the report, " + text(value) + " in the plain select";
        }
    }
    for (const auto& [field, value] : expected.whole) {
        const auto found = report.whole.find(field);
        const Number got = found == report.whole.end() ? Number() : found->second;
        if (got != value)
            return field.toStdString() + " is " + text(got) + " in the report, " + text(value) +
                   " in the plain select";
    }
    return std::nullopt;
}

// A field's sum over all keys of the plain select, or its report-wide value.
Number total(const Sums& sums, const QString& field) {
    if (const auto it = sums.whole.find(field); it != sums.whole.end())
        return it->second;
    Number sum;
    for (const auto& [key, fields] : sums.byKey)
        sum += fields.at(field);
    return sum;
}

// The report's footer on its last page prints the totals of the plain select.
std::optional<std::string> footerDifference(const std::vector<report::Page>& pages, const Report& r,
                                            const Sums& expected) {
    if (pages.empty())
        return "no pages";
    QStringList printed;
    for (const report::BuiltBand& band : pages.back().bands) {
        if (band.kind == report::BandKind::ReportFooter)
            printed << band.texts();
    }
    for (const auto& [field, format] : r.footer) {
        const QString sum = report::formatNumber(total(expected, field), format);
        if (!printed.contains(sum))
            return "the report's footer (" + printed.join(QStringLiteral(" | ")).toStdString() +
                   ") lacks the total " + field.toStdString() + " " + sum.toStdString();
    }
    return std::nullopt;
}

// Reads every field of every row, as a caller going through the whole report does; the count
// of fields that hold a value.
int readAll(const DataSet& set) {
    int columns = 0;
    while (set.recordCount() > 0 && set.value(0, columns).isValid())
        ++columns;
    int filled = 0;
    for (int r = 0; r < set.recordCount(); ++r) {
        for (int c = 0; c < columns; ++c)
            filled += set.value(r, c).isNull() ? 0 : 1;
    }
    return filled;
}

// A report of a case with its period set and its title as the screen gives it.
std::unique_ptr<PeriodReport> reportOf(int report, int period) {
    const Report& r = reports().at(std::size_t(report));
    auto form = r.make(reportTable().db());
    form->setPeriod(Periods[period].from.startOfDay(), Periods[period].to.startOfDay());
    form->title = periodTitle(r.title, Periods[period]);
    return form;
}

void checkReportSums(benchmark::State& state, const PeriodReport& form, int report, int period) {
    const Report& r = reports().at(std::size_t(report));
    const auto difference = sumsDifference(reportSums(r, form.query, form.layout().sections.back()),
                                           expectedSums(report, period));
    verified(state, !difference, difference.value_or(std::string()));
}

void reportPlainSelect(benchmark::State& state) {
    guarded(state, [&] {
        const int report = int(state.range(0));
        const int period = int(state.range(1));
        const Report& r = reports().at(std::size_t(report));
        QSqlQuery query = plainQuery(reportTable().db(), r, Periods[period]);
        QStringList columns;
        Rows rows;
        for (auto _ : state) {
            rows = readPlain(query, columns);
            if (!verified(state, !rows.empty(), "the plain select read no rows"))
                break;
        }
        const Sums sums = plainSums(r, columns, rows);
        verified(state, !total(sums, r.compared.front().field).isZero(),
                 "the plain select's " + r.compared.front().field.toStdString() + " are zero");
        state.counters["rows"] = double(rows.size());
    });
}
BENCHMARK(reportPlainSelect)->Apply(addCases)->Unit(benchmark::kMillisecond)->UseRealTime();

void reportQuery(benchmark::State& state) {
    guarded(state, [&] {
        const int report = int(state.range(0));
        const int period = int(state.range(1));
        const auto form = reportOf(report, period);
        for (auto _ : state) {
            form->query.reopen();
            if (!verified(state, readAll(form->query) > 0, "the report's query read no rows"))
                break;
        }
        checkReportSums(state, *form, report, period);
        state.counters["rows"] = form->query.recordCount();
    });
}
BENCHMARK(reportQuery)->Apply(addCases)->Unit(benchmark::kMillisecond)->UseRealTime();

void reportPages(benchmark::State& state) {
    guarded(state, [&] {
        const int report = int(state.range(0));
        const int period = int(state.range(1));
        const auto form = reportOf(report, period);
        form->query.open();
        std::vector<report::Page> pages;
        for (auto _ : state) {
            pages = form->build();
            if (!verified(state, form->query.recordCount() > 0 && !pages.empty(),
                          "the report has no rows"))
                break;
        }
        const auto difference = footerDifference(pages, reports().at(std::size_t(report)),
                                                 expectedSums(report, period));
        verified(state, !difference, difference.value_or(std::string()));
        state.counters["pages"] = double(pages.size());
    });
}
BENCHMARK(reportPages)->Apply(addCases)->Unit(benchmark::kMillisecond)->UseRealTime();

// Two lines per case: the query against the plain select, the pages against the query.
[[maybe_unused]] const bool caseLines = [] {
    for (const Case& c : Cases) {
        const std::string args = QStringLiteral("/%1/%2").arg(c.report).arg(c.period).toStdString();
        const std::string what = std::string("report ") + reports()[std::size_t(c.report)].name +
                                 ", 300 workers, " + PeriodNames[c.period];
        comparisons().push_back({what + ": query vs the plain select of its sums",
                                 "reportPlainSelect" + args, "reportQuery" + args, 3});
        comparisons().push_back(
            {what + ": pages built vs the query", "reportQuery" + args, "reportPages" + args, 1});
    }
    return true;
}();

// The report by workers of the year as a PDF file: its pages built and written. Counts the
// pages and the time of the report's query (opened and every field read) it was built from.
void reportPdf(benchmark::State& state) {
    guarded(state, [&] {
        const auto form = reportOf(ByWorkers, WholeYear);
        QElapsedTimer query;
        query.start();
        form->query.open();
        readAll(form->query);
        state.counters["query_ms"] = double(query.nsecsElapsed()) / 1e6;
        checkReportSums(state, *form, ByWorkers, WholeYear);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("workers.pdf"));
        std::vector<report::Page> pages;
        for (auto _ : state) {
            pages = form->build();
            const bool pdf = report::writePdf(pages, form->layout().landscape, file).isEmpty();
            if (!verified(state, pdf && written(file), "the PDF was not written") ||
                !verified(state, pages.size() >= 100,
                          "the PDF has " + std::to_string(pages.size()) + " pages, not 100"))
                break;
            QFile::remove(file);
        }
        const auto difference =
            footerDifference(pages, reports()[ByWorkers], expectedSums(ByWorkers, WholeYear));
        verified(state, !difference, difference.value_or(std::string()));
        state.counters["pages"] = double(pages.size());
    });
}
BENCHMARK(reportPdf)->Unit(benchmark::kMillisecond)->UseRealTime();

AddComparison pdf{
    {"PDF of the report by workers, a year of about 2,000,000 positions (100 pages and "
     "more): pages built and written vs the report's query",
     "reportQuery/0/0", "reportPdf", 2}};

// The spreadsheet of the summary reports screen: the year's output of every kind.
void exportOutputSpreadsheet(benchmark::State& state) {
    guarded(state, [&] {
        Database& db = reportTable().db();
        const ReportPeriod& year = Periods[WholeYear];
        // The statement the spreadsheet is written from gives the sums of the plain select.
        DataSet output(db, QStringLiteral("XLS_Rep"), sql::XLS_Rep);
        output.setParam(QStringLiteral("data1"), year.from.startOfDay());
        output.setParam(QStringLiteral("data2"), year.to.startOfDay());
        output.open();
        const Report& products = reports()[ByProducts];
        const auto difference = sumsDifference(reportSums(products, output, products.key),
                                               expectedSums(ByProducts, WholeYear));
        if (!verified(state, !difference, "the spreadsheet's rows: " + difference.value_or("")))
            return;
        QTemporaryDir dir;
        qputenv("SDELKA_EXPORT_DIR", dir.path().toUtf8());
        qputenv("SDELKA_NO_OPEN", "1");
        SpreadsheetWriter writer;
        for (auto _ : state) {
            int done = 0;
            int total = 0;
            const ExportResult result =
                exportOutput(db, writer, year, OutputKind::All, [&](int d, int t) {
                    done = d;
                    total = t;
                });
            if (!verified(state,
                          result.started && result.errors.empty() && written(result.savedPath),
                          "the spreadsheet was not written") ||
                !verified(state, total == output.recordCount() && done == total && total > 0,
                          "the spreadsheet has " + std::to_string(done) + " of " +
                              std::to_string(output.recordCount()) + " rows"))
                break;
            QFile::remove(result.savedPath);
        }
        state.counters["rows"] = output.recordCount();
    });
}
BENCHMARK(exportOutputSpreadsheet)->Unit(benchmark::kMillisecond)->UseRealTime();

AddComparison spreadsheet{
    {"spreadsheet of the summary reports, a year of about 2,000,000 positions, "
     "every kind: export vs the plain select of its sums",
     "reportPlainSelect/1/0", "exportOutputSpreadsheet", 3}};

// The month's detailed report by workers as a PDF: from the command line, which also connects
// and puts the file in place, and the screen's way: the report loaded as its button loads it,
// its pages built and written.
void exportWorkersDetailFromScreen(benchmark::State& state) {
    guarded(state, [&] {
        const ReportPeriod& month = Periods[OneMonth];
        const Report& r = reports()[DetailByWorkers];
        const auto form = r.make(reportTable().db());
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("detail.pdf"));
        std::size_t pages = 0;
        for (auto _ : state) {
            form->load(month, OutputKind::All, r.title);
            const std::vector<report::Page> built = form->build();
            pages = built.size();
            if (!verified(state,
                          report::writePdf(built, form->layout().landscape, file).isEmpty() &&
                              written(file) && form->query.recordCount() > 0,
                          "the screen wrote no PDF"))
                break;
            QFile::remove(file);
        }
        state.counters["pages"] = double(pages);
    });
}
BENCHMARK(exportWorkersDetailFromScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

void exportWorkersDetailFromCommand(benchmark::State& state) {
    guarded(state, [&] {
        reportTable();
        timeExportCommand(state, QStringLiteral("workers-detail"), QStringLiteral("bench_reports"),
                          QStringLiteral("pdf"), Month, Year);
    });
}
BENCHMARK(exportWorkersDetailFromCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

AddComparison commandLine{{"sdelka export of the detailed report by workers (PDF) vs the "
                           "screen's way, a month of 300 workers",
                           "exportWorkersDetailFromScreen", "exportWorkersDetailFromCommand", 1.5}};

} // namespace
