/*
 * Tests, against the test PostgreSQL database, how Batch sends several statements together and how
 * DataSet rows read by the program compare with Qt's own SQL driver. The fixture can open a second
 * Database through a relay that counts round trips and can go silent. With it the tests check four
 * things: a transaction's statements travel in one round trip, a refused statement leaves nothing
 * behind while a session setting survives, and a dead link or the server's statement limit is
 * reported in Russian. throughRelay must run before relay_ or far_ is touched; the other checks
 * use the DbTest fixture's own db_ connection.
 */
#include "data/batch.h"
#include "data/dataset.h"
#include "relay/relay.h"
#include "support/db_fixture.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <chrono>
#include <optional>

using namespace sdelka;
using namespace sdelka::test;

namespace {

// One row of every kind of column the program reads, nulls included.
const QString EveryKind = QStringLiteral(
    "select 7::int2 as small, 42 as whole, 9000000000::int8 as big, -3::int8 as negative, "
    "12.3450::numeric as exact, 0.1::float8 as fraction, true as yes, 'Иванов ''И.'''::text as "
    "name, 'ab'::char(4) as padded, date '2026-11-18' as day, time '07:30:15' as at, timestamp "
    "'2026-11-18 07:30:15.25' as stamp, null::int as no_whole, null::numeric as no_exact, "
    "null::text as no_name, null::date as no_day, :value as bound, :day::date as bound_day, "
    ":empty::text as empty_text");

class BatchTest : public DbTest {
protected:
    // Declared before far_, so it is destroyed after it: the far connection closes before the
    // relay it runs through goes away.
    std::unique_ptr<sdelka::testing::Relay> relay_;
    std::unique_ptr<Database> far_;

    // A second connection of the program through a relay that counts round trips.
    Database& throughRelay(int statementSeconds = 60, int deadLinkSeconds = 15) {
        // Forwards to the server's Unix socket file under testHost(), the socket name libpq uses
        // for port 5432.
        relay_ = std::make_unique<sdelka::testing::Relay>(
            (testHost() + QStringLiteral("/.s.PGSQL.5432")).toStdString());
        far_ = std::make_unique<Database>();
        ConnectionSettings s = settings();
        // The far connection goes over TCP to the relay's local port instead of straight to the
        // server.
        s.server = QStringLiteral("127.0.0.1");
        s.port = relay_->port();
        // Both limits are in seconds; the dead-link tests pass 1 so a silent link is given up on
        // quickly.
        s.statementSeconds = statementSeconds;
        s.deadLinkSeconds = deadLinkSeconds;
        far_->open(s);
        // Counting starts after open, so only what the test itself sends is counted in turns().
        relay_->resetTurns();
        return *far_;
    }
};

} // namespace

// The program reads rows over libpq itself; each kind of column comes as Qt's own driver gives it
// (the types the screens and rules were written against), read alone or with other statements.
TEST_F(BatchTest, RowsAreReadAsQtsDriverReadsThem) {
    // The same values are bound to the driver query and to each DataSet; empty is a null QString,
    // sent differently by the two sides.
    const QVariantMap values{{QStringLiteral("value"), 5},
                             {QStringLiteral("day"), QDate(2026, 2, 28)},
                             {QStringLiteral("empty"), QString()}};
    QSqlQuery driver(QSqlDatabase::database(QStringLiteral("test-fixture")));
    // The expected row is read under the driver's high-precision policy, and the program's values
    // must equal it type for type.
    driver.setNumericalPrecisionPolicy(QSql::HighPrecision);
    ASSERT_TRUE(driver.prepare(EveryKind)) << driver.lastError().text().toStdString();
    for (auto it = values.begin(); it != values.end(); ++it)
        driver.bindValue(QLatin1Char(':') + it.key(), it.value());
    // The driver would send a null text as null; the program sends it as an empty text.
    driver.bindValue(QStringLiteral(":empty"), QStringLiteral(""));
    // Both the execution and the step onto the single row must succeed before the row is taken as
    // the reference.
    ASSERT_TRUE(driver.exec() && driver.next()) << driver.lastError().text().toStdString();
    const QSqlRecord expected = driver.record();

    // One pass reads the set alone, then the batched read is repeated on the same connection, so
    // what a first batch leaves behind must not change a second one.
    for (const bool together : {false, true, true}) {
        SCOPED_TRACE(together ? "read with another statement" : "read alone");
        DataSet set(*db_, QStringLiteral("kinds"), EveryKind);
        for (auto it = values.begin(); it != values.end(); ++it)
            set.setParam(it.key(), it.value());
        if (together) {
            Batch batch(*db_);
            batch.add(QStringLiteral("select 1 as one"));
            // Enrols the data set in the batch, so run() fills it in the same round trip as
            // "select 1 as one".
            batch.open(set);
            batch.run();
        } else {
            set.open();
        }
        ASSERT_EQ(set.recordCount(), 1);
        // Names are compared position by position below, so column order must match the driver's
        // as well as the count.
        ASSERT_EQ(set.fieldNames().size(), expected.count());
        for (int c = 0; c < expected.count(); ++c) {
            const std::string name = expected.fieldName(c).toStdString();
            ASSERT_EQ(set.fieldNames()[c].toStdString(), name);
            const QVariant a = expected.value(c);
            const QVariant b = set.value(0, c);
            // Type, nullness and value are checked separately, so a null of the wrong type or an
            // equal-looking value of another type each fail on their own line.
            EXPECT_EQ(b.metaType(), a.metaType()) << name;
            EXPECT_EQ(b.isNull(), a.isNull()) << name;
            EXPECT_EQ(b, a) << name;
            // A column counts as decimal exactly when the driver types its field as Double; any
            // other column must report false.
            EXPECT_EQ(set.isDecimalColumn(c),
                      expected.field(c).metaType().id() == QMetaType::Double)
                << name;
        }
        // The bound null QString comes back as an empty, non-null text, unlike what the driver
        // would have sent.
        EXPECT_EQ(set.value(0, QStringLiteral("empty_text")).toString(), QString(""));
        EXPECT_FALSE(set.value(0, QStringLiteral("empty_text")).isNull());
    }
}

