/*
 * Tests the change journal accounts_dep.sdelka_journal, which is filled through triggers when the
 * program writes. The fixture seeds the catalog, sets the role written into each record, and
 * builds position and household entry values. Each check reads the highest journal id with
 * lastRecord before a write and formats the later records with recordsAfter. The tests cover four
 * things: each store write leaves one record of its changes, refused or no-op writes leave none,
 * the program's role cannot alter the journal, and openRowHistory lists every version of a row
 * with its reason.
 */
#include "catalogs/catalog_store.h"
#include "positions/hours_ledger.h"
#include "positions/journal.h"
#include "positions/month_close.h"
#include "positions/position_store.h"
#include "support/db_fixture.h"
#include "timesheets/household_store.h"

#include <QSqlError>
#include <QSqlQuery>

#include <functional>

using namespace sdelka;
using namespace sdelka::test;

namespace {

// The one day used by every position and entry; the refused-write test closes its month.
const QDate Day(2026, 3, 2);

class JournalTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        seedCatalog();
        // This role string is what each record carries as app_role, as the expected texts show.
        dm_->setRole(QStringLiteral("полный доступ"));
    }
    // Everything but pieces is fixed, so an update between two of these values changes one field
    // and journals one change.
    PositionValues position(int pieces) {
        PositionValues p;
        p.workerId = 1;
        p.productId = 100;
        p.operationId = 1000;
        p.price = *Price::parse(u"2.5");
        p.pieces = Quantity::fromInt(pieces);
        p.rejects = 0;
        p.day = Day;
        p.shift = 1;
        p.hours = 8;
        return p;
    }
    // Only the hours vary between entries, so an update journals a single change of Часы.
    HouseholdEntry entry(int hours) {
        return {{1, 7777, 0, 50}, Day, hours, *Money::parse(u"100"), false};
    }
    int lastRecord() {
        // coalesce gives 0 on an empty journal, so "id > 0" then takes every record.
        return scalar("select coalesce(max(id), 0) from accounts_dep.sdelka_journal").toInt();
    }
    // The records after `last` as "table/action/row: changes [who; reason]".
    QStringList recordsAfter(int last) {
        // A null row_id is shown as "-", as the rebuild's record has no row of its own.
        return rows(QString("select table_name || '/' || action || '/' || coalesce(row_id::text, "
                            "'-') || ': ' || changes || ' [' || db_user || ', ' || app_role || "
                            "'; ' || reason || ']' from accounts_dep.sdelka_journal where id > %1 "
                            "order by id")
                        .arg(last));
    }
};

