#pragma once

#include <QString>

// The statement of the month check; its day-column parts are filled in by month_check.cpp.
namespace sdelka::sql {

// Every finding of a month. %1: the ledger's cells as (w_id, shift, day, hours) rows (shift 0
// for the household rows), %2: the shift length by shift, %3: the day's limit, %4 and %5: the
// factor and the sample of the usual output, %6: the words of each kind.
// The positions and entries are summed once per worker, day and shift (pd, fd); the kinds about
// hours and money all read those sums.
inline const QString MonthCheck = QStringLiteral(
    "with p as (select s.id, s.w_id, s.data, s.smena, s.o_id, s.i_id, s.color, s.kol_vo, "
    "s.brak, s.cena, s.time, s.ok from accounts_dep.smena s where s.data>=:first and "
    "s.data<:next), "
    "f as (select f.id, f.id_p::int as w_id, f.d_date, f.cnt, f.price from accounts_dep.fatigue f "
    "where f.d_date>=:first and f.d_date<:next), "
    "pd as (select w_id, data, smena, sum(time)::int as h, sum(coalesce(time, 0))::int as h0, "
    "min(id) as id from p group by w_id, data, smena), "
    "fd as (select w_id, d_date, sum(cnt)::int as h from f group by w_id, d_date), "
    "ledger as (%1), "
    "usual as (select s.w_id, s.o_id, percentile_cont(0.5) within group (order by "
    "s.kol_vo/s.time) as m from accounts_dep.smena s where s.data>=(:first::date - interval '3 "
    "months') and s.data<:first and s.time>0 and s.o_id<7777 group by s.w_id, s.o_id having "
    "count(*)>=%5), "
    "found as ("
    "select 1 as kind, w_id, data as day, smena as shift, 'сумма ' || "
    "round((kol_vo-brak)*cena::numeric, 2) as detail, 'smena' as table_name, id as row_id from p "
    "where ok is null or ok not in ('ok', 'да') "
    "union all select 2, w_id, data, smena, 'цена ' || coalesce(cena::text, '—') || ', сумма ' || "
    "coalesce(round((kol_vo-brak)*cena::numeric, 2)::text, '—'), 'smena', id from p "
    "where o_id<7777 and (kol_vo is null or brak is null or cena is null or kol_vo=brak or "
    "cena=0) "
    "union all select 3, p.w_id, p.data, p.smena, 'кол-во ' || p.kol_vo, 'smena', p.id from p "
    "join cmn_gds_and_srv.gds_and_srv g on g.id=p.i_id where p.o_id<7777 and g.id_msm_bs=6 and "
    "p.kol_vo<>trunc(p.kol_vo) "
    "union all select 4, w_id, data, smena, h || ' ч. при смене ' || %2 || ' ч.', 'smena', id "
    "from pd where h>%2 "
    "union all select 5, w_id, day, null, sum(h) || ' ч. за сутки (смены и хоз. работы)', null, "
    "null from (select w_id, data as day, h from pd union all select w_id, d_date, h from fd) d "
    "group by w_id, day having sum(h)>%3 "
    "union all select 6, w_id, data, smena, 'цвета ' || (select string_agg(distinct s.color::text, "
    "', ') from accounts_dep.smena s where s.data=t.data and s.smena=t.smena and s.w_id=t.w_id and "
    "s.o_id=t.o_id and s.i_id=t.i_id), 'smena', id from (select w_id, o_id, i_id, data, smena, "
    "min(id) as id from p where o_id<7777 group by w_id, o_id, i_id, data, smena having "
    "min(color)<>max(color)) t "
    "union all select 7, p.w_id, p.data, p.smena, round(p.kol_vo/p.time, 1) || ' шт./ч при "
    "обычных ' || round(u.m::numeric, 1), 'smena', p.id from p join usual u on u.w_id=p.w_id and "
    "u.o_id=p.o_id where p.time>0 and p.kol_vo/p.time>%4*u.m "
    "union all select 8, x.w_id, null, null, case when pr.id is null then 'работника № ' || "
    "x.w_id || ' нет в списке работников' else 'табельный номер «' || coalesce(c.s_code, '') || "
    "'» не число' end, null, null from (select w_id from pd union select w_id from fd) x left join "
    "accounts_dep.person pr on pr.id=x.w_id left join cmn_contractor.person c on c.id=x.w_id "
    "where x.w_id is not null and (pr.id is null or c.s_code is null or c.s_code !~ "
    "'^[0-9]{1,15}$') "
    "union all select 9, w_id, d_date, null, case when coalesce(cnt, 0)=0 then 'без часов' else "
    "'без цены' end, 'fatigue', id from f where coalesce(cnt, 0)=0 or coalesce(price, 0)=0 "
    "union all select 10, w_id, :first::date + day - 1, nullif(shift, 0), 'в табеле ' || "
    "coalesce(lh, 0) || ' ч., по ' || case when shift=0 then 'хоз. работам ' else 'позициям ' "
    "end || coalesce(eh, 0) || ' ч.', null, null from (select w_id, shift, day, sum(lh) as lh, "
    "sum(eh) as eh from (select w_id, shift, day, h as lh, null::int as eh from "
    "ledger union all select w_id, smena, extract(day from data)::int, null, h0 from pd where "
    "smena>0 union all select w_id, 0, extract(day from d_date)::int, null, h from fd) c group by "
    "w_id, shift, day) t where coalesce(lh, 0)<>coalesce(eh, 0) "
    "union all select 11, w_id, null, null, case when money=0 then hours || ' ч. в табеле без "
    "денег' else to_char(money, 'FM9999999990.00') || ' р. без часов в табеле' end, null, null "
    "from (select w_id, sum(m) as money, sum(h) as hours from (select w_id, "
    "sum((kol_vo-brak)*cena::numeric) as m, 0 as h from p group by w_id union all select w_id, "
    "sum(cnt*price), 0 from f group by w_id union all select w_id, 0, sum(h) from ledger group by "
    "w_id) x group by w_id) t "
    "where (money=0) <> (hours=0)), "
    // The workers in the order of their names, so that the findings sort on numbers.
    "named as (select id, coalesce(trim(fio), '') as fio, row_number() over (order by "
    "coalesce(trim(fio), ''), id) as place from accounts_dep.person) "
    "select found.kind, %6 as kind_name, found.w_id, coalesce(w.fio, '') as fio, found.day, "
    "found.shift, found.detail, found.table_name, found.row_id from found left join named w on "
    "w.id=found.w_id order by "
    // By kind, worker, day and shift, the empty day and shift last; then the row. Tens of
    // thousands of rows tie on the kind, and on one number (kind, the worker's place, the day of
    // the month, the shift) they sort several times faster than on their six columns, which
    // then only break the rare ties (a worker not in the person table, a row of the same day).
    "(found.kind::int8 << 56) + (coalesce(w.place, 0) << 9) + case when w.place is null then 0 "
    "else (coalesce(extract(day from found.day)::int, 32) << 3) + coalesce(found.shift, 7) end, "
    "w.place nulls first, found.w_id, found.day, found.shift, found.row_id");

// What a position about to be saved would add to its worker's day, and his usual output per hour
// of its operation over the three months before its day (none with fewer than %1 positions).
inline const QString PositionWarnings = QStringLiteral(
    "with o as (select time, smena, o_id, i_id, color from accounts_dep.smena where w_id=:w_id "
    "and data=:day and id<>:except_id) "
    "select (select coalesce(sum(time), 0) from o where smena=:shift)+:hours as shift_hours, "
    "(select coalesce(sum(time), 0) from o)+(select coalesce(sum(cnt), 0) from "
    "accounts_dep.fatigue where id_p=:w_id and d_date=:day)+:hours as day_hours, (select "
    "string_agg(distinct color::text, ', ') from o where o_id=:o_id and i_id=:i_id and "
    "smena=:shift and color<>:color) as other_colours, (select percentile_cont(0.5) within "
    "group (order by kol_vo/time) from accounts_dep.smena where w_id=:w_id and o_id=:o_id and "
    "time>0 and data>=(:day::date - interval '3 months') and data<:day having count(*)>=%1) as "
    "usual");

// The hours of a worker's day with a household entry about to be saved.
inline const QString EntryDayHours = QStringLiteral(
    "select (select coalesce(sum(time), 0) from accounts_dep.smena where w_id=:w_id and "
    "data=:day)+(select coalesce(sum(cnt), 0) from accounts_dep.fatigue where id_p=:w_id and "
    "d_date=:day and id<>:except_id)+:hours as day_hours");

} // namespace sdelka::sql
