#include "positions/hours_ledger.h"
#include "positions/month_close.h"
#include "reports/pay_statement.h"
#include "support/db_fixture.h"
#include "support/screen_helpers.h"
#include "support/xlsx_reader.h"
#include "timesheets/group_timesheets.h"
#include "timesheets/household_store.h"
#include "timesheets/month_timesheet.h"
#include "timesheets/month_timesheet_screen.h"

#include <QDir>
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
    const LoadedReport statement = PayStatement(*db_).load(1, 3, 2026);
    EXPECT_EQ(statement.title(), "Расчетный листок: Иванов И.И., март 2026");
    const std::vector<Page> pages = statement.pages();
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
    const auto day = [](int d) {
        return QLocale().toString(QDate(2026, 3, d), QLocale::ShortFormat);
    };
    ASSERT_EQ(bands.size(), 14) << bands.join("\n").toStdString();
    // A pay slip: the personnel code and position in the heading, no colour where there is
    // none, the sums grouped as on screen, the print date and the two signatures at the end.
    const QStringList expected = {
        "Расчетный листок: Иванов И.И., март 2026 | Табельный номер: | 1 | Должность: | Сборщик | "
        "Не принято мастером позиций: | 1 | на сумму | 22.50",
        "Позиции | Дата | См. | Изделие / группа | Операция | Вид | Цвет | Кол-во | Брак | Цена | "
        "Часы | Сумма | OK",
        day(2) + " | 1 | Стол СТ-1 | Сборка | Готовая продукция | 10 | 1 | 2.5 | 8 | 22.50 | ok",
        day(3) + " | 3 | Стол СТ-1 | КРАСКА порошковая | Заготовки | 10 | 1 | 2.5 | 4 | 22.50 | "
                 "no",
        day(4) + " | 1 | Подсобник | Подсобник | доля | 10 | 1 | 2.5 | 2 | 22.50 | ok",
        day(5) + " | 2 | Оператор покраски | Оператор покраски | доля | 10 | 1 | 2.5 | 3 | 22.50 "
                 "| да",
        "Итого: | 17 | 90.00",
        "Хоз. работы и среднесдельная | Дата | См. | Изделие / группа | Операция | Вид | Цвет | "
        "Кол-во | Брак | Цена | Часы | Сумма | OK",
        day(2) + " | Мебель | Хоз. работы | дн. | 100 | 4 | 400.00",
        day(3) + " | Окна | Хоз. работы | ноч. | 120 | 2 | 240.00",
        day(4) + " | Мебель | Среднесдельная | дн. | 50 | 8 | 400.00",
        "Итого: | 14 | " + QLocale().toString(1040.0, 'f', 2),
        "с р/к | без р/к | часы | Сделка: | 90.00 | 75.00 | 17 | Хоз. работы: | 640.00 | 533.33 | "
        "6 | Ср. сдельная: | 400.00 | 333.33 | 8 | Итого: | " +
            QLocale().toString(1130.0, 'f', 2) + " | 941.67 | 31",
        "Дата печати: " + QDate::currentDate().toString("dd.MM.yyyy") +
            " | Расчетчик: | ____________________________ | (подпись, Ф.И.О.) | С расчетом "
            "ознакомлен: | ____________________________ | Иванов И.И.",
    };
    for (int b = 0; b < int(expected.size()); ++b)
        EXPECT_EQ(bands[b], expected[b]) << b;
    // Only the position not accepted yet is red.
    EXPECT_EQ(red, (std::vector<bool>{false, true, false, false, false, false, false}));
}

