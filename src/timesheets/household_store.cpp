/*
 * Writes household entries through HouseholdStore, each write in its own transaction together with
 * the ledger days it touches. Insert, update and delete each end with one batch that writes the
 * ledger days, runs the caller's refresh reads and commits. The average-piecework recompute runs
 * one statement after the month guard and commits.
 */
#include "timesheets/household_store.h"

#include "core/calendar.h"
#include "timesheets/timesheet_statements.h"

#include <algorithm>

namespace sdelka {

namespace {

// Maps an entry to the statements' parameters. Month and year come from the day, shift is always
// 1, and the day off is written as 1 or 0.
QVariantMap valuesOf(const HouseholdEntry& e) {
    return {{QStringLiteral("id_nom"), e.key.group},
            {QStringLiteral("id_o"), e.key.kind},
            {QStringLiteral("id_p"), e.key.worker},
            {QStringLiteral("d_date"), e.day},
            {QStringLiteral("month"), e.day.month()},
            {QStringLiteral("year"), e.day.year()},
            {QStringLiteral("shift"), 1},
            {QStringLiteral("cnt"), e.hours},
            {QStringLiteral("price"), e.price.toDatabase()},
            {QStringLiteral("holiday"), e.dayOff ? 1 : 0},
            {QStringLiteral("night"), e.key.night}};
}

} // namespace

// Reads the entry's stored keys and day by its id. found is false when no row exists, and callers
// then skip the rest.
HouseholdStore::Place HouseholdStore::placeOf(int id) {
    DataSet place(dm_.ADO_DB, QStringLiteral("place"), sql::EntryPlace);
    place.setParam(QStringLiteral("id"), id);
    place.open();
    Place p;
    p.found = !place.isEmpty();
    p.key = {place.field(QStringLiteral("id_p")).toInt(),
             place.field(QStringLiteral("id_o")).toInt(),
             place.field(QStringLiteral("i_night")).toInt(),
             place.field(QStringLiteral("id_nom")).toInt()};
    p.day = place.field(QStringLiteral("d_date")).toDate();
    return p;
}

// Sorting and unique leave each key once, so an update that keeps its key writes the day only
// once. locked skips relocking when the previous key had the same worker. All locks are taken
// before any day is written.
void HouseholdStore::writeDays(std::vector<HouseholdKey> keys, const QDate& day, Batch& batch) {
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    HoursLedger ledger(dm_);
    int locked = -1;
    for (const HouseholdKey& key : keys) {
        if (key.worker != locked)
            ledger.lockHousehold(key.worker, day);
        locked = key.worker;
    }
    for (const HouseholdKey& key : keys)
        ledger.writeHouseholdDayLocked(batch, key, day);
}

int HouseholdStore::insert(const HouseholdEntry& entry, const Refresh& refresh) {
    // Two round trips: the worker's lock (and the month's check) with the entry, then its
    // ledger day and the refreshed list with the commit. A closed month rolls the entry back.
    Transaction tx(dm_.ADO_DB);
    HoursLedger ledger(dm_);
    Batch writes(dm_.ADO_DB);
    // The lock and the insert run in one round trip. answerChecks gets the run batch before the
    // new id is read at the inserted index.
    ledger.lock(writes, entry.key.worker, 0, entry.day);
    const int inserted = writes.add(sql::InsertEntry, valuesOf(entry));
    writes.run();
    ledger.answerChecks(writes);
    const int id = writes.first(inserted, QStringLiteral("id")).toInt();
    Batch finish(dm_.ADO_DB);
    ledger.writeHouseholdDayLocked(finish, entry.key, entry.day);
    if (refresh)
        refresh(finish);
    finish.runAndCommit(tx);
    return id;
}

void HouseholdStore::update(int id, const HouseholdEntry& entry, const Refresh& refresh) {
    Transaction tx(dm_.ADO_DB);
    // The stored keys and day are read inside the transaction. The ledger is rewritten at the old
    // day under both the old and the new keys: moving an entry from worker 3 to worker 7 rewrites
    // the day for both workers.
    const Place before = placeOf(id);
    Batch finish(dm_.ADO_DB);
    // An entry deleted at another workstation meanwhile leaves nothing to change; the list shows
    // it gone.
    if (before.found) {
        QVariantMap values = valuesOf(entry);
        values.insert(QStringLiteral("id"), id);
        finish.add(sql::UpdateEntry, values);
        writeDays({before.key, entry.key}, before.day, finish);
    }
    // The refresh runs even when the entry was already gone, so the list stops showing it.
    if (refresh)
        refresh(finish);
    finish.runAndCommit(tx);
}

void HouseholdStore::remove(int id, const Refresh& refresh) {
    Transaction tx(dm_.ADO_DB);
    const Place before = placeOf(id);
    Batch finish(dm_.ADO_DB);
    if (before.found) {
        finish.add(sql::DeleteEntry, {{QStringLiteral("id"), id}});
        writeDays({before.key}, before.day, finish);
    }
    if (refresh)
        refresh(finish);
    finish.runAndCommit(tx);
}

int HouseholdStore::recomputeAveragePrices(int month, int year) {
    const MonthRange range = monthRange(month, year);
    Transaction tx(dm_.ADO_DB);
    // The month guard checks the month's first day inside the transaction, before the statement
    // runs. The count returned is whatever execute reports.
    MonthGuard(dm_).check({range.first});
    const int entries = dm_.execute(sql::AveragePiecework, {{QStringLiteral("month"), month},
                                                            {QStringLiteral("year"), year},
                                                            {QStringLiteral("first"), range.first},
                                                            {QStringLiteral("next"), range.next}});
    tx.commit();
    return entries;
}

} // namespace sdelka
