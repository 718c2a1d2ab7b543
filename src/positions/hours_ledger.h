#pragma once

#include "data/data_module.h"
#include "positions/month_close.h"

#include <QDate>

#include <functional>
#include <vector>

namespace sdelka {

// The keys of a household row of the ledger: a worker's household works or average piecework
// (the kind) of one day/night kind and nomenclature group.
struct HouseholdKey {
    int worker = 0;
    int kind = 0;
    int night = 0;
    int group = 0;
    friend auto operator<=>(const HouseholdKey&, const HouseholdKey&) = default;
};

// Keeps the hours ledger in step with what it sums. Piecework rows: one per worker, shift and
// month, each day's cell the sum of that day's hours of the worker's positions in that shift.
// Household rows (shift 0): one per worker, kind, day/night kind, group and month, each day's
// cell the summed hours of that day's entries with those keys.
class HoursLedger {
public:
    explicit HoursLedger(TDataModule6& dm) : dm_(dm), guard_(dm) {}

    // The month check of this write: a write of a closed month is refused (ClosedMonth) when it
    // locks its first row of the month; a write that spans months checks them first.
    MonthGuard& guard() { return guard_; }

    // After a position was saved, changed or deleted: writes the day's hours of the worker's
    // positions in that shift, creating the row for the first day of a month; a day left
    // without positions is emptied, and a row left without any day is removed.
    void updateDay(int workerId, int shift, const QDate& day);

    // The lock every write of a ledger row takes first, in the writing transaction, and then
    // writes the day: the day's cell holds the hours of the positions there are.
    static QVariantMap lockParams(int workerId, int shift, const QDate& day);
    void writeDayLocked(int workerId, int shift, const QDate& day);

    // Rebuilds every piecework row of the month from the positions, in one transaction (refused
    // for a closed month); the
    // progress callback gets the day reached (1 once the old rows are gone, the month's last
    // when the new ones are written) and the month's number of days.
    using Progress = std::function<void(int day, int days)>;
    // The number of rows written.
    int rebuildMonth(int month, int year, const Progress& progress = {});

    // Takes the lock of one row (several rows: lock them in a fixed order), after the month's
    // check when the month is not checked yet.
    void lock(int workerId, int shift, const QDate& day);
    // The same, sent with other statements: the lock (and the month's check, for a month not
    // checked yet) goes into the batch; answerChecks reads the checks once the batch ran and
    // refuses a closed month (ClosedMonth).
    void lock(Batch& batch, int workerId, int shift, const QDate& day);
    void answerChecks(const Batch& batch);
    // The day rule of a locked row, sent with other statements.
    void writeDayLocked(Batch& batch, int workerId, int shift, const QDate& day);

    // Household rows. The lock covers all household rows of the worker's month; the day rule
    // writes the day of one key, emptying it when no entry is left and removing a row left
    // without any day.
    void lockHousehold(int workerId, const QDate& day) { lock(workerId, 0, day); }
    void writeHouseholdDayLocked(Batch& batch, const HouseholdKey& key, const QDate& day);
    // Rebuilds every household row of the month from the entries in one transaction (refused for
    // a closed month); the piecework rows are left as they are.
    int rebuildHouseholdMonth(int month, int year, const Progress& progress = {});

private:
    void closeLedgerLists();
    // The month's lock, exclusively, for a rebuild; refused for a closed month.
    void lockMonth(int month, int year);

    TDataModule6& dm_;
    MonthGuard guard_;
    // The months checked by a batch's lock statements: the statement's number and the month.
    std::vector<std::pair<int, QDate>> checks_;
};

// The ledger's statements as it sends them: the day rule of a day (piecework or household) and
// the insert of a rebuilt month of that many days.
QString ledgerDayStatement(const QDate& day);
QString householdDayStatement(const QDate& day);
QString ledgerMonthInsertStatement(int days);
QString householdMonthInsertStatement(int days);

} // namespace sdelka
