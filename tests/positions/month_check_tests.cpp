/*
 * Tests the month check and the editors' warnings. openMonthCheck lists a month's findings, each
 * with a kind, worker, day, shift, detail and source row. countFindings groups the findings by
 * kind, and findingsSummary turns the counts into text. positionWarnings and entryWarnings apply
 * the same rules to one position or entry before it is saved, leaving out a stored row being
 * edited.
 */
#include "positions/hours_ledger.h"
#include "positions/month_check.h"
#include "support/db_fixture.h"

using namespace sdelka;
using namespace sdelka::test;

namespace {

using MonthCheckTest = DbTest;

// A month with one fault of each kind, each found once with what it names; a sound month finds
// nothing.
TEST_F(MonthCheckTest, FindsEachKindOfFaultOnceAndNothingInASoundMonth) {
    // Worker 3's code is set to a value that is not a number, and worker 1 gets five accepted
    // February positions of 10 pieces in 8 hours; that 1.25 pieces an hour is the usual rate March
    // is measured against.
    seedCatalog();
    exec("insert into accounts_dep.person(id, fio) values (3, 'Сидоров С.С.');"
         "update cmn_contractor.person set s_code = 'А-3' where id = 3;"
         // Ivanov's usual output in February: 10 pieces in 8 hours, five times.
         "insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, "
         "color, time, ok) select 1, 100, 1000, 2.5, 10, 0, date '2026-02-02' + g, 1, 0, 8, 'ok' "
         "from generate_series(0, 4) g");
    // Explicit ids, so each finding can name the position it comes from.
    const QString insert =
        "insert into accounts_dep.smena(id, w_id, i_id, o_id, cena, kol_vo, brak, data, smena, "
        "color, time, ok) values ";
    // March 2026: every row sound unless its comment says otherwise.
    exec(insert + "(1, 1, 100, 1000, 2.5, 10, 0, '2026-03-02', 1, 0, 8, 'no'),"   // unaccepted
                  "(2, 1, 100, 1000, 0, 10, 0, '2026-03-03', 1, 0, 8, 'ok'),"     // price 0
                  "(3, 1, 100, 1000, 2.5, 10.5, 0, '2026-03-04', 1, 0, 8, 'ok')," // 10.5 pieces
                  "(4, 1, 100, 1000, 2.5, 10, 0, '2026-03-05', 2, 0, 9, 'ok'),"   // 9 h in a shift
                  "(5, 1, 100, 1001, 2.5, 10, 0, '2026-03-06', 1, 5, 4, 'ok'),"   // two colours
                  "(6, 1, 100, 1001, 2.5, 10, 0, '2026-03-06', 1, 9, 4, 'ok'),"
                  "(7, 1, 100, 1000, 2.5, 100, 0, '2026-03-09', 1, 0, 8, 'ok')," // 10 times usual
                  "(8, 3, 100, 1000, 2.5, 10, 0, '2026-03-10', 1, 0, 8, 'ok')," // code not a number
                  "(9, 9, 100, 1000, 2.5, 10, 0, '2026-03-10', 1, 0, 8, 'ok')," // no such worker
                  "(10, 2, 100, 1000, 2.5, 10, 0, '2026-03-11', 1, 0, 8, 'ok')," // 8 + 4 + 16 h
                  "(11, 2, 100, 1000, 2.5, 10, 0, '2026-03-11', 4, 0, 12, 'ok')");
    // Two household entries of worker 2: 8 hours on day 11, which adds to that day's positions,
    // and 4 hours on day 12 with a price of 0.
    exec("insert into accounts_dep.fatigue(id, id_nom, id_o, id_p, d_date, i_mnth, i_year, cnt, "
         "price) values (1, 50, 7777, 2, '2026-03-11', 3, 2026, 8, 100),"
         "(2, 50, 7777, 2, '2026-03-12', 3, 2026, 4, 0)"); // no price
    // Both months' ledgers are rebuilt so that the ledger comparison only finds the two changes
    // made afterwards.
    for (int month : {2, 3}) {
        HoursLedger(*dm_).rebuildMonth(month, 2026);
        HoursLedger(*dm_).rebuildHouseholdMonth(month, 2026);
    }
    // Out of step after the rebuilds: another program's change of hours, and a ledger day of
    // Petrov with no position behind it.
    exec("update accounts_dep.smena set time = 7 where id = 8;"
         "update accounts_dep.h_tabel set d20 = 5 where w_id = 2 and smena = 1");

    const auto findings = openMonthCheck(*db_, 3, 2026);
    QStringList found;
    // Findings with no source row show an empty table and row 0.
    for (int r = 0; r < findings->recordCount(); ++r)
        found << QString("%1 %2 %3/%4: %5 [%6 %7]")
                     .arg(findings->value(r, "kind").toInt())
                     .arg(findings->value(r, "fio").toString())
                     .arg(findings->value(r, "day").toDate().toString("dd"))
                     .arg(findings->value(r, "shift").toString())
                     .arg(findings->value(r, "detail").toString())
                     .arg(findings->value(r, "table_name").toString())
                     .arg(findings->value(r, "row_id").toString());
    // Worked sums: 10 pieces at 2.5 make 25.00, and 100 pieces in 8 hours is 12.5 an hour against
    // the usual 1.25. Kinds 8 and 10 each hold two findings.
    EXPECT_EQ(found, QStringList({"1 Иванов И.И. 02/1: сумма 25.00 [smena 1]",
                                  "2 Иванов И.И. 03/1: цена 0, сумма 0.00 [smena 2]",
                                  "3 Иванов И.И. 04/1: кол-во 10.5 [smena 3]",
                                  "4 Иванов И.И. 05/2: 9 ч. при смене 8 ч. [smena 4]",
                                  "5 Петров П.П. 11/0: 28 ч. за сутки (смены и хоз. работы) [ 0]",
                                  "6 Иванов И.И. 06/1: цвета 5, 9 [smena 5]",
                                  "7 Иванов И.И. 09/1: 12.5 шт./ч при обычных 1.3 [smena 7]",
                                  "8  /0: работника № 9 нет в списке работников [ 0]",
                                  "8 Сидоров С.С. /0: табельный номер «А-3» не число [ 0]",
                                  "9 Петров П.П. 12/0: без цены [fatigue 2]",
                                  "10 Петров П.П. 20/1: в табеле 5 ч., по позициям 0 ч. [ 0]",
                                  "10 Сидоров С.С. 10/1: в табеле 8 ч., по позициям 7 ч. [ 0]"}))
        << found.join("\n").toStdString();
    const auto counts = countFindings(*findings);
    // Ten kinds were found; the eighth, UnknownWorker, counts both the missing worker 9 and the
    // non-numeric code of worker 3.
    ASSERT_EQ(counts.size(), 10u);
    EXPECT_EQ(counts[7].kind, FindingKind::UnknownWorker);
    EXPECT_EQ(counts[7].count, 2);
    EXPECT_TRUE(findingsSummary(counts).startsWith("Не приняты мастером: 1; Цена или сумма 0: 1"));

    // February was built free of faults, so it gives no findings and the summary's text for none.
    EXPECT_EQ(openMonthCheck(*db_, 2, 2026)->recordCount(), 0);
    EXPECT_EQ(findingsSummary(countFindings(*openMonthCheck(*db_, 2, 2026))),
              "Проверка ничего не нашла.");
}

// The warnings of the editors are the check's rules for one position or entry: each says what it
// finds, and a position within every limit gets none.
TEST_F(MonthCheckTest, TheEditorsAreWarnedByTheSameRules) {
    seedCatalog();
    // February sets worker 1's usual rate for operation 1001 to 10 pieces in 8 hours, 1.25 an
    // hour. Day 2 of March already holds position 1 (shift 1, colour 5, 6 h) and a household entry
    // 1 of 12 h.
    exec("insert into accounts_dep.smena(id, w_id, i_id, o_id, cena, kol_vo, brak, data, smena, "
         "color, time, ok) select 100 + g, 1, 100, 1001, 2.5, 10, 0, date '2026-02-02' + g, 1, 5, "
         "8, 'ok' from generate_series(0, 4) g;"
         "insert into accounts_dep.smena(id, w_id, i_id, o_id, cena, kol_vo, brak, data, smena, "
         "color, time, ok) values (1, 1, 100, 1001, 2.5, 10, 0, '2026-03-02', 1, 5, 6, 'ok');"
         "insert into accounts_dep.fatigue(id, id_nom, id_o, id_p, d_date, i_mnth, i_year, cnt, "
         "price) values (1, 50, 7777, 1, '2026-03-02', 3, 2026, 12, 100)");
    // Worker, product, operation and day are fixed; only shift, colour, pieces and hours vary.
    const auto position = [](int shift, int colour, int pieces, int hours) {
        PositionValues p;
        p.workerId = 1;
        p.productId = 100;
        p.operationId = 1001;
        p.pieces = Quantity::fromInt(pieces);
        p.day = QDate(2026, 3, 2);
        p.shift = shift;
        p.colour = colour;
        p.hours = hours;
        return p;
    };
    struct Case {
        const char* what;
        PositionValues p;
        // The id of a stored position left out of the sums, as when that position itself is being
        // edited; 0 leaves nothing out.
        int exceptId;
        QStringList warnings;
    };
    // Worked limits: shift 1 holds 6 h, so 3 more makes 9 over 8; the day holds 6 + 12 h, so 7
    // more makes 25 over 24. Replacing position 1 by 8 h keeps the shift at 8. Forty pieces in 4 h
    // is 10 an hour, above three times 1.25, while 10 in 4 h is 2.5.
    const Case cases[] = {
        {"within every limit", position(2, 5, 10, 4), 0, {}},
        {"the position itself changed", position(1, 5, 10, 8), 1, {}},
        {"over the shift",
         position(1, 5, 10, 3),
         0,
         {"За смену у работника будет 9 ч. при смене 8 ч."}},
        {"over the day with the household works",
         position(4, 5, 10, 7),
         0,
         {"За сутки у работника будет 25 ч. (смены и хоз. работы), больше 24."}},
        {"another colour of the same work",
         position(1, 7, 5, 2),
         0,
         {"Та же работа в эту смену уже записана в цвете 5: возможно, это повтор."}},
        {"far above his usual 1.25 pieces an hour",
         position(2, 5, 40, 4),
         0,
         {"10.0 шт./ч: больше чем втрое выше обычных для работника 1.3 шт./ч."}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(positionWarnings(*db_, c.p, c.exceptId), c.warnings) << c.what;
    // Leaving entry 1 out, its 12 h replace themselves for 18 h that day; leaving nothing out (0)
    // adds them to 6 + 12 for 30 h.
    EXPECT_EQ(entryWarnings(*db_, 1, QDate(2026, 3, 2), 12, 1), QStringList{});
    EXPECT_EQ(entryWarnings(*db_, 1, QDate(2026, 3, 2), 12, 0),
              QStringList{"За сутки у работника будет 30 ч. (смены и хоз. работы), больше 24."});
}

} // namespace
