// The Debian package made from this build tree, installed on the machine as an administrator
// installs it, and its manual page held against the program's own command line.

#include "app/db_command.h"
#include "app/export_command.h"
#include "positions/hours_ledger.h"
#include "support/db_fixture.h"
#include "support/xlsx_reader.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <unistd.h>

using namespace sdelka;
using namespace sdelka::test;

namespace {

// code is -1 whenever the process did not exit normally, which includes being killed after a
// timeout. Both streams are decoded as UTF-8.
struct Outcome {
    int code = -1;
    QString out;
    QString err;
};

// The child inherits the system environment with the changes below, runs in folder when one is
// given, and gets seconds to finish.
Outcome run(const QString& program, const QStringList& args, const QString& folder = {},
            int seconds = 120) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Keeps apt-get and dpkg from stopping to ask questions while no one can answer.
    env.insert("DEBIAN_FRONTEND", "noninteractive");
    // The child gets none of these from the test's environment, so only the command-line arguments
    // choose the server and database.
    for (const char* name : {"PGHOST", "PGDATABASE", "PGUSER", "PGPASSWORD", "QT_QPA_PLATFORM"})
        env.remove(name);
    process.setProcessEnvironment(env);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, args);
    // A killed process ends with CrashExit, so the Outcome below reports -1 and carries whatever
    // output had arrived.
    if (!process.waitForFinished(seconds * 1000))
        process.kill();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QByteArray contents(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each cell becomes "ref=value" in the order readSheet yields them, so two sheets compare equal
// only with the same refs and values in the same order.
QStringList cells(const QString& path) {
    QStringList out;
    for (const auto& [ref, cell] : readSheet(path).cells)
        out << ref + "=" + cell.value;
    return out;
}

bool sdelkaInstalled() {
    // The status string contains "install ok installed" only for a fully installed package. For an
    // unknown package the query fails and out stays empty.
    return run("dpkg-query", {"-W", "-f=${Status}", "sdelka"}).out.contains("install ok installed");
}

using PackageTest = DbTest;

// Built by CPack, checked by lintian, installed with apt-get: the program answers from /usr/bin,
// the menu finds its entry and icon, man finds the manual, the database scripts lie in
// /usr/share/sdelka/db, and an export from the installed program writes what the build's writes.
// The package is removed again, also when a check fails.
TEST_F(PackageTest, InstallsFromTheBuildTreeAndRunsFromUsrBin) {
    if (geteuid() != 0)
        GTEST_SKIP() << "installing a package needs root";
    if (sdelkaInstalled())
        GTEST_SKIP() << "a package sdelka is installed on this machine: the test would replace "
                        "it and then remove it";
    QTemporaryDir dir;
    // cpack reads the build tree's configuration and writes the package into the temporary
    // directory.
    const Outcome built = run("cpack", {"-G", "DEB", "--config",
                                        SDELKA_BUILD_DIR "/CPackConfig.cmake", "-B", dir.path()});
    ASSERT_EQ(built.code, 0) << built.out.toStdString() << built.err.toStdString();
    const QStringList debs = QDir(dir.path()).entryList({"sdelka_*_amd64.deb"});
    // Exactly one amd64 package is expected, so the name used below is unambiguous.
    ASSERT_EQ(debs.size(), 1);
    const QString deb = debs.front();

    const Outcome checked = run(SDELKA_SOURCE_DIR "/packaging/check-package", {dir.filePath(deb)});
    EXPECT_EQ(checked.code, 0) << checked.out.toStdString() << checked.err.toStdString();
    // MultilineOption lets ^ match at every line start, so any line beginning with "E: " or "W: "
    // fails the check.
    EXPECT_FALSE(
        checked.out.contains(QRegularExpression("^[EW]: ", QRegularExpression::MultilineOption)))
        << checked.out.toStdString();
    // dpkg-deb prints only the Depends field, and each package is looked for as a substring of it.
    const QString depends = run("dpkg-deb", {"-f", dir.filePath(deb), "Depends"}).out;
    for (const char* package :
         {"qt6-translations-l10n", "fonts-liberation2", "libqt6widgets6", "libpq5"})
        EXPECT_TRUE(depends.contains(package)) << package << ": " << depends.toStdString();

    // The guard runs on every exit from the test, including a failed ASSERT. Because it is made
    // before the install, even a half-finished install is purged.
    const auto remove = qScopeGuard([] {
        run("apt-get", {"purge", "-y", "sdelka"});
        EXPECT_FALSE(sdelkaInstalled());
        EXPECT_FALSE(QFile::exists("/usr/bin/sdelka"));
    });
    // The "./" prefix makes apt-get take the argument as a local file in the working directory.
    // The install gets 300 s.
    const Outcome installed =
        run("apt-get", {"install", "-y", "--no-install-recommends", "./" + deb}, dir.path(), 300);
    ASSERT_EQ(installed.code, 0) << installed.out.toStdString() << installed.err.toStdString();

    const Outcome version = run("/usr/bin/sdelka", {"--version"});
    EXPECT_EQ(version.code, 0);
    // The installed program must report exactly what the build's program reports.
    EXPECT_EQ(version.out, run(SDELKA_PROGRAM_PATH, {"--version"}).out);
    const Outcome help = run("/usr/bin/sdelka", {"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.contains("sdelka db check")) << help.out.toStdString();

    const QString entry = QString::fromUtf8(contents("/usr/share/applications/sdelka.desktop"));
    for (const char* line : {"Name=Сделка", "Comment=Учет сдельной работы, табели и отчеты",
                             "Exec=sdelka", "Icon=sdelka", "Categories=Office;Finance;"})
        EXPECT_TRUE(entry.split('\n').contains(QString::fromUtf8(line))) << line;
    EXPECT_TRUE(contents("/usr/share/icons/hicolor/scalable/apps/sdelka.svg").contains("<svg"));
    for (int size : {16, 32, 48, 256}) {
        const QImage icon(QString("/usr/share/icons/hicolor/%1x%1/apps/sdelka.png").arg(size));
        // A missing or unreadable PNG gives a null image whose size fails this check.
        EXPECT_EQ(icon.size(), QSize(size, size)) << size;
    }
    EXPECT_EQ(run("man", {"-w", "sdelka"}).out.trimmed(), "/usr/share/man/man1/sdelka.1.gz");
    // A fixed locale and width keep the rendered text independent of the machine, and -P cat
    // prints without a pager.
    const Outcome manual = run("sh", {"-c", "LC_ALL=C.UTF-8 MANWIDTH=100 man -P cat sdelka"});
    EXPECT_TRUE(manual.out.contains("sdelka db upgrade")) << manual.out.toStdString();
    for (const char* script : {"upgrade.sql", "indexes.sql", "schema.sql"})
        EXPECT_EQ(contents(QString("/usr/share/sdelka/db/") + script),
                  contents(QString(SDELKA_SOURCE_DIR "/db/") + script))
            << script;

    seedCatalog();
    addPosition(1, 1, 1, "2026-03-02", "no", 8);
    // Rebuilding March puts the seeded position's hours into the ledger, so the export has a
    // worker row to show.
    HoursLedger(*dm_).rebuildMonth(3, 2026);
    const auto exported = [&](const QString& program, const QString& file) {
        // Both programs get the same arguments and write into the temporary directory, so only the
        // program differs between the two files.
        const Outcome r =
            run(program, {"export", "general", "--month", "03.2026", "--out", dir.filePath(file),
                          "--db", dbName_, "--server", testHost()});
        EXPECT_EQ(r.code, 0) << program.toStdString() << ": " << r.err.toStdString();
        return cells(dir.filePath(file));
    };
    const QStringList fromPackage = exported("/usr/bin/sdelka", "installed.xlsx");
    EXPECT_TRUE(fromPackage.join(' ').contains("Иванов И.И."))
        << fromPackage.join(' ').toStdString();
    // The installed program's sheet must hold the same cells, in the same order, as the build's.
    EXPECT_EQ(fromPackage, exported(SDELKA_PROGRAM_PATH, "build.xlsx"));
}

// The manual names every kind of export, every db action and every environment variable the
// program reads.
TEST(Manual, NamesEveryCommandAndVariable) {
    // This is the manual's source in the tree, not the installed copy.
    QString manual = QString::fromUtf8(contents(SDELKA_SOURCE_DIR "/packaging/sdelka.1"));
    ASSERT_FALSE(manual.isEmpty());
    // The manual writes hyphens as "\-". Plain hyphens let names such as "--month" match.
    manual.replace("\\-", "-");
    // A help line of the form "  a (b): text" yields both a and b as names to look for.
    const QRegularExpression listed("^  (\\S+) \\((\\S+)\\): ",
                                    QRegularExpression::MultilineOption);
    QStringList names;
    for (const QString& help : {exportHelp(), dbHelp()})
        for (auto it = listed.globalMatch(help); it.hasNext();) {
            const auto m = it.next();
            names << m.captured(1) << m.captured(2);
        }
    // A help format the pattern no longer matches fails here, instead of passing with nothing
    // checked.
    ASSERT_GT(names.size(), 20);
    for (const QString& name : names)
        EXPECT_TRUE(manual.contains(name)) << name.toStdString();
    for (const char* action :
         {"sdelka db check", "sdelka db upgrade", "sdelka --version", "sdelka --help"})
        EXPECT_TRUE(manual.contains(QString(".B ") + action)) << action;

    // The variables the program reads, found in its sources.
    QStringList variables;
    // The pattern matches any qEnvironmentVariable function, or env(), with a literal name. Only
    // one of the two groups captures, so joining both gives the name.
    const QRegularExpression read("qEnvironmentVariable\\w*\\(\"(\\w+)\"|env\\(\"(\\w+)\"\\)");
    QDir src(SDELKA_SOURCE_DIR "/src");
    // Only files in the direct subfolders of src are scanned.
    for (const QString& folder : src.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QString& file : QDir(src.filePath(folder)).entryList({"*.cpp", "*.h"})) {
            const QString text = QString::fromUtf8(contents(src.filePath(folder + "/" + file)));
            for (auto it = read.globalMatch(text); it.hasNext();) {
                const auto m = it.next();
                const QString name = m.captured(1) + m.captured(2);
                // QT_QPA_PLATFORM and HOME need no entry in the manual, and names read in several
                // places are kept once.
                if (name != "QT_QPA_PLATFORM" && name != "HOME" && !variables.contains(name))
                    variables << name;
            }
        }
    // Two known variables must be found, which proves the scan still reaches the sources.
    ASSERT_TRUE(variables.contains("SDELKA_EXPORT_DIR")) << variables.join(' ').toStdString();
    ASSERT_TRUE(variables.contains("PGPASSFILE")) << variables.join(' ').toStdString();
    for (const QString& name : variables)
        EXPECT_TRUE(manual.contains(".B " + name)) << name.toStdString();
}

} // namespace
