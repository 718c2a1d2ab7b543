#pragma once

#include "data/command.h"
#include "data/database.h"
#include "data/dataset.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace sdelka {

class Batch;

// Who works at this workstation, as the month close and the change history record it: the
// program's login role, the operating system's user and the host's name.
struct Actor {
    QString role;
    QString osUser;
    QString host;
    // The user and host of this process; the role is set at login.
    static Actor ofThisProcess();
};

// The shared data module: the connection and the data sets the screens show. An action that
// reads or writes has statements of its own (execute, readInt): no two actions ever share a
// statement object, so one cannot change what another is in the middle of.
class TDataModule6 {
public:
    explicit TDataModule6(Database& db);

    Database& ADO_DB;

    DataSet Smena1, Smena2, Smena3, Smena4;
    DataSet Workers, Izdel, Oper, Vid_oper;
    DataSet H_Tabel_1, H_Tabel_2, H_Tabel_3;

    // The workstations' decimal separator, from the version table.
    QString DecimalDelimiter;

    // Who is at work here. The change history reads it from the session's settings, which
    // setRole and the constructor keep in step.
    Actor actor = Actor::ofThisProcess();
    void setRole(const QString& role);

    // Whether the database holds the month close (its tables and its check, which the
    // administrator installs with db/upgrade.sql); asked once. Without it no month is closed.
    bool monthCloseInstalled();
    // Whether the database keeps the change history (db/upgrade.sql); asked once.
    bool journalInstalled();
    // Asks what of the two is not known yet with other statements; answerInstalled takes the
    // answers once the batch has run.
    void askInstalled(Batch& batch);
    void answerInstalled(const Batch& batch);

    // The shift list of shift 1 to 4; any other number gives shift 1's.
    DataSet& shiftList(int shift);
    void setShiftParams(const QVariant& day, const QString& hiddenMark);

    // A one-row select of its own, its column read as an integer; no row or a null value reads
    // as 0.
    int readInt(const QString& statement, const QString& column, const QVariantMap& params = {});

    // Counts with the statement's column "cnt"; above 0 it reports the message and answers
    // true, so the caller refuses the write.
    bool CheckExists(const QString& statement, const QVariantMap& params = {},
                     const QString& message = {});

    QString NormalizeDecimal(const QString& text);

    // Runs a statement of its own with the given parameters; the number of rows it touched.
    int execute(const QString& statement, const QVariantMap& params = {});
    // The same for a statement with "returning": the first row's named column.
    QVariant executeReturning(const QString& statement, const QString& column,
                              const QVariantMap& params = {});

    // How CheckExists shows its message; the screens install the error box.
    using Reporter = std::function<void(const QString&)>;
    void setReporter(Reporter reporter) { reporter_ = std::move(reporter); }

private:
    Reporter reporter_;
    std::optional<bool> monthCloseInstalled_;
    std::optional<bool> journalInstalled_;
    int monthCloseAsked_ = -1;
    int journalAsked_ = -1;
};

} // namespace sdelka
