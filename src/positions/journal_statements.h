#pragma once

#include <QString>

// Statements of the change history (db/upgrade.sql creates its table and triggers).
namespace sdelka::sql {

// A rebuild of the hours ledger, one record for the whole rebuild.
inline const QString JournalRebuild =
    QStringLiteral("select accounts_dep.sdelka_journal_event('h_tabel', 'rebuild', :what)");

#define SDELKA_JOURNAL_NAMES                                                                                             \
    "case j.action when 'insert' then 'добавление' when 'update' then 'изменение' when "              \
    "'delete' then 'удаление' else 'перестроение' end as action_name, case j.table_name when "       \
    "'smena' then 'Позиция' when 'fatigue' then 'Хоз. работы, ср. сдельная' when 'norm' then " \
    "'Норма и цена' when 'oper' then 'Операция' when 'gds_and_srv' then 'Изделие' when "        \
    "'person' then 'Работник' when 'vid_oper' then 'Вид операции' when 'item' then 'Группа' "   \
    "else 'Табель' end as kind_name, j.db_user || ' (' || j.app_role || ', ' || j.os_user || "                     \
    "'@' || j.host || ')' as who, to_char(j.at, 'DD.MM.YYYY HH24:MI:SS') as at_text "

// Every version of one row, oldest first.
inline const QString RowHistory = QStringLiteral(
    "select j.id, j.at, j.action, " SDELKA_JOURNAL_NAMES ", j.changes, j.reason from "
    "accounts_dep.sdelka_journal j where j.table_name=:table and j.row_id=:row order by j.id");

// The records of a period of changes, newest first; %1 holds the conditions of the filters
// chosen (" and j.w_id=:worker" …), so each choice keeps a plan of its own.
inline const QString JournalRecords = QStringLiteral(
    "select j.id, j.at, j.table_name, j.row_id, " SDELKA_JOURNAL_NAMES ", j.w_id, "
    "coalesce(trim(p.fio), '') as fio, j.day, j.changes, j.db_user, j.reason from "
    "accounts_dep.sdelka_journal j left join accounts_dep.person p on p.id=j.w_id where "
    "j.at>=:from and j.at<:to%1 order by j.at desc, j.id desc");

// The workers, for the screen's filter.
inline const QString JournalWorkers = QStringLiteral(
    "select id, coalesce(trim(fio), '') as fio from accounts_dep.person order by 2, 1");

// The database users the journal names, for the screen's filter.
inline const QString JournalUsers =
    QStringLiteral("select distinct db_user from accounts_dep.sdelka_journal order by db_user");

} // namespace sdelka::sql
