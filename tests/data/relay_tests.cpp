#include "relay/relay.h"
#include "support/db_fixture.h"

#include <QSqlQuery>

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <thread>

using namespace sdelka;
using namespace sdelka::test;
using sdelka::testing::Relay;
using namespace std::chrono_literals;

namespace {

using Pg = std::unique_ptr<PGconn, decltype(&PQfinish)>;

// Whether anything (an answer or the end of the connection) arrives within `wait`, without
// ever blocking longer than that.
bool readableWithin(PGconn* conn, std::chrono::milliseconds wait) {
    pollfd p{PQsocket(conn), POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(wait.count())) > 0;
}

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Sends the statement and reads its answer without blocking past `limit`, so a relay that loses
// or stalls bytes fails the test instead of hanging it. Null when the answer did not come whole.
Result runWithin(PGconn* conn, const std::string& sql, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    auto wait = [&](short events) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{PQsocket(conn), events, 0};
        return left.count() > 0 && ::poll(&p, 1, static_cast<int>(left.count())) > 0;
    };
    Result none(nullptr, &PQclear);
    if (PQsetnonblocking(conn, 1) != 0 || PQsendQuery(conn, sql.c_str()) != 1)
        return none;
    for (int pending = PQflush(conn); pending != 0; pending = PQflush(conn)) {
        if (pending < 0 || !wait(POLLIN | POLLOUT) || !PQconsumeInput(conn))
            return none;
    }
    while (PQisBusy(conn)) {
        if (!wait(POLLIN) || !PQconsumeInput(conn))
            return none;
    }
    Result result(PQgetResult(conn), &PQclear);
    while (PGresult* rest = PQgetResult(conn))
        PQclear(rest);
    return result;
}

bool selectOne(PGconn* conn) {
    PGresult* r = PQexec(conn, "select 1");
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
    PQclear(r);
    return ok;
}

} // namespace

// Each test has a relay of its own in front of the test cluster's server.
class RelayTest : public DbTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DbTest::SetUp());
        relay_ = std::make_unique<Relay>((testHost() + "/.s.PGSQL.5432").toStdString());
    }
    void TearDown() override {
        relay_.reset();
        DbTest::TearDown();
    }

    // The program's connection settings, pointed at the relay.
    ConnectionSettings relayed() const {
        ConnectionSettings s = settings();
        s.server = QStringLiteral("127.0.0.1");
        s.port = relay_->port();
        return s;
    }

    // A bare libpq connection through the relay, for what the program's connection cannot show
    // without waiting on the network (a request left unanswered).
    Pg pgThroughRelay(const char* applicationName = "relay_tests") {
        const std::string conninfo =
            "host=127.0.0.1 port=" + std::to_string(relay_->port()) +
            " dbname=" + dbName_.toStdString() +
            " user=postgres sslmode=disable gssencmode=disable connect_timeout=5 "
            "application_name=" +
            applicationName;
        Pg conn(PQconnectdb(conninfo.c_str()), &PQfinish);
        EXPECT_EQ(PQstatus(conn.get()), CONNECTION_OK) << PQerrorMessage(conn.get());
        return conn;
    }

    std::unique_ptr<Relay> relay_;
};

TEST_F(RelayTest, CountsOneTurnPerRequestAndItsAnswer) {
    struct Case {
        const char* name;
        QStringList statements;
        long long turns;
    };
    const Case cases[] = {
        {"one statement", {"select 1"}, 1},
        {"two statements", {"select 1", "select 2"}, 2},
        {"two statements sent and answered together", {"select 1; select 2"}, 1},
        {"an answer long enough to arrive in many pieces", {"select repeat('x', 2000000)"}, 1},
    };
    Database db;
    db.open(relayed());
    db.execute("select 1"); // the session's settings, which wait for the first statement, sent
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        relay_->resetTurns();
        for (const QString& sql : c.statements)
            EXPECT_NO_THROW(db.execute(sql)) << sql.toStdString();
        EXPECT_EQ(relay_->turns(), c.turns);
    }
}

