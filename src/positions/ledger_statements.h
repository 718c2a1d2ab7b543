#pragma once

#include <QString>

// Statements of the hours ledger. The day column d{day} is the only part formatted into the
// text, from a day number the program computed.
namespace sdelka::sql {

// Serialises every write of one ledger row (worker, shift, month) across workstations; a month
// rebuild takes the month's key exclusively, day rules share it.
inline const QString LedgerLockColumns = QStringLiteral(
    "pg_advisory_xact_lock_shared(:month_key), pg_advisory_xact_lock(:w_id, :row_key)");
inline const QString LedgerLockRow = QStringLiteral("select ") + LedgerLockColumns;
inline const QString LedgerLockMonth = QStringLiteral("select pg_advisory_xact_lock(:month_key)");
// With the month close installed: the month's check (which takes the month's lock shared) and
// then the row's lock, in one statement; and the row's lock alone once the month is checked.
inline const QString LedgerCheckAndLockRow =
    QStringLiteral("select accounts_dep.sdelka_month_closed(:year, :month)::int as closed, "
                   "pg_advisory_xact_lock(:w_id, :row_key)");
inline const QString LedgerLockCheckedRow =
    QStringLiteral("select pg_advisory_xact_lock(:w_id, :row_key)");

// The day rule, in one statement once the row's lock is held: while the worker has positions
// in the shift that day, their hours go into the day's cell of his month row, which is created
// when missing; otherwise the cell is emptied, and the row goes when no other day (%2, %3 of
// them) holds hours.
inline const QString LedgerDay = QStringLiteral(
    "with h as (select count(*) as n, coalesce(sum(time), 0) as tim from accounts_dep.smena "
    "where w_id=:w_id and smena=:smena and data=:day), "
    "del as (delete from accounts_dep.h_tabel where w_id=:w_id and smena=:smena and "
    "month=:month and year=:year and (select n from h)=0 and num_nulls(%2)=%3 returning id), "
    "upd as (update accounts_dep.h_tabel set d%1=case when (select n from h)>0 then "
    "(select tim from h) end where w_id=:w_id and smena=:smena and month=:month and "
    "year=:year and not exists (select 1 from del) returning id) "
    "insert into accounts_dep.h_tabel(smena, w_id, month, year, d%1) "
    "select :smena, :w_id, :month, :year, tim from h where n>0 and not exists "
    "(select 1 from upd)");

inline const QString LedgerDeleteMonth = QStringLiteral(
    "delete from accounts_dep.h_tabel where smena>0 and month=:month and year=:year");

// The piecework rows of a month rebuilt from the positions at once: one row per shift and worker
// with positions in the month, each day's cell the hours of that day's positions (0 for a day
// whose positions have none); %1 lists the day columns d1..dN and %2 their sums, each day found
// by its date.
inline const QString LedgerInsertMonth = QStringLiteral(
    "insert into accounts_dep.h_tabel(smena, w_id, month, year, %1) "
    "select s.smena, s.w_id, :month, :year, %2 from accounts_dep.smena s where s.data>=:first "
    "and s.data<:next and s.smena>0 group by s.smena, s.w_id");

// The household day rule, in one statement once the worker's household lock is held: the day's
// cell of the row of one worker, kind, day/night kind and group holds the summed hours of that
// day's entries with those keys; a day without entries is emptied, and a row left without any
// day (%2, %3 of them) is removed.
inline const QString HouseholdLedgerDay = QStringLiteral(
    "with h as (select count(*) as n, coalesce(sum(cnt), 0) as tim from accounts_dep.fatigue "
    "where id_p=:w_id and id_o=:i_type and i_night=:i_night and id_nom=:id_nom and "
    "d_date=:day), "
    "del as (delete from accounts_dep.h_tabel where smena=0 and w_id=:w_id and i_type=:i_type "
    "and i_night=:i_night and id_nom=:id_nom and month=:month and year=:year and "
    "(select n from h)=0 and num_nulls(%2)=%3 returning id), "
    "upd as (update accounts_dep.h_tabel set d%1=case when (select n from h)>0 then "
    "(select tim from h) end where smena=0 and w_id=:w_id and i_type=:i_type and "
    "i_night=:i_night and id_nom=:id_nom and month=:month and year=:year and not exists "
    "(select 1 from del) returning id) "
    "insert into accounts_dep.h_tabel(i_type, w_id, i_night, month, year, id_nom, d%1) "
    "select :i_type, :w_id, :i_night, :month, :year, :id_nom, tim from h where n>0 and not "
    "exists (select 1 from upd)");

inline const QString HouseholdLedgerDeleteMonth = QStringLiteral(
    "delete from accounts_dep.h_tabel where smena=0 and month=:month and year=:year");

// The household rows of a month rebuilt from the entries at once: one row per worker, kind,
// day/night kind and group with entries in the month, each day's cell the day's summed hours;
// %1 lists the day columns d1..dN and %2 their sums, each day found by its date (a comparison
// of dates is much cheaper than taking the day out of each one).
inline const QString HouseholdLedgerInsertMonth = QStringLiteral(
    "insert into accounts_dep.h_tabel(i_type, w_id, i_night, month, year, id_nom, %1) "
    "select f.id_o, f.id_p, f.i_night, :month, :year, f.id_nom, %2 from accounts_dep.fatigue f "
    "where f.d_date>=:first and f.d_date<:next group by f.id_p, f.id_o, f.i_night, f.id_nom");

} // namespace sdelka::sql
