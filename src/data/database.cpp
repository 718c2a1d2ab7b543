#include "data/database.h"

#include <QDateTime>
#include <QVariant>

#include <libpq-fe.h>

#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

namespace sdelka {

ConnectionSettings ConnectionSettings::fromArguments(const QStringList& arguments) {
    ConnectionSettings s;
    if (arguments.size() >= 2 && !arguments.at(1).isEmpty()) {
        s.database = arguments.at(0);
        s.server = arguments.at(1);
    }
    return s;
}

// Shuts the socket of a statement that waits past its limit, so that a link which still holds
// the connection open but passes nothing (a stalled VPN or proxy) ends the wait like a broken
// one. The operating system's keepalives find a link whose far end went away; this finds the
// rest.
struct DeadLinkWatch {
    std::mutex mutex;
    std::condition_variable changed;
    std::thread thread;
    bool stop = false;
    int socket = -1;
    std::chrono::steady_clock::time_point deadline;
    bool fired = false;

    DeadLinkWatch() {
        thread = std::thread([this] {
            std::unique_lock lock(mutex);
            while (!stop) {
                if (socket < 0) {
                    changed.wait(lock);
                } else if (changed.wait_until(lock, deadline) == std::cv_status::timeout &&
                           socket >= 0 && std::chrono::steady_clock::now() >= deadline) {
                    ::shutdown(socket, SHUT_RDWR);
                    fired = true;
                    socket = -1;
                }
            }
        });
    }
    ~DeadLinkWatch() {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        changed.notify_all();
        thread.join();
    }
};

// Watches one wait for the server's answer: a wait past the statement's limit and the dead
// link's shuts the connection's socket, so the statement fails as on a broken link.
class Waiting {
public:
    explicit Waiting(Database& db);
    ~Waiting();
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;

private:
    DeadLinkWatch& watch_;
};

Waiting::Waiting(Database& db) : watch_(*db.watch_) {
    PGconn* conn = db.conn_;
    const int socket = conn ? PQsocket(conn) : -1;
    if (socket < 0)
        return;
    std::lock_guard lock(watch_.mutex);
    watch_.socket = socket;
    watch_.fired = false;
    watch_.deadline =
        std::chrono::steady_clock::now() +
        std::chrono::seconds(db.settings_.statementSeconds + db.settings_.deadLinkSeconds);
    watch_.changed.notify_all();
}

Waiting::~Waiting() {
    std::lock_guard lock(watch_.mutex);
    watch_.socket = -1;
    watch_.changed.notify_all();
}

Database::Database() : watch_(std::make_unique<DeadLinkWatch>()) {}

Database::~Database() {
    close();
}

bool Database::logSql() {
    static const bool on = qEnvironmentVariable("SDELKA_LOG_SQL") == QLatin1String("1");
    return on;
}

void Database::open(const ConnectionSettings& settings) {
    settings_ = settings;
    connect();
}

void Database::prepare(const QString& numberedSql) {
    ensureConnected();
    if (prepared_.contains(numberedSql))
        return;
    sendPendingSession();
    PGconn* conn = conn_;
    const QByteArray name = "sdelka_" + QByteArray::number(++preparedNames_);
    countRoundTrip();
    PGresult* result = nullptr;
    {
        const Waiting waiting(*this);
        result = PQprepare(conn, name.constData(), numberedSql.toUtf8().constData(), 0, nullptr);
    }
    if (!result || PQresultStatus(result) != PGRES_COMMAND_OK)
        throw failure(result);
    PQclear(result);
    prepared_.insert(numberedSql, name);
}

void Database::connect() {
    close();
    // Keepalives find a link whose far end went away within about 15 seconds, and so does the
    // limit on data sent and not acknowledged. The connection is the program's own: opening it
    // costs the handshake alone, and the session's settings go with the first statements.
    const QByteArray port = QByteArray::number(settings_.port);
    const QByteArray timeout = QByteArray::number(qBound(2, settings_.deadLinkSeconds, 10));
    const QByteArray userTimeout = QByteArray::number(settings_.deadLinkSeconds * 1000);
    const QByteArray host = settings_.server.toUtf8(), database = settings_.database.toUtf8(),
                     user = settings_.user.toUtf8(), password = settings_.password.toUtf8(),
                     sslMode = settings_.sslMode.toUtf8();
    const char* const keywords[] = {"host",
                                    "port",
                                    "dbname",
                                    "user",
                                    "password",
                                    "sslmode",
                                    "connect_timeout",
                                    "application_name",
                                    "client_encoding",
                                    "keepalives",
                                    "keepalives_idle",
                                    "keepalives_interval",
                                    "keepalives_count",
                                    "tcp_user_timeout",
                                    nullptr};
    const char* const values[] = {host.constData(),
                                  port.constData(),
                                  database.constData(),
                                  user.constData(),
                                  password.constData(),
                                  sslMode.constData(),
                                  timeout.constData(),
                                  "sdelka",
                                  "UTF8",
                                  "1",
                                  "5",
                                  "3",
                                  "3",
                                  userTimeout.constData(),
                                  nullptr};
    {
        std::lock_guard lock(watch_->mutex);
        watch_->fired = false;
    }
    PGconn* conn = PQconnectdbParams(keywords, values, 0);
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString text = QString::fromUtf8(PQerrorMessage(conn));
        PQfinish(conn);
        throw DatabaseError(lostText(text));
    }
    conn_ = conn;
    prepared_.clear();
    lost_ = false;
    transactionDepth_ = 0;
    beginPending_ = false;
    applySessionSettings();
    ++generation_;
}

