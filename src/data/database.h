#pragma once

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <QVariant>
#include <QVector>

#include <memory>
#include <stdexcept>
#include <vector>

struct pg_conn;
struct pg_result;

namespace sdelka {

// The one error of the data layer: the driver's text of a refused statement or a lost
// connection.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& text)
        : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// An action the program refuses for a reason the user can act on ("Позиция с такими
// параметрами уже заведена!"), before anything is written: its text is the whole message.
class Refusal : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// Where the program connects: the database and server come from the command line, the rest is
// fixed.
struct ConnectionSettings {
    QString database = QStringLiteral("kedr_erp");
    QString server = QStringLiteral("db-server");
    int port = 5432;
    QString user = QStringLiteral("sys");
    QString password = QStringLiteral("wmbrtfa");
    QString sslMode = QStringLiteral("allow");
    // How long the server may work on one statement before it gives up (statement_timeout):
    // the screens' reads are short, reports and exports read whole months.
    int statementSeconds = 60;
    // How much longer the program waits for an answer before it takes the link for dead: the
    // server would have answered with its own timeout by then.
    int deadLinkSeconds = 15;

    // The first argument names the database and the second the server; both count only when
    // the second is given and not empty.
    static ConnectionSettings fromArguments(const QStringList& arguments);
};

// The program's single connection, over libpq. A statement that finds the connection lost raises
// the driver's text and marks it; the next statement connects again first, so a server that comes
// back is used without restarting the program.
class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void open(const ConnectionSettings& settings);
    const ConnectionSettings& settings() const { return settings_; }
    void close();
    bool isOpen() const;

    // Reconnects when the last statement found the connection lost. Throws DatabaseError when
    // the server is still away.
    void ensureConnected();

    // Sends statements as they are written, without parameters and not prepared (the schema's
    // own), after the BEGIN of a transaction not yet sent; the first one refused throws
    // DatabaseError.
    void execute(const QString& sql);
    // Prepares the statement (placeholders $1, $2, ...) on the server for the connection's life,
    // as its first sending would; a statement sent again is not prepared again. Throws
    // DatabaseError when the server refuses it.
    void prepare(const QString& numberedSql);
    // Grows each time the connection is opened again; prepared statements of an older
    // generation are prepared anew.
    int generation() const { return generation_; }

    // A setting that stays for the connection's life (the change history's "sdelka.role"): sent
    // with the next statements, and again each time the connection is opened.
    void setSessionValue(const QString& name, const QString& value);
    // A setting of the transactions that begin from now on ("sdelka.reason"), set as each
    // begins and gone with it; an empty value sets none.
    void setTransactionValue(const QString& name, const QString& value);

    bool inTransaction() const { return transactionDepth_ > 0; }
    int transactionDepth() const { return transactionDepth_; }
    void begin();
    void commit();
    void rollback();

    // Statements sent together and answered in one round trip; see Batch (data/batch.h).
    struct Sent {
        QString numberedSql; // placeholders $1, $2, ...
        QVector<QVariant> values;
    };
    struct Answer {
        QStringList fields;
        std::vector<bool> decimal;
        std::vector<QVector<QVariant>> rows;
        int affected = 0;
    };
    // Sends the statements in one pipeline, after the BEGIN of a transaction not yet sent and
    // before the COMMIT of the outermost one when `commit` is set. The first statement the
    // server refuses throws DatabaseError; the ones after it are not run. Outside a transaction
    // the statements are all-or-nothing.
    std::vector<Answer> sendTogether(const std::vector<Sent>& statements, bool commit = false);

    // Counts the statements sent to the server (prepares and executions), for benchmarks.
    long long roundTrips() const { return roundTrips_; }
    void countRoundTrip() { ++roundTrips_; }

    static bool logSql();

private:
    void connect();
    // Sends the BEGIN of a transaction begun but not yet sent: a transaction's BEGIN goes with
    // its first statement.
    void sendPendingBegin();
    void applySessionSettings();
    // The statement that sets the session's settings not yet sent; empty when none wait or while
    // a transaction is open on the server.
    QString sessionSelectToSend() const;
    // Sends the session's settings that wait, on their own.
    void sendPendingSession();
    // The settings that waited have been set.
    void sessionSent();
    // Whether a statement refused with that state found the connection gone.
    bool connectionLost(const QString& state) const;
    // Sends one text of plain statements; the first one refused throws DatabaseError.
    void run(const QByteArray& sql);
    QString settingsSelect(const QMap<QString, QString>& values, bool local,
                           const QString& alsoSelect = {}) const;
    // The DatabaseError of a refused statement or pipeline: the connection marked lost when the
    // server has gone, and then a Russian sentence before the driver's text.
    DatabaseError failure(const QString& driverText, const QString& state);
    // The same for a refused result, cleared here; without one, the connection's own text.
    DatabaseError failure(pg_result* result);
    QString lostText(const QString& driverText) const;
    friend class Waiting;
    // The text as a quoted literal of the server's syntax.
    QString literal(const QString& text) const;

    pg_conn* conn_ = nullptr;
    ConnectionSettings settings_;
    QMap<QString, QString> sessionValues_;
    QMap<QString, QString> transactionValues_;
    // Session settings not yet sent, and whether the work memory is yet to be raised: they go
    // first with the next statements, so setting them costs no round trip of its own.
    QMap<QString, QString> pendingSession_;
    bool pendingWorkMem_ = false;
    int generation_ = 0;
    int transactionDepth_ = 0;
    bool beginPending_ = false;
    bool lost_ = false;
    // Set while a statement waits longer than the dead link's limit: the socket was shut.
    std::unique_ptr<struct DeadLinkWatch> watch_;
    QHash<QString, QByteArray> prepared_;
    int preparedNames_ = 0;
    long long roundTrips_ = 0;
};

// Rolls back unless commit() was called, so a refused statement leaves nothing of its action
// behind. Nested transactions join the outer one.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    // Committed by the last round trip of a batch (Batch::runAndCommit).
    void committedWithBatch() { done_ = true; }

private:
    Database& db_;
    bool done_ = false;
};

} // namespace sdelka
