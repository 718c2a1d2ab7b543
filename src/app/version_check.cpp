/*
 * Compares the build stamp kept in the database with this program's. The database's stamp is moved
 * forward when it is older or missing, and the caller is told when a newer build has already run.
 */
#include "app/version_check.h"

#include "app/app_statements.h"
#include "data/batch.h"

namespace sdelka {

VersionOutcome checkVersion(TDataModule6& dm, BuildStamp build) {
    // The version row, and whether the program's own tables are installed, which the login's
    // screens ask, in one round trip.
    DataSet ver(dm.ADO_DB, QStringLiteral("ver"), sql::ReadVersion);
    Batch batch(dm.ADO_DB);
    // The installed-tables question must join the batch before run() and be answered after it, so
    // both reads travel in one round trip.
    batch.open(ver);
    dm.askInstalled(batch);
    batch.run();
    dm.answerInstalled(batch);
    const bool hasRow = !ver.isEmpty();
    const BuildStamp stored{ver.field(QStringLiteral("d")).toInt(),
                            ver.field(QStringLiteral("t")).toInt()};
    const QString rowRef = ver.field(QStringLiteral("row_ref")).toString();
    dm.DecimalDelimiter = ver.field(QStringLiteral("delim")).toString();

    const QVariantMap stamp{{QStringLiteral("d"), build.date}, {QStringLiteral("t"), build.time}};
    if (!hasRow) {
        dm.execute(sql::InsertStamp, stamp);
        return VersionOutcome::Stamped;
    }
    // An older stored stamp is overwritten in the row the read returned, found by row_ref.
    if (stored < build) {
        QVariantMap params = stamp;
        params.insert(QStringLiteral("row_ref"), rowRef);
        dm.execute(sql::WriteStamp, params);
        return VersionOutcome::Stamped;
    }
    // A newer stamp is left as it is; nothing is written.
    if (build < stored)
        return VersionOutcome::NewerBuildRan;
    return VersionOutcome::Current;
}

} // namespace sdelka
