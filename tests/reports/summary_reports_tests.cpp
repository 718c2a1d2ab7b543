/*
 * Tests the screen of period summaries: the helpers that choose the previous month, title a period
 * and name an operation's colour, then the screen itself over a seeded month. The fixture builds
 * four period reports and a screen that holds pointers to them and to the fixture's spreadsheet
 * writer. Every screen step runs inside the modal screen through onScreen. Printed reports are
 * checked through the text pdftotext extracts from the saved PDF, and the export through the .xlsx
 * read back cell by cell.
 */
#include "reports/summary_reports_screen.h"
#include "support/db_fixture.h"
#include "support/screen_helpers.h"
#include "support/xlsx_reader.h"
#include "timesheets/household_store.h"

#include <QDir>
#include <QProcess>

using namespace sdelka;
using namespace sdelka::test;

namespace {

TEST(SummaryReportRules, ThePeriodTitlesAndColoursOfTheReports) {
    // Each day maps to the month before its own, from that month's first day to the first day of
    // the day's month, including across a year's end (15 Jan 2027 gives 1 Dec 2026 to 1 Jan 2027).
    const std::pair<QDate, ReportPeriod> months[] = {
        {QDate(2027, 1, 15), {QDate(2026, 12, 1), QDate(2027, 1, 1)}},
        {QDate(2026, 3, 1), {QDate(2026, 2, 1), QDate(2026, 3, 1)}},
        {QDate(2026, 12, 31), {QDate(2026, 11, 1), QDate(2026, 12, 1)}},
    };
    for (const auto& [today, period] : months) {
        EXPECT_EQ(previousMonth(today).from, period.from) << today.toString().toStdString();
        EXPECT_EQ(previousMonth(today).to, period.to) << today.toString().toStdString();
    }
    // The title puts the period's first and second dates into the name, after three leading
    // spaces.
    EXPECT_EQ(periodTitle("Отчет по рабочим", {QDate(2026, 12, 1), QDate(2027, 1, 1)}),
              "   Отчет по рабочим за период с 01.12.2026 по 01.01.2027");
    // Colour 0 and negative colours add nothing, 1 adds the primer word, and any other number is
    // shown as a colour code.
    EXPECT_EQ(operationWithColour("Покраска", 0), "Покраска");
    EXPECT_EQ(operationWithColour("Покраска", -1), "Покраска");
    EXPECT_EQ(operationWithColour("Покраска", 1), "Покраска (грунт)");
    EXPECT_EQ(operationWithColour("Покраска", 9005), "Покраска (цвет: 9005)");
}

// March 2026: Ivanov assembled 10 tables (1 rejected) on the 2nd and primed 10 on the 3rd;
// Petrov painted 10 in RAL 9005 on the 4th and sanded 10 on the 5th (an operation of a third
// kind, counted with the blanks); Ivanov's position of 1 April is outside. Ivanov's household
// works of the 3rd: 4 h at 100.
class SummaryReportsTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        seedCatalog();
        addPosition(1, 1, 1, "2026-03-02", "no", 8);
        addPosition(2, 1, 1, "2026-03-03", "no", 4, 100, 1001);
        addPosition(3, 2, 1, "2026-03-04", "no", 4, 100, 1001);
        addPosition(4, 1, 1, "2026-04-01", "no", 4);
        // A third operation of kind 10, so position 5 falls under neither assembling nor painting.
        exec("insert into accounts_dep.oper(id, vid, naimen, i_id, cena_new) values "
             "(1002, 10, 2, 100, 5)");
        addPosition(5, 2, 1, "2026-03-05", "no", 4, 100, 1002);
        HouseholdStore(*dm_).insert(
            {{1, 7777, 0, 50}, QDate(2026, 3, 3), 4, *Money::parse(u"100"), false});
        // Colours 1 and 9005 set the primer and RAL suffixes that the spreadsheet rows show.
        exec("update accounts_dep.smena set color = 1 where id = 2;"
             "update accounts_dep.smena set color = 9005 where id = 3");
        workers = std::make_unique<TForm16>(*db_);
        products = std::make_unique<TForm17>(*db_);
        detail = std::make_unique<TForm20>(*db_);
        productsDetail = std::make_unique<TForm21>(*db_);
        // The reports are made first because the screen keeps raw pointers to them.
        screen = std::make_unique<TForm18>(
            *db_, PeriodReports{workers.get(), products.get(), detail.get(), productsDetail.get()},
            writer);
    }
    void TearDown() override {
        // The screen goes first, so it never outlives the reports it points to.
        screen.reset();
        productsDetail.reset();
        detail.reset();
        products.reset();
        workers.reset();
        DbTest::TearDown();
    }
    // Runs the steps on the screen opened on 15 April 2026.
    void onScreen(std::function<void()> steps) {
        // The callback is registered before open, since open blocks until the modal screen is
        // closed; reject is what lets it return.
        whenModal([this, steps](QWidget*) {
            steps();
            screen->reject();
        });
        screen->open(QDate(2026, 4, 15));
    }
    static QString pdfText(const QString& path) {
        QProcess text;
        // With "-layout" the columns stay on one line, and "-" sends the text to standard output
        // instead of a file.
        text.start("pdftotext", {"-layout", path, "-"});
        EXPECT_TRUE(text.waitForFinished(30000));
        return QString::fromUtf8(text.readAllStandardOutput());
    }

    MessageLog log;
    SpreadsheetWriter writer;
    std::unique_ptr<TForm16> workers;
    std::unique_ptr<TForm17> products;
    std::unique_ptr<TForm20> detail;
    std::unique_ptr<TForm21> productsDetail;
    std::unique_ptr<TForm18> screen;
};

