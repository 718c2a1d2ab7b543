/*
 * Writes positions (rows of accounts_dep.smena) and their helper and picked-group side rows,
 * keeping the hours ledger in step and checking months through the ledger's MonthGuard. A write of
 * positions opens a transaction, checks the months it touches, locks the ledger rows (worker,
 * shift, month) in ascending order, writes the positions, then recomputes every touched day with
 * writeDayLocked before it commits. insertAll does this in two round trips: the locks and inserts
 * in one batch, the ledger days and the caller's refresh in a second. Callers add their own work
 * to the same transaction through the refresh or alsoInTransaction callbacks.
 */
#include "positions/position_store.h"

#include "data/name_lock.h"
#include "positions/hours_ledger.h"
#include "positions/ledger_statements.h"
#include "positions/position_statements.h"

#include <set>
#include <tuple>

namespace sdelka {

namespace {

const QString DateText = QStringLiteral("dd.MM.yyyy");

// The named parameters of InsertNewPosition and UpdatePosition; "today" is the workstation's date
// and goes into vvod.
QVariantMap valuesOf(const PositionValues& p) {
    return {{QStringLiteral("w_id"), p.workerId},
            {QStringLiteral("o_id"), p.operationId},
            {QStringLiteral("i_id"), p.productId},
            {QStringLiteral("date"), p.day.toString(DateText)},
            {QStringLiteral("smena"), p.shift},
            {QStringLiteral("color"), p.colour},
            {QStringLiteral("cena"), p.price.toDatabase()},
            // Pieces as other software writes them: "12", "2.5", no trailing zeros.
            {QStringLiteral("kol_vo"), p.pieces.toShortString(QLocale::c())},
            {QStringLiteral("brak"), p.rejects},
            {QStringLiteral("time"), p.hours},
            {QStringLiteral("today"), QDate::currentDate().toString(DateText)}};
}

// Where a position stood when it was read under its row lock; found is false when no row came
// back, and the other fields then carry nothing.
struct Place {
    bool found = false;
    int worker = 0;
    int shift = 0;
    QDate day;
};

// PositionPlace locks the row for update, so this must run inside the caller's transaction; the
// lock then holds until that transaction ends.
Place placeOf(TDataModule6& dm, int id) {
    DataSet place(dm.ADO_DB, QStringLiteral("place"), sql::PositionPlace);
    place.setParam(QStringLiteral("id"), id);
    place.open();
    const Place p{!place.isEmpty(), place.field(QStringLiteral("w_id")).toInt(),
                  place.field(QStringLiteral("smena")).toInt(),
                  place.field(QStringLiteral("data")).toDate()};
    return p;
}

} // namespace

// The parameters of OtherPositionExists: the same six fields as the position, with exceptId
// excluded, so an update does not find its own row.
QVariantMap PositionStore::duplicateParams(const PositionValues& p, int exceptId) {
    return {
        {QStringLiteral("w_id"), p.workerId},  {QStringLiteral("o_id"), p.operationId},
        {QStringLiteral("i_id"), p.productId}, {QStringLiteral("date"), p.day.toString(DateText)},
        {QStringLiteral("smena"), p.shift},    {QStringLiteral("color"), p.colour},
        {QStringLiteral("id"), exceptId}};
}

// The minimum over no norms is one row with a null price, so an operation without norms gives
// nothing rather than zero.
std::optional<Price> PositionStore::basePrice(int operationId) {
    DataSet base(dm_.ADO_DB, QStringLiteral("base"), sql::OperationBasePrice);
    base.setParam(QStringLiteral("o_id"), operationId);
    base.open();
    if (base.isEmpty() || base.field(QStringLiteral("cena")).isNull())
        return std::nullopt;
    return base.decimal<4>(QStringLiteral("cena"));
}

// insertAll either returns one id per position or throws, so front() is this position's id.
int PositionStore::insert(const PositionValues& p, const Refresh& refresh) {
    return insertAll({p}, refresh).front();
}

std::vector<int> PositionStore::insertAll(const std::vector<PositionValues>& positions,
                                          const Refresh& refresh) {
    // An empty list returns before any transaction is opened.
    if (positions.empty())
        return {};
    // The ledger rows (worker, shift, month) the positions go into, each locked once and in the
    // fixed order every write of positions locks them in, and the days written afterwards.
    using RowKey = std::tuple<int, int, int, int>;
    // The set orders keys by worker, shift, year, month. For example, worker 5 in shift 1 on 3 and
    // 20 November 2026 gives one row key (5, 1, 2026, 11) but two days.
    std::set<RowKey> rows;
    std::set<std::tuple<int, int, QDate>> days;
    std::set<std::pair<int, int>> months;
    for (const PositionValues& p : positions) {
        rows.insert({p.workerId, p.shift, p.day.year(), p.day.month()});
        days.insert({p.workerId, p.shift, p.day});
        months.insert({p.day.year(), p.day.month()});
    }
    Transaction tx(dm_.ADO_DB);
    HoursLedger ledger(dm_);
    // A batch of several months checks them all before it locks any row; one month is checked
    // with its first row's lock.
    if (months.size() > 1) {
        // The first day stands for its month, because the guard keys a day by its year and month
        // only; the set yields the months in ascending order, as the guard requires.
        std::vector<QDate> firstDays;
        for (const auto& [year, month] : months)
            firstDays.emplace_back(year, month, 1);
        ledger.guard().check(std::move(firstDays));
    }
    // One round trip: the locks, then each position unless it is there already, the batch's
    // own earlier ones included. A closed month or a duplicate rolls it all back.
    Batch writes(dm_.ADO_DB);
    // The locks are added before any insert, so they run first within the single round trip.
    for (const auto& [worker, shift, year, month] : rows)
        ledger.lock(writes, worker, shift, QDate(year, month, 1));
    std::vector<int> inserts;
    // Each insert's index in the batch is kept, so its returned id can be read back afterwards.
    for (const PositionValues& p : positions)
        inserts.push_back(writes.add(sql::InsertNewPosition, valuesOf(p)));
    writes.run();
    ledger.answerChecks(writes);
    std::vector<int> ids;
    std::vector<int> duplicates;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        // No cur_id means the insert's not-exists test found a match. Indices are positions in the
        // input list: if inputs 0 and 2 are the same, 2 is reported.
        const QVariant id = writes.first(inserts[i], QStringLiteral("cur_id"));
        if (id.isValid())
            ids.push_back(id.toInt());
        else
            duplicates.push_back(int(i));
    }
    if (!duplicates.empty())
        throw DuplicatePositions(std::move(duplicates));
    // The second: the ledger days, the lists that show them, the commit.
    Batch finish(dm_.ADO_DB);
    // Each distinct day is recomputed once, however many positions land on it.
    for (const auto& [worker, shift, day] : days)
        ledger.writeDayLocked(finish, worker, shift, day);
    // refresh gets the new ids and adds its own statements to this batch, so they run in the same
    // transaction before the commit.
    if (refresh)
        refresh(finish, ids);
    finish.runAndCommit(tx);
    return ids;
}

