#pragma once

#include <QString>

// Statements of the month close (db/upgrade.sql creates its tables and its check).
namespace sdelka::sql {

// Whether the month is closed, asked inside a write's transaction: the check first takes the
// month's lock shared, so it waits for a close in progress and then sees it.
inline const QString MonthClosed =
    QStringLiteral("select accounts_dep.sdelka_month_closed(:year, :month)::int as closed");

// The same for the month of a position, read with it.
inline const QString PositionMonthClosed = QStringLiteral(
    "select extract(year from data)::int as year, extract(month from data)::int as month, "
    "accounts_dep.sdelka_month_closed(extract(year from data)::int, extract(month from "
    "data)::int)::int as closed from accounts_dep.smena where id=:id");

// The months a worker's entries and ledger rows are in, and those of a product's positions:
// what deleting him or it would change.
inline const QString WorkerMonths = QStringLiteral(
    "select i_year as year, i_mnth as month from accounts_dep.fatigue where id_p=:id union "
    "select year, month from accounts_dep.h_tabel where w_id=:id union select extract(year from "
    "data)::int, extract(month from data)::int from accounts_dep.smena where w_id=:id order by "
    "1, 2");
inline const QString ProductMonths = QStringLiteral(
    "select distinct extract(year from data)::int as year, extract(month from data)::int as "
    "month from accounts_dep.smena where i_id=:id order by 1, 2");

// The state of a month without waiting for any lock: the latest close or reopening.
inline const QString MonthState = QStringLiteral(
    "select closed::int as closed, at from accounts_dep.sdelka_month_close where year=:year and "
    "month=:month order by id desc limit 1");

// A month's figures per worker and kind, as the month timesheets sum them: piecework (kind 0)
// one sum per worker, with the hours of his positions and those not accepted yet; household
// works (7777) and average piecework (7778) rounded per day/night kind and added.
#define SDELKA_MONTH_FIGURES                                                                       \
    "p as (select s.w_id, (s.kol_vo-s.brak)*s.cena::numeric as m, s.time, coalesce(s.ok in "       \
    "('ok', 'да'), false) as accepted from accounts_dep.smena s where s.data>=:first and "       \
    "s.data<:next and s.w_id is not null), "                                                       \
    "f as (select f.id_p::int as w_id, f.id_o::int as kind, sum(f.cnt*f.price)::numeric(14,2) "    \
    "as money, sum(f.cnt) as hours from accounts_dep.fatigue f where f.d_date>=:first and "        \
    "f.d_date<:next and f.id_o in (7777, 7778) and f.id_p is not null group by f.id_p, f.id_o, "   \
    "f.i_night), "                                                                                 \
    "figures as (select w_id, 0 as kind, coalesce(sum(m),0)::numeric(14,2) as money, "             \
    "coalesce(sum(time),0) as hours, count(*) filter (where not accepted) as unaccepted_count, "   \
    "coalesce(sum(m) filter (where not accepted),0)::numeric(14,2) as unaccepted_money from p "    \
    "group by w_id union all select w_id, kind, sum(money), sum(hours), 0, 0 from f group by "     \
    "w_id, kind) "

// A close: its row, and the month's figures as it found them.
inline const QString InsertClose = QStringLiteral(
    "insert into accounts_dep.sdelka_month_close (year, month, closed, app_role, os_user, host, "
    "reason) values (:year, :month, :closed, :app_role, :os_user, :host, :reason) returning id");
inline const QString InsertSnapshot = QStringLiteral(
    "with " SDELKA_MONTH_FIGURES "insert into accounts_dep.sdelka_month_snapshot (close_id, "
    "w_id, kind, money, hours, unaccepted_count, unaccepted_money) select :close_id, w_id, kind, "
    "money, hours, unaccepted_count, unaccepted_money from figures");

// The months that have positions or entries, or were ever closed, newest first: each with its
// latest close or reopening and the money and hours of its latest close.
inline const QString ClosingMonths = QStringLiteral(
    "with bounds as (select least((select min(data) from accounts_dep.smena), (select "
    "min(d_date) from accounts_dep.fatigue)) as lo, greatest((select max(data) from "
    "accounts_dep.smena), (select max(d_date) from accounts_dep.fatigue)) as hi), "
    "candidates as (select m::date as first from bounds, generate_series(date_trunc('month', "
    "bounds.lo), bounds.hi, interval '1 month') m where bounds.lo is not null), "
    "used as (select extract(year from first)::int as year, extract(month from first)::int as "
    "month from candidates c where exists (select 1 from accounts_dep.smena s where "
    "s.data>=c.first and s.data<(c.first + interval '1 month')::date) or exists (select 1 from "
    "accounts_dep.fatigue f where f.d_date>=c.first and f.d_date<(c.first + interval '1 "
    "month')::date) union select year, month from accounts_dep.sdelka_month_close), "
    "latest as (select distinct on (year, month) * from accounts_dep.sdelka_month_close order "
    "by year, month, id desc), "
    "closes as (select distinct on (year, month) * from accounts_dep.sdelka_month_close where "
    "closed order by year, month, id desc) "
    "select u.year, u.month, (array['Январь','Февраль','Март','Апрель','Май','Июнь','Июль',"
    "'Август','Сентябрь','Октябрь','Ноябрь','Декабрь'])[u.month] || ' ' || u.year as "
    "month_name, coalesce(l.closed, false)::int as closed, case when l.id is null then 'открыт' "
    "when l.closed then 'закрыт ' || to_char(l.at, 'DD.MM.YYYY HH24:MI') else 'открыт заново ' "
    "|| to_char(l.at, 'DD.MM.YYYY HH24:MI') end as state, case when l.id is null then '' else "
    "l.db_user || ' (' || l.app_role || ', ' || l.os_user || '@' || l.host || ')' end as who, "
    "coalesce(l.reason, '') as reason, (select sum(s.money) from "
    "accounts_dep.sdelka_month_snapshot s where s.close_id=c.id) as closed_money, (select "
    "sum(s.hours) from accounts_dep.sdelka_month_snapshot s where s.close_id=c.id) as "
    "closed_hours, (select count(*) from accounts_dep.sdelka_month_close x where x.year=u.year "
    "and x.month=u.month and not x.closed)::int as reopenings from used u left join latest l on "
    "l.year=u.year and l.month=u.month left join closes c on c.year=u.year and c.month=u.month "
    "order by u.year desc, u.month desc");

// Every close and reopening of a month, oldest first.
inline const QString MonthCloseHistory = QStringLiteral(
    "select id, closed::int as closed, at, app_role, db_user, os_user, host, reason from "
    "accounts_dep.sdelka_month_close where year=:year and month=:month order by id");

// What changed since the close a month was reopened after: every worker and kind whose money or
// hours differ between that close's figures and the figures now, with both and the
// difference. Nothing for a month never reopened.
inline const QString ChangesSinceClose = QStringLiteral(
    "with " SDELKA_MONTH_FIGURES ", "
    "marks as (select id, closed from accounts_dep.sdelka_month_close where year=:year and "
    "month=:month), "
    "base as (select max(c.id) as id from marks c where c.closed and c.id < (select max(id) from "
    "marks where not closed)), "
    "b as (select w_id, kind, money, hours from accounts_dep.sdelka_month_snapshot where "
    "close_id=(select id from base)) "
    "select coalesce(n.w_id, b.w_id) as w_id, coalesce(n.kind, b.kind) as kind, "
    "coalesce(trim(w.fio), '№ ' || coalesce(n.w_id, b.w_id)) as fio, case coalesce(n.kind, "
    "b.kind) when 0 then 'Сделка' when 7777 then 'Хоз. работы' else 'Ср. сдельная' end as "
    "kind_name, coalesce(b.money,0) as money_before, coalesce(n.money,0) as money_after, "
    "coalesce(n.money,0)-coalesce(b.money,0) as money_change, coalesce(b.hours,0) as "
    "hours_before, coalesce(n.hours,0) as hours_after, coalesce(n.hours,0)-coalesce(b.hours,0) "
    "as hours_change from figures n full join b on b.w_id=n.w_id and b.kind=n.kind left join "
    "accounts_dep.person w on w.id=coalesce(n.w_id, b.w_id) where (select id from base) is not "
    "null and (coalesce(n.money,0)<>coalesce(b.money,0) or coalesce(n.hours,0)<>coalesce(b.hours,"
    "0)) order by 3, 1, 2");

} // namespace sdelka::sql
