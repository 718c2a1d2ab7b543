/*
 * Seeds the shared report benchmark table and defines the four summary reports measured on it,
 * with a way to check each loaded report against one plain grouped select. reportTable fills the
 * catalog, a year of positions and the household and average-piecework entries, then throws if the
 * position count is not workers × 25 × working days. Each entry of reports() holds a form maker, a
 * key, the compared fields with their Sum rule, the plain select and the footer totals.
 * expectedSums runs a report's plain select through plainQuery, readPlain and plainSums once per
 * report and period and keeps the result. reportSums folds the report's own rows by the same
 * rules, and sumsDifference and footerDifference name the first disagreement.
 */
#include "report_data.h"

#include "bench_checks.h"
#include "reports/report_layout.h"

#include <QSqlError>
#include <QSqlRecord>

#include <stdexcept>

namespace sdelka::bench::report_data {

namespace {

// Every worker's positions on each working day: over the 261 working days of the year the shop
// enters about two million.
constexpr int PositionsPerWorkerDay = 25;
// The group captions of the products besides the catalog's own "Мебель" (group 50).
const QStringList MoreGroups = {QStringLiteral("Окна"), QStringLiteral("Двери"),
                                QStringLiteral("Лестницы"), QStringLiteral("Кухни")};

// The working days of the year as a sub-select: each day, its day of the year and its week.
QString yearDays() {
    // Only weekdays are kept, since isodow below 6 drops Saturday and Sunday. week is the day's
    // distance from the first of the year divided by 7 in integer arithmetic, so days 0–6 are week
    // 0 and days 7–13 are week 1. arg fills every %1 with Year.
    return QStringLiteral("(select d::date, extract(doy from d)::int as doy, (d::date - "
                          "make_date(%1, 1, 1)) / 7 as week from generate_series(make_date(%1, 1, "
                          "1), make_date(%1, 12, 31), interval '1 day') d where extract(isodow "
                          "from d) < 6) days")
        .arg(Year);
}

// Counts Monday to Friday in the half-open range [from, to), the same rule yearDays uses. For the
// whole-year period it must equal the days the seeding generated, because the count check in
// reportTable multiplies by it.
int workingDays(const ReportPeriod& period) {
    int count = 0;
    for (QDate d = period.from; d < period.to; d = d.addDays(1))
        count += d.dayOfWeek() < 6 ? 1 : 0;
    return count;
}

// Gives each report a plain function pointer that builds its form over a database, the shape
// Report::make needs.
template <class Form> std::unique_ptr<PeriodReport> make(Database& db) {
    return std::make_unique<Form>(db);
}

// Null under the name of each sum, for the half of a union that has no such sum.
QString nullsFor(const QStringList& sums) {
    QStringList nulls;
    // section(" as ", -1) keeps the alias after the last " as ", so "sum(kol_vo-brak) as kolvo"
    // becomes "null as kolvo". Both halves of the union then have the same columns in the same
    // order.
    for (const QString& sum : sums)
        nulls << QStringLiteral("null as ") + sum.section(QStringLiteral(" as "), -1);
    return nulls.join(QStringLiteral(", "));
}

// The bare sums behind the lines of a report by workers: each worker's positions summed by
// product, operation and colour, and his entries summed by `entriesBy`, one after the other.
QString perWorker(const QStringList& positionSums, const QStringList& entrySums,
                  const QString& entriesBy) {
    // The first half groups positions by worker, product, operation and colour and puts nulls in
    // the entry columns. The second half groups entries by entriesBy and puts nulls in the
    // position columns, with id_p cast to int so it lines up with w_id. Both halves share the
    // half-open :first/:next bounds, and plainSums adds the pieces up per worker.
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
    // mass is the product's massa times the summed kolvo, so positionSums must contain a sum named
    // kolvo. Each row is keyed by the caption of the product's class item (nom), and s.* carries
    // the grouping columns and the sums along.
    return QStringLiteral("select i.s_caption as nom, g.massa*s.kolvo as mass, s.* from (select "
                          "i_id, o_id, color, %1 from accounts_dep.smena where data>=:first and "
                          "data<:next group by i_id, o_id, color) s join "
                          "cmn_gds_and_srv.gds_and_srv g on g.id=s.i_id join "
                          "cmn_classifier.item i on i.id=g.id_class_item")
        .arg(positionSums.join(QStringLiteral(", ")));
}

// Rejects are not paid: 10 pieces with 1 reject at 0.5 give 4.5. cena is cast to numeric so the
// sum is exact.
const QString PieceMoney = QStringLiteral("sum((kol_vo-brak)*cena::numeric) as summa");

// An entry sum of one kind and, when given, of day (0) or night (1).
QString entrySum(const QString& what, const QString& name, int kind, int night = -1) {
    // entrySum("cnt*price", "f_sum7_n", 7777, 1) gives "sum(cnt*price) filter (where id_o=7777 and
    // i_night=1) as f_sum7_n". With night left at -1 the i_night condition is omitted, so day and
    // night entries both count.
    return QStringLiteral("sum(%1) filter (where id_o=%2%3) as %4")
        .arg(what)
        .arg(kind)
        .arg(night < 0 ? QString() : QStringLiteral(" and i_night=%1").arg(night), name);
}

} // namespace

// The catalog's 40 products spread over five groups, of four masses. Each working day a
// worker makes two products, which change every week, in one of his two operations (one
// finished, one blanks); the painting operation (8) is a primer or RAL 9005. On every fourth
// working day he also has a household-works and an average-piecework entry, some at night.
BenchDatabase& reportTable() {
    return benchDatabase(QStringLiteral("bench_reports"), [](BenchDatabase& b) {
        b.seedCatalog(Workers);
        QStringList groups;
        // Adds groups 51 to 54 after the catalog's group 50. The update then spreads products 1–40
        // over groups 50 + id % 5 and over masses 1, 1.25, 1.5 and 1.75 by id % 4.
        for (int g = 0; g < MoreGroups.size(); ++g)
            groups << QStringLiteral("(%1, 2, '%1', '%2', 0)").arg(51 + g).arg(MoreGroups[g]);
        b.exec(QStringLiteral("insert into cmn_classifier.item(id, id_level, s_code, s_caption, "
                              "b_excluded) values %1;"
                              "update cmn_gds_and_srv.gds_and_srv set id_class_item = 50 + id % "
                              "5, massa = 1 + (id % 4) * 0.25 where id <= 40")
                   .arg(groups.join(QStringLiteral(", "))));
        const QString year = yearDays();
        b.fillWithoutIndexes(QStringLiteral("accounts_dep.smena"), [&] {
            // Each working day, worker w and j from 0 to 24 give one position. Example: w=1 in
            // week 0 makes product 2 for even j and product 15 for odd j (13 apart), and takes
            // operation 22 while (j/2) is even. Every seventh j has one reject, and only variant 1
            // gets a prize of 10. Ordering by day and worker writes the rows in date order.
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
        // A worker has entries on a day only when (w + doy) % 4 is 0, one for each n in 1..2,
        // giving id_o 7777 and 7778. Example: w=3, doy=5 passes; for n=1, 3+1+5=9 is divisible by
        // 3, so it is a night entry priced 120 × 1.07 = 128.40, with cnt 1 + 9 % 4 = 2 and id_nom
        // 53.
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
        // This is 300 × 25 × the year's working days. Any mismatch throws before a benchmark can
        // use the table.
        const int expected = Workers * PositionsPerWorkerDay * workingDays(Periods[WholeYear]);
        if (positions != expected)
            throw std::runtime_error("the table holds " + std::to_string(positions) +
                                     " positions instead of " + std::to_string(expected));
    });
}

const std::vector<Report>& reports() {
    using report::Format;
    // Built once by an immediately invoked lambda in a function-local static, so every call
    // returns the same vector.
    static const std::vector<Report> list = [] {
        const QString money = QStringLiteral("cnt*price");
        const QString hours = QStringLiteral("cnt");
        QStringList detailEntries;
        // Builds eight detailed entry sums: money and hours for each of kinds 7777 and 7778, by
        // day (no suffix, i_night 0) and by night (_n, i_night 1). For example, kind 7778 at night
        // gives f_sum8_n and f_sum8h_n, because kind % 10 turns 7778 into 8.
        for (const auto& [suffix, night] : {std::pair{"", 0}, std::pair{"_n", 1}}) {
            for (int kind : {7777, 7778}) {
                const QString name = QStringLiteral("f_sum%1").arg(kind % 10);
                detailEntries << entrySum(money, name + suffix, kind, night)
                              << entrySum(hours, name + QStringLiteral("h") + suffix, kind, night);
            }
        }
        // The _all sums have no night filter, so each covers all entries of its kind in the
        // period.
        detailEntries << entrySum(money, QStringLiteral("f_sum7_all"), 7777)
                      << entrySum(money, QStringLiteral("f_sum8_all"), 7778);
        // The report by workers groups its entries by id_p and id_nom, so f_sum7 and f_sum8 are
        // compared once per inner section and f_sum78 once per worker. The _all sums are compared
        // report-wide.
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

// Prepares a fresh query on the driver connection of db on each call and throws with the driver's
// error text when the select does not prepare. Rows are read once, in order, so a forward-only
// query is enough.
QSqlQuery plainQuery(Database& db, const Report& r, const ReportPeriod& period) {
    QSqlQuery query(driverConnection(db));
    query.setForwardOnly(true);
    // Numeric sums come as the server's exact text, as the program reads them.
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!query.prepare(r.plainSelect))
        throw std::runtime_error(query.lastError().text().toStdString());
    // :first is inclusive and :next exclusive, as the plain selects compare them.
    query.bindValue(QStringLiteral(":first"), period.from);
    query.bindValue(QStringLiteral(":next"), period.to);
    return query;
}

// Throws with the driver's error text when the select fails. columns is cleared and then taken
// from the result record before the first row, so it is filled even when no row comes back and is
// never appended to a reused list.
Rows readPlain(QSqlQuery& query, QStringList& columns) {
    if (!query.exec())
        throw std::runtime_error(query.lastError().text().toStdString());
    const QSqlRecord record = query.record();
    columns.clear();
    for (int c = 0; c < record.count(); ++c)
        columns << record.fieldName(c);
    Rows rows;
    while (query.next()) {
        // Each row's values are copied into the vector before next() moves the forward-only query
        // on.
        std::vector<QVariant> row(static_cast<std::size_t>(record.count()));
        for (int c = 0; c < record.count(); ++c)
            row[std::size_t(c)] = query.value(c);
        rows.push_back(std::move(row));
    }
    return rows;
}

Sums plainSums(const Report& r, const QStringList& columns, const Rows& rows) {
    // Looks a column up by name, and throws when a report's key or compared field is missing from
    // the plain select.
    const auto column = [&](const QString& name) {
        const qsizetype c = columns.indexOf(name);
        if (c < 0)
            throw std::runtime_error("the plain select has no column " + name.toStdString());
        return std::size_t(c);
    };
    Sums sums;
    for (const auto& row : rows) {
        // operator[] creates the key's map at its first row, so each key of the select gets an
        // entry.
        auto& key = sums.byKey[row[column(r.key)].toString()];
        for (const Compared& c : r.compared) {
            // Sum::All fields go to the report-wide map and every other rule goes to the key's
            // map. The plain select holds bare pieces, so every rule adds here; Once and Section
            // differ only on the report's side.
            const Number value = decimalOf<6>(row[column(c.field)]);
            (c.how == Sum::All ? sums.whole[c.field] : key[c.field]) += value;
        }
    }
    return sums;
}

// The plain select's sums of a report and period, selected once.
const Sums& expectedSums(int report, int period) {
    // The cache is keyed by (report, period). std::map never moves its values, so references
    // already returned stay valid as new pairs are added.
    static std::map<std::pair<int, int>, Sums> known;
    const auto at = std::make_pair(report, period);
    auto it = known.find(at);
    if (it == known.end()) {
        const Report& r = reports().at(std::size_t(report));
        // Only the first call for a pair runs the plain select on the shared table.
        QSqlQuery query = plainQuery(reportTable().db(), r, Periods[period]);
        QStringList columns;
        const Rows rows = readPlain(query, columns);
        it = known.emplace(at, plainSums(r, columns, rows)).first;
    }
    return it->second;
}

// Rows of one key must be adjacent, because newKey compares a row only with the one before it. A
// key that came back later would overwrite its Once values.
Sums reportSums(const Report& r, const DataSet& rows, const QString& section) {
    Sums sums;
    for (int row = 0; row < rows.recordCount(); ++row) {
        const QVariant key = rows.value(row, r.key);
        const bool newKey = row == 0 || key != rows.value(row - 1, r.key);
        // newKey is true at row 0, so the || never reads row -1.
        const bool newSection = newKey || rows.value(row, section) != rows.value(row - 1, section);
        auto& keySums = sums.byKey[key.toString()];
        for (const Compared& c : r.compared) {
            const Number value = rows.decimal<6>(row, c.field);
            switch (c.how) {
            case Sum::Rows:
                keySums[c.field] += value;
                break;
            case Sum::Once:
                // Once keeps the value from the key's first row; the key's later rows repeat it
                // and are skipped.
                if (newKey)
                    keySums[c.field] = value;
                break;
            case Sum::Section:
                // Section adds the value at the first row of each section within the key. Sections
                // carrying 10 on two rows and 5 on three rows add up to 15.
                if (newSection)
                    keySums[c.field] += value;
                break;
            case Sum::All:
                // All takes the first row's value for the whole report.
                if (row == 0)
                    sums.whole[c.field] = value;
                break;
            }
        }
    }
    return sums;
}

namespace {

std::string text(const Number& n) {
    return n.toDatabase().toStdString();
}

} // namespace

// Compares the key counts first, then walks the expected keys and their fields. at() throws when
// the report lacks a field that the plain select has.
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
        // A report-wide field missing from the report is compared as a default-constructed Number.
        const Number got = found == report.whole.end() ? Number() : found->second;
        if (got != value)
            return field.toStdString() + " is " + text(got) + " in the report, " + text(value) +
                   " in the plain select";
    }
    return std::nullopt;
}

// A field's sum over all keys of the plain select, or its report-wide value.
Number total(const Sums& sums, const QString& field) {
    // A report-wide value is returned as it is. Otherwise the field is summed over every key, and
    // at() throws for a key without the field.
    if (const auto it = sums.whole.find(field); it != sums.whole.end())
        return it->second;
    Number sum;
    for (const auto& [key, fields] : sums.byKey)
        sum += fields.at(field);
    return sum;
}

std::optional<std::string> footerDifference(const std::vector<report::Page>& pages, const Report& r,
                                            const Sums& expected) {
    if (pages.empty())
        return "no pages";
    QStringList printed;
    // Only the report-footer bands of the last page are searched.
    for (const report::BuiltBand& band : pages.back().bands) {
        if (band.kind == report::BandKind::ReportFooter)
            printed << band.texts();
    }
    for (const auto& [field, format] : r.footer) {
        // Each expected total is formatted in its footer format and must equal one of the printed
        // texts exactly.
        const QString sum = report::formatNumber(total(expected, field), format);
        if (!printed.contains(sum))
            return "the report's footer (" + printed.join(QStringLiteral(" | ")).toStdString() +
                   ") lacks the total " + field.toStdString() + " " + sum.toStdString();
    }
    return std::nullopt;
}

int readAll(const DataSet& set) {
    int columns = 0;
    // The column count is the first index whose value on row 0 is invalid, so an empty set counts
    // 0 columns and returns 0.
    while (set.recordCount() > 0 && set.value(0, columns).isValid())
        ++columns;
    int filled = 0;
    for (int r = 0; r < set.recordCount(); ++r) {
        for (int c = 0; c < columns; ++c)
            filled += set.value(r, c).isNull() ? 0 : 1;
    }
    return filled;
}

LoadedReport reportOf(int report, int period) {
    const Report& r = reports().at(std::size_t(report));
    // Builds a fresh form over the shared table and loads it for the period with every output
    // kind, under the report's title.
    return r.make(reportTable().db())->load(Periods[period], OutputKind::All, r.title);
}

void checkReportSums(benchmark::State& state, const LoadedReport& loaded, int report, int period) {
    const Report& r = reports().at(std::size_t(report));
    // The last layout section is the one inside which Sum::Section fields are taken once each.
    const auto difference =
        sumsDifference(reportSums(r, loaded.rows(), loaded.layout().sections.back()),
                       expectedSums(report, period));
    // An empty optional passes; otherwise its text becomes the failure message.
    verified(state, !difference, difference.value_or(std::string()));
}

} // namespace sdelka::bench::report_data