void PositionStore::update(int id, const PositionValues& p) {
    Transaction tx(dm_.ADO_DB);
    // Reading the place locks the position's row first, so no other workstation can move it before
    // this transaction ends.
    const Place before = placeOf(dm_, id);
    if (!before.found)
        throw DatabaseError(QStringLiteral("Позиция удалена на другом рабочем месте."));
    HoursLedger ledger(dm_);
    // Neither the month it leaves nor the one it goes to may be closed.
    ledger.guard().check({before.day, p.day});
    QVariantMap values = valuesOf(p);
    values.insert(QStringLiteral("id"), id);
    dm_.execute(sql::UpdatePosition, values);
    // This compares exact days. Moving a position from the 3rd to the 4th of the same month makes
    // moved true with equal keys, so leftFirst is false: the new row is locked first, then the old
    // one, and both days are recomputed.
    const bool moved =
        before.worker != p.workerId || before.shift != p.shift || before.day != p.day;
    // Both rows are locked in one fixed order, so two workstations moving positions between
    // the same rows cannot lock each other out.
    auto key = [](int worker, int shift, const QDate& day) {
        return std::make_tuple(worker, shift, day.year(), day.month());
    };
    const bool leftFirst =
        moved && key(before.worker, before.shift, before.day) < key(p.workerId, p.shift, p.day);
    if (leftFirst)
        ledger.lock(before.worker, before.shift, before.day);
    ledger.lock(p.workerId, p.shift, p.day);
    if (moved && !leftFirst)
        ledger.lock(before.worker, before.shift, before.day);
    // The duplicate test runs after the update and the locks, excluding the position's own id.
    if (dm_.readInt(sql::OtherPositionExists, QStringLiteral("cnt"), duplicateParams(p, id)) > 0)
        throw DuplicatePosition();
    if (moved)
        ledger.writeDayLocked(before.worker, before.shift, before.day);
    ledger.writeDayLocked(p.workerId, p.shift, p.day);
    tx.commit();
}

