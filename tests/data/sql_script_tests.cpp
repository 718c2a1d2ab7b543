/*
 * Tests the splitting of SQL scripts into statements and the reading of script files that hold
 * psql meta-commands. The first test runs a table of scripts through splitStatements and compares
 * each result with the statements expected from it. The second test writes small scripts into a
 * temporary directory. It checks that readScript inlines a file named by \ir, drops \set, and
 * throws ScriptError for any other meta-command or for an include that cannot be found.
 */
#include "data/sql_script.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sdelka;

// A script is split where psql would send a statement: at semicolons outside texts, names,
// dollar-quoted bodies and comments.
TEST(SqlScript, SplitsWherePsqlWouldSend) {
    // One script and the statement list expected from it; what labels the case in failure output.
    struct Case {
        const char* what;
        QString script;
        QStringList statements;
    };
    const Case cases[] = {
        {"two statements, the last without a semicolon",
         "select 1;\n select 2",
         {"select 1", "select 2"}},
        {"comments and blank statements dropped",
         "-- heading; with a semicolon\n;;\nselect 1; /* a; /* nested; */ comment */\n-- end;",
         {"select 1"}},
        {"a semicolon in a text, a doubled quote and a quoted name",
         "insert into t values ('a;b''c'); select \"x;y\" from t",
         {"insert into t values ('a;b''c')", "select \"x;y\" from t"}},
        {"an escaped quote in an E'' text",
         "select E'it\\'s; fine'; select 2",
         {"select E'it\\'s; fine'", "select 2"}},
        {"dollar-quoted bodies, plain and tagged",
         "do $$ begin perform 1; end $$;\ncreate function f() returns int language sql as "
         "$body$ select 1; $body$;",
         {"do $$ begin perform 1; end $$",
          "create function f() returns int language sql as $body$ select 1; $body$"}},
        {"a parameter is no dollar quote",
         "prepare p as select $1; select 2",
         {"prepare p as select $1", "select 2"}},
        {"a comment inside a statement", "select 1 -- one; two\n, 2;", {"select 1 \n, 2"}},
    };
    // EXPECT_EQ, not ASSERT, so every case runs and each failing case is reported under its own
    // label.
    for (const Case& c : cases)
        EXPECT_EQ(splitStatements(c.script), c.statements) << c.what;
}

// psql's \ir takes in the file beside the script; \set is psql's own; any other command is one
// the program cannot run.
TEST(SqlScript, IncludesFilesBesideIt) {
    QTemporaryDir dir;
    // ASSERT_TRUE inside the lambda returns only from the lambda, so a failed open skips that
    // write but does not end the test.
    const auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("main.sql", "\\set ON_ERROR_STOP on\ncreate table a (id int);\n\\ir part.sql\n"
                      "create table c (id int);\n");
    write("part.sql", "create index b on a (id);\n");
    // The expected order shows \set dropped and part.sql's statement placed between main.sql's two
    // statements, where the \ir line stood.
    EXPECT_EQ(readScript(dir.filePath("main.sql")),
              (QStringList{"create table a (id int)", "create index b on a (id)",
                           "create table c (id int)"}));
    // \copy is a meta-command readScript cannot run, so it must refuse the whole script.
    write("copy.sql", "\\copy a from 'a.csv'\n");
    EXPECT_THROW(readScript(dir.filePath("copy.sql")), ScriptError);
    // The \ir target does not exist beside the script, so reading fails.
    write("lost.sql", "\\ir missing.sql\n");
    EXPECT_THROW(readScript(dir.filePath("lost.sql")), ScriptError);
}