void Database::applySessionSettings() {
    // Date texts such as 01.3.2024 are day.month.year whatever the server's default. No JIT: a
    // screen's statement over a month of a large table costs just enough to be compiled, and the
    // compiling (150-200 ms) takes longer than it saves on statements the user waits for. The
    // month statements sort and group tens of thousands of rows, which spill to disk under the
    // server's default 4 MB of work memory; a larger setting of the server's is kept.
    QMap<QString, QString> values = {{QStringLiteral("DateStyle"), QStringLiteral("ISO, DMY")},
                                     {QStringLiteral("client_encoding"), QStringLiteral("UTF8")},
                                     {QStringLiteral("jit"), QStringLiteral("off")},
                                     {QStringLiteral("statement_timeout"),
                                      QStringLiteral("%1s").arg(settings_.statementSeconds)}};
    values.insert(sessionValues_);
    pendingSession_ = values;
    pendingWorkMem_ = true;
}

QString Database::sessionSelectToSend() const {
    // Inside a transaction already open on the server they would end it or be undone with it:
    // they wait for its end.
    if (transactionDepth_ > 0 && !beginPending_)
        return {};
    return settingsSelect(
        pendingSession_, false,
        pendingWorkMem_
            ? QStringLiteral("set_config('work_mem', case when pg_size_bytes(current_setting("
                             "'work_mem'))<16*1024*1024 then '16MB' else current_setting("
                             "'work_mem') end, false)")
            : QString());
}

void Database::sendPendingSession() {
    const QString select = sessionSelectToSend();
    if (select.isEmpty())
        return;
    // Refused, they stay to be sent again; a lost connection sets them all anew when it opens.
    run(select.toUtf8());
    sessionSent();
}

void Database::sessionSent() {
    pendingSession_.clear();
    pendingWorkMem_ = false;
}

QString Database::literal(const QString& text) const {
    PGconn* conn = conn_;
    const QByteArray utf8 = text.toUtf8();
    char* quoted = conn ? PQescapeLiteral(conn, utf8.constData(), size_t(utf8.size())) : nullptr;
    if (!quoted)
        throw DatabaseError(conn ? QString::fromUtf8(PQerrorMessage(conn))
                                 : QStringLiteral("Нет соединения с базой данных."));
    const QString result = QString::fromUtf8(quoted);
    PQfreemem(quoted);
    return result;
}

