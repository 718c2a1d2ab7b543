#pragma once

#include "data/statements.h"

#include <QString>

// Statements of "Смена как вчера": the positions of a shift's last earlier day, to repeat.
namespace sdelka::sql {

// The last day before :data with positions of the shift :smena that a register's list shows
// (without the mark :ok) and that are not shares of helpers, painting operators or brigade
// helpers. Read backwards along the index on (data, smena), so it stops at the first such day.
inline const QString CrewSourceDay = QStringLiteral(
    "select smena.data from accounts_dep.smena where smena.smena=:smena and smena.data<:data "
    "and smena.ok<>:ok and smena.o_id not in (7779, 7780, 7781) order by smena.data desc "
    "limit 1");

// The positions of the shift :smena on :data as the register's lists show them (without the
// mark :ok), shares left out, in the order of shift 1's list.
inline const QString CrewLines = QStringLiteral(
    "select smena.id, smena.w_id, smena.i_id, smena.o_id, smena.color, smena.time, "
    "person.s_caption fio, izdel.marka, vid_oper.vid, oper.naimen \n"
    "from cmn_contractor.person person, accounts_dep.izdel, accounts_dep.oper, "
    "accounts_dep.smena, accounts_dep.vid_oper \n"
    "where smena.i_id=izdel.id and smena.o_id=oper.id and (w_id=person.id or " SDELKA_PERSON_CODE_ID
    "=w_id) and oper.vid=vid_oper.id and smena.smena=:smena and smena.data=:data and "
    "ok<>:ok and smena.o_id not in (7779, 7780, 7781) \n"
    "order by fio, izdel.marka, vid_oper.vid, oper.naimen, color, smena.id");

} // namespace sdelka::sql