void PositionStore::remove(int id) {
    Transaction tx(dm_.ADO_DB);
    // When the position is gone already, the delete affects nothing and no day is recomputed.
    const Place before = placeOf(dm_, id);
    dm_.execute(sql::DeletePosition, {{QStringLiteral("id"), id}});
    if (before.found) {
        HoursLedger ledger(dm_);
        ledger.lock(before.worker, before.shift, before.day);
        ledger.writeDayLocked(before.worker, before.shift, before.day);
    }
    tx.commit();
}

void PositionStore::setMark(int id, const QString& mark, const Refresh& refresh) {
    Transaction tx(dm_.ADO_DB);
    // checkPosition reads the position's stored month, so the mark is refused in a closed month
    // even if the caller's day differs.
    MonthGuard(dm_).checkPosition(id);
    Batch batch(dm_.ADO_DB);
    batch.add(sql::UpdateMark, {{QStringLiteral("ok"), mark}, {QStringLiteral("id"), id}});
    if (refresh)
        refresh(batch, {id});
    batch.runAndCommit(tx);
}

void PositionStore::insertShare(int operatorId, int code, Money total, const QDate& day, int shift,
                                int hours, const std::function<void()>& alsoInTransaction) {
    // The position, the operator's day in the hours ledger and the end of his list stand or
    // fall together.
    Transaction tx(dm_.ADO_DB);
    // The reserved code serves as product, operation and colour; the position is one piece at the
    // given total, not accepted.
    dm_.execute(sql::PaintingInsertPosition, {{QStringLiteral("w_id"), operatorId},
                                              {QStringLiteral("code"), code},
                                              {QStringLiteral("cena"), total.toDatabase()},
                                              {QStringLiteral("date"), day.toString(DateText)},
                                              {QStringLiteral("smena"), shift},
                                              {QStringLiteral("time"), hours},
                                              {QStringLiteral("today"), QDate::currentDate()}});
    HoursLedger(dm_).updateDay(operatorId, shift, day);
    if (alsoInTransaction)
        alsoInTransaction();
    tx.commit();
}

void PositionStore::removeProductPositions(int productId,
                                           const std::function<void()>& alsoInTransaction) {
    Transaction tx(dm_.ADO_DB);
    const QVariantMap product{{QStringLiteral("id"), productId}};
    // Only shifts 1 to 4 are listed, ordered by worker, shift and day, which is the same order as
    // the ledger's row keys.
    DataSet places(dm_.ADO_DB, QStringLiteral("places"), sql::ProductPositionPlaces);
    places.setParam(QStringLiteral("id"), productId);
    places.open();
    HoursLedger ledger(dm_);
    std::vector<QDate> days;
    for (int r = 0; r < places.recordCount(); ++r)
        days.push_back(places.value(r, QStringLiteral("data")).toDate());
    // All months are checked before any row is locked or any position deleted.
    ledger.guard().check(std::move(days));
    // The rows are locked in the statement's fixed order before anything is written.
    for (int r = 0; r < places.recordCount(); ++r)
        ledger.lock(places.value(r, QStringLiteral("w_id")).toInt(),
                    places.value(r, QStringLiteral("smena")).toInt(),
                    places.value(r, QStringLiteral("data")).toDate());
    dm_.execute(sql::DeleteProductPositions, product);
    for (int r = 0; r < places.recordCount(); ++r)
        ledger.writeDayLocked(places.value(r, QStringLiteral("w_id")).toInt(),
                              places.value(r, QStringLiteral("smena")).toInt(),
                              places.value(r, QStringLiteral("data")).toDate());
    if (alsoInTransaction)
        alsoInTransaction();
    tx.commit();
}