// Each write of the program leaves exactly one record of what it changed, with who; the
// derived ledger is not journalled, its rebuild is one record.
TEST_F(JournalTest, EveryWriteLeavesOneRecordOfWhatItChanged) {
    int positionId = 0, entryId = 0;
    // The user, role and empty reason every record of the steps ends with.
    const QString sys = " [sys, полный доступ; ]";
    struct Step {
        const char* what;
        std::function<void()> write;
        // The ids are unknown until the insert steps run, so the placeholders are replaced only
        // after each write.
        QString expected; // with "%1" for the position's id, "%2" for the entry's
    };
    // Order matters: later steps reuse the ids the insert steps captured. Inserts and deletes
    // journal every field, updates only the changed ones as "old → new". The rebuild reports 0
    // rows because the month's only position was deleted in the step before.
    const std::vector<Step> steps = {
        {"a position added", [&] { positionId = PositionStore(*dm_).insert(position(60)); },
         "smena/insert/%1: Дата: 2026-03-02; Смена: 1; Работник: 1; Изделие: 100; Операция: "
         "1000; Цена: 2.5; Кол-во: 60; Брак: 0; Время: 8; Цвет: 0; Отметка: no; Премия: 0"},
        {"its pieces changed", [&] { PositionStore(*dm_).update(positionId, position(40)); },
         "smena/update/%1: Кол-во: 60 → 40"},
        {"accepted", [&] { PositionStore(*dm_).setMark(positionId, "ok"); },
         "smena/update/%1: Отметка: no → ok"},
        {"deleted", [&] { PositionStore(*dm_).remove(positionId); },
         "smena/delete/%1: Дата: 2026-03-02; Смена: 1; Работник: 1; Изделие: 100; Операция: "
         "1000; Цена: 2.5; Кол-во: 40; Брак: 0; Время: 8; Цвет: 0; Отметка: ok; Премия: 0"},
        {"an entry added", [&] { entryId = HouseholdStore(*dm_).insert(entry(4)); },
         "fatigue/insert/%2: Дата: 2026-03-02; Работник: 1; Вид: 7777; Группа: 50; Часы: 4; "
         "Цена: 100.00; Ночь: 0; Выходной: 0"},
        {"its hours changed", [&] { HouseholdStore(*dm_).update(entryId, entry(6)); },
         "fatigue/update/%2: Часы: 4 → 6"},
        {"the entry deleted", [&] { HouseholdStore(*dm_).remove(entryId); },
         "fatigue/delete/%2: Дата: 2026-03-02; Работник: 1; Вид: 7777; Группа: 50; Часы: 6; "
         "Цена: 100.00; Ночь: 0; Выходной: 0"},
        {"the ledger rebuilt", [&] { HoursLedger(*dm_).rebuildMonth(3, 2026); },
         "h_tabel/rebuild/-: Перестроен табель по сменам за 03.2026: строк 0"},
        {"an operation type added", [&] { CatalogStore(*dm_).saveType(0, "Шлифовка"); },
         "vid_oper/insert/10000: Операция: Шлифовка"},
        {"a product renamed", [&] { CatalogStore(*dm_).saveProduct(100, "Стол СТ-2", "1", 50); },
         "gds_and_srv/update/100: Марка: Стол СТ-1 → Стол СТ-2"},
        {"an operation made a blank",
         [&] {
             // The values are passed as they stand; the journal shows only Заготовка going from 0
             // to 1.
             CatalogStore(*dm_).changeOperation(1000, {10, 1, 100});
         },
         "oper/update/1000: Заготовка: 0 → 1"},
        {"a worker deleted", [&] { CatalogStore(*dm_).deleteWorker(2); },
         "person/delete/2: ФИО: Петров П.П.; Должность: Маляр"},
    };
    for (const Step& s : steps) {
        // Taking the highest id before each write isolates that write's records, and exactly one
        // is expected.
        const int last = lastRecord();
        s.write();
        EXPECT_EQ(recordsAfter(last), QStringList{QString(s.expected)
                                                      .replace("%1", QString::number(positionId))
                                                      .replace("%2", QString::number(entryId)) +
                                                  sys})
            << s.what;
    }
    // A norm's price, and a group renamed by another program: recorded with its own user.
    int last = lastRecord();
    // Only the number of norm inserts is checked here, not their text.
    CatalogStore(*dm_).saveNorms(std::nullopt, 1001, {{0, Norm{8, *Price::parse(u"6.5"), 0}}});
    EXPECT_EQ(recordsAfter(last).filter("norm/insert/").size(), 1);
    last = lastRecord();
    // Written over the fixture's own connection, this change is journalled with that user,
    // postgres, and an empty role.
    exec("update cmn_classifier.item set s_caption = 'Столы' where id = 50");
    EXPECT_EQ(recordsAfter(last),
              QStringList{"item/update/50: Наименование: Мебель → Столы [postgres, ; ]"});
}

