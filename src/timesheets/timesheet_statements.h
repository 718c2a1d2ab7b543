#pragma once

#include <QString>

// Statements of the household-works entries and the month timesheets.
namespace sdelka::sql {

// The entries of one day, with the worker's name, the group and the kind.
inline const QString Fatigue = QStringLiteral(
    "select distinct vo.vid, p.fio, i.s_caption, (f.cnt*f.price) as summ,  f.*, case when "
    "f.i_holiday=0 then '' else '+' end as s_holiday, case when f.i_night=0 then '' else '+' end "
    "as s_night from accounts_dep.fatigue f, cmn_classifier.item i, accounts_dep.person p,"
    "accounts_dep.vid_oper vo, accounts_dep.oper o where f.id_nom =i.id and p.id=f.id_p and "
    "vo.id = f.id_o and o.i_id >=7777 and o.vid >=7777 and f.d_date = :d_date order by p.fio, "
    "f.id");

// The two kinds and their hourly prices; the amount is the price times the hours given.
inline const QString TypeWork = QStringLiteral(
    "select vo.id, vo.vid, n.price, (n.price*:cnt) as summ from accounts_dep.vid_oper vo,"
    "accounts_dep.norm n, accounts_dep.oper o where n.o_id =o.id and o.vid=vo.id and (vo.id = "
    "7777 or vo.id = 7778) order by vo.id");

inline const QString InsertEntry = QStringLiteral(
    "INSERT INTO accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, i_year, i_smena, cnt, "
    "price, i_holiday, i_night)VALUES(:id_nom, :id_o, :id_p, :d_date, :month, :year, :shift, "
    ":cnt, :price, :holiday, :night) returning id");

inline const QString UpdateEntry = QStringLiteral(
    "UPDATE accounts_dep.fatigue SET id_nom=:id_nom, id_o=:id_o, id_p=:id_p, cnt=:cnt, "
    "price=:price, i_holiday=:holiday, i_night=:night where id=:id");

inline const QString DeleteEntry = QStringLiteral("delete from accounts_dep.fatigue where id=:id");

// An entry's keys and day as stored, read and held inside the writing transaction.
inline const QString EntryPlace = QStringLiteral(
    "select id_p, id_o, i_night, id_nom, d_date from accounts_dep.fatigue where id=:id for "
    "update");

// Every average-piecework entry of the month gets the worker's piecework earnings of the month
// per hour worked, raised by a fifth for a night entry and doubled for a day-off entry; 0 when
// he has no positions or no hours in the month.
inline const QString AveragePiecework = QStringLiteral(
    "UPDATE accounts_dep.fatigue f SET price=coalesce((select case when "
    "coalesce(sum(s.time),0)::numeric(10,2)=0 then 0 else coalesce(sum((s.kol_vo-s.brak)*"
    "((s.cena::numeric+s.cena::numeric*f.i_night*0.2)*(case when f.i_holiday = 0 then 1 else 2 "
    "end)))/sum(time),0)::numeric(10,2) end as price from accounts_dep.smena s where "
    "s.data<:next and s.data>=:first and s.w_id=f.id_p),0) where i_mnth = :month and i_year = "
    ":year and id_o =7778");

// The years the month timesheets offer: those of the ledger and the current one.
inline const QString Years = QStringLiteral(
    "select distinct year from (select ht.year from accounts_dep.h_tabel ht where ht.year is not "
    "null union select :current_year) y order by year");

// The years the shift timesheet offers: those of the ledger, the current one and the one of the
// register's date, so that date can always be chosen.
inline const QString ShiftTimesheetYears =
    QStringLiteral("select year from accounts_dep.h_tabel where year is not null union select "
                   ":current_year::integer union select :register_year::integer order by year");

// The four money totals of a month: piecework, household works, average piecework and all of
// them; only positions and entries with a positive quantity and price count, and a missing
// part counts as 0.
inline const QString MonthTotals = QStringLiteral(
    "with s as (select coalesce(sum((s.kol_vo-s.brak)*s.cena::numeric),0) as v from "
    "accounts_dep.smena s where s.data<:next and s.data>=:first and s.cena>0 and s.kol_vo>0), "
    "f as (select coalesce(sum(f.cnt*f.price) filter (where f.id_o=7777),0) as v7, "
    "coalesce(sum(f.cnt*f.price) filter (where f.id_o=7778),0) as v8, "
    "coalesce(sum(f.cnt*f.price),0) as v from accounts_dep.fatigue f where f.d_date<:next and "
    "f.d_date>=:first and f.cnt>0 and f.price>0) "
    "select s.v::numeric(100,2) as price, f.v7::numeric(100,2) as price7, "
    "f.v8::numeric(100,2) as price8, (s.v+f.v)::numeric(20,2) as all_price from s, f");

// The month timesheets. Each sums the month's ledger rows per worker (%1 is the 31 day sums,
// "sum(h.d1) as d1, ...", and %2 their columns, "h.d1, ..."), joined with the month's sums of
// positions or entries read in one grouped pass each. Namesakes, and a worker's day and night
// lines, come in a fixed order.
inline const QString H_Tabel0 = QStringLiteral(
    "with h as (select h.w_id, h.i_type, %1 from accounts_dep.h_tabel h where h.year=:i_year and "
    "h.month=:i_month and h.i_type=0 group by h.w_id, h.i_type), "
    "s as (select s.w_id, sum(s.time) as t, sum((s.kol_vo-s.brak)*s.cena::numeric) as m from "
    "accounts_dep.smena s where s.data<:next and s.data>=:first group by s.w_id) "
    "select p.s_caption fio, p.id, h.i_type, s.t as i_time, s.m::numeric(10,2) as f_price, "
    "case when coalesce(s.t,0)::numeric(10,2)=0 then 0 else coalesce(s.m/s.t,0)::numeric(10,2) "
    "end as average_price, %2 from h join cmn_contractor.person p on p.id=h.w_id left join s "
    "on s.w_id=h.w_id order by fio, p.id");

// Household works (kind 7777) or average piecework (kind 7778), per worker and day/night kind.
inline const QString H_TabelKind = QStringLiteral(
    "with h as (select h.w_id, h.i_type, h.i_night, %1 from accounts_dep.h_tabel h where "
    "h.year=:i_year and h.month=:i_month and h.i_type=:kind group by h.w_id, h.i_type, h.i_night), "
    "f as (select f.id_p, f.i_night, sum(f.cnt) as t, sum(f.cnt*f.price) as m from "
    "accounts_dep.fatigue f where f.d_date<:next and f.d_date>=:first and f.id_o=:kind group by "
    "f.id_p, f.i_night) "
    "select p.s_caption fio, p.id, h.i_type, case when h.i_night=0 then 'дн.' else 'ноч.' end "
    "as s_night, h.i_night, f.t as i_time, f.m::numeric(10,2) as f_price, case when "
    "coalesce(f.t,0)::numeric(10,2)=0 then 0 else coalesce(f.m/f.t,0)::numeric(10,2) end as "
    "average_price, %2 from h join cmn_contractor.person p on p.id=h.w_id left join f on "
    "f.id_p=h.w_id and f.i_night=h.i_night order by fio, p.id, h.i_night");

// Everything of the month per worker: positions and entries of every kind, and every ledger row.
inline const QString H_Tabel_all = QStringLiteral(
    "with h as (select h.w_id, %1 from accounts_dep.h_tabel h where h.year=:i_year and "
    "h.month=:i_month group by h.w_id), "
    "s as (select s.w_id, sum(s.time) as t, sum((s.kol_vo-s.brak)*s.cena::numeric) as m from "
    "accounts_dep.smena s where s.data<:next and s.data>=:first group by s.w_id), "
    "f as (select f.id_p, sum(f.cnt) as t, sum(f.cnt*f.price) as m from accounts_dep.fatigue f "
    "where f.d_date<:next and f.d_date>=:first group by f.id_p) "
    "select p.s_caption fio, p.id, coalesce(s.t,0)+coalesce(f.t,0) as i_time, "
    "coalesce(s.m::numeric(10,2),0)+coalesce(f.m::numeric(10,2),0) as f_price, %2 from h join "
    "cmn_contractor.person p on p.id=h.w_id left join s on s.w_id=h.w_id left join f on "
    "f.id_p=h.w_id order by fio, p.id");

// Household works (kind 7777) or average piecework (kind 7778) by nomenclature group: per group,
// worker and day/night kind, the ledger's day sums (%1, "sum(h.d1) as d1, ...", and %2 their
// columns), the hours and money of the worker's entries in the group, his hourly price over all
// groups, and the money of the whole group. The sums are read in one grouped pass each; rows
// come by group caption and name, a group's rows together.
inline const QString H_Tabel_Nom = QStringLiteral(
    "with h as (select h.w_id, h.i_type, h.i_night, h.id_nom, %1 from accounts_dep.h_tabel h "
    "where h.year=:i_year and h.month=:i_month and h.i_type=:kind group by h.w_id, h.i_type, "
    "h.i_night, h.id_nom), "
    "f as (select f.id_p, f.i_night, f.id_nom, sum(f.cnt) as t, sum(f.cnt*f.price) as m from "
    "accounts_dep.fatigue f where f.d_date<:next and f.d_date>=:first and f.id_o=:kind group by "
    "f.id_p, f.i_night, f.id_nom), "
    "r as (select f.id_p, f.i_night, case when coalesce(sum(f.cnt),0)::numeric(10,2)=0 then 0 "
    "else coalesce(sum(f.cnt*f.price)/sum(f.cnt),0)::numeric(10,2) end as average_price from "
    "accounts_dep.fatigue f where f.d_date<:next and f.d_date>=:first and f.id_o=:kind group by "
    "f.id_p, f.i_night), "
    "g as (select f.id_nom, sum(coalesce(f.cnt*f.price,0))::numeric(10,2) as f_price_nom from "
    "accounts_dep.fatigue f where f.d_date<:next and f.d_date>=:first and f.id_o=:kind group by "
    "f.id_nom) "
    "select trim(i.s_caption) as s_nom, trim(p.s_caption) as fio, h.id_nom, case when "
    "h.i_night=0 then 'дн.' else 'ноч.' end as s_night, h.i_night, f.t as i_time, "
    "f.m::numeric(10,2) as f_price, coalesce(r.average_price,0) as average_price, "
    "g.f_price_nom, %2, p.id, h.i_type from h join cmn_contractor.person p on p.id=h.w_id join "
    "cmn_classifier.item i on i.id=h.id_nom left join f on f.id_p=h.w_id and "
    "f.i_night=h.i_night and f.id_nom=h.id_nom left join r on r.id_p=h.w_id and "
    "r.i_night=h.i_night left join g on g.id_nom=h.id_nom order by s_nom, h.id_nom, fio, p.id, "
    "h.i_night");

// The month's pay per nomenclature group and worker: household works and average piecework
// from their entries and piecework from the positions, each rounded to kopecks per day, all
// kept (a day's entries equal to its positions count twice, as they were both earned), and
// without the regional coefficient. Namesakes stay two lines.
inline const QString H_Tabel_Pay = QStringLiteral(
    "select max(p.fio) as fio, i.s_caption as s_nom, i.id as id_nom, p.id as w_id, "
    "sum(x.sum)::numeric(15,2) as sum_all, (sum(x.sum)/1.2)::numeric(15,2) as sum_all_12 from "
    "(select nf.id_nom, nf.id_p, sum(nf.f_sum)::numeric(15,2) as sum from accounts_dep.v_nom_f nf "
    "where nf.d_date<:data2 and nf.d_date>=:data1 group by nf.id_nom, nf.id_p, nf.d_date "
    "union all "
    "select ns.id_nom, ns.id_p, sum(ns.f_sum)::numeric(15,2) as sum from accounts_dep.v_nom_s ns "
    "where ns.d_date<:data4 and ns.d_date>=:data3 group by ns.id_nom, ns.id_p, ns.d_date) x "
    "join cmn_classifier.item i on i.id::numeric=x.id_nom::numeric "
    "join accounts_dep.person p on p.id::numeric=x.id_p::numeric "
    "group by i.id, i.s_caption, p.id order by s_nom, id_nom, fio, w_id");

} // namespace sdelka::sql