TEST_F(BatchTest, OneRoundTripForATransactionAndNothingLeftOfARefusedOne) {
    seedCatalog();
    Database& far = throughRelay();
    const QString insert =
        QStringLiteral("insert into accounts_dep.person(fio, s_staffpos_hl) values (:fio, '')");
    const QString count =
        QStringLiteral("select count(*) as cnt from accounts_dep.person where fio like 'Пакет%'");
    {
        Transaction tx(far);
        Batch batch(far);
        batch.add(insert, {{QStringLiteral("fio"), QStringLiteral("Пакет 1")}});
        batch.add(insert, {{QStringLiteral("fio"), QStringLiteral("Пакет 2")}});
        // add returns the statement's index, which first() takes after the run to read that
        // statement's own rows.
        const int counted = batch.add(count);
        batch.runAndCommit(tx);
        // The count sees 2 because both inserts ran earlier in the same batch and transaction,
        // before it.
        EXPECT_EQ(batch.first(counted, QStringLiteral("cnt")).toInt(), 2);
    }
    // BEGIN, both inserts, the count and COMMIT in one round trip.
    EXPECT_EQ(relay_->turns(), 1);
    EXPECT_FALSE(far.inTransaction());

    // A refused statement stops the rest and the transaction leaves nothing, but a session's
    // setting sent with it stays.
    far.setSessionValue(QStringLiteral("sdelka.role"), QStringLiteral("мастер"));
    // The same refused batch is tried inside a transaction and as a bare run; both must leave the
    // table as it was.
    for (const bool inTransaction : {true, false}) {
        SCOPED_TRACE(inTransaction ? "in a transaction" : "on its own");
        try {
            // Optional so only the first pass has a transaction; when the batch throws, tx is
            // destroyed during unwinding without a commit.
            std::optional<Transaction> tx;
            if (inTransaction)
                tx.emplace(far);
            Batch batch(far);
            batch.add(insert, {{QStringLiteral("fio"), QStringLiteral("Пакет 3")}});
            // The division fails between the two inserts, so Пакет 4 is never reached and Пакет 3
            // must be undone.
            batch.add(QStringLiteral("select 1/0 as x"));
            batch.add(insert, {{QStringLiteral("fio"), QStringLiteral("Пакет 4")}});
            if (tx)
                batch.runAndCommit(*tx);
            else
                batch.run();
            ADD_FAILURE() << "the division by zero must be refused";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("division by zero"))) << e.what();
        }
        // Read on the fixture's own connection, which sees only committed rows: still 2, so
        // neither Пакет 3 nor Пакет 4 was kept, even in the pass without a transaction.
        EXPECT_EQ(scalar(count).toInt(), 2);
        // The connection goes on: its next transaction writes.
        EXPECT_EQ(readInt(far, count, QStringLiteral("cnt")), 2);
        // The role set before the failed batch is still 1 on the far connection.
        EXPECT_EQ(readInt(far,
                          QStringLiteral("select (current_setting('sdelka.role')='мастер')::int "
                                         "as set"),
                          QStringLiteral("set")),
                  1);
    }
    // A transaction that sends nothing costs nothing.
    relay_->resetTurns();
    {
        // Nothing is added between opening and commit, so not even BEGIN or COMMIT is sent.
        Transaction tx(far);
        tx.commit();
    }
    EXPECT_EQ(relay_->turns(), 0);
}