QString Database::settingsSelect(const QMap<QString, QString>& values, bool local,
                                 const QString& alsoSelect) const {
    // The values quoted in the statement's text: a statement sent once costs one round trip,
    // where a prepared one would take two.
    QStringList calls;
    for (auto it = values.begin(); it != values.end(); ++it)
        calls << QStringLiteral("set_config(%1, %2, %3)")
                     .arg(literal(it.key()), literal(it.value()), local ? "true" : "false");
    if (!alsoSelect.isEmpty())
        calls << alsoSelect;
    if (calls.isEmpty())
        return {};
    return QStringLiteral("select ") + calls.join(QStringLiteral(", "));
}

void Database::run(const QByteArray& sql) {
    PGconn* conn = conn_;
    if (!conn)
        throw DatabaseError(lostText(QStringLiteral("соединение закрыто")));
    if (logSql())
        std::fprintf(stderr, "SQL: %s\n", sql.constData());
    countRoundTrip();
    PGresult* last = nullptr;
    {
        const Waiting waiting(*this);
        if (PQsendQuery(conn, sql.constData()) == 1) {
            // Every result is read, the last one kept: an error stops the statements after it.
            while (PGresult* r = PQgetResult(conn)) {
                if (last && PQresultStatus(last) == PGRES_FATAL_ERROR) {
                    PQclear(r);
                    continue;
                }
                PQclear(last);
                last = r;
            }
        }
    }
    const ExecStatusType status = last ? PQresultStatus(last) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw failure(last);
    PQclear(last);
}

void Database::setSessionValue(const QString& name, const QString& value) {
    sessionValues_.insert(name, value);
    if (isOpen())
        pendingSession_.insert(name, value);
}

void Database::setTransactionValue(const QString& name, const QString& value) {
    if (value.isEmpty())
        transactionValues_.remove(name);
    else
        transactionValues_.insert(name, value);
}

void Database::close() {
    prepared_.clear();
    if (conn_)
        PQfinish(conn_);
    conn_ = nullptr;
    transactionDepth_ = 0;
    beginPending_ = false;
}

bool Database::isOpen() const {
    return conn_ && !lost_;
}

bool Database::connectionLost(const QString& state) const {
    // Connection exceptions and the server's shutdown or termination of this session.
    return !conn_ || PQstatus(conn_) != CONNECTION_OK || state.startsWith(QLatin1String("08")) ||
           state.startsWith(QLatin1String("57P"));
}

void Database::ensureConnected() {
    if (lost_ || !conn_)
        connect();
}

void Database::execute(const QString& sql) {
    ensureConnected();
    sendPendingSession();
    sendPendingBegin();
    run(sql.toUtf8());
}

QString Database::lostText(const QString& driverText) const {
    bool deadLink = false;
    {
        std::lock_guard lock(watch_->mutex);
        deadLink = watch_->fired;
    }
    const QString sentence =
        deadLink ? QStringLiteral("Нет связи с сервером базы данных. Он не ответил за %1 с; "
                                  "следующее действие подключится заново.")
                       .arg(settings_.statementSeconds + settings_.deadLinkSeconds)
                 : QStringLiteral("Нет связи с сервером базы данных. Следующее действие "
                                  "подключится заново.");
    return sentence + QLatin1Char('\n') + driverText.trimmed();
}

DatabaseError Database::failure(pg_result* result) {
    const QString text = QString::fromUtf8(result ? PQresultErrorMessage(result) : "").trimmed();
    const QString state =
        QString::fromLatin1(result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr);
    PQclear(result);
    return failure(text.isEmpty() ? QString::fromUtf8(PQerrorMessage(conn_)) : text, state);
}

