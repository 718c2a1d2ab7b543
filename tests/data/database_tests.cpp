/*
 * Tests the Database connection and DataSet behaviour on the test database. It checks that a
 * refused statement undoes its transaction and that bound texts are stored exactly as typed,
 * quotes and placeholder-like text included. It also checks that dates read as day.month.year
 * whatever the server's datestyle, and that a connection killed by the server reports the driver's
 * text and connects again. Last come a data set's filter, locate, row numbers, snapshot and
 * parameter keeping.
 */
#include "support/db_fixture.h"

#include <QDate>

using namespace sdelka;
using namespace sdelka::test;

using DatabaseTest = DbTest;

TEST_F(DatabaseTest, RefusedStatementInsideATransactionLeavesNothing) {
    seedCatalog();
    const QString insert = "insert into accounts_dep.person(fio, s_staffpos_hl) values (:fio, '')";
    try {
        Transaction tx(*db_);
        dm_->execute(insert, {{"fio", "Новиков Н.Н."}});
        // This statement is refused, so tx.commit is never reached and tx's destructor takes the
        // first insert back.
        dm_->execute("update accounts_dep.person set id = 'x' where fio=:fio",
                     {{"fio", "Новиков Н.Н."}});
        tx.commit();
        FAIL() << "the second statement must be refused";
    } catch (const DatabaseError& e) {
        EXPECT_FALSE(e.text().isEmpty());
    }
    EXPECT_EQ(scalar("select count(*) from accounts_dep.person where fio='Новиков Н.Н.'").toInt(),
              0);
    // The connection is usable afterwards and a committed transaction stays.
    {
        Transaction tx(*db_);
        dm_->execute(insert, {{"fio", "Новиков Н.Н."}});
        tx.commit();
    }
    EXPECT_EQ(scalar("select count(*) from accounts_dep.person where fio='Новиков Н.Н.'").toInt(),
              1);
}

TEST_F(DatabaseTest, TextsWithQuotesAndBackslashesAreStoredAsTyped) {
    // Each text holds quotes, a backslash, statement-like text, a colon name or like-wildcards,
    // and must travel as a bound value, never as part of the statement.
    const QStringList names = {"О'Брайен", "a\\b'; drop table accounts_dep.person; --",
                               "\"Кавычки\" :fio %_", "''"};
    for (const QString& name : names) {
        dm_->execute("insert into accounts_dep.person(fio, s_staffpos_hl) values (:fio, :pos)",
                     {{"fio", name}, {"pos", name}});
        // The value is given as "FIO" and fills both :fio placeholders, so one named value serves
        // every use.
        EXPECT_EQ(dm_->readInt("select count(*) cnt from accounts_dep.person where fio=:fio and "
                               "s_staffpos_hl=:fio",
                               "cnt", {{"FIO", name}}),
                  1)
            << name.toStdString();
    }
    // No seedCatalog here, so the table holds only the four inserted names.
    EXPECT_EQ(scalar("select count(*) from accounts_dep.person").toInt(), names.size());
}

TEST_F(DatabaseTest, DateTextsReadAsDayMonthYearWhateverTheServerDefault) {
    // A new default only reaches connections opened afterwards, hence the second Database below.
    exec(QString("alter database %1 set datestyle = 'SQL, MDY'").arg(dbName_));
    Database other;
    other.open(settings());
    TDataModule6 dm(other);
    // Under the server's MDY default this text would be read as 3 January; month 3 shows the
    // day-first order is used.
    EXPECT_EQ(dm.readInt("select extract(month from '01.3.2024'::date) m", "m"), 3);
    EXPECT_EQ(dm.readInt("select extract(day from to_date('01.3.2024', 'DD.MM.YYYY')) d", "d"), 1);
}

TEST_F(DatabaseTest, LostConnectionShowsTheDriverTextThenReconnects) {
    seedCatalog();
    const QString count = "select count(*) cnt from accounts_dep.person";
    EXPECT_EQ(dm_->readInt(count, "cnt"), 2);
    const int generation = db_->generation();
    // Ends only sessions named sdelka in this database, leaving the fixture connection that exec
    // and scalar use alone.
    exec("select pg_terminate_backend(pid) from pg_stat_activity where application_name='sdelka' "
         "and datname=current_database()");
    try {
        dm_->readInt(count, "cnt");
        FAIL() << "the lost connection must be reported";
    } catch (const DatabaseError& e) {
        EXPECT_FALSE(e.text().trimmed().isEmpty());
    }
    EXPECT_EQ(dm_->readInt(count, "cnt"), 2);
    // The generation grows with each new connection, which shows the read above reconnected.
    EXPECT_GT(db_->generation(), generation);
    // Prepared data sets are prepared again on the new connection.
    dm_->Workers.reopen();
    EXPECT_EQ(dm_->Workers.recordCount(), 2);
}

TEST_F(DatabaseTest, DataSetFilterLocateAndRowNumbers) {
    seedCatalog();
    exec("insert into accounts_dep.person(id, fio, s_staffpos_hl) values (3, 'Сидоров С.С.', "
         "'Маляр')");
    DataSet& w = dm_->Workers;
    w.open();
    EXPECT_EQ(w.recordCount(), 3);
    // Rows are numbered from 1, and opening puts the first row current.
    EXPECT_EQ(w.recNo(), 1);
    // The column is named in capitals, so locate matches column names without regard to case.
    EXPECT_TRUE(w.locate("FIO", "Сидоров С.С."));
    EXPECT_EQ(w.recNo(), 3);
    EXPECT_EQ(w.field("id").toInt(), 3);
    w.setFilter([](const RowView& r) { return r["s_staffpos_hl"].toString() == "Маляр"; });
    w.setFiltered(true);
    // Two rows have s_staffpos_hl "Маляр", so only they are counted while filtering is on.
    EXPECT_EQ(w.recordCount(), 2);
    EXPECT_FALSE(w.locate("fio", "Иванов И.И."));
    w.setFiltered(false);
    EXPECT_EQ(w.recordCount(), 3);
    // A snapshot: new rows show only after the set is opened again.
    exec("insert into accounts_dep.person(id, fio, s_staffpos_hl) values (4, 'Юрьев Ю.Ю.', '')");
    EXPECT_EQ(w.recordCount(), 3);
    w.reopen();
    EXPECT_EQ(w.recordCount(), 4);
    // A number past the end puts the last row current: 4.
    w.setRecNo(99);
    EXPECT_EQ(w.recNo(), 4);
    w.close();
    // A closed set has no current row: recNo 0 and every field invalid.
    EXPECT_EQ(w.recNo(), 0);
    EXPECT_FALSE(w.field("fio").isValid());

    // A data set given a new text forgets the values of the old one; the same text keeps them.
    DataSet c(*db_, "c");
    c.setSql("select count(*) cnt from accounts_dep.person where id=:id");
    c.setParam("id", 3);
    c.setSql("select count(*) cnt from accounts_dep.person where id=:id");
    EXPECT_EQ(c.param("id").toInt(), 3);
    c.setSql("select count(*) cnt from accounts_dep.person where id<>:id");
    EXPECT_FALSE(c.param("id").isValid());
}