// The statement's totals are, to the kopeck, what the month timesheets and the pay summary show
// for the worker, also when a piece price has fractions of a kopeck (9 × 0.125 = 1.125).
TEST_F(PayStatementTest, ItsTotalsAreTheTimesheetsToTheKopeck) {
    for (const char* price : {"2.5", "0.125"}) {
        exec(QString("update accounts_dep.smena set cena = %1 where id = 1").arg(price));
        const LoadedReport statement = PayStatement(*db_).load(1, 3, 2026);
        const auto total = [&statement](const char* field) {
            return statement.rows().decimal<2>(0, field);
        };
        const auto hours = [&statement](const char* field) {
            return statement.rows().value(0, field).toLongLong();
        };
        EXPECT_EQ(std::make_pair(total("t_piece"), hours("h_piece")),
                  inTimesheet(TimesheetMode::Piecework))
            << price;
        EXPECT_EQ(std::make_pair(total("t_house"), hours("h_house")),
                  inTimesheet(TimesheetMode::Household))
            << price;
        EXPECT_EQ(std::make_pair(total("t_average"), hours("h_average")),
                  inTimesheet(TimesheetMode::AveragePiecework))
            << price;
        EXPECT_EQ(std::make_pair(total("t_all"), hours("h_all")),
                  inTimesheet(TimesheetMode::General))
            << price;
        const auto summary = openPayrollSummary(*db_, 3, 2026);
        Money paid;
        for (int r = 0; r < summary->recordCount(); ++r)
            if (summary->value(r, "w_id").toInt() == 1)
                paid += summary->decimal<2>(r, "sum_all");
        EXPECT_EQ(total("t_all"), paid) << price;
    }
    EXPECT_EQ(inTimesheet(TimesheetMode::Piecework).first.toDatabase(), "68.63");
}

// The spreadsheet holds what the printed statement holds: the heading with the positions not
// accepted, each part with its column titles, lines and total, and the totals of each kind.
TEST_F(PayStatementTest, TheSpreadsheetHoldsThePrintedStatement) {
    const LoadedReport statement = PayStatement(*db_).load(1, 3, 2026);
    SpreadsheetWriter writer;
    const ExportResult result = exportPayStatement(statement, writer);
    ASSERT_TRUE(result.errors.empty());
    EXPECT_TRUE(exportedAs(result.savedPath, "Расчетный листок Иванов И.И. 03.2026", ".xlsx"))
        << result.savedPath.toStdString();
    // The preview offers its PDF under the same name.
    DesktopLog desktop;
    showPayStatement(PayStatement(*db_), writer, 1, 3, 2026, nullptr);
    ASSERT_EQ(desktop.saved().size(), 1);
    EXPECT_TRUE(exportedAs(desktop.saved().front(), "Расчетный листок Иванов И.И. 03.2026", ".pdf"))
        << desktop.saved().front().toStdString();
    const Sheet sheet = readSheet(result.savedPath);
    QStringList got;
    for (int row = 1; row <= sheet.rowCount() + 3; ++row) {
        QStringList cells;
        for (QChar column : QString("ABCDEFGHIJKL")) {
            const auto cell = sheet.cell(column + QString::number(row));
            cells << (cell ? cell->shown() : QString());
        }
        while (!cells.isEmpty() && cells.back().isEmpty())
            cells.removeLast();
        got << cells.join('|');
    }
    EXPECT_EQ(got, (QStringList{
                       "Расчетный листок: Иванов И.И., март 2026",
                       "Не принято мастером позиций:|1|на сумму|22.50",
                       "",
                       "Позиции",
                       "Дата|См.|Изделие / группа|Операция|Вид|Цвет|Кол-во|Брак|Цена|Часы|Сумма|OK",
                       "02.03.2026|1|Стол СТ-1|Сборка|Готовая продукция||10|1|2.5|8|22.50|ok",
                       "03.03.2026|3|Стол СТ-1|КРАСКА порошковая|Заготовки||10|1|2.5|4|22.50|no",
                       "04.03.2026|1|Подсобник|Подсобник|доля||10|1|2.5|2|22.50|ok",
                       "05.03.2026|2|Оператор покраски|Оператор покраски|доля||10|1|2.5|3|22.50|да",
                       "||||||||Итого:|17|90.00",
                       "",
                       "Хоз. работы и среднесдельная",
                       "Дата|См.|Изделие / группа|Операция|Вид|Цвет|Кол-во|Брак|Цена|Часы|Сумма|OK",
                       "02.03.2026||Мебель|Хоз. работы|дн.||||100|4|400.00",
                       "03.03.2026||Окна|Хоз. работы|ноч.||||120|2|240.00",
                       "04.03.2026||Мебель|Среднесдельная|дн.||||50|8|400.00",
                       "||||||||Итого:|14|1040.00",
                       "",
                       "|с р/к|без р/к|часы",
                       "Сделка:|90.00|75.00|17",
                       "Хоз. работы:|640.00|533.33|6",
                       "Ср. сдельная:|400.00|333.33|8",
                       "Итого:|1130.00|941.67|31",
                   }));
}

