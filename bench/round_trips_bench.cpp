// The program's daily actions over a slow link. The program connects through the loopback relay,
// which holds every exchange for 20 ms and counts the request–response turns, and each action is
// driven through its screens as the user does it: the day changed in the register, the position
// editor opened and "Запись" pressed, a position accepted, a household entry saved, a month
// timesheet opened, the start to the login window and the login to the register's lists. Each is
// counted in round trips and timed against the same work's bare statements, sent one by one as
// they are, values in their texts, through the same relay at the same delay.
//
// The table is small (300 workers, 40 positions on each of the last three days), so the delay is
// what an action's time is made of.
#include "app/login_window.h"
#include "app/program_screens.h"
#include "bench_checks.h"
#include "bench_data.h"
#include "comparisons.h"
#include "core/marks.h"
#include "register/register_screen.h"
#include "relay/relay.h"
#include "widgets/messages.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

using namespace sdelka;
using namespace sdelka::bench;
using namespace std::chrono_literals;
using sdelka::testing::Relay;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds LinkDelay = 20ms;
constexpr int PositionsPerDay = 40;
constexpr int Days = 3;
// The code of full access: every control of the register can be used.
const QString FullAccessCode = QStringLiteral("8046");
// The build every started program is; the first start writes its stamp, as a new build does.
const BuildStamp Build{20300101, 43200};
const QString RelayHost = QStringLiteral("127.0.0.1");

QDate today() {
    return QDate::currentDate();
}

QString iso(const QDate& day) {
    return day.toString(Qt::ISODate);
}

// The relay in front of the benchmark cluster's socket, shared by every benchmark of this file.
Relay& relay() {
    static Relay link((benchHost() + QStringLiteral("/.s.PGSQL.5432")).toStdString());
    return link;
}

// No delay while a benchmark sets up, checks or ends: it is set for the measured loop alone, and
// taken off again however the benchmark ends.
struct Undelayed {
    Undelayed() { relay().setDelay(0ms); }
    ~Undelayed() { relay().setDelay(0ms); }
    Undelayed(const Undelayed&) = delete;
    Undelayed& operator=(const Undelayed&) = delete;
};

// Positions on the last three days, the hours ledger built from them as the program keeps it,
// and the change history on, as in the shop's database.
BenchDatabase& dailyTable() {
    return benchDatabase(QStringLiteral("bench_daily"), [](BenchDatabase& b) {
        b.seedCatalog(300);
        b.addDays(today(), Days, PositionsPerDay);
        // The piecework rows of the ledger: one per worker, shift and month, each day's cell the
        // hours of that day's positions.
        QStringList columns, sums;
        for (int d = 1; d <= 31; ++d) {
            columns << QStringLiteral("d%1").arg(d);
            sums << QStringLiteral("sum(time) filter (where extract(day from data)=%1)").arg(d);
        }
        b.exec(QStringLiteral("insert into accounts_dep.h_tabel(smena, w_id, month, year, %1) "
                              "select smena, w_id, extract(month from data)::int, extract(year "
                              "from data)::int, %2 from accounts_dep.smena where smena>0 group "
                              "by 1, 2, 3, 4")
                   .arg(columns.join(QStringLiteral(", ")), sums.join(QStringLiteral(", "))));
        b.enableJournal();
        b.exec(QStringLiteral("vacuum analyze"));
    });
}

// Sends the statement on the named connection, reading forward only; throws with the statement
// and the server's error when it fails.
QSqlQuery executed(const QString& connection, const QString& sql) {
    QSqlQuery q(QSqlDatabase::database(connection, false));
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw std::runtime_error((sql + QStringLiteral(": ") + q.lastError().text()).toStdString());
    return q;
}

// ---------------------------------------------------------------------------------------------
// Checks on the server

// A connection of the benchmark's own, straight to the cluster's socket and apart from the
// program's: what the actions wrote and what the screens must show is read through it, never
// through the relay.
class Server {
public:
    explicit Server(const BenchDatabase& table) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), Name);
        db.setHostName(benchHost());
        db.setUserName(QStringLiteral("postgres"));
        db.setDatabaseName(table.name());
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
    }
    ~Server() {
        QSqlDatabase::database(Name, false).close();
        QSqlDatabase::removeDatabase(Name);
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // The first field of the first row.
    QVariant value(const QString& sql) {
        QSqlQuery q = executed(Name, sql);
        return q.next() ? q.value(0) : QVariant();
    }
    int count(const QString& sql) { return value(sql).toInt(); }

private:
    static inline const QString Name = QStringLiteral("bench-round-trips-check");
};

// The positions of the day the register lists: every one not marked hidden.
int listedPositions(Server& server, const QDate& day, int shift = 0) {
    return server.count(
        QStringLiteral("select count(*) from accounts_dep.smena where "
                       "data='%1' and ok<>'%2'%3")
            .arg(iso(day), QString::fromLatin1(marks::Hidden),
                 shift > 0 ? QStringLiteral(" and smena=%1").arg(shift) : QString()));
}

// ---------------------------------------------------------------------------------------------
// Measuring

// One action's cost: its time and the relay's turns while it ran.
struct Cost {
    double seconds = 0;
    long long trips = 0;
};

class Stopwatch {
public:
    void start() {
        turns_ = relay().turns();
        at_ = Clock::now();
    }
    Cost stop() const {
        return {std::chrono::duration<double>(Clock::now() - at_).count(),
                relay().turns() - turns_};
    }

private:
    long long turns_ = 0;
    Clock::time_point at_;
};

// The actions of a benchmark: each iteration's time (its actions' time, nothing else) is the
// benchmark's manual time. The counters: the most round trips one action took ("round trips") and
// an iteration's mean time in milliseconds ("ms").
class Tally {
public:
    void add(const Cost& cost) {
        most_ = std::max(most_, cost.trips);
        iteration_ += cost.seconds;
    }
    void endIteration(benchmark::State& state) {
        state.SetIterationTime(iteration_);
        total_ += iteration_;
        ++iterations_;
        iteration_ = 0;
    }
    void report(benchmark::State& state) const {
        state.counters["round trips"] = double(most_);
        state.counters["ms"] = iterations_ > 0 ? total_ / double(iterations_) * 1e3 : 0;
    }

private:
    long long most_ = 0;
    double iteration_ = 0;
    double total_ = 0;
    long iterations_ = 0;
};

// Charges an action's cost to the tally, when the action is a measured one.
void charge(Tally* tally, const Cost& cost) {
    if (tally)
        tally->add(cost);
}

