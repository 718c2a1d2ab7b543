/*
 * Holds, as data built on first use, what the schema check needs of the database: relations with
 * their columns and types, public domains, reserved rows with the statements that read them,
 * recommended indexes and optional parts. Each list function returns a reference to one
 * function-local static, so every caller shares the same instance for the program's life.
 * requiredSchemas derives its names from the relation list. typeFits is the rule by which a
 * column's catalog type text is weighed against a required one, letting a longer or unbounded
 * varchar or text stand in for a bounded varchar.
 */
#include "data/schema_requirements.h"

#include "data/schema_statements.h"

#include <QRegularExpression>

#include <set>

namespace sdelka::schema {

namespace {

// Type texts are spelled the way format_type() prints them, because typeFits compares by plain
// text apart from varchar; a spelling such as "int4" would never match.
const QString Integer = QStringLiteral("integer");
const QString Smallint = QStringLiteral("smallint");
const QString Numeric = QStringLiteral("numeric");
// A column declared with a domain is judged by the domain's base type, so this one text serves
// both for numeric(15,0) columns and for columns of the domain.
const QString Id = QStringLiteral("numeric(15,0)"); // the domain t_id
const QString Double = QStringLiteral("double precision");
const QString Date = QStringLiteral("date");

// For example, varchar(254) gives "character varying(254)", which typeFits parses back to compare
// lengths.
QString varchar(int length) {
    return QStringLiteral("character varying(%1)").arg(length);
}

// Table and view differ only in the third member, RequiredRelation's view flag.
RequiredRelation table(const char* schema, const char* name, std::vector<RequiredColumn> columns) {
    return {QString::fromLatin1(schema), QString::fromLatin1(name), false, std::move(columns)};
}

RequiredRelation view(const char* schema, const char* name, std::vector<RequiredColumn> columns) {
    return {QString::fromLatin1(schema), QString::fromLatin1(name), true, std::move(columns)};
}

// The hours ledger's row: its keys and one column per day of the month.
std::vector<RequiredColumn> ledgerColumns() {
    std::vector<RequiredColumn> columns = {
        {"id", Integer},    {"w_id", Integer},   {"month", Integer},   {"year", Integer},
        {"smena", Integer}, {"i_type", Integer}, {"i_night", Integer}, {"id_nom", Integer},
    };
    // Appends d1 to d31, one integer per day, so the ledger row needs 8 key columns plus 31 day
    // columns, 39 in all, whatever the length of the month.
    for (int day = 1; day <= 31; ++day)
        columns.push_back({QStringLiteral("d%1").arg(day), Integer});
    return columns;
}

} // namespace

// Built on the first call and returned by reference to that one instance.
const std::vector<RequiredRelation>& requiredRelations() {
    static const std::vector<RequiredRelation> relations = {
        // The enterprise's shared tables.
        table("cmn_contractor", "person",
              {{"id", Integer}, {"s_caption", varchar(254)}, {"s_code", varchar(254)}}),
        table("cmn_classifier", "item",
              {{"id", Integer},
               {"id_classifier", Id},
               {"id_level", Id},
               {"s_code", varchar(254)},
               {"s_caption", varchar(254)},
               {"s_description", varchar(4000)},
               {"d_excluded_date", Date},
               {"id_parent", Id},
               {"b_excluded", Integer}}),
        table("cmn_gds_and_srv", "gds_and_srv",
              {{"id", Id},
               {"s_caption", varchar(254)},
               {"s_description", varchar(4000)},
               {"id_msm_bs", Integer},
               {"massa", Numeric},
               {"id_class_item", Id}}),
        table("hrms_staffpos", "staffpos",
              {{"id", Id},
               {"id_department", Id},
               {"s_code", varchar(254)},
               {"s_caption", varchar(254)},
               {"d_begin", Date},
               {"d_end", Date},
               {"s_description", varchar(4000)}}),
        table("cmn_department", "department",
              {{"id", Id},
               {"id_branch", Id},
               {"id_parent", Id},
               {"s_code", varchar(254)},
               {"s_caption", varchar(254)},
               {"s_description", varchar(4000)}}),
        table("adm_role", "roles",
              {{"id", Id},
               {"s_name", varchar(30)},
               {"s_caption", varchar(254)},
               {"d_begin", Date},
               {"d_end", Date},
               {"b_active", varchar(5)}}),
        // The shop's tables in accounts_dep.
        table("accounts_dep", "person",
              {{"id", Integer}, {"fio", varchar(254)}, {"s_staffpos_hl", varchar(254)}}),
        table("accounts_dep", "vid_oper", {{"id", Integer}, {"vid", varchar(128)}}),
        table("accounts_dep", "oper",
              {{"id", Integer},
               {"vid", Integer},
               {"naimen", Smallint},
               {"i_id", Integer},
               {"cena_new", Numeric}}),
        table("accounts_dep", "norm",
              {{"id", Integer},
               {"o_id", Integer},
               {"norma", Integer},
               {"prize", Integer},
               {"price", Double}}),
        table("accounts_dep", "smena",
              {{"id", Integer},
               {"w_id", Integer},
               {"i_id", Integer},
               {"o_id", Integer},
               {"cena", Double},
               {"kol_vo", Numeric},
               {"brak", Smallint},
               {"data", Date},
               {"smena", Smallint},
               {"color", Integer},
               {"time", Integer},
               {"vvod", QStringLiteral("timestamp without time zone")},
               {"ok", varchar(255)},
               {"prize", Double},
               {"id_doc", Id},
               {"id_doc_item", Id},
               {"f_gds_qty_use", Double},
               {"id_gds_use", Id},
               {"id_cons_use", Id}}),
        table("accounts_dep", "h_tabel", ledgerColumns()),
        table("accounts_dep", "fatigue",
              {{"id", Integer},
               {"id_nom", Id},
               {"id_o", Id},
               {"id_p", Id},
               {"d_date", Date},
               {"i_mnth", Integer},
               {"i_year", Integer},
               {"i_smena", Integer},
               {"cnt", Integer},
               {"price", QStringLiteral("numeric(15,2)")},
               {"i_holiday", Integer},
               {"i_night", Integer}}),
        table("accounts_dep", "person_temp",
              {{"id", Integer},
               {"id_smena", Integer},
               {"id_person", Integer},
               {"f_count", QStringLiteral("numeric(28,6)")},
               {"f_time", QStringLiteral("numeric(28,6)")},
               {"type", Integer}}),
        table("accounts_dep", "painting_temp",
              {{"id", Integer},
               {"id_p", Id},
               {"id_w", Integer},
               {"v_id", Integer},
               {"f_count", Numeric},
               {"f_time", QStringLiteral("numeric(28,6)")},
               {"color", Integer}}),
        table("accounts_dep", "ver", {{"d", Integer}, {"t", Integer}, {"delim", varchar(255)}}),
        // The views the program reads.
        view("accounts_dep", "izdel",
             {{"marka", varchar(254)},
              {"id", Id},
              {"nom", varchar(255)},
              {"massa", QStringLiteral("numeric(28,6)")},
              {"id_class_item", Id},
              {"id_nom", Integer}}),
        view("accounts_dep", "v_nom_f",
             {{"id_nom", Id}, {"id_p", Id}, {"f_sum", Numeric}, {"d_date", Date}}),
        view("accounts_dep", "v_nom_s",
             {{"id_nom", Id}, {"id_p", Numeric}, {"f_sum", Numeric}, {"d_date", Date}}),
        // The program's own table of schema versions (db/upgrade.sql).
        table("accounts_dep", "sdelka_schema",
              {{"id", Integer},
               {"version", Integer},
               {"applied_at", QStringLiteral("timestamp with time zone")},
               {"applied_by", QStringLiteral("text")}}),
    };
    return relations;
}

// The statements cast to these by bare name, and CatalogDomains reads only schema public; each
// domain's base type is compared with the text given here.
const std::vector<RequiredDomain>& requiredDomains() {
    static const std::vector<RequiredDomain> domains = {
        {QStringLiteral("t_id"), Id},
        {QStringLiteral("t_integer"), Integer},
        {QStringLiteral("t_money"), QStringLiteral("numeric(15,2)")},
    };
    return domains;
}

const std::vector<ReservedRows>& reservedRows() {
    // The five ids shared by the first three entries; as a plain local it is built on every call,
    // but only the first call copies it into the static.
    const QList<int> all = {7777, 7778, 7779, 7780, 7781};
    // Each entry pairs a relation and a key column with the ids that must be there and the
    // statement that reports which are; the statement takes the ids joined by commas, for example
    // "7777,7778". For norm the ids are matched in o_id rather than id, only two are needed, and
    // ReservedNorms selects distinct so several norm rows for one operation report it once.
    static const std::vector<ReservedRows> rows = {
        {QStringLiteral("accounts_dep.vid_oper"), QStringLiteral("id"), all,
         sql::ReservedOperationTypes},
        {QStringLiteral("accounts_dep.oper"), QStringLiteral("id"), all, sql::ReservedOperations},
        {QStringLiteral("cmn_gds_and_srv.gds_and_srv"), QStringLiteral("id"), all,
         sql::ReservedProducts},
        // The hourly prices of household works and average piecework.
        {QStringLiteral("accounts_dep.norm"),
         QStringLiteral("o_id"),
         {7777, 7778},
         sql::ReservedNorms},
    };
    return rows;
}

// Keys are only the text shown to the administrator. The last index is on an expression that casts
// s_code to t_id only when it is 1 to 15 digits: "00123" gives 123, while "12A" or a 16-digit code
// gives null.
const std::vector<RecommendedIndex>& recommendedIndexes() {
    static const std::vector<RecommendedIndex> indexes = {
        {"accounts_dep", "smena", "smena_data_smena_idx", "data, smena"},
        {"accounts_dep", "smena", "smena_w_id_data_idx", "w_id, data"},
        {"accounts_dep", "smena", "smena_i_id_idx", "i_id"},
        {"accounts_dep", "h_tabel", "h_tabel_w_id_month_year_smena_idx",
         "w_id, month, year, smena"},
        {"accounts_dep", "h_tabel", "h_tabel_year_month_idx", "year, month"},
        {"accounts_dep", "fatigue", "fatigue_d_date_idx", "d_date"},
        {"accounts_dep", "fatigue", "fatigue_id_p_d_date_idx", "id_p, d_date"},
        {"accounts_dep", "fatigue", "fatigue_id_nom_idx", "id_nom"},
        {"accounts_dep", "person_temp", "person_temp_id_smena_idx", "id_smena"},
        {"accounts_dep", "painting_temp", "painting_temp_id_p_idx", "id_p"},
        {"accounts_dep", "norm", "norm_o_id_idx", "o_id"},
        {"accounts_dep", "oper", "oper_i_id_idx", "i_id"},
        {"cmn_gds_and_srv", "gds_and_srv", "gds_and_srv_id_class_item_idx", "id_class_item"},
        {"cmn_contractor", "person", "person_code_id_idx",
         "(case when s_code ~ '^[0-9]{1,15}$' then s_code::t_id end)"},
    };
    return indexes;
}

// A part whose trigger is empty is a table and is present when the relation exists; one with a
// trigger names the table that should carry it. The titles are the text shown to the user.
const std::vector<OptionalComponent>& optionalComponents() {
    static const std::vector<OptionalComponent> parts = {
        {QStringLiteral("закрытие месяца"), QStringLiteral("accounts_dep.sdelka_month_close"), {}},
        {QStringLiteral("история изменений"), QStringLiteral("accounts_dep.sdelka_journal"), {}},
        {QStringLiteral("защита закрытого месяца"), QStringLiteral("accounts_dep.smena"),
         QStringLiteral("sdelka_close_guard")},
    };
    return parts;
}

// A std::set keeps each schema once and in sorted order, so the relations above give seven names,
// from accounts_dep to hrms_staffpos.
QStringList requiredSchemas() {
    std::set<QString> schemas;
    for (const RequiredRelation& r : requiredRelations())
        schemas.insert(r.schema);
    return QStringList(schemas.begin(), schemas.end());
}

// An exact text match is accepted first; otherwise only a required bounded varchar can be met by
// another type. For example, "character varying(30)" accepts "character varying(254)", "character
// varying" and "text" but not "character varying(20)", while "integer" accepts only "integer" and
// not "bigint".
bool typeFits(const QString& required, const QString& actual) {
    if (required == actual)
        return true;
    // Anchored at both ends, so an array type such as "character varying(10)[]" does not match;
    // the capture is the length.
    static const QRegularExpression varcharOf(QStringLiteral("^character varying\\((\\d+)\\)$"));
    const auto need = varcharOf.match(required);
    if (!need.hasMatch())
        return false;
    if (actual == QLatin1String("character varying") || actual == QLatin1String("text"))
        return true;
    const auto have = varcharOf.match(actual);
    // Lengths are compared as integers, so 100 counts as longer than 30, which a text comparison
    // would get wrong.
    return have.hasMatch() && have.captured(1).toInt() >= need.captured(1).toInt();
}

} // namespace sdelka::schema