// A worker who is not in the list of workers has no statement: the screen says so and shows
// nothing.
// A reopened month's statement marks the lines changed since its close, whoever changed them,
// and counts them in its heading; before the close nothing is marked.
TEST_F(PayStatementTest, AReopenedMonthsStatementMarksTheLinesChangedSinceTheClose) {
    exec("update accounts_dep.smena set kol_vo = 12 where id = 2");
    MonthCloseStore(*dm_).close(3, 2026);
    MonthCloseStore(*dm_).reopen(3, 2026, "поправка");
    exec("update accounts_dep.smena set kol_vo = 11 where id = 1");
    const LoadedReport statement = PayStatement(*db_).load(1, 3, 2026);
    QStringList marks;
    for (int r = 0; r < statement.rows().recordCount(); ++r)
        marks << statement.rows().value(r, "mark").toString();
    EXPECT_EQ(marks, QStringList({"ok изм.", "no", "ok", "да", "", "", ""}));
    const auto pages = statement.pages();
    QStringList heading;
    for (const auto& band : pages.front().bands)
        heading << band.texts();
    EXPECT_TRUE(heading.join(" | ").contains("Изменено после закрытия (изм.): | 1"))
        << heading.join(" | ").toStdString();
}

TEST_F(PayStatementTest, AWorkerWhoIsNotThereIsRefused) {
    MessageLog log;
    DesktopLog desktop;
    PayStatement statement(*db_);
    SpreadsheetWriter writer;
    guarded([&] { showPayStatement(statement, writer, 9999, 3, 2026, nullptr); })();
    ASSERT_EQ(log.boxes().size(), 1u);
    EXPECT_EQ(log.boxes()[0].kind, MessageKind::Error);
    EXPECT_EQ(log.last(), "Работника с номером 9999 нет в списке работников.");
    EXPECT_EQ(desktop.previews(), QStringList{});
}

TEST_F(PayStatementTest, ADoubleClickOnAWorkersLineOfTheTimesheetOpensHisStatement) {
    TForm27 screen(*dm_);
    std::vector<std::tuple<int, int, int>> opened;
    screen.openPayStatement = [&](int worker, int month, int year) {
        opened.emplace_back(worker, month, year);
    };
    screen.show();
    // The last line of each timesheet: Petrov's in those that list him, else Ivanov's.
    const std::pair<TimesheetMode, int> lastWorker[] = {{TimesheetMode::Piecework, 2},
                                                        {TimesheetMode::Household, 1},
                                                        {TimesheetMode::AveragePiecework, 1},
                                                        {TimesheetMode::General, 2}};
    for (const auto& [mode, worker] : lastWorker) {
        opened.clear();
        screen.prepare(mode, QDate(2026, 3, 10));
        const int last = screen.DBGrid->model()->rowCount() - 1;
        const QRect line = screen.DBGrid->visualRect(screen.DBGrid->model()->index(last, 0));
        QTest::mouseClick(screen.DBGrid->viewport(), Qt::LeftButton, {}, line.center());
        QTest::mouseDClick(screen.DBGrid->viewport(), Qt::LeftButton, {}, line.center());
        EXPECT_EQ(opened, (std::vector<std::tuple<int, int, int>>{{worker, 3, 2026}})) << int(mode);
    }
}

} // namespace
