/*
 * Holds the shared connection, the data sets the screens use, and the actor whose OS user, host
 * and role are written as session values on the connection. Whether the month-close and journal
 * features are installed is asked once and then cached. askInstalled and answerInstalled let those
 * two questions ride in another batch: askInstalled goes before that batch runs and
 * answerInstalled after.
 */
#include "data/data_module.h"

#include "core/decimal.h"
#include "data/batch.h"
#include "data/statements.h"

#include <QSysInfo>

#include <cstdio>
#include <pwd.h>
#include <unistd.h>

namespace sdelka {

Actor Actor::ofThisProcess() {
    // This is the effective user's login name from the passwd database, or empty text when
    // getpwuid finds no entry.
    const passwd* user = ::getpwuid(::geteuid());
    return {
        {}, user ? QString::fromLocal8Bit(user->pw_name) : QString(), QSysInfo::machineHostName()};
}

bool TDataModule6::monthCloseInstalled() {
    // The server is asked only while the cache is empty; after that the stored answer is returned.
    if (!monthCloseInstalled_)
        monthCloseInstalled_ = readInt(sql::MonthCloseInstalled, QStringLiteral("installed")) > 0;
    return *monthCloseInstalled_;
}

bool TDataModule6::journalInstalled() {
    if (!journalInstalled_)
        journalInstalled_ = readInt(sql::JournalInstalled, QStringLiteral("installed")) > 0;
    return *journalInstalled_;
}

void TDataModule6::askInstalled(Batch& batch) {
    // -1 marks a question left out because its answer is already cached; otherwise the index is
    // kept for answerInstalled.
    monthCloseAsked_ = monthCloseInstalled_ ? -1 : batch.add(sql::MonthCloseInstalled);
    journalAsked_ = journalInstalled_ ? -1 : batch.add(sql::JournalInstalled);
}

void TDataModule6::answerInstalled(const Batch& batch) {
    // The lambda reads an answer only if its question was asked, then resets the index so a
    // repeated call does nothing.
    const auto answer = [&](int& asked, std::optional<bool>& installed) {
        if (asked >= 0)
            installed = batch.first(asked, QStringLiteral("installed")).toInt() > 0;
        asked = -1;
    };
    answer(monthCloseAsked_, monthCloseInstalled_);
    answer(journalAsked_, journalInstalled_);
}

void TDataModule6::setRole(const QString& role) {
    actor.role = role;
    // The role is also stored on the connection as "sdelka.role", beside the OS user and host set
    // at construction.
    ADO_DB.setSessionValue(QStringLiteral("sdelka.role"), role);
}

TDataModule6::TDataModule6(Database& db)
    : ADO_DB(db), Smena1(db, QStringLiteral("Smena1"), sql::Smena1),
      Smena2(db, QStringLiteral("Smena2"), sql::Smena2),
      Smena3(db, QStringLiteral("Smena3"), sql::Smena3),
      Smena4(db, QStringLiteral("Smena4"), sql::Smena4),
      Workers(db, QStringLiteral("Workers"), sql::Workers),
      Izdel(db, QStringLiteral("Izdel"), sql::Izdel), Oper(db, QStringLiteral("Oper"), sql::Oper),
      Vid_oper(db, QStringLiteral("Vid_oper"), sql::Vid_oper),
      H_Tabel_1(db, QStringLiteral("H_Tabel_1"), sql::H_Tabel_1),
      H_Tabel_2(db, QStringLiteral("H_Tabel_2"), sql::H_Tabel_2),
      H_Tabel_3(db, QStringLiteral("H_Tabel_3"), sql::H_Tabel_3),
      reporter_([](const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); }) {
    // The OS user and host go to the session once, here; the role is added later by setRole.
    db.setSessionValue(QStringLiteral("sdelka.os_user"), actor.osUser);
    db.setSessionValue(QStringLiteral("sdelka.host"), actor.host);
}

DataSet& TDataModule6::shiftList(int shift) {
    // Shifts 2 to 4 have their own lists; any other number, such as 1, 0 or 5, gives the first
    // shift's list.
    switch (shift) {
    case 2:
        return Smena2;
    case 3:
        return Smena3;
    case 4:
        return Smena4;
    default:
        return Smena1;
    }
}

void TDataModule6::setShiftParams(const QVariant& day, const QString& hiddenMark) {
    // All four lists get the same day and mark, so the list shiftList returns is ready to open for
    // any shift.
    for (DataSet* list : {&Smena1, &Smena2, &Smena3, &Smena4}) {
        list->setParam(QStringLiteral("data"), day);
        list->setParam(QStringLiteral("ok"), hiddenMark);
    }
}

int TDataModule6::readInt(const QString& statement, const QString& column,
                          const QVariantMap& params) {
    return sdelka::readInt(ADO_DB, statement, column, params);
}

bool TDataModule6::CheckExists(const QString& statement, const QVariantMap& params,
                               const QString& message) {
    // The statement must return a column named "cnt"; the message goes to the reporter (stderr by
    // default) only when it is above 0.
    if (readInt(statement, QStringLiteral("cnt"), params) > 0) {
        reporter_(message);
        return true;
    }
    return false;
}

QString TDataModule6::NormalizeDecimal(const QString& text) {
    return normalizeDecimal(text, DecimalDelimiter);
}

int TDataModule6::execute(const QString& statement, const QVariantMap& params) {
    return sdelka::execute(ADO_DB, statement, params);
}

QVariant TDataModule6::executeReturning(const QString& statement, const QString& column,
                                        const QVariantMap& params) {
    return sdelka::executeReturning(ADO_DB, statement, column, params);
}

} // namespace sdelka
