#pragma once

#include "data/statements.h"

#include <QString>

// Statements of the printed reports.
namespace sdelka::sql {

// The month sheet of the hours ledger: one line per worker with the hours of each day summed
// over all his ledger rows of the month. A worker is found by his numeric personnel code, and
// two workers of the same name keep a line each.
inline const QString H_Tabel = QStringLiteral(
    "select person.s_caption fio,sum(d1) as sd1,sum(d2) as sd2,sum(d3) as sd3,sum(d4) as sd4,"
    "sum(d5) as sd5,sum(d6) as sd6,sum(d7) as sd7,sum(d8) as sd8,sum(d9) as sd9,"
    "sum(d10) as sd10,sum(d11) as sd11,sum(d12) as sd12,sum(d13) as sd13,"
    "sum(d14) as sd14,sum(d15) as sd15,sum(d16) as sd16,sum(d17) as sd17,"
    "sum(d18) as sd18,sum(d19) as sd19,sum(d20) as sd20,sum(d21) as sd21,"
    "sum(d22) as sd22,sum(d23) as sd23,sum(d24) as sd24,sum(d25) as sd25,"
    "sum(d26) as sd26,sum(d27) as sd27,sum(d28) as sd28,sum(d29) as sd29,"
    "sum(d30) as sd30,sum(d31) as sd31 from accounts_dep.h_tabel, cmn_contractor.person person "
    "where h_tabel.w_id=" SDELKA_PERSON_CODE_ID " and month=:mnth and year=:yea group by "
    "h_tabel.w_id, fio order by fio, h_tabel.w_id");

// The reports of a period take positions and entries from :data1 inclusive to :data2
// exclusive. Each sums the period's positions and entries in one grouped pass and joins the
// sums, instead of one sub-select per line; a position's worker is found by his numeric
// personnel code. The lines of a section come in a fixed order.
// The positions are first summed by their own worker, product, operation and colour, without
// any other table; only those sums are joined to the catalog and summed again by group, type
// and kind. Joining every position of a year to four catalog tables before grouping takes
// several times as long as the grouping itself.

// By workers: per worker, nomenclature group, type, kind and colour the good pieces and their
// money, with the worker's household works and average piecework of the group, his entries of
// both kinds, and those of all workers.
inline const QString WorkersReport = QStringLiteral(
    "with p as (select w_id, i_id, o_id, color, sum(kol_vo-brak) as k, "
    "sum((kol_vo-brak)*cena::numeric) as m from accounts_dep.smena where data<:data2 and "
    "data>=:data1 group by w_id, i_id, o_id, color), "
    "s as (select p.w_id, izdel.nom, izdel.id_nom, vid_oper.vid, oper.naimen, p.color, "
    "sum(p.k) as k, sum(p.m) as m from p, accounts_dep.izdel, accounts_dep.vid_oper, "
    "accounts_dep.oper where izdel.id=p.i_id and vid_oper.id=oper.vid and oper.id=p.o_id group "
    "by p.w_id, izdel.nom, izdel.id_nom, vid_oper.vid, oper.naimen, p.color), "
    "f as (select f.id_p, f.id_nom, sum(f.cnt*f.price) filter (where f.id_o=7777) as m7, "
    "sum(f.cnt*f.price) filter (where f.id_o=7778) as m8, sum(f.cnt*f.price) as m from "
    "accounts_dep.fatigue f where f.d_date<:data2 and f.d_date>=:data1 group by f.id_p, "
    "f.id_nom), "
    "fp as (select id_p, sum(m) as m from f group by id_p), "
    "fa as (select coalesce(sum(m7),0) as a7, coalesce(sum(m8),0) as a8 from f) "
    "select person.s_caption fio, s.w_id, s.k::numeric(10,2) as kolvo, s.vid, "
    "s.m::numeric(10,2) as summa, s.nom, s.naimen, s.color, "
    "coalesce(f.m7,0)::numeric(10,2) as f_sum7, coalesce(f.m8,0)::numeric(10,2) as f_sum8, "
    "coalesce(fp.m,0)::numeric(10,2) as f_sum78, fa.a7::numeric(10,2) as f_sum7_all, "
    "fa.a8::numeric(10,2) as f_sum8_all from s join cmn_contractor.person person on "
    "s.w_id=" SDELKA_PERSON_CODE_ID
    " left join f on f.id_p=s.w_id and f.id_nom=s.id_nom left join fp on "
    "fp.id_p=s.w_id cross join fa order by fio, s.w_id, s.nom, s.vid, s.naimen, s.color");

// By products: per nomenclature group, type, kind and colour the good pieces and their mass.
inline const QString ProductsReport = QStringLiteral(
    "with p as (select i_id, o_id, color, sum(kol_vo-brak) as k from accounts_dep.smena where "
    "data<:data2 and data>=:data1 group by i_id, o_id, color) "
    "select sum(p.k)::numeric as kolvo, vid_oper.vid, izdel.nom, oper.naimen, p.color, "
    "round((izdel.massa*sum(p.k))::numeric,2) as mass from p, accounts_dep.izdel, "
    "accounts_dep.vid_oper, accounts_dep.oper where izdel.id=p.i_id and vid_oper.id=oper.vid and "
    "oper.id=p.o_id group by izdel.nom, p.color, oper.naimen, vid_oper.vid, izdel.massa order by "
    "izdel.nom, vid_oper.vid, oper.naimen, p.color, mass");

// Detailed by workers: per worker, product, type, kind and colour the hours, pieces, rejects,
// money and bonus, with the worker's household works and average piecework by day and night
// (money and hours), and the money of both kinds of all workers.
inline const QString WorkersDetailReport = QStringLiteral(
    "with p as (select w_id, i_id, o_id, color, sum(time) as t, sum(kol_vo) as k, sum(brak) as "
    "b, sum((kol_vo-brak)*cena::numeric) as m, sum(prize*(kol_vo-brak)*cena::numeric/100) as p "
    "from accounts_dep.smena where data<:data2 and data>=:data1 group by w_id, i_id, o_id, "
    "color), "
    // Hours and rejects stay whole numbers, as a single sum of them gives them.
    "s as (select p.w_id, izdel.marka, vid_oper.vid, oper.naimen, p.color, sum(p.t)::bigint as "
    "t, sum(p.k) as k, sum(p.b)::bigint as b, sum(p.m) as m, sum(p.p) as p from p, "
    "accounts_dep.izdel, accounts_dep.oper, accounts_dep.vid_oper where p.o_id=oper.id and "
    "p.i_id=izdel.id and oper.vid=vid_oper.id group by p.w_id, izdel.marka, vid_oper.vid, "
    "oper.naimen, p.color), "
    "f as (select f.id_p, "
    "sum(f.cnt*f.price) filter (where f.id_o=7777 and f.i_night=0) as m7, "
    "sum(f.cnt*f.price) filter (where f.id_o=7777 and f.i_night=1) as m7n, "
    "sum(f.cnt*f.price) filter (where f.id_o=7778 and f.i_night=0) as m8, "
    "sum(f.cnt*f.price) filter (where f.id_o=7778 and f.i_night=1) as m8n, "
    "sum(f.cnt) filter (where f.id_o=7777 and f.i_night=0) as h7, "
    "sum(f.cnt) filter (where f.id_o=7777 and f.i_night=1) as h7n, "
    "sum(f.cnt) filter (where f.id_o=7778 and f.i_night=0) as h8, "
    "sum(f.cnt) filter (where f.id_o=7778 and f.i_night=1) as h8n, "
    "sum(f.cnt*f.price) filter (where f.id_o=7777) as a7, "
    "sum(f.cnt*f.price) filter (where f.id_o=7778) as a8 "
    "from accounts_dep.fatigue f where f.d_date<:data2 and f.d_date>=:data1 group by f.id_p), "
    "fa as (select coalesce(sum(a7),0) as a7, coalesce(sum(a8),0) as a8 from f) "
    "select person.s_caption fio, s.w_id, s.marka, s.vid, s.naimen, s.t as sum_time, "
    "s.k::numeric(10,2) as kolvo, s.b as brk, s.m::numeric(10,2) as summa, s.color, "
    "s.p::numeric(10,2) as s_prize, "
    "coalesce(f.m7,0)::numeric(10,2) as f_sum7, coalesce(f.m7n,0)::numeric(10,2) as f_sum7_n, "
    "coalesce(f.m8,0)::numeric(10,2) as f_sum8, coalesce(f.m8n,0)::numeric(10,2) as f_sum8_n, "
    "coalesce(f.h7,0)::numeric(10,2) as f_sum7h, coalesce(f.h7n,0)::numeric(10,2) as "
    "f_sum7h_n, coalesce(f.h8,0)::numeric(10,2) as f_sum8h, coalesce(f.h8n,0)::numeric(10,2) "
    "as f_sum8h_n, fa.a7::numeric(10,2) as f_sum7_all, fa.a8::numeric(10,2) as f_sum8_all "
    "from s join cmn_contractor.person person on s.w_id=" SDELKA_PERSON_CODE_ID
    " left join f on f.id_p=s.w_id cross join fa order by fio, s.w_id, s.marka, s.vid, "
    "s.naimen, s.color");

// Detailed by products: per nomenclature group, product, type, kind and colour all pieces
// made (rejects included), rejects, money and mass.
inline const QString ProductsDetailReport = QStringLiteral(
    "with p as (select i_id, o_id, color, sum(kol_vo) as k, sum(brak) as b, "
    "sum((kol_vo-brak)*cena::numeric) as m from accounts_dep.smena where data<:data2 and "
    "data>=:data1 group by i_id, o_id, color) "
    "select izdel.marka, vid_oper.vid vid, oper.naimen, izdel.nom, sum(p.k)::numeric as kolvo, "
    "sum(p.b)::bigint as brk, sum(p.m) as summa, p.color, "
    "round((izdel.massa*sum(p.k))::numeric,2) as mass from p, accounts_dep.izdel, "
    "accounts_dep.oper, accounts_dep.vid_oper where p.o_id=oper.id and p.i_id=izdel.id and "
    "oper.vid=vid_oper.id group by izdel.nom, izdel.marka, vid_oper.vid, oper.naimen, p.color, "
    "izdel.massa order by izdel.nom, izdel.marka, vid_oper.vid, oper.naimen, p.color");

// The period's output for the spreadsheet: per nomenclature group, type, kind and colour the
// good pieces and their mass.
inline const QString XLS_Rep = QStringLiteral(
    "with p as (select i_id, o_id, color, sum(kol_vo-brak) as k from accounts_dep.smena where "
    "data<:data2 and data>=:data1 group by i_id, o_id, color) "
    "select sum(p.k)::numeric as kolvo, vid_oper.vid, izdel.nom, oper.naimen, p.color, "
    "izdel.massa*sum(p.k) as mass from p, accounts_dep.izdel, accounts_dep.vid_oper, "
    "accounts_dep.oper where izdel.id=p.i_id and vid_oper.id=oper.vid and oper.id=p.o_id group "
    "by izdel.nom, p.color, oper.naimen, vid_oper.vid, izdel.massa order by izdel.nom, "
    "vid_oper.vid, oper.naimen, p.color");

// A worker's name.
// A worker's name, staff position and personnel code.
inline const QString WorkerName =
    QStringLiteral("select p.fio, p.s_staffpos_hl, c.s_code from accounts_dep.person p left join "
                   "cmn_contractor.person c on c.id=p.id where p.id=:id");

// The workers of a personnel code.
inline const QString WorkersOfCode = QStringLiteral(
    "select p.id from accounts_dep.person p join cmn_contractor.person c on c.id=p.id where "
    "trim(c.s_code)=:code order by p.id");

// A worker's pay statement for a month: every position of his (part 1, by day and shift, the
// shares of helpers, painting operators and brigade helpers among them) and every household
// works and average-piecework entry (part 2, by day); each line's money also under its kind, so
// the totals can be taken apart. On every line: the count and money of the positions not
// accepted yet, and the month's totals rounded as the month timesheets round them (piecework
// as one sum, household works and average piecework per day/night kind, all entries as one sum).
// `changedSince` is the CTE "lc" of the month's last close time; `positionChanged` and
// `entryChanged` say whether a line changed after it.
#define SDELKA_PAY_STATEMENT(changedSince, positionChanged, entryChanged)                                              \
    "with lc as (" changedSince                                                                                        \
    "), p as (select s.id, s.data, s.smena, izdel.marka, vid_oper.vid, oper.naimen, s.o_id, "                          \
    "s.color, s.kol_vo, s.brak, s.cena, s.time, ((s.kol_vo-s.brak)*s.cena::numeric) as m, s.ok, "                      \
    "coalesce(s.ok in ('ok', 'да'), false) as accepted, " positionChanged " as changed from "                          \
    "accounts_dep.smena s "                                                                                            \
    "join accounts_dep.izdel on izdel.id=s.i_id join accounts_dep.oper on oper.id=s.o_id "                             \
    "join accounts_dep.vid_oper on vid_oper.id=oper.vid where s.w_id=:w_id and "                                       \
    "s.data>=:first and s.data<:next), "                                                                               \
    "f as (select f.id, f.d_date, i.s_caption, vo.vid, f.id_o, f.i_night, f.cnt, f.price, "                            \
    "f.cnt*f.price as m, " entryChanged                                                                                \
    " as changed from accounts_dep.fatigue f join cmn_classifier.item i on i.id=f.id_nom "                             \
    "join accounts_dep.vid_oper vo on vo.id=f.id_o where f.id_p=:w_id and f.d_date>=:first and "                       \
    "f.d_date<:next), "                                                                                                \
    "u as (select count(*) filter (where not accepted) as n, coalesce(sum(m) filter (where not "                       \
    "accepted),0)::numeric(12,2) as money, coalesce(sum(m),0)::numeric(12,2) as t_piece, "                             \
    "coalesce(sum(time),0) as h_piece from p), "                                                                       \
    "k as (select coalesce(sum(v) filter (where id_o=7777),0) as t_house, coalesce(sum(v) "                            \
    "filter (where id_o=7778),0) as t_average, coalesce(sum(h) filter (where id_o=7777),0) as "                        \
    "h_house, coalesce(sum(h) filter (where id_o=7778),0) as h_average from (select id_o, "                            \
    "sum(m)::numeric(12,2) as v, sum(cnt) as h from f group by id_o, i_night) x), "                                    \
    "e as (select coalesce(sum(m),0)::numeric(12,2) as t_entries, coalesce(sum(cnt),0) as "                            \
    "h_entries from f), "                                                                                              \
    "t as (select u.n as unaccepted_count, u.money as unaccepted_money, u.t_piece, u.h_piece, "                        \
    "k.t_house, k.h_house, k.t_average, k.h_average, u.t_piece+e.t_entries as t_all, "                                 \
    "u.h_piece+e.h_entries as h_all, (select count(*) filter (where changed) from p)+(select "                         \
    "count(*) filter (where changed) from f) as changed_count from u, k, e) "                                          \
    "select 1 as part, 'Позиции' as part_name, p.data as day, p.smena as shift, p.marka as what, "              \
    "p.vid, case when p.o_id in (7779, 7780, 7781) then 'доля' when p.naimen=0 then 'Готовая "              \
    "продукция' else 'Заготовки' end as kind_text, nullif(p.color, 0) as color, p.kol_vo, "          \
    "p.brak, "                                                                                                         \
    "p.cena as price, "                                                                                                \
    "p.time as hours, p.m::numeric(12,2) as summa, coalesce(p.ok, '') || case when p.changed "                         \
    "then "                                                                                                            \
    "' изм.' else '' end as mark, not p.accepted as "                                                               \
    "unaccepted, t.*, p.id from p, t "                                                                                 \
    "union all "                                                                                                       \
    "select 2, 'Хоз. работы и среднесдельная', f.d_date, null, f.s_caption, f.vid, case when " \
    "f.i_night=0 then 'дн.' else 'ноч.' end, null, null, null, f.price, f.cnt, "                                  \
    "f.m::numeric(12,2), case when f.changed then 'изм.' else '' end, false, t.*, f.id from f, t "                  \
    "order by part, day, shift, id"

// A worker's statement of a month where no line is marked changed.
inline const QString PayStatement =
    QStringLiteral(SDELKA_PAY_STATEMENT("select null::timestamptz as at", "false", "false"));

// The same where the database keeps the change history and the month close: a line whose
// position or entry the journal shows changed after the month's last close is marked "изм.".
#define SDELKA_CHANGED_AFTER_CLOSE(table, row)                                                     \
    "exists (select 1 from accounts_dep.sdelka_journal j where j.table_name='" table "' and "      \
    "j.row_id=" row " and j.at>(select at from lc))"
inline const QString PayStatementWithChanges = QStringLiteral(SDELKA_PAY_STATEMENT(
    "select max(c.at) as at from accounts_dep.sdelka_month_close c where c.closed and "
    "c.year=extract(year from :first::date)::int and c.month=extract(month from "
    ":first::date)::int",
    SDELKA_CHANGED_AFTER_CLOSE("smena", "s.id"), SDELKA_CHANGED_AFTER_CLOSE("fatigue", "f.id")));

} // namespace sdelka::sql
