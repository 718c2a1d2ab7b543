// Names that must be unique, written by several workstations at the same moment: exactly one
// writes, every other is refused with the screen's message, and no twin is ever left.
#include "catalogs/catalog_store.h"
#include "positions/position_store.h"
#include "support/db_fixture.h"

#include <atomic>
#include <barrier>
#include <thread>

using namespace sdelka;
using namespace sdelka::test;

namespace {

using CatalogStoreTest = DbTest;

// Each kind runs Rounds rounds. In every round all six workstations write the same thing at once,
// each on its own connection. The expected totals are one write per round (8), 5 × 8 = 40 refusals
// carrying that kind's exact message, and no database error.
TEST_F(CatalogStoreTest, WorkstationsWritingOneNameAtOnceLeaveOneRow) {
    seedCatalog();
    constexpr int Workstations = 6;
    constexpr int Rounds = 8;
    struct Kind {
        const char* what;
        // The round number makes each round's name different, for example "Шкаф 3" in round 3.
        // Kinds that ignore it instead rely on cleanUp to take the row away before the next round.
        std::function<void(TDataModule6&, int round)> write;
        // The count is checked only for kinds with an empty cleanUp, because for the others the
        // row is already deleted.
        QString rows;        // the rows of the name written in the round (%1)
        QStringList cleanUp; // what takes the round's row away again

        // A Refusal with any other text adds to neither refused nor failed, so the totals below
        // expose it.
        const char* refusal;
    };
    const Kind kinds[] = {
        {"product",
         [](TDataModule6& dm, int round) {
             CatalogStore(dm).saveProduct(0, QStringLiteral("Шкаф %1").arg(round),
                                          QStringLiteral("1"), 50);
         },
         "select count(*) from cmn_gds_and_srv.gds_and_srv where upper(s_caption) = 'ШКАФ %1'",
         {},
         "Такая марка изделия уже заведена!"},
        {"operation type",
         [](TDataModule6& dm, int round) {
             CatalogStore(dm).saveType(0, QStringLiteral("Шлифовка %1").arg(round));
         },
         "select count(*) from accounts_dep.vid_oper where upper(vid) = 'ШЛИФОВКА %1'",
         {},
         "Такая операция уже заведена!"},
        {"operation",
         [](TDataModule6& dm, int) {
             CatalogStore(dm).saveNorms(NewOperation{10, 1, 100}, 0,
                                        {{0, {1, Price::fromInt(3), 0}}});
         },
         "select count(*) from accounts_dep.oper where vid = 10 and naimen = 1 and i_id = 100",
         {"delete from accounts_dep.norm where o_id in (select id from accounts_dep.oper where "
          "vid = 10 and naimen = 1)",
          "delete from accounts_dep.oper where vid = 10 and naimen = 1"},
         "Операция с такими параметрами уже заведена!"},
        {"picked group",
         [](TDataModule6& dm, int) {
             PositionStore(dm).addPickedGroup({2, 1, 10, Money::fromInt(2), 4, 0});
         },
         "select count(*) from accounts_dep.painting_temp where id_p = 2",
         {"delete from accounts_dep.painting_temp"},
         "Эта группа уже есть в списке оператора."},
    };
    for (const Kind& kind : kinds) {
        std::atomic<int> written{0}, refused{0}, failed{0};
        // Three arrive_and_wait calls per round for each of the six threads. Every thread must
        // make the same number of calls, or the others block forever.
        std::barrier start(Workstations);
        std::vector<std::thread> workstations;
        for (int w = 0; w < Workstations; ++w)
            workstations.emplace_back([&, w] {
                // Each thread opens its own Database, so the writes race over separate connections
                // rather than queuing on one.
                Database db;
                db.open(settings());
                TDataModule6 dm(db);
                for (int round = 0; round < Rounds; ++round) {
                    // The first barrier releases every workstation's write together.
                    start.arrive_and_wait();
                    try {
                        kind.write(dm, round);
                        ++written;
                    } catch (const Refusal& e) {
                        // Adds 1 only when the message matches exactly.
                        refused += e.text() == QString::fromUtf8(kind.refusal);
                    } catch (const DatabaseError&) {
                        ++failed;
                    }
                    // Everyone has written before the round's row may go again.
                    start.arrive_and_wait();
                    // The statements run on workstation 0's connection, between the second and
                    // third barriers. No write of the next round can start before the old row is
                    // gone.
                    for (const QString& statement : kind.cleanUp)
                        if (w == 0)
                            execute(db, statement);
                    // Holds the next round's writes until the clean-up is finished.
                    start.arrive_and_wait();
                }
            });
        for (auto& t : workstations)
            t.join();
        EXPECT_EQ(written.load(), Rounds) << kind.what;
        EXPECT_EQ(refused.load(), (Workstations - 1) * Rounds) << kind.what;
        EXPECT_EQ(failed.load(), 0) << kind.what;
        // For product and operation type, each round's name must exist exactly once. Round 5 of
        // product, for example, counts upper(s_caption) = 'ШКАФ 5'. Because of upper, a twin
        // differing only in letter case would also be counted.
        for (int round = 0; kind.cleanUp.isEmpty() && round < Rounds; ++round) {
            EXPECT_EQ(scalar(kind.rows.arg(round)).toInt(), 1) << kind.what << " " << round;
        }
    }
}

} // namespace
