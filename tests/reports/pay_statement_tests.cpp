#include "positions/hours_ledger.h"
#include "reports/pay_statement.h"
#include "support/db_fixture.h"
#include "support/screen_helpers.h"
#include "timesheets/household_store.h"
#include "timesheets/month_timesheet.h"
#include "timesheets/month_timesheet_screen.h"

#include <QTest>

using namespace sdelka;
using namespace sdelka::report;
using namespace sdelka::test;

namespace {

// March 2026, Ivanov: an accepted assembly on the 2nd (8 h), a painting on the 3rd that the
// foreman has not accepted (4 h), a helper's share on the 4th (2 h) and a painting operator's
// share on the 5th (3 h), each 9 good pieces at 2.5; household works 4 h at 100 by day and 2 h
// at 120 at night, average piecework 8 h at 50. Petrov's position is none of his business.
class PayStatementTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        seedCatalog();
        exec("insert into cmn_classifier.item(id, id_level, s_code, s_caption, b_excluded) "
             "values (51, 2, '51', 'Окна', 0)");
        addPosition(1, 1, 1, "2026-03-02", "ok", 8);
        addPosition(2, 1, 3, "2026-03-03", "no", 4, 100, 1001);
        addPosition(3, 1, 1, "2026-03-04", "ok", 2, 7779, 7779);
        addPosition(4, 1, 2, "2026-03-05", "да", 3, 7780, 7780);
        addPosition(5, 2, 1, "2026-03-05", "ok", 7);
        addPosition(6, 1, 1, "2026-04-01", "ok", 7);
        HoursLedger(*dm_).rebuildMonth(3, 2026);
        HouseholdStore store(*dm_);
        store.insert({{1, 7777, 0, 50}, QDate(2026, 3, 2), 4, *Money::parse(u"100"), false});
        store.insert({{1, 7777, 1, 51}, QDate(2026, 3, 3), 2, *Money::parse(u"120"), false});
        store.insert({{1, 7778, 0, 50}, QDate(2026, 3, 4), 8, *Money::parse(u"50"), false});
    }
    // The worker's money and hours in a month timesheet.
    std::pair<Money, qint64> inTimesheet(TimesheetMode mode) {
        const auto rows = openTimesheet(*db_, mode, 3, 2026);
        Money money;
        qint64 hours = 0;
        for (int r = 0; r < rows->recordCount(); ++r) {
            if (rows->value(r, "id").toInt() != 1)
                continue;
            money += rows->decimal<2>(r, "f_price");
            hours += rows->value(r, "i_time").toLongLong();
        }
        return {money, hours};
    }
};

TEST_F(PayStatementTest, EveryPositionAndEntryBehindThePayWithTheTimesheetsTotals) {
    PayStatement statement(*db_);
    statement.load(1, 3, 2026);
    EXPECT_EQ(statement.title, "Расчетный листок: Иванов И.И., март 2026");
    const std::vector<Page> pages = statement.build();
    QStringList bands;
    std::vector<bool> red;
    for (const Page& page : pages)
        for (const BuiltBand& band : page.bands) {
            if (band.kind == BandKind::PageFooter)
                continue;
            bands << band.texts().join(" | ");
            if (band.kind == BandKind::Detail)
                red.push_back(band.cells.front().colour.has_value());
        }
    const QString day = QLocale().toString(QDate(2026, 3, 2), QLocale::ShortFormat);
    ASSERT_EQ(bands.size(), 13) << bands.join("\n").toStdString();
    EXPECT_EQ(bands[0], "Расчетный листок: Иванов И.И., март 2026 | Не принято мастером позиций: "
                        "| 1 | на сумму | 22.50");
    EXPECT_TRUE(bands[1].startsWith("Позиции | Дата | См. |"));
    EXPECT_EQ(bands[2], day + " | 1 | Стол СТ-1 | Сборка | Готовая продукция | 0 | 10 | 1 | 2.5 | "
                              "8 | 22.50 | ok");
    EXPECT_TRUE(bands[3].contains("КРАСКА порошковая | Заготовки")) << bands[3].toStdString();
    EXPECT_TRUE(bands[4].contains("Подсобник | доля")) << bands[4].toStdString();
    EXPECT_TRUE(bands[5].contains("Оператор покраски | доля")) << bands[5].toStdString();
    EXPECT_EQ(bands[6], "Итого: | 17 | 90.00");
    EXPECT_TRUE(bands[7].startsWith("Хоз. работы и среднесдельная"));
    EXPECT_TRUE(bands[8].contains("Мебель | Хоз. работы | дн. |")) << bands[8].toStdString();
    EXPECT_TRUE(bands[9].contains("Окна | Хоз. работы | ноч. |")) << bands[9].toStdString();
    EXPECT_TRUE(bands[10].contains("Мебель | Среднесдельная | дн. |"));
    EXPECT_EQ(bands[11], "Итого: | 14 | 1040.00");
    EXPECT_EQ(bands[12], "с р/к | без р/к | часы | Сделка: | 90.00 | 75.00 | 17 | Хоз. работы: | "
                         "640.00 | 533.33 | 0 | Ср. сдельная: | 400.00 | 333.33 | 0 | Итого: | "
                         "1130.00 | 941.67 | 31");
    // Only the position not accepted yet is red.
    EXPECT_EQ(red, (std::vector<bool>{false, true, false, false, false, false, false}));

    // The same money as the month timesheets show for him.
    EXPECT_EQ(inTimesheet(TimesheetMode::Piecework), std::make_pair(*Money::parse(u"90"), 17LL));
    EXPECT_EQ(inTimesheet(TimesheetMode::Household).first, *Money::parse(u"640"));
    EXPECT_EQ(inTimesheet(TimesheetMode::AveragePiecework).first, *Money::parse(u"400"));
    EXPECT_EQ(inTimesheet(TimesheetMode::General), std::make_pair(*Money::parse(u"1130"), 31LL));
}

TEST_F(PayStatementTest, ADoubleClickOnAWorkersLineOfTheTimesheetOpensHisStatement) {
    TForm27 screen(*dm_);
    std::vector<std::tuple<int, int, int>> opened;
    screen.openPayStatement = [&](int worker, int month, int year) {
        opened.emplace_back(worker, month, year);
    };
    screen.prepare(TimesheetMode::General, QDate(2026, 3, 10));
    screen.show();
    ASSERT_GE(screen.DBGrid->model()->rowCount(), 2);
    const QRect second = screen.DBGrid->visualRect(screen.DBGrid->model()->index(1, 0));
    QTest::mouseClick(screen.DBGrid->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(screen.DBGrid->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(opened, (std::vector<std::tuple<int, int, int>>{{2, 3, 2026}}));
}

} // namespace
