/*
 * Tests the data module's named data sets and statements against the seeded test schema. It covers
 * the four shift lists; the Workers, Izdel, Oper and Vid_oper sets; the three H_Tabel ledgers; and
 * the operation editor's insert, update and delete. The list helper reopens a shift list with a
 * day and a hidden mark and flattens each row into "id:fio:ok", the form most checks compare. Rows
 * are written with the DbTest helpers seedCatalog, addPosition and exec, and read back on the
 * fixture's own connection with scalar and rows.
 */
#include "catalogs/operation_statements.h"
#include "data/statements.h"
#include "support/db_fixture.h"

#include <QDate>
#include <QFile>

using namespace sdelka;
using namespace sdelka::test;

class DataModuleTest : public DbTest {
protected:
    // The day is a "dd.MM.yyyy" text; hidden is the mark the list must leave out, "ta" unless
    // given.
    QStringList list(int shift, const QString& day, const QString& hidden = "ta") {
        DataSet& set = dm_->shiftList(shift);
        // Closing first makes every call run the statement afresh with the new parameters.
        set.close();
        // Written in capitals here and in lower case in other tests, so parameter names are
        // matched without regard to case.
        set.setParam("DATA", QDate::fromString(day, "dd.MM.yyyy"));
        set.setParam("OK", hidden);
        set.open();
        QStringList out;
        for (int r = 0; r < set.recordCount(); ++r)
            out << QString("%1:%2:%3")
                       .arg(set.value(r, "id").toInt())
                       .arg(set.value(r, "fio").toString(), set.value(r, "ok").toString());
        return out;
    }
};

TEST_F(DataModuleTest, EveryStatementRunsAgainstTheSchema) {
    seedCatalog();
    // A position for worker 1 on shift 1 of 1 December 2026 with mark "no".
    addPosition(1, 1, 1, "2026-12-01", "no");
    exec("insert into accounts_dep.h_tabel(w_id, month, year, smena, d1) values (1, 12, 2026, 1, "
         "8)");
    // Only shift 1 holds the position, so every other shift list must open and come back empty.
    for (int shift = 1; shift <= 4; ++shift) {
        DataSet& s = dm_->shiftList(shift);
        s.setParam("data", QDate(2026, 12, 1));
        s.setParam("ok", "ta");
        ASSERT_NO_THROW(s.open()) << shift;
        EXPECT_GE(s.fieldIndex("summa"), 0);
        EXPECT_EQ(s.recordCount(), shift == 1 ? 1 : 0);
    }
    for (DataSet* set : {&dm_->Workers, &dm_->Izdel, &dm_->Oper, &dm_->Vid_oper})
        ASSERT_NO_THROW(set->open()) << set->name().toStdString();
    EXPECT_EQ(dm_->Workers.recordCount(), 2);
    // Only operations with norms are offered, at their lowest price.
    ASSERT_TRUE(dm_->Oper.locate("id", 1000));
    EXPECT_EQ(dm_->Oper.field("norma").toInt(), 2);
    EXPECT_DOUBLE_EQ(dm_->Oper.field("cena").toDouble(), 4.5);
    int shift = 1;
    // The ledgers are numbered after the shifts; only the first holds the shift-1 h_tabel row
    // written above.
    for (DataSet* set : {&dm_->H_Tabel_1, &dm_->H_Tabel_2, &dm_->H_Tabel_3}) {
        set->setParam("mnth", 12);
        set->setParam("yea", 2026);
        set->setParam("date1", QDate(2026, 12, 1));
        set->setParam("date2", QDate(2027, 1, 1));
        ASSERT_NO_THROW(set->open()) << set->name().toStdString();
        EXPECT_EQ(set->recordCount(), shift++ == 1 ? 1 : 0);
    }
    dm_->H_Tabel_1.first();
    EXPECT_EQ(dm_->H_Tabel_1.field("summ").toInt(), 8);
    EXPECT_DOUBLE_EQ(dm_->H_Tabel_1.field("cena_all").toDouble(), 22.5);
    // Matches 22.5 over the 8 hours, 2.8125, kept to two places.
    EXPECT_DOUBLE_EQ(dm_->H_Tabel_1.field("average_price").toDouble(), 2.81);

    // The operation editor's statements.
    const int added = dm_->executeReturning(sql::InsertOperation, "id",
                                            {{"vid", 10}, {"naimen", 0}, {"i_id", 100}})
                          .toInt();
    ASSERT_GT(added, 0);
    EXPECT_EQ(
        scalar(QString("select cena_new from accounts_dep.oper where id=%1").arg(added)).toDouble(),
        0);
    // execute returns the number of rows touched: exactly one for the row just added.
    EXPECT_EQ(dm_->execute(sql::UpdateOperation,
                           {{"vid", 2}, {"naimen", 1}, {"i_id", 100}, {"id", added}}),
              1);
    EXPECT_EQ(
        scalar(QString("select vid||'/'||naimen from accounts_dep.oper where id=%1").arg(added))
            .toString(),
        "2/1");
    EXPECT_EQ(dm_->execute(sql::DeleteOperation, {{"id", added}}), 1);
}

