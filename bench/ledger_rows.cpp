/*
 * Turns a month's ledger rows into comparable text lines, checks that every way of rebuilding a
 * month leaves the same lines, and runs a bare delete-then-insert rebuild in one transaction.
 * ledgerRows reads the rows, RebuiltLedgers::keep compares each new way's lines with those of
 * every way kept before, and BareRebuild prepares its two statements once so that each run only
 * executes them. dayColumnList and daySumList build the column and sum lists those statements use.
 */
#include "ledger_rows.h"

#include "bench_checks.h"
#include "bench_data.h"

#include <QSqlError>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace sdelka::bench {

LedgerRows ledgerRows(TDataModule6& dm, const QString& which, int month, int year) {
    QStringList columns{QStringLiteral("w_id"), QStringLiteral("smena"), QStringLiteral("i_type"),
                        QStringLiteral("i_night"), QStringLiteral("id_nom")};
    for (int d = 1; d <= 31; ++d)
        columns << QStringLiteral("d%1").arg(d);
    const QString list = columns.join(QStringLiteral(", "));
    // `which` is pasted into the SQL as a condition, and both %1 become the column list, so rows
    // are ordered by every selected column and two rebuilds leaving the same rows give equal
    // vectors whatever their insertion order.
    DataSet rows(dm.ADO_DB, QStringLiteral("ledger_check"),
                 QStringLiteral("select %1 from accounts_dep.h_tabel where %2 and month=:month and "
                                "year=:year order by %1")
                     .arg(list, which));
    rows.setParam(QStringLiteral("month"), month);
    rows.setParam(QStringLiteral("year"), year);
    rows.open();
    LedgerRows result;
    result.reserve(std::size_t(rows.recordCount()));
    for (int r = 0; r < rows.recordCount(); ++r) {
        QStringList values;
        for (int c = 0; c < columns.size(); ++c) {
            const QVariant v = rows.value(r, c);
            // A null cell is written as the word null, so an empty day reads differently from one
            // holding 0.
            values << (v.isNull() ? QStringLiteral("null") : v.toString());
        }
        result.push_back(values.join(QLatin1Char(' ')));
    }
    return result;
}

namespace {

// The first difference of two ledgers, or nothing when they are the same.
std::optional<std::string> differenceOf(const std::string& wayA, const LedgerRows& a,
                                        const std::string& wayB, const LedgerRows& b) {
    // Walks to the longer ledger and fills missing rows with "no row", so a ledger that is a
    // prefix of the other still differs; with 3 and 4 rows, row 4 compares "no row" with the
    // fourth line.
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QString left = i < a.size() ? a[i] : QStringLiteral("no row");
        const QString right = i < b.size() ? b[i] : QStringLiteral("no row");
        if (left != right)
            return "the ledgers differ (" + std::to_string(a.size()) + " and " +
                   std::to_string(b.size()) + " rows); row " + std::to_string(i + 1) + ": " + wayA +
                   " \"" + left.toStdString() + "\", " + wayB + " \"" + right.toStdString() + "\"";
    }
    return std::nullopt;
}

} // namespace

void RebuiltLedgers::keep(benchmark::State& state, const std::string& way, LedgerRows rows) {
    // Empty rows are refused first, since two ways that both wrote nothing would otherwise match.
    if (!verified(state, !rows.empty(), "the rebuild " + way + " wrote no ledger rows"))
        return;
    for (const auto& [other, kept] : rows_) {
        if (other == way)
            continue;
        const auto difference = differenceOf(other, kept, way, rows);
        // On a difference the benchmark is stopped and rows_ is left unchanged.
        if (!verified(state, !difference, difference.value_or(std::string())))
            return;
    }
    rows_[way] = std::move(rows);
}

namespace {

QSqlQuery prepared(Database& db, const QString& sql, const QVariantMap& params) {
    QSqlQuery query(driverConnection(db));
    if (!query.prepare(sql))
        throw std::runtime_error(query.lastError().text().toStdString());
    for (auto it = params.begin(); it != params.end(); ++it) {
        const QString placeholder = QLatin1Char(':') + it.key();
        // Only placeholders the statement holds are bound, so one map serves both the delete and
        // the insert.
        if (sql.contains(placeholder))
            query.bindValue(placeholder, it.value());
    }
    return query;
}

} // namespace

BareRebuild::BareRebuild(Database& db, const QString& remove, const QString& insert,
                         const QVariantMap& params)
    : db_(&db), remove_(prepared(db, remove, params)), insert_(prepared(db, insert, params)) {}

void BareRebuild::run() {
    QSqlDatabase connection = driverConnection(*db_);
    if (!connection.transaction())
        throw std::runtime_error(connection.lastError().text().toStdString());
    // The delete runs before the insert; if either fails, the rollback leaves the month's previous
    // rows.
    for (QSqlQuery* query : {&remove_, &insert_}) {
        if (!query->exec()) {
            connection.rollback();
            throw std::runtime_error(query->lastError().text().toStdString());
        }
    }
    if (!connection.commit())
        throw std::runtime_error(connection.lastError().text().toStdString());
}

QString dayColumnList(int days) {
    QStringList columns;
    // For example, 3 days give "d1, d2, d3".
    for (int d = 1; d <= days; ++d)
        columns << QStringLiteral("d%1").arg(d);
    return columns.join(QStringLiteral(", "));
}

QString daySumList(const QDate& first, int days, const QString& sum) {
    QStringList sums;
    // With 3 days, `sum` is repeated three times, its %1 replaced by ISO date literals of first,
    // first plus one day and first plus two days.
    for (int d = 0; d < days; ++d)
        sums << sum.arg(QStringLiteral("date '%1'").arg(first.addDays(d).toString(Qt::ISODate)));
    return sums.join(QStringLiteral(", "));
}

} // namespace sdelka::bench
