#pragma once

#include "data/batch.h"

#include "data/data_module.h"

#include <QDate>
#include <QDateTime>

#include <memory>
#include <set>
#include <vector>

namespace sdelka {

// The key of a month's lock: writes of the month's ledger rows and the month close's check take
// it shared, a rebuild of the month and a close exclusively. db/upgrade.sql's check uses the
// same number.
qint64 monthLockKey(int month, int year);

// A write refused because its month is closed: "Месяц Ноябрь 2026 закрыт: изменения
// запрещены."
class ClosedMonth : public Refusal {
public:
    ClosedMonth(int month, int year);
};

// The check every write of a month's positions, entries or hours ledger runs in its own
// transaction: it waits for a close of the month in progress, then refuses a closed month. A
// close takes the same lock exclusively, so a write either lands before the close (and the
// close sees it) or is refused. Each month is checked once per write; a write that spans
// several months checks them all, in ascending order, before it locks any ledger row, so writes
// and closes never wait for each other in a circle. Without the month close in the database no
// month is closed and nothing is asked.
class MonthGuard {
public:
    explicit MonthGuard(TDataModule6& dm) : dm_(dm) {}

    void check(std::vector<QDate> days);
    // The month of a position as it is stored; nothing when it is gone.
    void checkPosition(int positionId);
    // The months a statement lists as rows of "year" and "month".
    void checkListed(const QString& statement, const QVariantMap& params);

    // For the hours ledger, which asks along with its row lock: whether the month is asked
    // already, and the answer of its own statement.
    bool installed() { return dm_.monthCloseInstalled(); }
    bool checked(const QDate& day) const { return checked_.count(key(day)) > 0; }
    void answered(const QDate& day, bool closed);

private:
    static int key(const QDate& day) { return day.year() * 100 + day.month(); }

    TDataModule6& dm_;
    std::set<int> checked_;
};

// A month's state: open, or closed, and since when.
struct MonthState {
    bool closed = false;
    QDateTime at; // of the latest close or reopening; invalid for a month never closed
};

// What a closed month's timesheets and pay statements say in their heading: "Месяц закрыт
// 05.12.2026"; nothing for an open month.
QString closedNote(const MonthState& state);

// A month's state as a document built from any connection reads it (an open month where the
// database has no month close).
MonthState readMonthState(Database& db, int month, int year);
// The same as the heading's note.
QString closedNoteOf(Database& db, int month, int year);

// Closes and reopens months. A close stores, in one transaction, who closed the month and the
// month's figures per worker and kind as the timesheets sum them; it takes the month's lock
// exclusively, so it waits for every write in flight and no write gets in after it. Every close
// and reopening is kept, with who (login role, database user, the system's user and host) and
// when; a reopening needs its reason.
class MonthCloseStore {
public:
    explicit MonthCloseStore(TDataModule6& dm) : dm_(dm) {}

    Database& database() { return dm_.ADO_DB; }
    // Whether the database holds the month close; without it every month is open.
    bool installed() { return dm_.monthCloseInstalled(); }
    MonthState state(int month, int year);
    // The state of the month of a day, for a screen that shows that day.
    MonthState stateOf(const QDate& day) { return state(day.month(), day.year()); }

    // Refused (Refusal) for a closed month.
    void close(int month, int year);
    // Refused (Refusal) for an open month and for an empty reason.
    void reopen(int month, int year, const QString& reason);

    // The months with positions or entries, or ever closed, newest first: "year", "month",
    // "month_name", "closed", "state", "who", "reason", "closed_money", "closed_hours",
    // "reopenings".
    std::unique_ptr<DataSet> openMonths();

private:
    // The month's lock, exclusively; then whether it is closed.
    bool lockMonth(int month, int year);
    // A close or reopening of the month by who is at work here: its id.
    int record(int month, int year, bool closed, const QString& reason);

    TDataModule6& dm_;
};

// A month's state read with other statements in one round trip: added to the batch (where the
// month close is installed), read once the batch ran.
class MonthStateRead {
public:
    MonthStateRead(TDataModule6& dm, const QDate& day, Batch& batch);
    MonthState state() const;

private:
    std::unique_ptr<DataSet> latest_;
};

// Every close and reopening of a month, oldest first.
std::unique_ptr<DataSet> openCloseHistory(Database& db, int month, int year);
// What changed since the close the month was last reopened after: "fio", "kind_name",
// "money_before", "money_after", "money_change", "hours_before", "hours_after",
// "hours_change", one row per worker and kind that differs.
std::unique_ptr<DataSet> openChangesSinceClose(Database& db, int month, int year);

// The message a screen shows when the month close is not in the database.
QString monthCloseMissingText();

} // namespace sdelka
