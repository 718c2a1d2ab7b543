/*
 * Assembles the month check's statement and the editors' pre-save warnings, and turns the findings
 * into counts and a summary. monthCheckStatement fills the SQL template once with the ledger's
 * unpivoted day cells, the shift and day limits, and a case expression of kind names.
 * openMonthCheck binds a month's bounds to that statement and opens the findings. Each warning
 * read adds one statement to a caller's Batch in its constructor and reads the first row only
 * after the batch has run, so several reads share one round trip.
 */
#include "positions/month_check.h"

#include "core/calendar.h"
#include "positions/month_check_statements.h"

#include <QLocale>
#include <QStringList>

namespace sdelka {

QString findingKindName(FindingKind kind) {
    switch (kind) {
    case FindingKind::Unaccepted:
        return QStringLiteral("Не приняты мастером");
    case FindingKind::ZeroPrice:
        return QStringLiteral("Цена или сумма 0");
    case FindingKind::FractionalPieces:
        return QStringLiteral("Дробное количество штук");
    case FindingKind::ShiftOverLength:
        return QStringLiteral("Часов за смену больше, чем длится смена");
    case FindingKind::DayOver24:
        return QStringLiteral("Больше 24 часов за сутки");
    case FindingKind::TwoColours:
        return QStringLiteral("Та же работа в двух цветах (возможно, введена дважды)");
    case FindingKind::UnusualOutput:
        return QStringLiteral("Выработка втрое выше обычной");
    case FindingKind::UnknownWorker:
        return QStringLiteral("Работник не найден или табельный номер не число");
    case FindingKind::EntryIncomplete:
        return QStringLiteral("Хоз. работы или ср. сдельная без часов или без цены");
    case FindingKind::LedgerOutOfStep:
        return QStringLiteral("Табель расходится с позициями: нужно перестроить");
    case FindingKind::HoursWithoutPay:
        return QStringLiteral("Часы без денег или деньги без часов");
    }
    // Reached only for a value outside the enumerators. kindNames never asks for one, so this
    // empty name is not used by it.
    return {};
}

namespace {

// The ledger's cells of the month as rows of (w_id, shift, day, h): the shift rows under their
// shift, the household rows under 0.
QString ledgerCells() {
    QStringList days;
    for (int d = 1; d <= 31; ++d)
        days << QStringLiteral("h.d%1").arg(d);
    // Each ledger row becomes up to 31 (w_id, shift, day, h) rows. Unnest with ordinality numbers
    // the cells d1..d31 as days 1..31, and empty cells drop out. Days past the month's last day
    // (:next minus one) are cut, so in a 30-day month a stray d31 value is ignored. Rows with
    // smena 0 or below go under shift 0, which holds the household rows.
    return QStringLiteral("select h.w_id, case when h.smena>0 then h.smena else 0 end as shift, "
                          "c.day::int as day, c.h from accounts_dep.h_tabel h cross join lateral "
                          "unnest(array[%1]) with ordinality as c(h, day) where h.month=:month "
                          "and h.year=:year and c.h is not null and c.day<=extract(day from "
                          "(:next::date - 1))")
        .arg(days.join(QStringLiteral(", ")));
}

// The words of each kind as the statement gives them, from findingKindName.
QString kindNames() {
    QString names = QStringLiteral("case found.kind");
    // Walks every integer from Unaccepted (1) through HoursWithoutPay (11). The kinds must
    // therefore stay numbered without gaps, and a kind added after HoursWithoutPay needs this
    // bound moved.
    for (int k = int(FindingKind::Unaccepted); k <= int(FindingKind::HoursWithoutPay); ++k)
        names += QStringLiteral(" when %1 then '%2'").arg(k).arg(findingKindName(FindingKind(k)));
    return names + QStringLiteral(" end");
}

} // namespace

QString monthCheckStatement() {
    // Built once and kept, since every value spliced in is fixed. %2 becomes an SQL case giving 12
    // hours for shift 4 and 8 for any other shift, the same rule as limits::shiftHours.
    static const QString statement = sql::MonthCheck.arg(
        ledgerCells(),
        QStringLiteral("case when smena=4 then %1 else %2 end")
            .arg(limits::shiftHours(4))
            .arg(limits::shiftHours(1)),
        QString::number(limits::DayHours), QString::number(limits::UnusualOutputFactor),
        QString::number(limits::UsualOutputSample), kindNames());
    return statement;
}

std::unique_ptr<DataSet> openMonthCheck(Database& db, int month, int year) {
    const MonthRange range = monthRange(month, year);
    auto findings =
        std::make_unique<DataSet>(db, QStringLiteral("findings"), monthCheckStatement());
    findings->setParam(QStringLiteral("first"), range.first);
    findings->setParam(QStringLiteral("next"), range.next);
    findings->setParam(QStringLiteral("month"), month);
    findings->setParam(QStringLiteral("year"), year);
    findings->open();
    return findings;
}

namespace {

QString dayOverText(qint64 hours) {
    return QStringLiteral("За сутки у работника будет %1 ч. (смены и хоз. работы), больше %2.")
        .arg(hours)
        .arg(limits::DayHours);
}

} // namespace

PositionWarningsRead::PositionWarningsRead(const PositionValues& p, int exceptId, Batch& batch)
    : position_(p), batch_(batch) {
    // The usual-output sample is formatted into the text once; every other value goes in as a
    // bound parameter.
    static const QString statement = sql::PositionWarnings.arg(limits::UsualOutputSample);
    // The index returned by batch.add names this statement's result. The batch must run before
    // warnings() is called, and it must outlive this object, which keeps only a reference to it.
    added_ = batch.add(statement, {{QStringLiteral("w_id"), p.workerId},
                                   {QStringLiteral("day"), p.day},
                                   {QStringLiteral("except_id"), exceptId},
                                   {QStringLiteral("shift"), p.shift},
                                   {QStringLiteral("hours"), p.hours},
                                   {QStringLiteral("o_id"), p.operationId},
                                   {QStringLiteral("i_id"), p.productId},
                                   {QStringLiteral("color"), p.colour}});
}

QStringList PositionWarningsRead::warnings() const {
    const PositionValues& p = position_;
    const auto field = [this](const char* name) {
        return batch_.first(added_, QString::fromLatin1(name));
    };
    QStringList warnings;
    // shift_hours already includes this position's own hours, and except_id leaves out the stored
    // copy of the position being edited. For example, shift 1 with 6 hours already recorded plus 3
    // here gives 9, which is over 8 and warns.
    const qint64 shiftHours = field("shift_hours").toLongLong();
    if (shiftHours > limits::shiftHours(p.shift))
        warnings << QStringLiteral("За смену у работника будет %1 ч. при смене %2 ч.")
                        .arg(shiftHours)
                        .arg(limits::shiftHours(p.shift));
    if (const qint64 dayHours = field("day_hours").toLongLong(); dayHours > limits::DayHours)
        warnings << dayOverText(dayHours);
    if (const QString colours = field("other_colours").toString(); !colours.isEmpty())
        warnings << QStringLiteral("Та же работа в эту смену уже записана в цвете %1: "
                                   "возможно, это повтор.")
                        .arg(colours);
    const QVariant usual = field("usual");
    // usual is null when the worker has fewer than UsualOutputSample positions of the operation in
    // the three months before the day. Zero hours would divide by zero, so both cases skip the
    // comparison. For example, 40 pieces in 2 hours is 20 per hour; against a usual output of 6,
    // that is over 18 and warns.
    if (!usual.isNull() && p.hours > 0) {
        const double perHour = p.pieces.toDouble() / p.hours;
        if (perHour > limits::UnusualOutputFactor * usual.toDouble())
            warnings << QStringLiteral("%1 шт./ч: больше чем втрое выше обычных для работника "
                                       "%2 шт./ч.")
                            .arg(QLocale().toString(perHour, 'f', 1),
                                 QLocale().toString(usual.toDouble(), 'f', 1));
    }
    return warnings;
}

QStringList positionWarnings(Database& db, const PositionValues& p, int exceptId) {
    Batch batch(db);
    const PositionWarningsRead read(p, exceptId, batch);
    // A batch holding one statement, for callers with no other reads to combine.
    batch.run();
    return read.warnings();
}

EntryWarningsRead::EntryWarningsRead(int workerId, const QDate& day, int hours, int exceptId,
                                     Batch& batch)
    : batch_(batch) {
    // except_id drops only the household entry being edited. All of the day's positions still
    // count, plus the new hours.
    added_ = batch.add(sql::EntryDayHours, {{QStringLiteral("w_id"), workerId},
                                            {QStringLiteral("day"), day},
                                            {QStringLiteral("except_id"), exceptId},
                                            {QStringLiteral("hours"), hours}});
}

QStringList EntryWarningsRead::warnings() const {
    const qint64 dayHours = batch_.first(added_, QStringLiteral("day_hours")).toLongLong();
    if (dayHours > limits::DayHours)
        return {dayOverText(dayHours)};
    return {};
}

QStringList entryWarnings(Database& db, int workerId, const QDate& day, int hours, int exceptId) {
    Batch batch(db);
    const EntryWarningsRead read(workerId, day, hours, exceptId, batch);
    batch.run();
    return read.warnings();
}

// Relies on the findings arriving sorted by kind first, as the statement orders them, because a
// new entry starts whenever the kind changes. Rows of kinds 1, 1, 2 give {1: 2} and {2: 1};
// unsorted input would split one kind across several entries.
std::vector<FindingCount> countFindings(const DataSet& findings) {
    std::vector<FindingCount> counts;
    const int kind = findings.fieldIndex(QStringLiteral("kind"));
    for (int r = 0; r < findings.recordCount(); ++r) {
        const auto k = FindingKind(findings.value(r, kind).toInt());
        if (counts.empty() || counts.back().kind != k)
            counts.push_back({k, 0});
        ++counts.back().count;
    }
    return counts;
}

QString findingsSummary(const std::vector<FindingCount>& counts) {
    if (counts.empty())
        return QStringLiteral("Проверка ничего не нашла.");
    QStringList parts;
    for (const FindingCount& c : counts)
        parts << QStringLiteral("%1: %2").arg(findingKindName(c.kind)).arg(c.count);
    return parts.join(QStringLiteral("; "));
}

} // namespace sdelka