TEST_F(RelayTest, LargeRequestAndAnswerPassWhole) {
    // Several megabytes each way, more than any socket takes at once, so both directions go
    // through partial writes.
    std::minstd_rand random(7);
    std::string text(3'000'000, ' ');
    for (char& ch : text)
        ch = static_cast<char>('a' + random() % 26);
    Pg conn = pgThroughRelay();
    ASSERT_EQ(PQstatus(conn.get()), CONNECTION_OK);
    relay_->resetTurns();
    const Result r = runWithin(conn.get(), "select '" + text + "'::text", 10s);
    ASSERT_TRUE(r) << "no whole answer: " << PQerrorMessage(conn.get());
    ASSERT_EQ(PQresultStatus(r.get()), PGRES_TUPLES_OK) << PQresultErrorMessage(r.get());
    EXPECT_TRUE(PQgetvalue(r.get(), 0, 0) == text);
    EXPECT_EQ(relay_->turns(), 1);
}

TEST_F(RelayTest, DelayAddsTheRoundTripOnceToEachStatement) {
    Database db;
    db.open(relayed());
    db.execute("select 1"); // the session's settings, which wait for the first statement, sent
    // The fastest of a few runs, so a busy machine does not make a run look delayed.
    auto fastest = [&] {
        auto best = std::chrono::steady_clock::duration::max();
        for (int i = 0; i < 3; ++i) {
            const auto start = std::chrono::steady_clock::now();
            EXPECT_NO_THROW(db.execute("select 1"));
            best = std::min(best, std::chrono::steady_clock::now() - start);
        }
        return best;
    };
    EXPECT_LT(fastest(), 100ms);
    relay_->setDelay(100ms);
    const auto delayed = fastest();
    EXPECT_GE(delayed, 100ms);
    // Half of it each way: the whole delay in both directions would take 200 ms.
    EXPECT_LT(delayed, 180ms);
}

TEST_F(RelayTest, SilentLinkStaysOpenAndPassesNothing) {
    struct Case {
        const char* name;
        const char* sql;
        bool silentBeforeSending; // else silent while the server works on the request
    };
    const Case cases[] = {
        {"request sent while silent", "select 1", true},
        {"answer given while silent", "select pg_sleep(0.3)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pg conn = pgThroughRelay();
        ASSERT_EQ(PQstatus(conn.get()), CONNECTION_OK);
        relay_->resetTurns();
        if (c.silentBeforeSending)
            relay_->setSilent(true);
        ASSERT_EQ(PQsendQuery(conn.get(), c.sql), 1) << PQerrorMessage(conn.get());
        if (!c.silentBeforeSending) {
            std::this_thread::sleep_for(100ms);
            relay_->setSilent(true);
        }
        // Neither the answer nor the end of the connection arrives.
        EXPECT_FALSE(readableWithin(conn.get(), 600ms));
        relay_->setSilent(false);
        EXPECT_FALSE(readableWithin(conn.get(), 300ms)) << "what silence dropped came back";
        EXPECT_EQ(relay_->turns(), 0);
        // The relay itself serves new connections again.
        Pg fresh = pgThroughRelay();
        EXPECT_TRUE(selectOne(fresh.get()));
    }
}

TEST_F(RelayTest, DroppedConnectionsEndAtBothEnds) {
    Database db;
    db.open(relayed());
    db.execute("select 1"); // the session's settings, which wait for the first statement, sent
    Pg conn = pgThroughRelay("relay_drop");
    ASSERT_TRUE(selectOne(conn.get()));
    const QString sessions = "select count(*) from pg_stat_activity where "
                             "application_name = 'relay_drop'";
    ASSERT_EQ(scalar(sessions).toInt(), 1);

    relay_->dropConnections();
    // The client learns of it without sending anything.
    EXPECT_TRUE(readableWithin(conn.get(), 1000ms));
    EXPECT_FALSE(selectOne(conn.get()));
    EXPECT_THROW(db.execute("select 1"), DatabaseError);
    // The server's session ends too.
    int left = 1;
    for (int i = 0; i < 100 && left > 0; ++i) {
        left = scalar(sessions).toInt();
        if (left > 0)
            std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(left, 0);

    Pg fresh = pgThroughRelay();
    EXPECT_TRUE(selectOne(fresh.get()));
}