TEST_F(DataModuleTest, ShiftListsHideOnlyTheHiddenMarkAndNullMarks) {
    seedCatalog();
    addPosition(1, 1, 2, "2026-12-01", "no");
    addPosition(2, 1, 2, "2026-12-01", "ok");
    addPosition(3, 1, 2, "2026-12-01", "да");
    addPosition(4, 1, 2, "2026-12-01", "ta");
    addPosition(5, 1, 2, "2026-12-01", QString());
    addPosition(6, 1, 2, "2026-12-01", "");
    addPosition(7, 1, 2, "2026-12-02", "no");
    addPosition(8, 1, 3, "2026-12-01", "no");
    QStringList ids;
    for (const QString& row : list(2, "01.12.2026"))
        ids << row.section(':', 0, 0);
    ids.sort();
    // Marks "ta" (4) and null (5) are dropped, while "" (6) shows. Position 7 has another day and
    // 8 another shift. Sorted because shift 2 orders by worker alone and all six share worker 1.
    EXPECT_EQ(ids.join(','), "1,2,3,6");
    // With "ok" hidden, 1, 3, 4 and 6 remain: the null mark is still dropped.
    EXPECT_EQ(list(2, "01.12.2026", "ok").size(), 4); // "ta" shows when another mark is hidden
}

TEST_F(DataModuleTest, ShiftListsJoinWorkersByIdOrCodeAndDropUnmatchedPositions) {
    seedCatalog();
    // A second person whose personnel code names worker 1.
    exec("insert into cmn_contractor.person(id, s_caption, s_code) values (900, 'Двойник', '1')");
    addPosition(1, 1, 2, "2026-12-01", "no");
    addPosition(2, 2, 2, "2026-12-01", "no", 8, 999);      // no such product
    addPosition(3, 2, 2, "2026-12-01", "no", 8, 100, 999); // no such operation
    exec("insert into accounts_dep.oper(id, vid, naimen, i_id) values (1002, 99, 0, 100)");
    addPosition(4, 2, 2, "2026-12-01", "no", 8, 100, 1002); // no such operation type
    addPosition(5, 3, 2, "2026-12-01", "no");               // no such worker
    // Other software writes personnel codes that are no numbers: such a person is stored
    // (the index takes him) and matches nobody, and every list still opens.
    exec("insert into cmn_contractor.person(id, s_caption, s_code) values (901, 'Код буквами', "
         "'АБ-7'), (902, 'Длинный код', '12345678901234567890'), (903, 'Без кода', null)");
    // Position 1 appears once for each person it matches; positions 2 to 5 lack a product,
    // operation, operation type or worker and are dropped.
    EXPECT_EQ(list(2, "01.12.2026"), QStringList({"1:Двойник:no", "1:Иванов И.И.:no"}));
    exec("insert into accounts_dep.h_tabel(w_id, month, year, smena, d1) values (1, 12, 2026, 2, "
         "8)");
    DataSet& ledger = dm_->H_Tabel_2;
    ledger.setParam("mnth", 12);
    ledger.setParam("yea", 2026);
    ledger.setParam("date1", QDate(2026, 12, 1));
    ledger.setParam("date2", QDate(2027, 1, 1));
    ASSERT_NO_THROW(ledger.open());
    EXPECT_EQ(ledger.recordCount(), 2); // worker 1 by his own code and by his double's
}