// The measured loop of a benchmark. `act` does one iteration's actions, charges their costs to
// the tally it is given and checks what they did, returning false when a check failed. It is run
// once first without a tally and without delay, which prepares what the side prepares once and
// checks the action before it is timed; then the link's delay is set and it is run at each
// iteration until a check fails.
template <class Act> void measured(benchmark::State& state, const Act& act) {
    if (!act(nullptr))
        return;
    relay().setDelay(LinkDelay);
    Tally tally;
    for (auto _ : state) {
        if (!act(&tally))
            break;
        tally.endIteration(state);
    }
    tally.report(state);
}

// Every message box of the program is answered here instead of by a user, so none waits for
// one: a question is answered Yes. Each box is kept: no daily action measured here shows one,
// so a box means the action went wrong.
class MessageSeam {
public:
    MessageSeam() {
        current() = this;
        setMessageResponder([this](const Message& m) {
            said_ << m.text;
            return m.kind == MessageKind::Question || m.kind == MessageKind::WarningQuestion
                       ? Answer::Yes
                       : Answer::Ok;
        });
    }
    ~MessageSeam() {
        setMessageResponder({});
        current() = nullptr;
    }
    MessageSeam(const MessageSeam&) = delete;
    MessageSeam& operator=(const MessageSeam&) = delete;

    // Stops the benchmark when a box was shown since the last call.
    bool quiet(benchmark::State& state) {
        const QStringList said = std::exchange(said_, {});
        return verified(state, said.isEmpty(),
                        "the program said: " + said.join(QStringLiteral(" / ")).toStdString());
    }

    // An action that failed: what failed, and what the program said, if anything.
    static std::runtime_error failure(const std::string& what) {
        const MessageSeam* seam = current();
        if (!seam || seam->said_.isEmpty())
            return std::runtime_error(what);
        return std::runtime_error(what + " (the program said: " +
                                  seam->said_.join(QStringLiteral(" / ")).toStdString() + ")");
    }

private:
    static MessageSeam*& current() {
        static MessageSeam* seam = nullptr;
        return seam;
    }

    QStringList said_;
};

// A control of a screen by its object name, as the tests find them.
template <class T> T& child(QObject& screen, const char* name) {
    T* found = screen.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        throw std::runtime_error(screen.objectName().toStdString() + " has no control " + name);
    return *found;
}