DatabaseError Database::failure(const QString& driverText, const QString& state) {
    if (connectionLost(state)) {
        lost_ = true;
        transactionDepth_ = 0;
        beginPending_ = false;
        return DatabaseError(lostText(driverText));
    }
    // The server's own limit on a statement.
    if (state == QLatin1String("57014"))
        return DatabaseError(QStringLiteral("Сервер прервал запрос: он шел дольше %1 с.\n%2")
                                 .arg(settings_.statementSeconds)
                                 .arg(driverText.trimmed()));
    return DatabaseError(driverText.trimmed());
}

void Database::begin() {
    ensureConnected();
    if (transactionDepth_++ > 0)
        return;
    // Sent with the transaction's first statement: a round trip less for every action.
    beginPending_ = true;
}

void Database::sendPendingBegin() {
    if (!beginPending_)
        return;
    beginPending_ = false;
    const QString settings = settingsSelect(transactionValues_, true);
    try {
        run(settings.isEmpty() ? QByteArray("BEGIN") : ("BEGIN; " + settings).toUtf8());
    } catch (...) {
        transactionDepth_ = 0;
        if (!lost_) {
            try {
                run("ROLLBACK");
            } catch (const DatabaseError&) {
            }
        }
        throw;
    }
}

void Database::commit() {
    if (transactionDepth_ == 0)
        throw DatabaseError(QStringLiteral("Транзакция уже отменена."));
    if (--transactionDepth_ > 0)
        return;
    if (beginPending_) {
        // Nothing was sent: nothing to commit.
        beginPending_ = false;
        return;
    }
    try {
        run("COMMIT");
    } catch (const DatabaseError&) {
        if (!lost_) {
            try {
                run("ROLLBACK");
            } catch (const DatabaseError&) {
            }
        }
        throw;
    }
}

void Database::rollback() {
    if (transactionDepth_ == 0)
        return;
    transactionDepth_ = 0;
    if (beginPending_) {
        beginPending_ = false;
        return;
    }
    if (lost_)
        return;
    try {
        run("ROLLBACK");
    } catch (const DatabaseError&) {
        // A connection lost here is marked so; the next action connects again.
    }
}

namespace {

// A value as the server's text of it; null for a null value. An empty text is an empty text.
std::optional<QByteArray> serverText(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        if (value.typeId() == QMetaType::QString)
            return QByteArray("");
        return std::nullopt;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QByteArray(value.toBool() ? "t" : "f");
    case QMetaType::Double:
    case QMetaType::Float:
        return QByteArray::number(value.toDouble(), 'g', 17);
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
    default:
        return value.toString().toUtf8();
    }
}

// The server's column types and the value types the program reads them as: whole numbers as
// integers, numeric as the server's exact text, dates and times as Qt's, the rest as text.
constexpr Oid BoolOid = 16, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, OidOid = 26, Float4Oid = 700,
              Float8Oid = 701, DateOid = 1082, TimeOid = 1083, TimestampOid = 1114,
              TimestampTzOid = 1184, NumericOid = 1700, ByteaOid = 17;

QMetaType::Type columnType(Oid type) {
    switch (type) {
    case BoolOid:
        return QMetaType::Bool;
    case Int8Oid:
        return QMetaType::LongLong;
    case Int2Oid:
    case Int4Oid:
    case OidOid:
        return QMetaType::Int;
    case NumericOid:
    case Float4Oid:
    case Float8Oid:
        return QMetaType::Double;
    case DateOid:
        return QMetaType::QDate;
    case TimeOid:
        return QMetaType::QTime;
    case TimestampOid:
    case TimestampTzOid:
        return QMetaType::QDateTime;
    case ByteaOid:
        return QMetaType::QByteArray;
    default:
        return QMetaType::QString;
    }
}