TEST_F(SummaryReportsTest, EachKindPrintsItsOwnRowsOfThePreviousMonth) {
    DesktopLog desktop;
    // The PDF the user saves from the preview of a report button.
    const auto printed = [&](PeriodReport& report, const char* name) {
        // Yields the new path only if exactly one PDF was saved by this call, and otherwise an
        // empty string, so a refused report compares equal to QString().
        const qsizetype before = desktop.saved().size();
        screen->showReport(report, QString::fromUtf8(name));
        return desktop.saved().size() == before + 1 ? desktop.saved().back() : QString();
    };
    onScreen([&] {
        EXPECT_EQ(screen->DTPicker1->date(), QDate(2026, 3, 1));
        EXPECT_EQ(screen->DTPicker2->date(), QDate(2026, 4, 1));
        // The report footer's money and its part without the coefficient, for each kind: the
        // kind's positions and all of the period's household works (400.00).
        const std::pair<QRadioButton*, QStringList> kinds[] = {
            {screen->RadioAll, {"490.00", "408.33"}},
            {screen->RadioFinished, {"422.50", "352.08"}},
            {screen->RadioBlanks, {"467.50", "389.58"}},
        };
        for (const auto& [radio, total] : kinds) {
            radio->setChecked(true);
            const QString pdf = printed(*workers, "Отчет по рабочим");
            ASSERT_FALSE(pdf.isEmpty());
            const QString text = pdfText(pdf);
            EXPECT_TRUE(text.contains("Отчет по рабочим за период с 01.03.2026 по 01.04.2026"));
            // The text after the last "Итого:" is the footer, with its whitespace collapsed so the
            // two sums read as "a b".
            const QString footer = text.section("Итого:", -1).simplified();
            EXPECT_TRUE(footer.startsWith(total.join(' '))) << footer.toStdString();
        }
        // "с" equal to "по" selects nothing: the screen says so and prints nothing, for every
        // report and the spreadsheet; "с" after "по" is refused.
        screen->RadioAll->setChecked(true);
        screen->DTPicker1->setDate(QDate(2026, 3, 2));
        screen->DTPicker2->setDate(QDate(2026, 3, 2));
        const QString nothing =
            "За период с 02.03.2026 по 02.03.2026 нет ни одной позиции: отчет был бы пуст.";
        const qsizetype previews = desktop.previews().size();
        // The same refusal must come from every report, and the log is cleared after each so that
        // the next check sees only its own message.
        for (PeriodReport* report : std::initializer_list<PeriodReport*>{
                 workers.get(), products.get(), detail.get(), productsDetail.get()}) {
            EXPECT_EQ(printed(*report, "Отчет"), QString());
            EXPECT_EQ(log.last(), nothing);
            log.clear();
        }
        const QString before = writer.savedPath();
        screen->Button6->click();
        EXPECT_EQ(log.last(), nothing);
        EXPECT_EQ(writer.savedPath(), before);
        // The button's caption gains a row count only after a real export, so it stays plain here.
        EXPECT_EQ(screen->Button6->text(), "Excel");
        log.clear();
        EXPECT_EQ(desktop.previews().size(), previews);
        // A start of 3 March after an end of 2 March is refused with a message of its own.
        screen->DTPicker1->setDate(QDate(2026, 3, 3));
        EXPECT_EQ(printed(*detail, "Детальный отчет по рабочим"), QString());
        EXPECT_EQ(log.last(), "Начало периода позже его конца!");
        log.clear();
        // A kind with no row in the period still prints the period's household works.
        screen->RadioFinished->setChecked(true);
        screen->DTPicker1->setDate(QDate(2026, 3, 3));
        screen->DTPicker2->setDate(QDate(2026, 3, 5));
        const QString none = pdfText(printed(*detail, "Детальный отчет по рабочим"));
        EXPECT_FALSE(none.contains("Иванов"));
        // 400.00 / 1.2 = 333.33, the household works alone.
        EXPECT_TRUE(none.simplified().contains("Хоз.р.: 400.00 333.33")) << none.toStdString();
    });
    // The kind is kept until the next opening; the period is the previous month again.
    screen->RadioBlanks->setChecked(true);
    onScreen([&] {
        EXPECT_TRUE(screen->RadioBlanks->isChecked());
        EXPECT_EQ(screen->DTPicker1->date(), QDate(2026, 3, 1));
    });
}