// A write refused or failed leaves no record; a change that changes nothing is none.
TEST_F(JournalTest, ARefusedOrEmptyWriteLeavesNoRecord) {
    const int id = PositionStore(*dm_).insert(position(60));
    const int last = lastRecord();
    // A duplicate insert is refused and must journal nothing.
    EXPECT_THROW(PositionStore(*dm_).insert(position(60)), DuplicatePosition);
    // Sets the pieces to the value they already hold, an update that changes nothing and so must
    // leave no record.
    exec(QString("update accounts_dep.smena set kol_vo = 60 where id = %1").arg(id));
    // Closing March makes the next two writes fail with ClosedMonth; the close itself adds no
    // journal record either, as the empty list shows.
    MonthCloseStore(*dm_).close(3, 2026);
    EXPECT_THROW(PositionStore(*dm_).update(id, position(50)), ClosedMonth);
    EXPECT_THROW(HouseholdStore(*dm_).insert(entry(4)), ClosedMonth);
    EXPECT_EQ(recordsAfter(last), QStringList{});
}

// The program's role reads the journal and writes through the triggers, but can neither write
// a record of its own nor change or delete one.
TEST_F(JournalTest, TheProgramsRoleCannotChangeTheJournal) {
    PositionStore(*dm_).insert(position(60));
    // A direct change, a deletion, a direct insert and a call of the journal's writing function.
    for (const char* statement :
         {"update accounts_dep.sdelka_journal set changes = 'Кол-во: 60 → 80'",
          "delete from accounts_dep.sdelka_journal",
          "insert into accounts_dep.sdelka_journal(table_name, action) values ('smena', 'insert')",
          "select accounts_dep.sdelka_journal_write('smena', 1, 'insert', 1, null, null, null, "
          "'')"}) {
        try {
            // db_ is the program's connection, and its execute reports a refusal by throwing
            // DatabaseError.
            db_->execute(QString::fromLatin1(statement));
            ADD_FAILURE() << statement << " was not refused";
        } catch (const DatabaseError& e) {
            // The refusal must be a permission error, not any other failure.
            EXPECT_TRUE(e.text().contains("permission denied")) << e.what();
        }
    }
    // The insert's record is still there as written: one smena record, its changes cut to 40
    // characters.
    EXPECT_EQ(scalar("select string_agg(action || ' ' || left(changes, 40), ', ') from "
                     "accounts_dep.sdelka_journal where table_name = 'smena'")
                  .toString(),
              "insert Дата: 2026-03-02; Смена: 1; Работник: 1;");
}

// Every version of a position: added, changed, accepted, deleted, oldest first, with who and
// the reason kept for the save it was given for; a copy is a position of its own.
TEST_F(JournalTest, APositionsHistoryHoldsEveryVersionAndItsReason) {
    const int id = PositionStore(*dm_).insert(position(60));
    {
        // The reason holds only while this object lives, so it is kept for the update inside the
        // block and trimmed of its spaces, while setMark after the block gets none.
        const ChangeReason reason(*db_, "  пересчет мастера ");
        PositionStore(*dm_).update(id, position(40));
    }
    PositionStore(*dm_).setMark(id, "ok");
    PositionValues copy = position(40);
    copy.shift = 2;
    // The copy differs only in shift and gets an id of its own, so its history is separate from
    // the original's.
    const int copied = PositionStore(*dm_).insert(copy);
    PositionStore(*dm_).remove(id);

    // The history of one row of one table, oldest first, with action names in words.
    const auto history = openRowHistory(*db_, "smena", id);
    QStringList versions;
    // The first 16 characters of the changes are enough to tell the versions apart.
    for (int r = 0; r < history->recordCount(); ++r)
        versions << history->value(r, "action_name").toString() + ": " +
                        history->value(r, "changes").toString().left(16) + " / " +
                        history->value(r, "reason").toString();
    EXPECT_EQ(versions,
              QStringList({"добавление: Дата: 2026-03-02 / ",
                           "изменение: Кол-во: 60 → 40 / пересчет мастера",
                           "изменение: Отметка: no → ok / ", "удаление: Дата: 2026-03-02 / "}));
    // who starts with the database user and then the role in parentheses.
    EXPECT_TRUE(history->value(0, "who").toString().startsWith("sys (полный доступ, "));
    EXPECT_EQ(openRowHistory(*db_, "smena", copied)->recordCount(), 1);
}

} // namespace