QVariant cellValue(const PGresult* result, int row, int column) {
    const Oid type = PQftype(result, column);
    const QMetaType::Type kind = columnType(type);
    if (PQgetisnull(result, row, column))
        return QVariant(QMetaType(kind), nullptr);
    const char* text = PQgetvalue(result, row, column);
    switch (kind) {
    case QMetaType::Bool:
        return QVariant(text[0] == 't');
    case QMetaType::LongLong:
        if (text[0] == '-')
            return QByteArray(text).toLongLong();
        return QByteArray(text).toULongLong();
    case QMetaType::Int:
        return std::atoi(text);
    case QMetaType::Double:
        // Numeric columns as the server's exact text, never rounded through a double.
        if (type == NumericOid)
            return QString::fromLatin1(text);
        return QByteArray(text).toDouble();
    case QMetaType::QDate:
        return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
    case QMetaType::QTime:
        return QTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    case QMetaType::QDateTime: {
        QString stamp = QString::fromLatin1(text);
        if (stamp.size() > 3 && (stamp.at(stamp.size() - 3) == QLatin1Char('+') ||
                                 stamp.at(stamp.size() - 3) == QLatin1Char('-')))
            stamp += QLatin1String(":00");
        return QDateTime::fromString(stamp, Qt::ISODate).toLocalTime();
    }
    case QMetaType::QByteArray: {
        size_t length = 0;
        unsigned char* bytes =
            PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
        const QByteArray value(reinterpret_cast<const char*>(bytes), qsizetype(length));
        PQfreemem(bytes);
        return value;
    }
    default:
        return QString::fromUtf8(text);
    }
}

Database::Answer answerOf(const PGresult* result) {
    Database::Answer answer;
    const int columns = PQnfields(result);
    for (int c = 0; c < columns; ++c) {
        answer.fields << QString::fromUtf8(PQfname(result, c));
        answer.decimal.push_back(columnType(PQftype(result, c)) == QMetaType::Double);
    }
    const int rows = PQntuples(result);
    answer.rows.reserve(std::size_t(rows));
    for (int r = 0; r < rows; ++r) {
        QVector<QVariant> row(columns);
        for (int c = 0; c < columns; ++c)
            row[c] = cellValue(result, r, c);
        answer.rows.push_back(std::move(row));
    }
    answer.affected = QByteArray(PQcmdTuples(const_cast<PGresult*>(result))).toInt();
    return answer;
}

} // namespace