TEST_F(SummaryReportsTest, TheSpreadsheetListsTheOutputWithItsColoursKindsMassAndPieces) {
    // The fractional quantity on position 1 gives the 9.5 in the boxes column, which must stay
    // numeric.
    exec("update accounts_dep.smena set kol_vo = 10.5 where id = 1");
    onScreen([&] {
        EXPECT_EQ(screen->Button6->text(), "Excel");
        screen->Button6->click();
        // "4 из 4" matches the four data rows below the heading.
        EXPECT_EQ(screen->Button6->text(), "Excel (4 из 4)");
        // Named for its period, the last day included.
        EXPECT_TRUE(exportedAs(writer.savedPath(), "Выпуск 01.03.2026–31.03.2026", ".xlsx"))
            << writer.savedPath().toStdString();
        EXPECT_EQ(log.last(), "Файл сохранен: " + QDir::toNativeSeparators(writer.savedPath()));
        const Sheet sheet = readSheet(writer.savedPath());
        QStringList rows;
        for (int r = 1; r <= sheet.rowCount(); ++r) {
            QStringList cells;
            // A missing cell becomes an empty string, so each row reads as five fields joined by
            // "|".
            for (const char* column : {"A", "B", "C", "D", "E"}) {
                const auto cell = sheet.cell(QString("%1%2").arg(column).arg(r));
                cells << (cell ? cell->value : QString());
            }
            rows << cells.join("|");
        }
        EXPECT_EQ(rows, (QStringList{"Наименование|Операция|Вид продукции|Коробки|Кол-во",
                                     "Мебель|КРАСКА порошковая (грунт)|Заготовки|9|9",
                                     "Мебель|КРАСКА порошковая (цвет: 9005)|Заготовки|9|9",
                                     "Мебель|Сборка|Готовая продукция|9.5|10",
                                     "Мебель|Сборка|Заготовки|9|9"}));
        EXPECT_TRUE(sheet.cell("D4")->isNumber);
    });
}

} // namespace
