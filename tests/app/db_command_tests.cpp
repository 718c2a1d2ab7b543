// `sdelka db check` and `sdelka db upgrade` run as processes, as an administrator runs them, on
// the development schema and on databases that lack what the program needs or add to it.

#include "data/schema_requirements.h"
#include "support/db_fixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>

using namespace sdelka;
using namespace sdelka::test;

namespace {

struct Outcome {
    int code = -1;
    QString out;
    QString err;
    QStringList lines() const { return out.split('\n', Qt::SkipEmptyParts); }
};

Outcome runProgram(const QStringList& args, const QMap<QString, QString>& env = {}) {
    QProcess process;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"PGHOST", "PGDATABASE", "PGUSER", "PGPASSWORD", "PGPORT", "PGOPTIONS"})
        e.remove(name);
    for (auto it = env.begin(); it != env.end(); ++it)
        e.insert(it.key(), it.value());
    process.setProcessEnvironment(e);
    process.start(SDELKA_PROGRAM_PATH, args);
    EXPECT_TRUE(process.waitForFinished(120000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

class DbCommandTest : public DbTest {
protected:
    Outcome db(const QString& action, const QMap<QString, QString>& env = {}) {
        return runProgram({"db", action, "--db", dbName_, "--server", testHost()}, env);
    }
    Outcome upgrade() { return db("upgrade", {{"PGUSER", "postgres"}}); }

    // The enterprise's database before the program's first upgrade: its tables, without the
    // program's own tables and the recommended indexes.
    void makeEnterpriseLike() {
        exec("drop table accounts_dep.sdelka_schema");
        dropOptionalComponents();
        for (const schema::RecommendedIndex& x : schema::recommendedIndexes())
            exec(QString("drop index %1.%2").arg(x.schema, x.name));
    }
    void dropOptionalComponents() {
        exec("drop table if exists accounts_dep.sdelka_month_snapshot, "
             "accounts_dep.sdelka_month_close, accounts_dep.sdelka_journal cascade; drop function "
             "if exists accounts_dep.sdelka_month_closed(integer, integer) cascade; drop trigger "
             "if exists sdelka_close_guard on accounts_dep.smena; drop function if exists "
             "accounts_dep.sdelka_journal_row() cascade");
    }

    // Everything in the program's schemas that an upgrade could create, change or grant, and
    // the versions recorded.
    QStringList catalogState() {
        QStringList state = rows(
            "select c.oid || ' ' || n.nspname || '.' || c.relname || ' ' || c.relkind::text || "
            "' ' || coalesce(c.relacl::text, '') from pg_class c join pg_namespace n on "
            "n.oid = c.relnamespace where n.nspname in ('accounts_dep', 'cmn_contractor', "
            "'cmn_classifier', 'cmn_gds_and_srv', 'hrms_staffpos', 'cmn_department', "
            "'adm_role', 'public') order by 1");
        if (scalar("select to_regclass('accounts_dep.sdelka_schema') is not null").toBool())
            state << rows(
                "select id || ' ' || version from accounts_dep.sdelka_schema order by id");
        return state;
    }
};

QString line(const char* mark, const QString& text) {
    return QString::fromUtf8(mark).leftJustified(7) + text;
}

QString indexLine(const char* mark, const schema::RecommendedIndex& x, const QString& detail) {
    return line(mark, QString("индекс %1 на %2.%3 (%4)%5")
                          .arg(x.name, x.schema, x.table, x.keys,
                               detail.isEmpty() ? QString() : ": " + detail));
}

// The development schema holds all the program needs: every table, column, reserved row and
// index is named as there, with nothing to repair; the check needs no right beyond reading and
// writes nothing.
TEST_F(DbCommandTest, TheDevelopmentSchemaChecksClean) {
    const QString reader = "reader_" + dbName_;
    exec(QString("create role %1 login; grant usage on schema accounts_dep, cmn_contractor, "
                 "cmn_classifier, cmn_gds_and_srv, hrms_staffpos, cmn_department, adm_role to %1; "
                 "grant select on all tables in schema accounts_dep, cmn_contractor, "
                 "cmn_classifier, cmn_gds_and_srv, hrms_staffpos, cmn_department, adm_role to %1")
             .arg(reader));
    const auto dropReader =
        qScopeGuard([&] { exec(QString("drop owned by %1; drop role %1").arg(reader)); });

    const Outcome r =
        db("check", {{"PGUSER", reader}, {"PGOPTIONS", "-c default_transaction_read_only=on"}});
    ASSERT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_EQ(r.err, QString());
    const QStringList lines = r.lines();
    for (const schema::RequiredRelation& t : schema::requiredRelations()) {
        EXPECT_TRUE(
            lines.contains(line("ок", (t.view ? "представление " : "таблица ") + t.qualified())))
            << t.qualified().toStdString();
        for (const schema::RequiredColumn& c : t.columns)
            EXPECT_TRUE(lines.contains(
                line("ок", QString("столбец %1.%2: %3").arg(t.qualified(), c.name, c.type))))
                << c.name.toStdString();
    }
    for (const schema::RecommendedIndex& x : schema::recommendedIndexes())
        EXPECT_TRUE(lines.contains(indexLine("ок", x, {}))) << x.name.toStdString();
    for (const char* rows :
         {"accounts_dep.vid_oper", "accounts_dep.oper", "cmn_gds_and_srv.gds_and_srv"})
        EXPECT_TRUE(lines.contains(line("ок", QString("служебные строки 7777–7781 в ") + rows)));
    EXPECT_TRUE(lines.contains(line("ок", "служебные строки 7777–7778 в accounts_dep.norm")));
    EXPECT_TRUE(
        lines.contains(line("ок", "строка версии программы в accounts_dep.ver: сборка 0.0")));
    EXPECT_TRUE(lines.contains(
        line("ок", QString("версия схемы программы: %1").arg(schema::BuildSchemaVersion))));
    // Each optional part is named, installed or not.
    for (const schema::OptionalComponent& p : schema::optionalComponents())
        EXPECT_EQ(lines.filter(p.title + " (").size(), 1) << p.title.toStdString();
    EXPECT_EQ(lines.filter(QRegularExpression("^(ОШИБКА|СОВЕТ)")), QStringList());
    EXPECT_TRUE(r.out.contains("ошибок 0; рекомендуемых индексов нет 0 из 14;"))
        << r.out.toStdString();
}

// What is missing or wrong is named line by line. Missing indexes and optional parts leave the
// exit status 0; a missing column, a wrong type or a missing reserved row make it 1. A domain over
// the required type, a longer text and an index of the same keys under another name will do.
TEST_F(DbCommandTest, CheckNamesWhatIsMissing) {
    struct Stage {
        const char* what;
        QString change;
        QStringList expected;
        int code;
    };
    const auto& indexes = schema::recommendedIndexes();
    const auto index = [&](const char* name) {
        return *std::find_if(indexes.begin(), indexes.end(),
                             [&](const auto& x) { return x.name == name; });
    };
    const Stage stages[] = {
        {"recommended and optional parts only",
         "drop index accounts_dep.fatigue_d_date_idx; drop index accounts_dep.smena_i_id_idx; "
         "create index shop_smena_product on accounts_dep.smena (i_id); "
         "alter table cmn_classifier.item alter column id_parent type t_id; "
         "alter table accounts_dep.vid_oper alter column vid type varchar(200)",
         {indexLine("СОВЕТ", index("fatigue_d_date_idx"),
                    "нет (рекомендуется; создаст sdelka db upgrade)"),
          indexLine("ок", index("smena_i_id_idx"), "есть под именем shop_smena_product"),
          line("ок", "столбец cmn_classifier.item.id_parent: t_id (numeric(15,0))"),
          line("ок", "столбец accounts_dep.vid_oper.vid: character varying(200)"),
          line("нет", "закрытие месяца (таблица accounts_dep.sdelka_month_close): не установлено"),
          line("нет", "история изменений (таблица accounts_dep.sdelka_journal): не установлено"),
          line("нет", "защита закрытого месяца (триггер sdelka_close_guard на accounts_dep.smena): "
                      "не установлено")},
         0},
        {"required parts missing, optional parts installed",
         "alter table accounts_dep.smena drop column vvod; "
         "alter table accounts_dep.norm alter column prize type numeric; "
         "delete from accounts_dep.vid_oper where id = 7780; delete from accounts_dep.ver; "
         "create table accounts_dep.sdelka_journal (id integer); "
         "create function accounts_dep.guard() returns trigger language plpgsql as "
         "$$ begin return new; end $$; "
         "create trigger sdelka_close_guard before update on accounts_dep.smena for each row "
         "execute function accounts_dep.guard()",
         {line("ОШИБКА",
               "столбец accounts_dep.smena.vvod: нет в базе (нужен timestamp without time zone)"),
          line("ОШИБКА", "столбец accounts_dep.norm.prize: numeric, а нужен integer"),
          line("ОШИБКА", "служебные строки 7777–7781 в accounts_dep.vid_oper: нет строк 7780"),
          line("ОШИБКА", "строка версии программы в accounts_dep.ver: нет строки"),
          line("нет", "закрытие месяца (таблица accounts_dep.sdelka_month_close): не установлено"),
          line("ок", "история изменений (таблица accounts_dep.sdelka_journal): установлено"),
          line("ок", "защита закрытого месяца (триггер sdelka_close_guard на accounts_dep.smena): "
                     "установлено")},
         1},
    };
    dropOptionalComponents();
    for (const Stage& s : stages) {
        exec(s.change);
        const Outcome r = db("check");
        EXPECT_EQ(r.code, s.code) << s.what << '\n' << r.out.toStdString() << r.err.toStdString();
        for (const QString& expected : s.expected)
            EXPECT_TRUE(r.lines().contains(expected))
                << s.what << ": " << expected.toStdString() << '\n'
                << r.out.toStdString();
        EXPECT_EQ(r.lines().filter(QRegularExpression("^ОШИБКА")).size(),
                  s.expected.filter(QRegularExpression("^ОШИБКА")).size())
            << s.what;
    }
}

// On the enterprise's database the upgrade creates the program's table and every recommended
// index, grants the program's role what it reads, records the version and leaves a database that
// checks clean; run again, it finds everything there and changes nothing.
TEST_F(DbCommandTest, UpgradeOnAnEnterpriseDatabaseTwice) {
    makeEnterpriseLike();
    const Outcome before = db("check");
    EXPECT_EQ(before.code, 1);
    EXPECT_TRUE(
        before.lines().contains(line("ОШИБКА", "таблица accounts_dep.sdelka_schema: нет в базе")));

    const Outcome first = upgrade();
    ASSERT_EQ(first.code, 0) << first.out.toStdString() << first.err.toStdString();
    EXPECT_EQ(first.err, QString());
    QStringList created = {"создано: таблица accounts_dep.sdelka_schema"};
    for (const schema::RecommendedIndex& x : schema::recommendedIndexes())
        created
            << QString("создано: индекс %1 на %2.%3 (%4)").arg(x.name, x.schema, x.table, x.keys);
    EXPECT_EQ(first.lines().filter("создано: "), created);
    EXPECT_TRUE(first.lines().contains(
        QString("Версия схемы: была не записана, записана %1 (пользователь БД postgres).")
            .arg(schema::BuildSchemaVersion)));
    EXPECT_EQ(rows("select version || '|' || applied_by from accounts_dep.sdelka_schema"),
              QStringList{QString("%1|postgres").arg(schema::BuildSchemaVersion)});
    EXPECT_EQ(scalar("select has_table_privilege('sys', 'accounts_dep.sdelka_schema', 'select')"),
              true);
    const Outcome after = db("check");
    EXPECT_EQ(after.code, 0) << after.out.toStdString();
    EXPECT_EQ(after.lines().filter(QRegularExpression("^(ОШИБКА|СОВЕТ)")), QStringList());

    const QStringList state = catalogState();
    const Outcome second = upgrade();
    EXPECT_EQ(second.code, 0) << second.err.toStdString();
    EXPECT_EQ(
        second.lines().mid(1),
        QStringList{
            QString("Изменений нет: база уже в версии схемы %1.").arg(schema::BuildSchemaVersion)});
    EXPECT_EQ(catalogState(), state);
}

// A database brought to a newer version by a newer build is not touched by an older one.
TEST_F(DbCommandTest, UpgradeIsRefusedOnANewerSchemaVersion) {
    const int newer = schema::BuildSchemaVersion + 1;
    exec(QString("insert into accounts_dep.sdelka_schema (version) values (%1)").arg(newer));
    exec("drop index accounts_dep.smena_i_id_idx");
    const QStringList state = catalogState();
    const Outcome r = upgrade();
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err,
              QString("База в версии схемы %1, а эта сборка знает только версию %2: обновите "
                      "программу. База не изменена.\n")
                  .arg(newer)
                  .arg(schema::BuildSchemaVersion));
    EXPECT_EQ(catalogState(), state);
}

// The upgrade is one transaction: a statement the server refuses (an index on a column the
// enterprise's table lacks) leaves none of the others behind.
TEST_F(DbCommandTest, AFailedUpgradeLeavesNothingBehind) {
    makeEnterpriseLike();
    exec("alter table accounts_dep.fatigue drop column d_date cascade");
    const QStringList state = catalogState();
    const Outcome r = upgrade();
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.startsWith("Обновление не выполнено, база не изменена. "))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("d_date")) << r.err.toStdString();
    EXPECT_EQ(catalogState(), state);
}