std::vector<Database::Answer> Database::sendTogether(const std::vector<Sent>& statements,
                                                     bool commit) {
    ensureConnected();
    PGconn* conn = conn_;
    if (!conn)
        throw DatabaseError(lostText(QStringLiteral("соединение закрыто")));
    const bool ending = commit && transactionDepth_ == 1;
    // What each result of the pipeline answers: a statement of the transaction's own (BEGIN,
    // COMMIT, settings), a prepare, or the statement of that index.
    enum class Step { Plain, Prepare, Statement };
    struct Expected {
        Step step;
        int index;
        QByteArray name;
    };
    std::vector<Expected> expected;
    const Waiting waiting(*this);
    if (PQenterPipelineMode(conn) != 1)
        throw failure(QString::fromUtf8(PQerrorMessage(conn)), {});
    auto plain = [&](const QByteArray& sql) {
        PQsendQueryParams(conn, sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        expected.push_back({Step::Plain, -1, {}});
    };
    // The session's settings that wait go first, in a transaction of their own: one rolled back
    // after them does not undo them, and a refused one stops the rest. A Sync between them and
    // the rest would send the pipeline in two writes.
    int sessionEnd = -1;
    if (const QString session = sessionSelectToSend(); !session.isEmpty()) {
        plain("BEGIN");
        plain(session.toUtf8());
        plain("COMMIT");
        sessionEnd = int(expected.size()) - 1;
    }
    // Statements assembled per day or per column are few; a bound keeps the server's share of
    // prepared statements small all the same.
    if (prepared_.size() >= 512) {
        plain("DEALLOCATE ALL");
        prepared_.clear();
    }
    if (beginPending_) {
        beginPending_ = false;
        plain("BEGIN");
        if (const QString settings = settingsSelect(transactionValues_, true); !settings.isEmpty())
            plain(settings.toUtf8());
    }
    // Statements prepared by this pipeline, a statement sent twice prepared once.
    QHash<QString, QByteArray> preparing;
    for (int i = 0; i < int(statements.size()); ++i) {
        const Sent& sent = statements[std::size_t(i)];
        if (logSql()) {
            QStringList shown;
            for (const QVariant& v : sent.values)
                shown << v.toString();
            std::fprintf(stderr, "SQL: %s\n  [%s]\n", qPrintable(sent.numberedSql),
                         qPrintable(shown.join(QStringLiteral(", "))));
        }
        QByteArray name = prepared_.value(sent.numberedSql, preparing.value(sent.numberedSql));
        if (name.isEmpty()) {
            name = "sdelka_" + QByteArray::number(++preparedNames_);
            preparing.insert(sent.numberedSql, name);
            PQsendPrepare(conn, name.constData(), sent.numberedSql.toUtf8().constData(), 0,
                          nullptr);
            expected.push_back({Step::Prepare, i, name});
        }
        std::vector<std::optional<QByteArray>> texts;
        std::vector<const char*> values;
        for (const QVariant& v : sent.values)
            texts.push_back(serverText(v));
        for (const auto& t : texts)
            values.push_back(t ? t->constData() : nullptr);
        PQsendQueryPrepared(conn, name.constData(), int(values.size()), values.data(), nullptr,
                            nullptr, 0);
        expected.push_back({Step::Statement, i, name});
    }
    if (ending)
        plain("COMMIT");
    PQpipelineSync(conn);
    countRoundTrip();

    std::vector<Answer> answers(statements.size());
    QString error;
    QString state;
    std::size_t errorAt = 0;
    {
        std::size_t at = 0;
        for (;;) {
            PGresult* r = PQgetResult(conn);
            if (!r) {
                // The end of one step's results; a broken connection gives no more.
                if (++at > expected.size() + 1 || PQstatus(conn) == CONNECTION_BAD)
                    break;
                continue;
            }
            const ExecStatusType status = PQresultStatus(r);
            if (status == PGRES_PIPELINE_SYNC) {
                PQclear(r);
                break;
            }
            if (at < expected.size()) {
                const Expected& e = expected[at];
                if (status == PGRES_FATAL_ERROR && error.isEmpty()) {
                    errorAt = at;
                    error = QString::fromUtf8(PQresultErrorMessage(r));
                    state = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
                } else if (status == PGRES_COMMAND_OK && e.step == Step::Prepare) {
                    prepared_.insert(statements[std::size_t(e.index)].numberedSql, e.name);
                } else if ((status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) &&
                           e.step == Step::Statement) {
                    answers[std::size_t(e.index)] = answerOf(r);
                }
            }
            PQclear(r);
        }
    }
    if (PQstatus(conn) == CONNECTION_BAD)
        throw failure(error.isEmpty() ? QString::fromUtf8(PQerrorMessage(conn)) : error, state);
    PQexitPipelineMode(conn);
    if (sessionEnd >= 0 && (error.isEmpty() || errorAt > std::size_t(sessionEnd)))
        sessionSent();
    // A refused statement leaves the transaction for its owner to roll back.
    if (!error.isEmpty())
        throw failure(error, state);
    if (ending)
        transactionDepth_ = 0;
    return answers;
}

Transaction::Transaction(Database& db) : db_(db) {
    db_.begin();
}

Transaction::~Transaction() {
    if (done_)
        return;
    // An inner transaction that did not commit spoils the whole action.
    db_.rollback();
}

void Transaction::commit() {
    db_.commit();
    done_ = true;
}

} // namespace sdelka