void PositionStore::addPickedGroup(const PickedGroup& g) {
    const QVariantMap values{
        {QStringLiteral("id_p"), g.operatorId}, {QStringLiteral("id_w"), g.workerId},
        {QStringLiteral("v_id"), g.typeId},     {QStringLiteral("f_count"), g.rate.toDatabase()},
        {QStringLiteral("f_time"), g.hours},    {QStringLiteral("color"), g.colour}};
    Transaction tx(dm_.ADO_DB);
    // The name lock makes concurrent adds of the same operator, worker, type and colour take
    // turns, so the count and the insert below cannot both pass for two workstations. Hours and
    // rate are not part of the name.
    lockName(dm_.ADO_DB, QStringLiteral("picked group"),
             QStringLiteral("%1/%2/%3/%4")
                 .arg(g.operatorId)
                 .arg(g.workerId)
                 .arg(g.typeId)
                 .arg(g.colour));
    if (dm_.readInt(sql::PaintingGroupTaken, QStringLiteral("cnt"), values) > 0)
        throw DuplicateGroup();
    dm_.execute(sql::PaintingInsertGroup, values);
    tx.commit();
}

void PositionStore::addHelper(int positionId, int helperId, Money rate, int hours) {
    // Adds a scratch row of type 1 with no transaction of its own; saveHelpers later turns it into
    // a position.
    dm_.execute(sql::InsertHelper, {{QStringLiteral("id_smena"), positionId},
                                    {QStringLiteral("id_person"), helperId},
                                    {QStringLiteral("f_count"), rate.toDatabase()},
                                    {QStringLiteral("f_time"), hours}});
}

void PositionStore::removeHelper(int scratchId) {
    dm_.execute(sql::DeleteHelper, {{QStringLiteral("pt_id"), scratchId}});
}

void PositionStore::saveHelpers(int positionId, const PositionValues& position,
                                const std::function<void(int)>& beforeEach) {
    DataSet list(dm_.ADO_DB, QStringLiteral("person"), sql::HelperList);
    Transaction tx(dm_.ADO_DB);
    list.setParam(QStringLiteral("s_id"), positionId);
    list.open();
    HoursLedger ledger(dm_);
    // Every helper position goes on the position's own day, so one month check covers them all.
    ledger.guard().check({position.day});
    for (int r = 0; r < list.recordCount(); ++r) {
        if (beforeEach)
            beforeEach(r);
        const int helper = list.value(r, QStringLiteral("id")).toInt();
        dm_.execute(
            sql::InsertHelperPosition,
            {{QStringLiteral("w_id"), helper},
             {QStringLiteral("i_id"), position.productId},
             {QStringLiteral("cena"), list.decimal<4>(r, QStringLiteral("f_count")).toDatabase()},
             {QStringLiteral("date"), position.day.toString(DateText)},
             {QStringLiteral("smena"), position.shift},
             {QStringLiteral("color"), position.colour},
             {QStringLiteral("time"), qRound(list.value(r, QStringLiteral("f_time")).toDouble())}});
        removeHelper(list.value(r, QStringLiteral("pt_id")).toInt());
        ledger.updateDay(helper, position.shift, position.day);
    }
    tx.commit();
}

// Drops the position's scratch rows without writing any positions.
void PositionStore::discardHelpers(int positionId) {
    dm_.execute(sql::DiscardHelpers, {{QStringLiteral("id_smena"), positionId}});
}

} // namespace sdelka