// A session's setting made inside a transaction open on the server neither ends it nor goes
// with it: it is sent after the transaction, which its owner may still roll back.
TEST_F(BatchTest, ASessionSettingWaitsForTheOpenTransaction) {
    seedCatalog();
    const QString count =
        QStringLiteral("select count(*) as cnt from accounts_dep.person where fio = 'Откат'");
    const QString roleSet =
        QStringLiteral("select (current_setting('sdelka.role', true) = 'мастер')::int as set");
    {
        // Never committed: tx's destructor at the closing brace rolls back the insert.
        Transaction tx(*db_);
        Batch first(*db_);
        first.add(QStringLiteral("insert into accounts_dep.person(fio, s_staffpos_hl) values "
                                 "('Откат', '')"));
        // Running the insert makes the transaction open on the server, so the setting below
        // arrives while it is live.
        first.run();
        db_->setSessionValue(QStringLiteral("sdelka.role"), QStringLiteral("мастер"));
        Batch second(*db_);
        const int inside = second.add(count);
        // The count runs inside the same transaction and sees its own uncommitted insert: 1.
        second.run();
        EXPECT_EQ(second.first(inside, QStringLiteral("cnt")).toInt(), 1);
    } // rolled back
    EXPECT_EQ(scalar(count).toInt(), 0);
    // The true argument makes current_setting give null instead of failing when the setting is
    // absent. A 1 here shows the role outlived the rollback, so it was not sent inside that
    // transaction.
    EXPECT_EQ(readInt(*db_, roleSet, QStringLiteral("set")), 1);
}

TEST_F(BatchTest, ADeadLinkIsToldInRussianWithinItsLimitAndTheNextActionConnectsAgain) {
    // Statement limit and dead-link limit of one second each.
    Database& far = throughRelay(1, 1);
    // One answered statement first, so the later failure comes from the silence and not from the
    // connection never having worked.
    EXPECT_EQ(readInt(far, QStringLiteral("select 1 as one"), QStringLiteral("one")), 1);
    relay_->setSilent(true);
    for (const bool together : {false, true}) {
        SCOPED_TRACE(together ? "read together" : "read alone");
        const auto started = std::chrono::steady_clock::now();
        try {
            if (together) {
                Batch batch(far);
                batch.add(QStringLiteral("select 2 as two"));
                batch.run();
            } else {
                readInt(far, QStringLiteral("select 2 as two"), QStringLiteral("two"));
            }
            ADD_FAILURE() << "a silent link must not answer";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.text().startsWith(QStringLiteral("Нет связи с сервером базы данных")))
                << e.what();
        }
        // Measured from before the attempt, so the bounds below include the whole wait on the
        // silent link and the error report.
        const auto waited = std::chrono::steady_clock::now() - started;
        EXPECT_GE(waited, std::chrono::seconds(2));
        EXPECT_LT(waited, std::chrono::seconds(6));
    }
    // The link comes back: the next statement connects again.
    relay_->setSilent(false);
    // Silence is lifted and the same Database answers again after connecting anew.
    EXPECT_EQ(readInt(far, QStringLiteral("select 3 as three"), QStringLiteral("three")), 3);
}

TEST_F(BatchTest, TheServersLimitOnAStatementIsToldInRussian) {
    // A one-second statement limit against a three-second pg_sleep, with a long dead-link limit so
    // only the server's limit can stop it.
    Database& far = throughRelay(1, 15);
    try {
        readInt(far, QStringLiteral("select 1 as one from pg_sleep(3)"), QStringLiteral("one"));
        FAIL() << "the statement must be stopped by the server";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("Сервер прервал запрос"))) << e.what();
    }
    // The server ending the statement leaves the connection usable for the next one.
    EXPECT_EQ(readInt(far, QStringLiteral("select 4 as four"), QStringLiteral("four")), 4);
}