// Every column of the development schema's tables is one the check knows: a statement that
// starts to use a new column cannot pass its test while the check still passes a database
// without it. The program's optional parts are checked as parts.
TEST_F(DbCommandTest, TheRequirementsCoverTheDevelopmentSchema) {
    QStringList required;
    for (const schema::RequiredRelation& t : schema::requiredRelations())
        for (const schema::RequiredColumn& c : t.columns)
            required << t.qualified() + "." + c.name;
    const QStringList columns =
        rows("select n.nspname || '.' || c.relname || '.' || a.attname from pg_attribute a join "
             "pg_class c on c.oid = a.attrelid join pg_namespace n on n.oid = c.relnamespace where "
             "a.attnum > 0 and not a.attisdropped and c.relkind in ('r', 'v') and n.nspname in "
             "('accounts_dep', 'cmn_contractor', 'cmn_classifier', 'cmn_gds_and_srv', "
             "'hrms_staffpos', 'cmn_department', 'adm_role') and c.relname not in "
             "('sdelka_month_close', 'sdelka_month_snapshot', 'sdelka_journal')");
    ASSERT_GT(columns.size(), 150);
    for (const QString& column : columns)
        EXPECT_TRUE(required.contains(column)) << column.toStdString();
}

TEST(TypeFits, ADomainOrALongerTextWillDo) {
    struct Case {
        const char* required;
        const char* actual;
        bool fits;
    };
    const Case cases[] = {
        {"integer", "integer", true},
        {"integer", "bigint", false},
        {"numeric(15,0)", "numeric(15,0)", true},
        {"numeric(15,0)", "numeric", false},
        {"numeric(15,2)", "numeric(15,0)", false},
        {"character varying(254)", "character varying(254)", true},
        {"character varying(254)", "character varying(300)", true},
        {"character varying(254)", "character varying(30)", false},
        {"character varying(254)", "character varying", true},
        {"character varying(254)", "text", true},
        {"text", "character varying(254)", false},
        {"double precision", "real", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(schema::typeFits(c.required, c.actual), c.fits)
            << c.required << " / " << c.actual;
}

// The command line in Russian: the program's two arguments and every command.
TEST(ProgramHelp, NamesEveryCommand) {
    const Outcome r = runProgram({"--help"});
    EXPECT_EQ(r.code, 0);
    for (const char* usage : {"sdelka [БАЗА СЕРВЕР]", "sdelka export ВИД",
                              "sdelka db check [--db БАЗА --server СЕРВЕР]",
                              "sdelka db upgrade [--db БАЗА --server СЕРВЕР]", "sdelka --version"})
        EXPECT_TRUE(r.out.contains(QString::fromUtf8(usage))) << usage << '\n'
                                                              << r.out.toStdString();
    struct Case {
        QStringList args;
        const char* says;
    };
    const Case bad[] = {
        {{"db"}, "Не указано действие"},
        {{"db", "repair"}, "Неизвестное действие «repair»"},
        {{"db", "check", "--host", "x"}, "Неизвестный параметр --host"},
    };
    for (const Case& c : bad) {
        const Outcome b = runProgram(c.args);
        EXPECT_EQ(b.code, 2);
        EXPECT_EQ(b.err.count('\n'), 1) << b.err.toStdString();
        EXPECT_TRUE(b.err.contains(QString::fromUtf8(c.says))) << b.err.toStdString();
    }
}

} // namespace