// Runs the event loop until `done` holds; throws with `what` after five seconds.
void waitUntil(const std::function<bool()>& done, const char* what) {
    const auto deadline = Clock::now() + 5s;
    while (!done()) {
        if (Clock::now() > deadline)
            throw MessageSeam::failure(what);
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// Runs `inside` from a dialog's own event loop as soon as the dialog is on screen, then closes it
// if it is still open.
class WhileShown : public QObject {
public:
    WhileShown(QDialog& dialog, std::function<void()> inside)
        : dialog_(dialog), inside_(std::move(inside)) {
        dialog_.installEventFilter(this);
    }
    ~WhileShown() override { dialog_.removeEventFilter(this); }

    bool ran() const { return ran_; }
    void rethrow() const {
        if (error_)
            std::rethrow_exception(error_);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &dialog_ && event->type() == QEvent::Show && !shown_) {
            shown_ = true;
            QMetaObject::invokeMethod(
                this, [this] { run(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void run() {
        try {
            inside_();
        } catch (...) {
            error_ = std::current_exception();
        }
        ran_ = true;
        if (dialog_.isVisible())
            dialog_.reject();
        // A dialog that asks before it closes and was told No is closed all the same.
        if (dialog_.isVisible())
            dialog_.done(QDialog::Rejected);
    }

    QDialog& dialog_;
    std::function<void()> inside_;
    bool shown_ = false;
    bool ran_ = false;
    std::exception_ptr error_;
};

// Opens a dialog as `open` does (modally: it returns once the dialog is closed) and runs `inside`
// while it is on screen. Throws when the dialog never showed, and what `inside` threw.
void whileShown(QDialog& dialog, const std::function<void()>& open,
                const std::function<void()>& inside) {
    WhileShown watch(dialog, inside);
    open();
    watch.rethrow();
    if (!watch.ran())
        throw MessageSeam::failure(dialog.objectName().toStdString() + " did not open");
}

// ---------------------------------------------------------------------------------------------
// The program

// The program as it starts on a workstation whose link to the server is the relay, made in the
// order the program makes it: the connection, the register, the login window shown, every other
// screen; it has started once the login window is activated (which checks the version) and shows
// the build in its title.
class Program {
public:
    explicit Program(BenchDatabase& table) {
        db_ = std::make_unique<Database>();
        dm_ = std::make_unique<TDataModule6>(*db_);
        dm_->setReporter([](const QString& text) { showError(text); });
        db_->open(table.settingsThrough(RelayHost, relay().port()));
        reg_ = std::make_unique<TForm1>(*dm_);
        reg_->BuildDate = Build.date;
        reg_->BuildTime = Build.time;
        login_ = std::make_unique<TForm23>(*dm_, *reg_, Build);
        login_->endProgram = [this] { ended_ = true; };
        login_->show();
        screens_ = std::make_unique<ProgramScreens>(*dm_, *reg_);
        login_->applyRole = [this](Role role) { screens_->applyRole(role); };
        waitUntil(
            [this] { return ended_ || login_->windowTitle().contains(QLatin1String("build:")); },
            "the login window was not activated");
        if (ended_)
            throw MessageSeam::failure("the program ended at its start");
    }
    ~Program() {
        // As the program ends: the other screens first, some of which the register holds.
        screens_.reset();
        login_.reset();
        reg_.reset();
        dm_.reset();
        db_.reset();
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    TDataModule6& dm() { return *dm_; }
    TForm1& reg() { return *reg_; }
    TForm23& login() { return *login_; }
    ProgramScreens& screens() { return *screens_; }

    // Types the full-access code and presses "Вход", the register shown as login shows it but
    // not modally, so the benchmark drives it from outside: activated on today, its lists read.
    void logIn() {
        login_->showRegister = [this] {
            reg_->show();
            reg_->activate();
        };
        pressLogin();
        if (!reg_->isVisible())
            throw MessageSeam::failure("the register did not open after login");
    }
    void pressLogin() {
        child<QLineEdit>(*login_, "Edit1").setText(FullAccessCode);
        child<QPushButton>(*login_, "Button1").click();
    }

    // The rows of the four lists of the register.
    int listedRows() {
        int rows = 0;
        for (int shift = 1; shift <= 4; ++shift)
            rows += dm_->shiftList(shift).recordCount();
        return rows;
    }

private:
    std::unique_ptr<Database> db_;
    std::unique_ptr<TDataModule6> dm_;
    std::unique_ptr<TForm1> reg_;
    std::unique_ptr<TForm23> login_;
    std::unique_ptr<ProgramScreens> screens_;
    bool ended_ = false;
};

// A program started and logged in, the register on today, for the actions done in the register
// and the screens it opens. Made without delay; the delay is set before the measured loop.
struct LoggedIn {
    explicit LoggedIn(BenchDatabase& table) : program(table) { program.logIn(); }
    Undelayed undelayed;
    MessageSeam messages;
    Program program;
};

// ---------------------------------------------------------------------------------------------
// The bare client

// A client of the same driver through the relay, sending each statement as it is, values in its
// text: one round trip a statement.
class BareClient {
public:
    explicit BareClient(BenchDatabase& table) {
        openDriverConnection(Name, table.settingsThrough(RelayHost, relay().port()));
    }
    ~BareClient() {
        QSqlDatabase::database(Name, false).close();
        QSqlDatabase::removeDatabase(Name);
    }
    BareClient(const BareClient&) = delete;
    BareClient& operator=(const BareClient&) = delete;

    // Sends the statement and reads every field of every row it gives; the rows read, or for a
    // statement that gives none, the rows it touched.
    int run(const QString& sql) {
        QSqlQuery q = executed(Name, sql);
        if (!q.isSelect())
            return q.numRowsAffected();
        const int columns = q.record().count();
        int rows = 0;
        while (q.next()) {
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(q.value(c));
            ++rows;
        }
        return rows;
    }
    // The first field of the first row.
    QVariant value(const QString& sql) {
        QSqlQuery q = executed(Name, sql);
        return q.next() ? q.value(0) : QVariant();
    }

private:
    static inline const QString Name = QStringLiteral("bench-bare");
};

// The bare statements of the register's work, each written as a plain select or write.

// A shift's list of the day: every position not hidden, with its worker, product and operation.
QString bareShiftList(const QDate& day, int shift) {
    return QStringLiteral(
               "select s.id, s.data, s.smena, s.i_id, s.o_id, s.w_id, s.cena, p.fio, "
               "g.s_caption as marka, v.vid, o.naimen, s.brak, s.kol_vo, "
               "round((s.kol_vo-s.brak)*s.cena::numeric, 2) as summa, s.prize, s.color, s.time, "
               "s.ok, s.vvod from accounts_dep.smena s join accounts_dep.person p on p.id=s.w_id "
               "join cmn_gds_and_srv.gds_and_srv g on g.id=s.i_id join accounts_dep.oper o on "
               "o.id=s.o_id join accounts_dep.vid_oper v on v.id=o.vid where s.data='%1' and "
               "s.smena=%2 and s.ok<>'%3' order by p.fio, g.s_caption, v.vid, o.naimen, s.color")
        .arg(iso(day))
        .arg(shift)
        .arg(QString::fromLatin1(marks::Hidden));
}

// Whether the day's month is closed: its latest close or reopening.
QString bareMonthState(const QDate& day) {
    return QStringLiteral("select closed, at from accounts_dep.sdelka_month_close where year=%1 "
                          "and month=%2 order by id desc limit 1")
        .arg(day.year())
        .arg(day.month());
}

// The four lists of the day and the state of its month; the rows of the lists.
int bareDay(BareClient& bare, const QDate& day) {
    int rows = 0;
    for (int shift = 1; shift <= 4; ++shift)
        rows += bare.run(bareShiftList(day, shift));
    bare.run(bareMonthState(day));
    return rows;
}

// ---------------------------------------------------------------------------------------------
// a. The day changed in the register

const char* const DayChange = "changing the day in the register";

// The days the register goes to, in turn: each time another one, with positions on each.
QDate dayOfTurn(long turn) {
    return today().addDays(-((turn + 1) % Days));
}

// The positions the register lists on each of the days it goes to.
std::map<QDate, int> listedByDay(Server& server) {
    std::map<QDate, int> listed;
    for (int d = 0; d < Days; ++d)
        listed[today().addDays(-d)] = listedPositions(server, today().addDays(-d));
    return listed;
}

void dayChangeProgram(benchmark::State& state) {
    guarded(state, [&] {
        BenchDatabase& table = dailyTable();
        Server server(table);
        LoggedIn in(table);
        TForm1& reg = in.program.reg();
        auto& dateBox = child<QDateEdit>(reg, "DateT");
        auto& grid = child<QAbstractItemView>(reg, "DBGrid2");
        // A date typed and confirmed with Enter, as the user changes the day.
        const auto pick = [&](const QDate& day) {
            dateBox.setDate(day);
            QTest::keyClick(&dateBox, Qt::Key_Return);
        };
        std::map<QDate, int> expected = listedByDay(server);
        long turn = 0;
        const auto change = [&](Tally* tally) {
            const QDate day = dayOfTurn(turn++);
            Stopwatch watch;
            watch.start();
            pick(day);
            charge(tally, watch.stop());
            const int rows = in.program.listedRows();
            return verified(state, rows == expected[day] && grid.model()->rowCount() > 0,
                            "the register lists " + std::to_string(rows) + " positions of " +
                                iso(day).toStdString() + ", not its " +
                                std::to_string(expected[day])) &&
                   in.messages.quiet(state);
        };
        measured(state, change);
    });
}

void dayChangeBare(benchmark::State& state) {
    guarded(state, [&] {
        BenchDatabase& table = dailyTable();
        Server server(table);
        const Undelayed undelayed;
        BareClient bare(table);
        std::map<QDate, int> expected = listedByDay(server);
        long turn = 0;
        const auto change = [&](Tally* tally) {
            const QDate day = dayOfTurn(turn++);
            Stopwatch watch;
            watch.start();
            const int rows = bareDay(bare, day);
            charge(tally, watch.stop());
            return verified(state, rows == expected[day],
                            "the bare lists read " + std::to_string(rows) + " positions, not " +
                                std::to_string(expected[day]));
        };
        measured(state, change);
    });
}

// ---------------------------------------------------------------------------------------------
// b. The position editor opened in add, change and copy mode

const char* const EditorOpening = "opening the position editor (add, change, copy)";

void editorOpeningProgram(benchmark::State& state) {
    guarded(state, [&] {
        BenchDatabase& table = dailyTable();
        Server server(table);
        LoggedIn in(table);
        TForm1& reg = in.program.reg();
        TForm11& editor = in.program.screens().positionEditor;
        DataSet& list = in.program.dm().shiftList(1);
        const QString addTitle = QStringLiteral("Заведение новой позиции (11)");
        const QString changeTitle = QStringLiteral("Изменение данных о позиции (11)");
        struct Mode {
            const char* name;
            std::function<void()> press;
            bool onRow;
        };
        const Mode modes[] = {
            {"add", [&] { child<QPushButton>(reg, "Button1").click(); }, false},
            {"change", [&] { child<QPushButton>(reg, "Button2").click(); }, true},
            {"copy", [&] { child<QAction>(reg, "Copy").trigger(); }, true},
        };
        std::map<std::string, long long> most;
        // Opens the editor in each mode and checks what it shows: empty for a new position, the
        // current row's worker and its operation's base price otherwise.
        const auto openAll = [&](Tally* tally) {
            for (const Mode& mode : modes) {
                const QString worker = list.field(QStringLiteral("fio")).toString().trimmed();
                Stopwatch watch;
                std::optional<Cost> cost;
                bool right = false;
                watch.start();
                whileShown(editor, mode.press, [&] {
                    cost = watch.stop();
                    const QString shownWorker = child<QLineEdit>(editor, "Edit1").text();
                    const QString basePrice = child<QLineEdit>(editor, "Edit8").text();
                    right = mode.onRow
                                ? editor.windowTitle() == changeTitle && shownWorker == worker &&
                                      !worker.isEmpty() && !basePrice.isEmpty()
                                : editor.windowTitle() == addTitle && shownWorker.isEmpty();
                });
                if (!verified(state, cost && right,
                              std::string("the editor opened in ") + mode.name +
                                  " mode shows other than it should") ||
                    !in.messages.quiet(state))
                    return false;
                if (tally) {
                    tally->add(*cost);
                    most[mode.name] = std::max(most[mode.name], cost->trips);
                }
            }
            return true;
        };
        measured(state, openAll);
        for (const auto& [mode, trips] : most)
            state.counters["round trips " + mode] = double(trips);
    });
}

// The editor's bare work: nothing to read for a new position; for a change and a copy the
// position's operation's base price, its lowest norm price.
void editorOpeningBare(benchmark::State& state) {
    guarded(state, [&] {
        BenchDatabase& table = dailyTable();
        Server server(table);
        const Undelayed undelayed;
        BareClient bare(table);
        const int operation =
            server.count(QStringLiteral("select o_id from accounts_dep.smena where data='%1' and "
                                        "smena=1 order by id limit 1")
                             .arg(iso(today())));
        const QString basePrice =
            QStringLiteral("select min(price) as cena from accounts_dep.norm where o_id=%1")
                .arg(operation);
        const auto openAll = [&](Tally* tally) {
            bool ok = true;
            for (bool onRow : {false, true, true}) {
                Stopwatch watch;
                watch.start();
                if (onRow && bare.value(basePrice).isNull())
                    ok = false;
                charge(tally, watch.stop());
            }
            return verified(state, ok, "the operation has no base price");
        };
        measured(state, openAll);
    });
}

// ---------------------------------------------------------------------------------------------
// c. A position saved from the editor ("Запись")

const char* const PositionSave = "saving a position from the editor";

// The n-th position a side saves into today's shift: another worker, or another product, each
// time, with its product's third or fourth operation, which no generated position of shifts 1 and
// 2 has (theirs are the first and fifth, the second and sixth), so no save is a duplicate.
PositionValues dailyPosition(long n, int shift) {
    PositionValues p;
    p.workerId = 1 + int(n % 300);
    p.productId = 1 + int((n / 300) % 40);
    p.operationId = p.productId * 10 + 3 + int((n / 12000) % 2);
    p.price = *Price::parse(u"2.5");
    p.pieces = Quantity::fromInt(10);
    p.rejects = 0;
    p.day = today();
    p.shift = shift;
    p.hours = 3;
    return p;
}

// The position with the id is the one saved, and its day's cell in the ledger holds the hours
// of its worker's positions in that shift.
bool savedRight(Server& server, int id, const PositionValues& p) {
    const int same = server.count(
        QStringLiteral("select count(*) from accounts_dep.smena where id=%1 and w_id=%2 and "
                       "i_id=%3 and o_id=%4 and data='%5' and smena=%6 and time=%7 and kol_vo=10")
            .arg(id)
            .arg(p.workerId)
            .arg(p.productId)
            .arg(p.operationId)
            .arg(iso(p.day))
            .arg(p.shift)
            .arg(p.hours));
    const int wrongCell = server.count(
        QStringLiteral("select count(*) from (select sum(time) as tim from "
                       "accounts_dep.smena where w_id=%1 and smena=%2 and data='%3') s "
                       "left join accounts_dep.h_tabel h on h.w_id=%1 and h.smena=%2 and "
                       "h.i_type=0 and h.month=%4 and h.year=%5 where h.d%6 is distinct "
                       "from s.tim")
            .arg(p.workerId)
            .arg(p.shift)
            .arg(iso(p.day))
            .arg(p.day.month())
            .arg(p.day.year())
            .arg(p.day.day()));
    return same == 1 && wrongCell == 0;
}

// Whether one of the list's rows is the position.
bool listed(const DataSet& list, int id) {
    for (int r = 0; r < list.recordCount(); ++r) {
        if (list.value(r, QStringLiteral("id")).toInt() == id)
            return true;
    }
    return false;
}

int lastPositionId(Server& server) {
    return server.count(QStringLiteral("select coalesce(max(id), 0) from accounts_dep.smena"));
}

void positionSaveProgram(benchmark::State& state) {
    guarded(state, [&] {
        BenchDatabase& table = dailyTable();
        Server server(table);
        LoggedIn in(table);
        TForm1& reg = in.program.reg();
        TForm11& editor = in.program.screens().positionEditor;
        DataSet& list = in.program.dm().shiftList(1);
        auto& save = child<QPushButton>(editor, "Button1");
        auto& next = child<QPushButton>(editor, "Button8");
        static long n = 0;
        // The editor filled in as if the worker and the operation had been picked.
        const auto fill = [&](const PositionValues& p) {
            editor.WorkerId = p.workerId;
            child<QLineEdit>(editor, "Edit1").setText(QStringLiteral("Рабочий %1").arg(p.workerId));
            editor.ProductId = p.productId;
            editor.OperationId = p.operationId;
            child<QLineEdit>(editor, "Edit2")
                .setText(QStringLiteral("Изделие %1; Операция %2; Заготовки")
                             .arg(p.productId)
                             .arg(p.operationId % 10));
            editor.Price = p.price;
            child<QLineEdit>(editor, "Edit3").setText(QStringLiteral("10"));
            child<QLineEdit>(editor, "Edit6").setText(QString::number(p.hours));
            child<QLineEdit>(editor, "Edit4").setText(QStringLiteral("0"));
        };
        // "Запись" on the filled editor, then "Новый" for the next position; whether the position
        // and its ledger day were written, the list shows it and the editor locked its fields.
        const auto saveOne = [&](Tally* tally) {
            const PositionValues p = dailyPosition(n++, 1);
            fill(p);
            const int before = lastPositionId(server);
            Stopwatch watch;
            watch.start();
            save.click();
            const Cost cost = watch.stop();
            if (!in.messages.quiet(state))
                return false;
            const int id = lastPositionId(server);
            const bool right = !save.isEnabled() && id > before && savedRight(server, id, p) &&
                               list.recordCount() == listedPositions(server, today(), 1) &&
                               listed(list, id);
            if (!verified(state, right,
                          "position " + std::to_string(n - 1) + " was not saved as entered"))
                return false;
            charge(tally, cost);
            next.click();
            return in.messages.quiet(state);
        };
        whileShown(
            editor, [&] { child<QPushButton>(reg, "Button1").click(); },
            // The first, unmeasured save prepares the statements, as in a running program.
            [&] { measured(state, saveOne); });
    });
}

// The save as the old register sent it: the duplicate check, the insert, the list refreshed,
// the ledger row looked for, the day's hours summed and the row written; then the helper list of
// the saved position, which the editor shows after the save.
int saveAsSingleStatements(BareClient& bare, const PositionValues& p) {
    const QString day = iso(p.day);
    if (bare.value(QStringLiteral("select count(id) from accounts_dep.smena where w_id=%1 and "
                                  "o_id=%2 and i_id=%3 and data='%4' and smena=%5 and color=%6")
                       .arg(p.workerId)
                       .arg(p.operationId)
                       .arg(p.productId)
                       .arg(day)
                       .arg(p.shift)
                       .arg(p.colour))
            .toInt() != 0)
        throw std::runtime_error("a saved position was taken for a duplicate");
    const int id =
        bare.value(QStringLiteral("insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, "
                                  "brak, data, smena, color, time, vvod, ok, prize, id_doc, "
                                  "id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use) values "
                                  "(%1, %2, %3, %4, 10, %5, '%6', %7, %8, %9, now(), 'no', 0, 0, "
                                  "0, 0, 0, 0) returning id")
                       .arg(p.workerId)
                       .arg(p.productId)
                       .arg(p.operationId)
                       .arg(p.price.toDatabase())
                       .arg(p.rejects)
                       .arg(day)
                       .arg(p.shift)
                       .arg(p.colour)
                       .arg(p.hours))
            .toInt();
    bare.run(bareShiftList(p.day, p.shift));
    const QString key = QStringLiteral("w_id=%1 and smena=%2 and i_type=0 and month=%3 and year=%4")
                            .arg(p.workerId)
                            .arg(p.shift)
                            .arg(p.day.month())
                            .arg(p.day.year());
    const int rows =
        bare.value(QStringLiteral("select count(w_id) from accounts_dep.h_tabel where ") + key)
            .toInt();
    const int hours = bare.value(QStringLiteral("select sum(time) from accounts_dep.smena where "
                                                "w_id=%1 and smena=%2 and data='%3'")
                                     .arg(p.workerId)
                                     .arg(p.shift)
                                     .arg(day))
                          .toInt();
    if (rows != 0)
        bare.run(QStringLiteral("update accounts_dep.h_tabel set d%1=%2 where ")
                     .arg(p.day.day())
                     .arg(hours) +
                 key);
    else
        bare.run(QStringLiteral("insert into accounts_dep.h_tabel(smena, w_id, month, year, d%1) "
                                "values(%2, %3, %4, %5, %6)")
                     .arg(p.day.day())
                     .arg(p.shift)
                     .arg(p.workerId)
                     .arg(p.day.month())
                     .arg(p.day.year())
                     .arg(hours));
    bare.run(QStringLiteral("select pt.id, pt.f_time, pt.f_time*pt.f_count as f_count, p.fio from "
                            "accounts_dep.person_temp pt join accounts_dep.person p on "
                            "p.id=pt.id_person where pt.id_smena=%1 order by pt.id")
                 .arg(id));
    return id;
}

void positionSaveBare(benchmark::State& state) {
    guarded(state, [&] {
        BenchDatabase& table = dailyTable();
        Server server(table);
        const Undelayed undelayed;
        BareClient bare(table);
        static long n = 0;
        const auto saveOne = [&](Tally* tally) {
            const PositionValues p = dailyPosition(n++, 2);
            Stopwatch watch;
            watch.start();
            const int id = saveAsSingleStatements(bare, p);
            const Cost cost = watch.stop();
            charge(tally, cost);
            return verified(state, savedRight(server, id, p),
                            "position " + std::to_string(n - 1) + " was not saved as given");
        };
        measured(state, saveOne);
    });
}

// ---------------------------------------------------------------------------------------------
// d. A position accepted by a double click in the register

const char* const Acceptance = "accepting a position";

QString markOf(Server& server, int id) {
    return server.value(QStringLiteral("select ok from accounts_dep.smena where id=%1").arg(id))
        .toString();
}

void acceptanceProgram(benchmark::State& state) {
    guarded(state, [&] {
        BenchDatabase& table = dailyTable();
        Server server(table);
        LoggedIn in(table);
        TForm1& reg = in.program.reg();
        auto& grid = child<QAbstractItemView>(reg, "DBGrid2");
        DataSet& list = in.program.dm().shiftList(1);
        const auto accept = [&](Tally* tally) {
            const QPoint cell = grid.visualRect(grid.model()->index(0, 0)).center();
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell);
            const int id = list.field(QStringLiteral("id")).toInt();
            const bool wasAccepted = isAcceptedMark(markOf(server, id));
            Stopwatch watch;
            watch.start();
            QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell);
            const Cost cost = watch.stop();
            const QString mark = markOf(server, id);
            if (!in.messages.quiet(state) ||
                !verified(state,
                          id > 0 && isAcceptedMark(mark) != wasAccepted &&
                              list.field(QStringLiteral("id")).toInt() == id &&
                              list.field(QStringLiteral("ok")).toString() == mark,
                          "the double click on position " + std::to_string(id) +
                              " did not turn its mark"))
                return false;
            charge(tally, cost);
            return true;
        };
        measured(state, accept);
    });
}

// The month's state (a closed month keeps its marks), the mark written, the list read again.
void acceptanceBare(benchmark::State& state) {
    guarded(state, [&] {
        BenchDatabase& table = dailyTable();
        Server server(table);
        const Undelayed undelayed;
        BareClient bare(table);
        const int id = server.count(QStringLiteral("select id from accounts_dep.smena where "
                                                   "data='%1' and smena=3 order by id "
                                                   "limit 1")
                                        .arg(iso(today())));
        const auto accept = [&](Tally* tally) {
            const bool wasAccepted = isAcceptedMark(markOf(server, id));
            Stopwatch watch;
            watch.start();
            bare.run(bareMonthState(today()));
            bare.run(
                QStringLiteral("update accounts_dep.smena set ok='%1' where id=%2")
                    .arg(QString::fromLatin1(wasAccepted ? marks::NotAccepted : marks::Accepted))
                    .arg(id));
            bare.run(bareShiftList(today(), 3));
            const Cost cost = watch.stop();
            charge(tally, cost);
            return verified(state, id > 0 && isAcceptedMark(markOf(server, id)) != wasAccepted,
                            "the mark of position " + std::to_string(id) + " did not turn");
        };
        measured(state, accept);
    });
}

// ---------------------------------------------------------------------------------------------
// e. A household entry saved from the household screen's entry dialog

const char* const HouseholdSave = "saving a household entry";

constexpr int HouseholdWorks = 7777;
constexpr int Furniture = 50; // the nomenclature group of seedCatalog

// The entry with the id is the worker's hours of the day, and the day's cell of his household
// row holds the hours of his entries of that day.
bool entrySavedRight(Server& server, int id, int worker, const QDate& day, int hours) {
    const int same = server.count(
        QStringLiteral("select count(*) from accounts_dep.fatigue where id=%1 and id_p=%2 "
                       "and id_o=%3 and id_nom=%4 and d_date='%5' and cnt=%6 and "
                       "i_night=0")
            .arg(id)
            .arg(worker)
            .arg(HouseholdWorks)
            .arg(Furniture)
            .arg(iso(day))
            .arg(hours));
    const int wrongCell = server.count(
        QStringLiteral("select count(*) from (select sum(cnt) as hours from "
                       "accounts_dep.fatigue where id_p=%1 and id_o=%2 and id_nom=%3 and "
                       "i_night=0 and d_date='%4') f left join accounts_dep.h_tabel h on "
                       "h.w_id=%1 and h.smena=0 and h.i_type=%2 and h.id_nom=%3 and "
                       "h.i_night=0 and h.month=%5 and h.year=%6 where h.d%7 is distinct "
                       "from f.hours")
            .arg(worker)
            .arg(HouseholdWorks)
            .arg(Furniture)
            .arg(iso(day))
            .arg(day.month())
            .arg(day.year())
            .arg(day.day()));
    return same == 1 && wrongCell == 0;
}

int lastEntryId(Server& server) {
    return server.count(QStringLiteral("select coalesce(max(id), 0) from accounts_dep.fatigue"));
}

int entriesOf(Server& server, const QDate& day) {
    return server.count(QStringLiteral("select count(*) from accounts_dep.fatigue where "
                                       "d_date='%1'")
                            .arg(iso(day)));
}

void householdSaveProgram(benchmark::State& state) {
    guarded(state, [&] {
        BenchDatabase& table = dailyTable();
        Server server(table);
        LoggedIn in(table);
        ProgramScreens& screens = in.program.screens();
        TForm24& entry = screens.householdEntry;
        TForm25& household = screens.household;
        auto& add = child<QPushButton>(household, "Button5");
        auto& grid = child<QAbstractItemView>(household, "DBGrid1");
        static long n = 0;
        int worker = 0;
        // The pickers answer as the user picks: the worker of the entry and the furniture group.
        entry.pickWorker = [&] {
            return CatalogChoice{worker, QStringLiteral("Рабочий %1").arg(worker)};
        };
        entry.pickGroup = [] { return CatalogChoice{Furniture, QStringLiteral("Мебель")}; };
        // "Добавить" of the day list, the worker and group picked and the hours typed, then
        // "Записать" timed to the list shown again.
        const auto saveOne = [&](Tally* tally) {
            worker = 1 + int(n % 300);
            const int hours = 1 + int(n % 4);
            ++n;
            const int before = lastEntryId(server);
            Stopwatch watch;
            bool pressed = false;
            whileShown(
                entry, [&] { add.click(); },
                [&] {
                    child<QPushButton>(entry, "Button3").click();
                    child<QPushButton>(entry, "Button4").click();
                    child<QLineEdit>(entry, "Edit6").setText(QString::number(hours));
                    watch.start();
                    pressed = true;
                    child<QPushButton>(entry, "Button1").click();
                });
            const Cost cost = watch.stop();
            if (!in.messages.quiet(state))
                return false;
            const int id = lastEntryId(server);
            const bool right = pressed && !entry.isVisible() && id > before &&
                               entrySavedRight(server, id, worker, today(), hours) &&
                               grid.model()->rowCount() == entriesOf(server, today());
            if (!verified(state, right,
                          "household entry " + std::to_string(n - 1) + " was not saved as entered"))
                return false;
            charge(tally, cost);
            return true;
        };
        whileShown(
            household, [&] { child<QPushButton>(in.program.reg(), "Button5").click(); },
            [&] { measured(state, saveOne); });
    });
}

// The entry written, its household row looked for, the day's hours of its keys summed and the
// row written, then the day list and its month's state read again.
void householdSaveBare(benchmark::State& state) {
    guarded(state, [&] {
        BenchDatabase& table = dailyTable();
        Server server(table);
        const Undelayed undelayed;
        BareClient bare(table);
        const QDate day = today().addDays(-1);
        static long n = 0;
        const auto saveOne = [&](Tally* tally) {
            const int worker = 1 + int(n % 300);
            const int hours = 1 + int(n % 4);
            ++n;
            Stopwatch watch;
            watch.start();
            const int id =
                bare.value(QStringLiteral("insert into accounts_dep.fatigue(id_nom, id_o, id_p, "
                                          "d_date, i_mnth, i_year, i_smena, cnt, price, "
                                          "i_holiday, i_night) values (%1, %2, %3, '%4', %5, %6, "
                                          "0, %7, 120, 0, 0) returning id")
                               .arg(Furniture)
                               .arg(HouseholdWorks)
                               .arg(worker)
                               .arg(iso(day))
                               .arg(day.month())
                               .arg(day.year())
                               .arg(hours))
                    .toInt();
            const QString key = QStringLiteral("w_id=%1 and smena=0 and i_type=%2 and id_nom=%3 "
                                               "and i_night=0 and month=%4 and year=%5")
                                    .arg(worker)
                                    .arg(HouseholdWorks)
                                    .arg(Furniture)
                                    .arg(day.month())
                                    .arg(day.year());
            const int rows =
                bare.value(QStringLiteral("select count(*) from accounts_dep.h_tabel where ") + key)
                    .toInt();
            const int dayHours =
                bare.value(QStringLiteral("select sum(cnt) from accounts_dep.fatigue where "
                                          "id_p=%1 and id_o=%2 and id_nom=%3 and i_night=0 and "
                                          "d_date='%4'")
                               .arg(worker)
                               .arg(HouseholdWorks)
                               .arg(Furniture)
                               .arg(iso(day)))
                    .toInt();
            if (rows != 0)
                bare.run(QStringLiteral("update accounts_dep.h_tabel set d%1=%2 where ")
                             .arg(day.day())
                             .arg(dayHours) +
                         key);
            else
                bare.run(QStringLiteral("insert into accounts_dep.h_tabel(w_id, smena, i_type, "
                                        "id_nom, i_night, month, year, d%1) values (%2, 0, %3, "
                                        "%4, 0, %5, %6, %7)")
                             .arg(day.day())
                             .arg(worker)
                             .arg(HouseholdWorks)
                             .arg(Furniture)
                             .arg(day.month())
                             .arg(day.year())
                             .arg(dayHours));
            const int shownEntries = bare.run(
                QStringLiteral("select v.vid, p.fio, i.s_caption, f.cnt*f.price as summ, f.* from "
                               "accounts_dep.fatigue f join accounts_dep.person p on p.id=f.id_p "
                               "join cmn_classifier.item i on i.id=f.id_nom join "
                               "accounts_dep.vid_oper v on v.id=f.id_o where f.d_date='%1' order "
                               "by p.fio, f.id")
                    .arg(iso(day)));
            bare.run(bareMonthState(day));
            const Cost cost = watch.stop();
            charge(tally, cost);
            return verified(state,
                            entrySavedRight(server, id, worker, day, hours) &&
                                shownEntries == entriesOf(server, day),
                            "household entry " + std::to_string(n - 1) + " was not saved as given");
        };
        measured(state, saveOne);
    });
}

// ---------------------------------------------------------------------------------------------
// f. The month timesheet opened from the register's menu

const char* const TimesheetOpening = "opening the month timesheet";

// The workers with piecework rows in the ledger of today's month, and the month's piecework
// money as the totals show it.
int timesheetWorkers(Server& server) {
    return server.count(QStringLiteral("select count(distinct w_id) from "
                                       "accounts_dep.h_tabel where i_type=0 and "
                                       "month=%1 and year=%2")
                            .arg(today().month())
                            .arg(today().year()));
}

QString pieceworkTotal(Server& server) {
    const QDate first(today().year(), today().month(), 1);
    const QVariant money = server.value(
        QStringLiteral("select coalesce(sum((kol_vo-brak)*cena::numeric), 0)::numeric(20, "
                       "2)::text from accounts_dep.smena where data>='%1' and data<'%2' "
                       "and cena>0 and kol_vo>0")
            .arg(iso(first), iso(first.addMonths(1))));
    return decimalOf<2>(money).toString(QLocale());
}

void timesheetOpeningProgram(benchmark::State& state) {
    guarded(state, [&] {
        BenchDatabase& table = dailyTable();
        Server server(table);
        LoggedIn in(table);
        TForm1& reg = in.program.reg();
        TForm27& timesheet = in.program.screens().timesheet;
        auto& grid = child<QAbstractItemView>(timesheet, "DBGrid");
        auto& piecework = child<QLabel>(timesheet, "price");
        auto& menuItem = child<QAction>(reg, "N9"); // "Табель сделка"
        const auto open = [&](Tally* tally) {
            const int workers = timesheetWorkers(server);
            const QString total = pieceworkTotal(server);
            Stopwatch watch;
            std::optional<Cost> cost;
            int lines = -1;
            QString shownTotal;
            watch.start();
            whileShown(
                timesheet, [&] { menuItem.trigger(); },
                [&] {
                    cost = watch.stop();
                    lines = grid.model()->rowCount();
                    shownTotal = piecework.text();
                });
            if (!in.messages.quiet(state) ||
                !verified(state, cost && workers > 0 && lines == workers && shownTotal == total,
                          "the timesheet shows " + std::to_string(lines) + " lines and " +
                              shownTotal.toStdString() + " of piecework, not " +
                              std::to_string(workers) + " and " + total.toStdString()))
                return false;
            charge(tally, *cost);
            return true;
        };
        measured(state, open);
    });
}

// The years of the ledger, the month's lines (each worker's day sums of his piecework rows with
// the hours and money of his positions), the month's totals and its state.
void timesheetOpeningBare(benchmark::State& state) {
    guarded(state, [&] {
        BenchDatabase& table = dailyTable();
        Server server(table);
        const Undelayed undelayed;
        BareClient bare(table);
        const QDate first(today().year(), today().month(), 1);
        const QDate next = first.addMonths(1);
        QStringList days;
        for (int d = 1; d <= 31; ++d)
            days << QStringLiteral("sum(h.d%1) as d%1").arg(d);
        const QString lines =
            QStringLiteral(
                "select p.fio, h.*, s.hours, s.money from (select h.w_id, %1 from "
                "accounts_dep.h_tabel h where h.i_type=0 and h.month=%2 and h.year=%3 group by "
                "h.w_id) h join accounts_dep.person p on p.id=h.w_id left join (select w_id, "
                "sum(time) as hours, sum((kol_vo-brak)*cena::numeric) as money from "
                "accounts_dep.smena where data>='%4' and data<'%5' group by w_id) s on "
                "s.w_id=h.w_id order by p.fio, p.id")
                .arg(days.join(QStringLiteral(", ")))
                .arg(first.month())
                .arg(first.year())
                .arg(iso(first), iso(next));
        const QString totals =
            QStringLiteral(
                "select (select coalesce(sum((kol_vo-brak)*cena::numeric), 0) from "
                "accounts_dep.smena where data>='%1' and data<'%2' and cena>0 and kol_vo>0), "
                "(select coalesce(sum(cnt*price) filter (where id_o=7777), 0) from "
                "accounts_dep.fatigue where d_date>='%1' and d_date<'%2'), (select "
                "coalesce(sum(cnt*price) filter (where id_o=7778), 0) from accounts_dep.fatigue "
                "where d_date>='%1' and d_date<'%2')")
                .arg(iso(first), iso(next));
        const auto open = [&](Tally* tally) {
            const int workers = timesheetWorkers(server);
            Stopwatch watch;
            watch.start();
            bare.run(QStringLiteral("select distinct year from accounts_dep.h_tabel where year is "
                                    "not null order by year"));
            const int read = bare.run(lines);
            bare.run(totals);
            bare.run(bareMonthState(first));
            const Cost cost = watch.stop();
            charge(tally, cost);
            return verified(state, workers > 0 && read == workers,
                            "the bare timesheet read " + std::to_string(read) + " lines, not " +
                                std::to_string(workers));
        };
        measured(state, open);
    });
}

// ---------------------------------------------------------------------------------------------
// g. The start to the login window

const char* const StartUp = "start-up to the login window";

// Whether the version row holds this build's stamp and the program took its decimal separator.
bool startedRight(Server& server, Program& program) {
    const int stamped =
        server.count(QStringLiteral("select count(*) from accounts_dep.ver where d=%1 and t=%2")
                         .arg(Build.date)
                         .arg(Build.time));
    return stamped == 1 && program.dm().DecimalDelimiter == QLatin1String(".") &&
           program.login().isVisible();
}

void startUpProgram(benchmark::State& state) {
    guarded(state, [&] {
        BenchDatabase& table = dailyTable();
        Server server(table);
        const Undelayed undelayed;
        MessageSeam messages;
        // The first, unmeasured start of this build writes its stamp; the daily start finds it
        // there.
        const auto start = [&](Tally* tally) {
            Stopwatch watch;
            watch.start();
            Program program(table);
            charge(tally, watch.stop());
            return messages.quiet(state) &&
                   verified(state, startedRight(server, program),
                            tally ? "the start went wrong" : "the first start went wrong");
        };
        measured(state, start);
    });
}

// A connection of the same driver opened, the session's date style set and the version row read.
void startUpBare(benchmark::State& state) {
    guarded(state, [&] {
        BenchDatabase& table = dailyTable();
        Server server(table);
        const Undelayed undelayed;
        const auto start = [&](Tally* tally) {
            Stopwatch watch;
            watch.start();
            QString delimiter;
            {
                BareClient bare(table);
                bare.run(QStringLiteral("set DateStyle to 'ISO, DMY'"));
                delimiter = bare.value(QStringLiteral("select delim, d, t from accounts_dep.ver"))
                                .toString();
                charge(tally, watch.stop());
            }
            return verified(state, delimiter == QLatin1String("."), "the version row was not read");
        };
        measured(state, start);
    });
}

// ---------------------------------------------------------------------------------------------
// h. The login to the register's lists

const char* const Login = "login to the register's lists";

// Each login is the first of a program just started, as every day: the register opens modally
// as login opens it, and is counted until it is on screen with its lists.
void loginProgram(benchmark::State& state) {
    guarded(state, [&] {
        BenchDatabase& table = dailyTable();
        Server server(table);
        const Undelayed undelayed;
        MessageSeam messages;
        // The program starts without delay, and only a measured login is at the link's delay.
        const auto logIn = [&](Tally* tally) {
            relay().setDelay(0ms);
            Program program(table);
            TForm1& reg = program.reg();
            const int expected = listedPositions(server, today());
            if (tally)
                relay().setDelay(LinkDelay);
            Stopwatch watch;
            std::optional<Cost> cost;
            int rows = -1;
            watch.start();
            whileShown(
                reg, [&] { program.pressLogin(); },
                [&] {
                    cost = watch.stop();
                    rows = program.listedRows();
                });
            relay().setDelay(0ms);
            if (!messages.quiet(state) ||
                !verified(state, cost && rows == expected && !program.login().isVisible(),
                          "the register opened with " + std::to_string(rows) +
                              " positions of today's " + std::to_string(expected)))
                return false;
            charge(tally, *cost);
            return true;
        };
        measured(state, logIn);
    });
}

// The login role set for the session, then today's four lists and its month's state.
void loginBare(benchmark::State& state) {
    guarded(state, [&] {
        BenchDatabase& table = dailyTable();
        Server server(table);
        const Undelayed undelayed;
        BareClient bare(table);
        const auto logIn = [&](Tally* tally) {
            const int expected = listedPositions(server, today());
            Stopwatch watch;
            watch.start();
            bare.run(QStringLiteral("select set_config('sdelka.role', 'full', false)"));
            const int rows = bareDay(bare, today());
            const Cost cost = watch.stop();
            charge(tally, cost);
            return verified(state, rows == expected,
                            "the bare lists read " + std::to_string(rows) + " of today's " +
                                std::to_string(expected) + " positions");
        };
        measured(state, logIn);
    });
}

// ---------------------------------------------------------------------------------------------

#define ROUND_TRIP_BENCHMARK(name, iterations)                                                     \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(iterations)

ROUND_TRIP_BENCHMARK(dayChangeBare, 20);
ROUND_TRIP_BENCHMARK(dayChangeProgram, 20);
ROUND_TRIP_BENCHMARK(editorOpeningBare, 10);
ROUND_TRIP_BENCHMARK(editorOpeningProgram, 10);
ROUND_TRIP_BENCHMARK(positionSaveBare, 20);
ROUND_TRIP_BENCHMARK(positionSaveProgram, 20);
ROUND_TRIP_BENCHMARK(acceptanceBare, 20);
ROUND_TRIP_BENCHMARK(acceptanceProgram, 20);
ROUND_TRIP_BENCHMARK(householdSaveBare, 20);
ROUND_TRIP_BENCHMARK(householdSaveProgram, 20);
ROUND_TRIP_BENCHMARK(timesheetOpeningBare, 10);
ROUND_TRIP_BENCHMARK(timesheetOpeningProgram, 10);
ROUND_TRIP_BENCHMARK(startUpBare, 10);
ROUND_TRIP_BENCHMARK(startUpProgram, 10);
ROUND_TRIP_BENCHMARK(loginBare, 10);
ROUND_TRIP_BENCHMARK(loginProgram, 10);

// Each action's two lines: its round trips at most, and its time against the bare statements'
// (by default no slower than they are).
struct ActionLines {
    ActionLines(const char* action, const char* bare, const char* program, double trips,
                double time = 1.0) {
        const std::string name(action);
        comparisons().push_back(
            {"round trips at 20 ms: " + name, bare, program, trips, "round trips", true});
        comparisons().push_back(
            {"time at 20 ms: " + name + ", program vs bare statements", bare, program, time});
    }
};

ActionLines dayChangeLines{DayChange, "dayChangeBare", "dayChangeProgram", 1};
// The editor sends the bare statements' one round trip, no fewer: its time beyond theirs is the
// dialog's own showing, about half a millisecond of the 20.
ActionLines editorOpeningLines{EditorOpening, "editorOpeningBare", "editorOpeningProgram", 1, 1.1};
ActionLines positionSaveLines{PositionSave, "positionSaveBare", "positionSaveProgram", 3};
ActionLines acceptanceLines{Acceptance, "acceptanceBare", "acceptanceProgram", 2};
ActionLines householdSaveLines{HouseholdSave, "householdSaveBare", "householdSaveProgram", 3};
ActionLines timesheetOpeningLines{TimesheetOpening, "timesheetOpeningBare",
                                  "timesheetOpeningProgram", 2};
ActionLines startUpLines{StartUp, "startUpBare", "startUpProgram", 3};
ActionLines loginLines{Login, "loginBare", "loginProgram", 2};

} // namespace