TEST_F(DataModuleTest, ThePersonCodeIndexIsBuiltOnTheStatementsOwnExpression) {
    QFile file(QString::fromLocal8Bit(qgetenv("SDELKA_SCHEMA_DIR")) + "/indexes.sql");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString indexes = QString::fromUtf8(file.readAll());
    // The index is defined on the table without the alias, so the prefix is removed before
    // searching the schema text.
    const QString expression = QString(SDELKA_PERSON_CODE_ID).remove("person.");
    EXPECT_TRUE(
        indexes.contains("person_code_id_idx ON cmn_contractor.person\n  (" + expression + ")"))
        << expression.toStdString();
    // The planner takes the index for the lists' condition.
    exec("set enable_seqscan = off");
    const QStringList plan = rows(
        "explain select * from cmn_contractor.person person where " SDELKA_PERSON_CODE_ID " = 5");
    EXPECT_TRUE(plan.join('\n').contains("person_code_id_idx")) << plan.join('\n').toStdString();
}

TEST_F(DataModuleTest, ShiftOneSortsByWorkerProductTypeKindAndColour) {
    seedCatalog();
    exec("insert into cmn_gds_and_srv.gds_and_srv(id, s_caption, s_description, id_msm_bs, massa, "
         "id_class_item) values (101, 'Комод К-2', '', 6, 1, 50)");
    exec("insert into accounts_dep.oper(id, vid, naimen, i_id) values (1003, 10, 0, 101)");
    addPosition(1, 2, 1, "2026-12-01", "no");
    addPosition(2, 1, 1, "2026-12-01", "no", 8, 100, 1001);
    addPosition(3, 1, 1, "2026-12-01", "no", 8, 100, 1000);
    addPosition(4, 1, 1, "2026-12-01", "no", 8, 101, 1003);
    // Gives position 2 colour 5; position 5, added next, is otherwise identical to it, so only
    // colour orders the two.
    exec("update accounts_dep.smena set color=5 where id=2");
    addPosition(5, 1, 1, "2026-12-01", "no", 8, 100, 1001);
    // Иванов first; his products by mark; on "Стол" the type "КРАСКА…" before "Сборка"; then
    // colour.
    QStringList ids;
    for (const QString& row : list(1, "01.12.2026"))
        ids << row.section(':', 0, 0);
    // Worker 2's position 1 comes last; among worker 1's, product 101 comes first, and on product
    // 100 the operation 1001 before 1000.
    EXPECT_EQ(ids.join(','), "4,5,2,3,1");
    // Shift 2 orders by worker alone.
    addPosition(6, 2, 2, "2026-12-01", "no");
    addPosition(7, 1, 2, "2026-12-01", "no");
    EXPECT_EQ(list(2, "01.12.2026"), QStringList({"7:Иванов И.И.:no", "6:Петров П.П.:no"}));
}

TEST_F(DataModuleTest, ScalarReadsAndCheckExists) {
    seedCatalog();
    QStringList reported;
    // Collects every message CheckExists reports, to check when it reports and with which text.
    dm_->setReporter([&](const QString& t) { reported << t; });
    // group by over no rows gives no row at all, and readInt gives 0 for that as for a null.
    EXPECT_EQ(dm_->readInt("select sum(time) s from accounts_dep.smena where w_id=:w group by w_id",
                           "s", {{"w", 1}}),
              0); // grouped sum without rows
    EXPECT_EQ(dm_->readInt("select null::integer as s", "s"), 0);
    addPosition(1, 1, 1, "2026-12-01", "no", 7);
    addPosition(2, 1, 1, "2026-12-01", "no", 5);
    // Sums the two times, 7 + 5 = 12. The column is asked for as "S" and the parameter written :W,
    // against lower-case names.
    EXPECT_EQ(
        dm_->readInt("select sum(time) s from accounts_dep.smena where w_id=:W", "S", {{"w", 1}}),
        12);

    const QString count = "select count(*) cnt from accounts_dep.person where fio=:fio";
    // A zero count returns false and reports nothing; a nonzero count returns true and reports the
    // given text once.
    EXPECT_FALSE(dm_->CheckExists(count, {{"fio", "Сидоров С.С."}}, "Уже есть"));
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_TRUE(dm_->CheckExists(count, {{"fio", "Иванов И.И."}}, "Уже есть"));
    EXPECT_EQ(reported, QStringList{"Уже есть"});
}
