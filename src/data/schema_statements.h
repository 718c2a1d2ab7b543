#pragma once

#include <QString>

// Statements of `sdelka db check` and `sdelka db upgrade`. The catalog reads need no right beyond
// connecting; :schemas is a comma-separated list of schema names.
namespace sdelka::sql {

// Tables, views and their kin in the schemas.
inline const QString CatalogRelations = QStringLiteral(
    "select n.nspname as schema_name, c.relname as relation, c.relkind::text as kind "
    "from pg_catalog.pg_class c join pg_catalog.pg_namespace n on n.oid=c.relnamespace "
    "where c.relkind in ('r', 'p', 'v', 'm', 'f') and n.nspname=any(string_to_array(:schemas, "
    "','))");

// Their columns, each with its declared type and, for a column of a domain, the domain's type.
inline const QString CatalogColumns = QStringLiteral(
    "select n.nspname as schema_name, c.relname as relation, a.attname as column_name, "
    "format_type(a.atttypid, a.atttypmod) as declared, case when t.typtype='d' then "
    "format_type(t.typbasetype, t.typtypmod) end as domain_type "
    "from pg_catalog.pg_attribute a join pg_catalog.pg_class c on c.oid=a.attrelid "
    "join pg_catalog.pg_namespace n on n.oid=c.relnamespace join pg_catalog.pg_type t on "
    "t.oid=a.atttypid where a.attnum>0 and not a.attisdropped and c.relkind in ('r', 'p', 'v', "
    "'m', 'f') and n.nspname=any(string_to_array(:schemas, ','))");

// The domains of the schema public and their types.
inline const QString CatalogDomains = QStringLiteral(
    "select t.typname as domain_name, format_type(t.typbasetype, t.typtypmod) as domain_type "
    "from pg_catalog.pg_type t join pg_catalog.pg_namespace n on n.oid=t.typnamespace where "
    "t.typtype='d' and n.nspname='public'");

// Indexes of the tables in the schemas with their keys as the server shows them, and whether
// the index can be used (a build that failed half-way leaves it invalid).
inline const QString CatalogIndexes = QStringLiteral(
    "select n.nspname as schema_name, t.relname as relation, i.relname as index_name, "
    "array_to_string(array(select pg_get_indexdef(x.indexrelid, k, true) from "
    "generate_series(1, x.indnkeyatts) k order by k), ', ') as keys, x.indisvalid as valid "
    "from pg_catalog.pg_index x join pg_catalog.pg_class i on i.oid=x.indexrelid "
    "join pg_catalog.pg_class t on t.oid=x.indrelid join pg_catalog.pg_namespace n on "
    "n.oid=t.relnamespace where n.nspname=any(string_to_array(:schemas, ','))");

// Triggers of the tables in the schemas, and whether they fire.
inline const QString CatalogTriggers = QStringLiteral(
    "select n.nspname as schema_name, c.relname as relation, g.tgname as trigger_name, "
    "g.tgenabled<>'D' as enabled from pg_catalog.pg_trigger g join pg_catalog.pg_class c on "
    "c.oid=g.tgrelid join pg_catalog.pg_namespace n on n.oid=c.relnamespace where not "
    "g.tgisinternal and n.nspname=any(string_to_array(:schemas, ','))");

// Which of the reserved ids :ids (comma-separated) each catalog holds.
inline const QString ReservedOperationTypes = QStringLiteral(
    "select id from accounts_dep.vid_oper where id=any(string_to_array(:ids, ',')::integer[])");
inline const QString ReservedOperations = QStringLiteral(
    "select id from accounts_dep.oper where id=any(string_to_array(:ids, ',')::integer[])");
inline const QString ReservedProducts =
    QStringLiteral("select id::integer as id from cmn_gds_and_srv.gds_and_srv where "
                   "id=any(string_to_array(:ids, ',')::numeric[])");
inline const QString ReservedNorms =
    QStringLiteral("select distinct o_id as id from accounts_dep.norm where "
                   "o_id=any(string_to_array(:ids, ',')::integer[])");

// The build stamp of the newest build that ran on the database (the program's version row).
inline const QString VersionRow =
    QStringLiteral("select d, t, delim from accounts_dep.ver limit 1");

// The schema version the database was last brought to, and a new one recorded.
inline const QString SchemaVersion =
    QStringLiteral("select max(version) as version, count(*) as runs from "
                   "accounts_dep.sdelka_schema");
inline const QString RecordSchemaVersion = QStringLiteral(
    "insert into accounts_dep.sdelka_schema(version) values (:version) returning applied_by");

} // namespace sdelka::sql
