#include "positions/hours_ledger.h"
#include "reports/pay_statement.h"
#include "reports/report_builder.h"
#include "reports/report_forms.h"
#include "reports/report_output.h"
#include "reports/report_statements.h"
#include "reports/report_text.h"
#include "support/db_fixture.h"
#include "support/screen_helpers.h"
#include "timesheets/household_store.h"
#include "timesheets/month_timesheet.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>

using namespace sdelka;
using namespace sdelka::report;
using namespace sdelka::test;

namespace {

const QDateTime March(QDate(2026, 3, 1), QTime(0, 0));
const QDateTime April(QDate(2026, 4, 1), QTime(0, 0));
// The titles the tests' reports of March and of an empty period print.
const QString MarchTitle = "Отчет за март за период с 01.03.2026 по 01.04.2026";
const QString EmptyTitle = "Отчет за март за период с 01.05.2026 по 01.06.2026";

// A band as "kind level: texts", for comparing the pages with what they should print.
QString shown(const BuiltBand& band) {
    static const char* kinds[] = {"heading", "page heading", "section", "detail",
                                  "footer",  "total",        "page"};
    QString head = QString::fromLatin1(kinds[int(band.kind)]);
    if (band.level > 0)
        head += QString::number(band.level);
    return head + ": " + band.texts().join(" | ");
}

// Every band of the pages but the page footers, in print order.
QStringList shown(const std::vector<Page>& pages) {
    QStringList out;
    for (const Page& page : pages)
        for (const BuiltBand& band : page.bands)
            if (band.kind != BandKind::PageFooter)
                out << shown(band);
    return out;
}

// March 2026. Ivanov: 10 pieces (1 rejected) at 2.5 assembled in 8 hours on the 2nd, 10 more
// painted (colour 5) in 4 hours on the 3rd, both of the table in "Мебель"; household works
// 4 hours at 100 in "Мебель" and 2 at night at 120 in "Окна", average piecework 8 hours at 50.
// Petrov: 10 windows (1 rejected) assembled in no time on the 5th, of mass 2 each. A worker
// without a personnel code assembled 10 tables on the 5th (the product reports count them, the
// worker reports cannot name him), and a person whose code is no number is about too.
class ReportTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        seedCatalog();
        exec("insert into cmn_classifier.item(id, id_level, s_code, s_caption, b_excluded) "
             "values (51, 2, '51', 'Окна', 0);"
             "insert into cmn_gds_and_srv.gds_and_srv(id, s_caption, s_description, id_msm_bs, "
             "massa, id_class_item) values (101, 'Окно ОК-2', '', 6, 2, 51);"
             "insert into cmn_contractor.person(id, s_caption, s_code) values (900, 'Склад', "
             "'АБ-1')");
        addPosition(1, 1, 1, "2026-03-02", "no", 8);
        addPosition(2, 1, 1, "2026-03-03", "no", 4, 100, 1001);
        exec("update accounts_dep.smena set color = 5 where id = 2");
        addPosition(3, 2, 1, "2026-03-05", "no", 0, 101);
        addPosition(4, 77, 1, "2026-03-05", "no", 3);
        addPosition(5, 1, 1, "2026-04-01", "no", 6);
        HoursLedger(*dm_).rebuildMonth(3, 2026);
        HouseholdStore store(*dm_);
        store.insert({{1, 7777, 0, 50}, QDate(2026, 3, 2), 4, *Money::parse(u"100"), false});
        store.insert({{1, 7777, 1, 51}, QDate(2026, 3, 3), 2, *Money::parse(u"120"), false});
        store.insert({{1, 7778, 0, 50}, QDate(2026, 3, 4), 8, *Money::parse(u"50"), false});
    }

    std::vector<Page> pagesOf(const PeriodReport& report, const QDateTime& from = March,
                              const QDateTime& to = April, OutputKind kind = OutputKind::All) {
        return report.load({from.date(), to.date()}, kind, "Отчет за март").pages();
    }
};

TEST_F(ReportTest, ByWorkersSumsEachGroupAndWorkerAndTheWholeReport) {
    TForm16 report(*db_);
    const QStringList expected = {
        "heading: " + MarchTitle,
        "section1: Иванов И.И. | Сумма без Р/К",
        "section2: Мебель",
        "detail: Заготовки | КРАСКА порошковая | 9 | 22.500",
        "detail: Готовая продукция | Сборка | 9 | 22.500",
        "footer2: Хоз.р.: | 400.00 | Ср. сд.: | 400.00 | 18 | 45.000 | 37.500 | Итого: | 845.000 | "
        "704.167",
        "footer1: 45.00 | 37.50 | 1,085.000 | 904.167",
        "section1: Петров П.П. | Сумма без Р/К",
        "section2: Окна",
        "detail: Готовая продукция | Сборка | 9 | 22.500",
        "footer2: Хоз.р.: | 0.00 | Ср. сд.: | 0.00 | 9 | 22.500 | 18.750 | Итого: | 22.500 | "
        "18.750",
        "footer1: 22.50 | 18.75 | 22.500 | 18.750",
        "total: 67.50 | 56.25 | Хоз.р.: | 640.00 | 533.33 | Ср.сд.: | 400.00 | 333.33 | Итого: | "
        "1,107.50 | 922.92",
    };
    EXPECT_EQ(shown(pagesOf(report)), expected);

    // Only the blanks: the sums cover the rows left, the entries keep their values.
    EXPECT_EQ(shown(pagesOf(report, March, April, OutputKind::Blanks)),
              (QStringList{"heading: " + MarchTitle, "section1: Иванов И.И. | Сумма без Р/К",
                           "section2: Мебель", "detail: Заготовки | КРАСКА порошковая | 9 | 22.500",
                           "footer2: Хоз.р.: | 400.00 | Ср. сд.: | 400.00 | 9 | 22.500 | 18.750 | "
                           "Итого: | 822.500 | 685.417",
                           "footer1: 22.50 | 18.75 | 1,062.500 | 885.417",
                           "total: 22.50 | 18.75 | Хоз.р.: | 640.00 | 533.33 | Ср.сд.: | 400.00 | "
                           "333.33 | Итого: | 1,062.50 | 885.42"}));

    // A period without positions still prints its heading, its zero totals and a page number.
    const std::vector<Page> empty = pagesOf(report, April.addMonths(1), April.addMonths(2));
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(shown(empty), (QStringList{"heading: " + EmptyTitle,
                                         "total: 0.00 | 0.00 | Хоз.р.: | 0.00 | 0.00 | Ср.сд.: | "
                                         "0.00 | 0.00 | Итого: | 0.00 | 0.00"}));
    EXPECT_EQ(shown(empty[0].bands.back()), "page: Страница 1 из 1");
}

TEST_F(ReportTest, DetailedByWorkersGivesEachWorkerHisHoursAndMoneyByKind) {
    TForm20 report(*db_);
    const QStringList pages = shown(pagesOf(report));
    const QStringList expected = {
        "heading: " + MarchTitle,
        "section1: Иванов И.И. | Часы | Брак | Количество | Сумма",
        "detail: Стол СТ-1 | КРАСКА порошковая | Заготовки | 4 | 1 | 10 | 22.50",
        "detail: Стол СТ-1 | Сборка | Готовая продукция | 8 | 1 | 10 | 22.50",
        "footer1: 2 | 20 | 45.00 | Часы | Сумма с р/к (р.) | Сумма без р/к (р.) | Хоз. раб. (дн.) "
        "| "
        "4 | 400.00 | 333.33 | Хоз. раб. (нч.) | 2 | 240.00 | 200.00 | Ср. сд. (дн.) | 8 | 400.00 "
        "| "
        "333.33 | Ср. сд. (нч.) | 0 | 0.00 | 0.00 | Сдел. | 12.00 | 45.00 | 37.50 | Итого: | 26.00 "
        "| "
        "1,085.00 | 904.17 | Цена ср. сд. за 1 ч.: | 3.75 | 3.13",
        "section1: Петров П.П. | Часы | Брак | Количество | Сумма",
        "detail: Окно ОК-2 | Сборка | Готовая продукция | 0 | 1 | 10 | 22.50",
        "footer1: 1 | 10 | 22.50 | Часы | Сумма с р/к (р.) | Сумма без р/к (р.) | Хоз. раб. (дн.) "
        "| "
        "0 | 0.00 | 0.00 | Хоз. раб. (нч.) | 0 | 0.00 | 0.00 | Ср. сд. (дн.) | 0 | 0.00 | 0.00 | "
        "Ср. "
        "сд. (нч.) | 0 | 0.00 | 0.00 | Сдел. | 0.00 | 22.50 | 18.75 | Итого: | 0.00 | 22.50 | "
        "18.75 "
        "| Цена ср. сд. за 1 ч.: | 0.00 | 0.00",
        "total: 30.00 | 67.50 | Хоз.р.: | 640.00 | 533.33 | Ср.сд.: | 400.00 | 333.33 | Итого: | "
        "1,107.50 | 922.92",
    };
    EXPECT_EQ(pages, expected);
}

TEST_F(ReportTest, ByProductsSumsMassAndPiecesPerGroup) {
    TForm17 products(*db_);
    EXPECT_EQ(shown(pagesOf(products)),
              (QStringList{"heading: " + MarchTitle + " | Коробки | Количество", "section1: Мебель",
                           "detail: Заготовки | КРАСКА порошковая | (RAL: 5) | 9 | 9",
                           "detail: Готовая продукция | Сборка | 18 | 18", "footer1: 27 | 27",
                           "section1: Окна", "detail: Готовая продукция | Сборка | 18 | 9",
                           "footer1: 18 | 9", "total: Итого: | 45 | 36"}));
    TForm21 detailed(*db_);
    EXPECT_EQ(
        shown(pagesOf(detailed)),
        (QStringList{"heading: " + MarchTitle + " | Брак | Коробки | Кол-во | Сумма",
                     "section1: Мебель",
                     "detail: Стол СТ-1 | КРАСКА порошковая | 5 | Заготовки | 1 | 10 | 10 | "
                     "22.500",
                     "detail: Стол СТ-1 | Сборка | 0 | Готовая продукция | 2 | 20 | 20 | "
                     "45.000",
                     "footer1: 3 | 30.00 | 30 | 67.50", "section1: Окна",
                     "detail: Окно ОК-2 | Сборка | 0 | Готовая продукция | 1 | 20 | 10 | "
                     "22.500",
                     "footer1: 1 | 20.00 | 10 | 22.50", "total: Итого: | 4 | 50.00 | 40 | 90.00"}));
}

// The month sheet: a line per worker, namesakes apart, with the day's hours of all his ledger
// rows and their total; its heading on every page; long sheets break into numbered pages.
TEST_F(ReportTest, TheMonthSheetPrintsEveryWorkersDaysOnPagesWithTheirHeading) {
    exec("insert into accounts_dep.person(id, fio, s_staffpos_hl) values (3, 'Иванов И.И.', '');"
         "insert into accounts_dep.h_tabel(w_id, month, year, smena, d31) values (3, 3, 2026, 2, "
         "7)");
    TForm15 sheet(*db_);
    const std::vector<Page> pages = sheet.load(3, 2026).pages();
    ASSERT_EQ(pages.size(), 1u);
    QStringList heading = {"Март 2026 г."};
    for (int d = 1; d <= 31; ++d)
        heading << QString::number(d);
    heading << "Итого";
    EXPECT_EQ(shown(pages),
              (QStringList{"page heading: " + heading.join(" | "),
                           "detail: Иванов И.И. | 12 | 6 | 8 | 26", "detail: Иванов И.И. | 7 | 7",
                           "detail: Петров П.П. | 0 | 0"}));

    // Two hundred workers: every page starts with the heading, and is numbered of all.
    exec("insert into accounts_dep.h_tabel(w_id, month, year, smena, d1) select 1000 + g, 3, "
         "2026, 1, 8 from generate_series(1, 200) g;"
         "insert into accounts_dep.person(id, fio, s_staffpos_hl) select 1000 + g, 'Работник ' "
         "|| g, '' from generate_series(1, 200) g");
    const std::vector<Page> many = sheet.load(3, 2026).pages();
    ASSERT_GT(many.size(), 3u);
    for (std::size_t p = 0; p < many.size(); ++p) {
        EXPECT_EQ(many[p].bands.front().kind, BandKind::PageHeading) << p;
        EXPECT_EQ(shown(many[p].bands.back()),
                  QString("page: Страница %1 из %2").arg(p + 1).arg(many.size()));
        for (const BuiltBand& band : many[p].bands)
            EXPECT_LE(band.rect.bottom(), printableSize(true).height() + 1e-9);
    }
}

// Every layout prints without rows: one page with its heading, its totals at zero where it has
// any, and its number.
TEST_F(ReportTest, EveryLayoutPrintsAnEmptyPeriodOnOnePage) {
    TForm17 products(*db_);
    TForm20 workersDetail(*db_);
    TForm21 productsDetail(*db_);
    const std::pair<PeriodReport*, QStringList> reports[] = {
        {&products,
         {"heading: " + EmptyTitle + " | Коробки | Количество", "total: Итого: | 0 | 0"}},
        {&workersDetail,
         {"heading: " + EmptyTitle, "total: 0.00 | 0.00 | Хоз.р.: | 0.00 | 0.00 | Ср.сд.: | 0.00 | "
                                    "0.00 | Итого: | 0.00 | 0.00"}},
        {&productsDetail,
         {"heading: " + EmptyTitle + " | Брак | Коробки | Кол-во | Сумма",
          "total: Итого: | 0 | 0.00 | 0 | 0.00"}},
    };
    for (const auto& [report, expected] : reports) {
        const std::vector<Page> pages = pagesOf(*report, April.addMonths(1), April.addMonths(2));
        ASSERT_EQ(pages.size(), 1u) << report->layout().name.toStdString();
        EXPECT_EQ(shown(pages), expected) << report->layout().name.toStdString();
        EXPECT_EQ(shown(pages[0].bands.back()), "page: Страница 1 из 1");
    }
    const std::vector<Page> month = TForm15(*db_).load(5, 2026).pages();
    ASSERT_EQ(month.size(), 1u);
    EXPECT_EQ(shown(month).size(), 1);
    EXPECT_TRUE(shown(month).value(0).startsWith("page heading: Май 2026 г. | 1 | 2"));
}

// Sections break into pages without leaving a heading alone at the foot of a page, or a
// footer alone at the top of the next: each stays with its section's first or last line.
TEST_F(ReportTest, SectionHeadingsAndFootersStayWithTheirLinesAcrossPages) {
    exec("insert into accounts_dep.person(id, fio, s_staffpos_hl) select 1000 + g, 'Работник ' "
         "|| lpad(g::text, 3, '0'), '' from generate_series(1, 60) g;"
         "insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, "
         "time, vvod, ok, prize, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use) "
         "select 1000 + g, 100, 1000 + k % 2, 1, 5 + k, 0, '2026-03-10', 1, k, 1, now(), 'no', 0, "
         "0, 0, 0, 0, 0 from generate_series(1, 60) g, generate_series(0, 1 + g % 3) k");
    TForm20 detailed(*db_);
    TForm16 byWorkers(*db_);
    for (PeriodReport* report : std::initializer_list<PeriodReport*>{&detailed, &byWorkers}) {
        const std::vector<Page> pages = pagesOf(*report);
        const std::string name = report->layout().name.toStdString();
        ASSERT_GT(pages.size(), 1u) << name;
        int footers = 0;
        for (std::size_t p = 0; p < pages.size(); ++p) {
            const auto& bands = pages[p].bands;
            ASSERT_GE(bands.size(), 2u);
            EXPECT_NE(bands[bands.size() - 2].kind, BandKind::SectionHeading) << name << " " << p;
            EXPECT_NE(bands.front().kind, BandKind::SectionFooter) << name << " page " << p + 1;
            for (const BuiltBand& band : bands) {
                footers += band.kind == BandKind::SectionFooter;
                EXPECT_LE(band.rect.bottom(), printableSize(false).height() + 1e-9) << name;
            }
        }
        // Nothing was dropped on the way: a footer per worker (and per group of his).
        EXPECT_EQ(footers, name == "TForm16" ? 2 * 62 : 62) << name;
    }
}

// The same worker's hourly rate in the detailed report and in the piecework timesheet: 290,00
// for 16 hours is 18,125, printed 18,13 by both (half away from zero, as the server rounds).
TEST_F(ReportTest, TheReportsHourlyRateIsTheTimesheets) {
    exec("insert into accounts_dep.person(id, fio, s_staffpos_hl) values (3, 'Сидоров С.С.', '');"
         "insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, "
         "time, vvod, ok) values (3, 100, 1000, 14.5, 10, 0, '2026-03-16', 1, 0, 8, now(), 'no'), "
         "(3, 100, 1001, 14.5, 10, 0, '2026-03-17', 1, 0, 8, now(), 'no')");
    HoursLedger(*dm_).rebuildMonth(3, 2026);
    TForm20 report(*db_);
    QString printedRate;
    for (const Page& page : pagesOf(report))
        for (const BuiltBand& band : page.bands) {
            const QStringList texts = band.texts();
            const qsizetype at = texts.indexOf("Цена ср. сд. за 1 ч.:");
            if (band.kind == BandKind::SectionFooter && texts.contains("290.00") && at >= 0)
                printedRate = texts.value(at + 1);
        }
    const auto timesheet = openTimesheet(*db_, TimesheetMode::Piecework, 3, 2026);
    ASSERT_TRUE(timesheet->locate("id", 3));
    EXPECT_EQ(timesheet->decimal<2>("average_price").toDatabase(), "18.13");
    EXPECT_EQ(printedRate, "18.13");
}

// Product reports print their group headings on the grey band every section heading has.
TEST_F(ReportTest, ProductGroupHeadingsAreGrey) {
    TForm17 products(*db_);
    TForm21 detailed(*db_);
    for (PeriodReport* report : std::initializer_list<PeriodReport*>{&products, &detailed}) {
        int headings = 0;
        for (const Page& page : pagesOf(*report))
            for (const BuiltBand& band : page.bands)
                if (band.kind == BandKind::SectionHeading) {
                    ++headings;
                    EXPECT_EQ(band.background, QColor(224, 224, 224))
                        << report->layout().name.toStdString();
                }
        EXPECT_EQ(headings, 2) << report->layout().name.toStdString();
    }
}

namespace {

// Texts as long as the catalogs keep them: a name, a mark and a group of 254 characters, an
// operation type of 128; one mark without a blank, and two marks that differ only at the end.
QString longText(const QString& word, int length) {
    QString text;
    while (text.size() < length)
        text += word;
    return text.left(length);
}
const QString LongName = longText("Константинопольский ", 254).trimmed();
const QString LongGroup = longText("Металлоконструкции сварные ", 254).trimmed();
const QString LongType = longText("Шлифование поверхностей ", 128).trimmed();
const QString MarkOne = longText("Шкаф-купе трехстворчатый ", 250).trimmed() + " A1";
const QString MarkTwo = longText("Шкаф-купе трехстворчатый ", 250).trimmed() + " A2";
const QString UnbrokenMark = longText("Ш", 254);

// Whether every text of the pages fits its cell at the size it is set in, and none is cut.
void expectEveryTextWhole(const std::vector<Page>& pages, const std::string& layout) {
    for (std::size_t p = 0; p < pages.size(); ++p)
        for (const BuiltBand& band : pages[p].bands)
            for (const BuiltCell& cell : band.cells) {
                EXPECT_FALSE(cell.text.contains(QChar(0x2026)))
                    << layout << ": " << cell.text.toStdString();
                for (const QString& line : cell.lines)
                    EXPECT_LE(textWidthMm(line, cell.points, cell.bold),
                              cell.rect.width() - 2 * CellPadding + 1e-6)
                        << layout << " page " << p + 1 << ": " << line.toStdString();
                EXPECT_LE(cell.rect.height(), band.rect.height() + 1e-6) << layout;
            }
}

// The texts of all cells as laid into their lines, the blanks taken out: a text printed in
// lines is found whole.
QStringList squeezed(const std::vector<Page>& pages) {
    QStringList out;
    for (const Page& page : pages)
        for (const BuiltBand& band : page.bands)
            for (const BuiltCell& cell : band.cells)
                out << cell.lines.join("").remove(' ');
    return out;
}
QString squeezed(QString text) {
    return text.remove(' ');
}

} // namespace

// Every layout on the longest texts the catalogs allow: each text printed whole, smaller or in
// lines, in the room of its column; two products that differ only at the end of their marks
// print differently; and the PDF holds no cut text.
TEST_F(ReportTest, EveryLayoutPrintsTheLongestTextsWhole) {
    exec(QString("insert into accounts_dep.person(id, fio, s_staffpos_hl) values (5, '%1', '');"
                 "insert into cmn_classifier.item(id, id_level, s_code, s_caption, b_excluded) "
                 "values (52, 2, '52', '%2', 0);"
                 "insert into cmn_gds_and_srv.gds_and_srv(id, s_caption, s_description, "
                 "id_msm_bs, massa, id_class_item) values (110, '%3', '', 6, 1.5, 52), "
                 "(111, '%4', '', 6, 1.5, 52), (112, '%5', '', 6, 1.5, 52);"
                 "insert into accounts_dep.vid_oper(id, vid) values (20, '%6');"
                 "insert into accounts_dep.oper(id, vid, naimen, i_id, cena_new) values "
                 "(1100, 20, 0, 110, 3), (1101, 20, 0, 111, 3), (1102, 20, 1, 112, 3);"
                 "insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, brak, data, "
                 "smena, color, time, vvod, ok) values "
                 "(5, 110, 1100, 123.4567, 1234.5, 3, '2026-03-20', 1, 1234, 8, now(), 'no'), "
                 "(5, 111, 1101, 123.4567, 99999, 0, '2026-03-21', 4, 0, 12, now(), 'no'), "
                 "(5, 112, 1102, 1.5, 10, 0, '2026-03-22', 3, 1, 8, now(), 'ok')")
             .arg(LongName, LongGroup, MarkOne, MarkTwo, UnbrokenMark, LongType));
    HoursLedger(*dm_).rebuildMonth(3, 2026);
    HouseholdStore(*dm_).insert(
        {{5, 7777, 1, 52}, QDate(2026, 3, 23), 8, *Money::parse(u"120"), true});
    const ReportPeriod march{March.date(), April.date()};
    const QString title = periodTitle("Детальный отчет по продукции", march);
    const LoadedReport productsDetail =
        TForm21(*db_).load(march, OutputKind::All, "Детальный отчет по продукции");
    struct Printed {
        LoadedReport report;
        QStringList whole; // texts that must be found whole in one cell
    };
    const Printed layouts[] = {
        {TForm16(*db_).load(march, OutputKind::All, "Отчет по рабочим"),
         {LongName, LongGroup, LongType}},
        {TForm17(*db_).load(march, OutputKind::All, "Отчет по продукции"),
         {LongGroup, LongType, "Количество"}},
        {TForm20(*db_).load(march, OutputKind::All, "Детальный отчет по рабочим"),
         {LongName, MarkOne, MarkTwo, UnbrokenMark, "Готовая продукция", "Количество"}},
        {TForm21(*db_).load(march, OutputKind::All, "Детальный отчет по продукции"),
         {title, LongGroup, MarkOne, MarkTwo, UnbrokenMark, "Готовая продукция"}},
        {TForm15(*db_).load(3, 2026), {LongName}},
        {PayStatement(*db_).load(5, 3, 2026),
         {MarkOne, MarkTwo, UnbrokenMark, LongGroup, "Готовая продукция"}},
    };
    for (const Printed& printed : layouts) {
        const std::string name = printed.report.layout().name.toStdString();
        const std::vector<Page> pages = printed.report.pages();
        expectEveryTextWhole(pages, name);
        const QStringList texts = squeezed(pages);
        for (const QString& whole : printed.whole)
            EXPECT_TRUE(texts.contains(squeezed(whole))) << name << ": " << whole.toStdString();
    }

    // On paper: the detailed report by products keeps its title's end and cuts nothing.
    const QString pdf = QDir::temp().filePath("sdelka-long-texts.pdf");
    ASSERT_TRUE(writePdf(productsDetail.pages(), false, pdf).isEmpty());
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    QFile::remove(pdf);
    EXPECT_TRUE(printed.contains("по 01.04.2026")) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QChar(0x2026))) << printed.toStdString();
}

// The preview as a user saves it: "PDF…" offers a file named for the report in the export
// folder, which holds the pages, their title and total grouped as on screen.
TEST_F(ReportTest, APdfOfTheReportHoldsItsPagesTitleAndTotal) {
    DesktopLog desktop;
    MessageLog log;
    const LoadedReport report =
        TForm16(*db_).load({March.date(), April.date()}, OutputKind::All, "Отчет по рабочим");
    report.present(nullptr);
    EXPECT_EQ(desktop.previews(), QStringList{report.title()});
    ASSERT_EQ(desktop.saved().size(), 1);
    const QString path = desktop.saved().front();
    // Named for the report and its period, the last day included.
    EXPECT_TRUE(exportedAs(path, "Отчет по рабочим 01.03.2026–31.03.2026", ".pdf"))
        << path.toStdString();
    EXPECT_TRUE(log.empty()) << log.last().toStdString();
    QProcess text;
    text.start("pdftotext", {"-layout", path, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(report.title().trimmed())) << printed.toStdString();
    EXPECT_TRUE(printed.contains("1,107.50")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("Страница 1 из 1"));
    EXPECT_EQ(printed.count('\f'), 1);
}

// The preview opens large on its screen with the page as wide as the view, and keeps the
// layout's orientation: the buttons that would turn the page are off, also once it is shown.
TEST_F(ReportTest, ThePreviewOpensLargeAndKeepsTheLayoutsOrientation) {
    DesktopLog desktop;
    struct Seen {
        QSize size;
        QPrintPreviewWidget::ZoomMode zoom;
        QPageLayout::Orientation orientation;
        QStringList turning; // the enabled actions that would turn the page
    };
    std::vector<Seen> seen;
    desktop.onPreview = [&seen](QDialog& preview) {
        preview.show();
        auto* view = preview.findChild<QPrintPreviewWidget*>();
        ASSERT_NE(view, nullptr);
        Seen s{preview.size(), view->zoomMode(), view->orientation(), {}};
        for (QAction* action : preview.findChildren<QAction*>()) {
            if (QStringList{"Portrait", "Landscape", "Page setup"}.contains(action->text()) &&
                action->isEnabled())
                s.turning << action->text();
        }
        preview.hide();
        seen.push_back(s);
    };
    TForm15(*db_).load(3, 2026).present(nullptr);
    TForm16(*db_).load({March.date(), April.date()}, OutputKind::All, "Отчет").present(nullptr);
    ASSERT_EQ(seen.size(), 2u);
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    for (const Seen& s : seen) {
        EXPECT_EQ(s.size, QSize(room.width() * 9 / 10, room.height() * 9 / 10));
        EXPECT_EQ(s.zoom, QPrintPreviewWidget::FitToWidth);
        EXPECT_EQ(s.turning, QStringList{});
    }
    EXPECT_EQ(seen[0].orientation, QPageLayout::Landscape);
    EXPECT_EQ(seen[1].orientation, QPageLayout::Portrait);
}

} // namespace

namespace {

// The reports by workers as first written, one sub-select per line (with the numeric code
// guard). The program's statements must give the same lines.
const QString WorkersAsWritten =
    "select person.s_caption fio, sum(smena.kol_vo-smena.brak)::numeric(10,2) as kolvo, "
    "vid_oper.vid, sum((kol_vo-brak)*smena.cena)::numeric(10,2) as summa, izdel.nom, oper.naimen, "
    "color, (select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum7 from accounts_dep.fatigue "
    "f where f.d_date<:data2 and f.d_date>=:data1 and f.id_p=smena.w_id and f.id_nom=izdel.id_nom "
    "and f.id_o=7777), (select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum8 from "
    "accounts_dep.fatigue f where f.d_date<:data2 and f.d_date>=:data1 and f.id_p=smena.w_id and "
    "f.id_nom=izdel.id_nom and f.id_o=7778), (select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) "
    "f_sum78 from accounts_dep.fatigue f where f.d_date<:data2 and f.d_date>=:data1 and "
    "f.id_p=smena.w_id), (select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum7_all from "
    "accounts_dep.fatigue f where f.d_date<:data2 and f.d_date>=:data1 and f.id_o=7777), (select "
    "coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum8_all from accounts_dep.fatigue f where "
    "f.d_date<:data2 and f.d_date>=:data1 and f.id_o=7778) from cmn_contractor.person "
    "person,accounts_dep.smena,accounts_dep.izdel,accounts_dep.vid_oper,accounts_dep.oper where "
    "w_id=(case when person.s_code ~ '^[0-9]{1,15}$' then person.s_code::t_id end) and "
    "izdel.id=smena.i_id and vid_oper.id=oper.vid and oper.id=smena.o_id and smena.data<:data2 "
    "and smena.data>=:data1 group by fio, izdel.nom, vid_oper.vid, smena.w_id, izdel.id_nom, "
    "oper.naimen, color order by fio, izdel.nom";
const QString DetailAsWritten =
    "select s_caption fio, izdel.marka, vid_oper.vid, oper.naimen, sum(time) as sum_time, "
    "sum(smena.kol_vo)::numeric(10,2) as kolvo, sum(smena.brak) as brk, "
    "sum((kol_vo-brak)*smena.cena)::numeric(10,2) as summa, color, "
    "sum(prize*(kol_vo-brak)*cena/100)::numeric(10,2) as s_prize, %1 from cmn_contractor.person "
    "person,accounts_dep.izdel,accounts_dep.oper,accounts_dep.smena,accounts_dep.vid_oper where "
    "smena.o_id=oper.id and smena.w_id=(case when person.s_code ~ '^[0-9]{1,15}$' then "
    "person.s_code::t_id end) and smena.i_id=izdel.id and oper.vid=vid_oper.id and "
    "smena.data<:data2 and smena.data>=:data1 group by fio, marka,vid_oper.vid, oper.naimen, "
    "color, w_id order by fio, marka, vid_oper.vid, oper.naimen";

// The reports by products and the spreadsheet's statement as first written: every position
// joined to the catalog, then grouped.
const QString ProductsAsWritten =
    "select sum(smena.kol_vo-smena.brak)::numeric as kolvo, vid_oper.vid, izdel.nom, "
    "oper.naimen, color, round((izdel.massa*sum(smena.kol_vo-smena.brak))::numeric,2) as mass "
    "from accounts_dep.smena,accounts_dep.izdel,accounts_dep.vid_oper, accounts_dep.oper where "
    "izdel.id=smena.i_id and vid_oper.id=oper.vid and oper.id=smena.o_id and "
    "smena.data<:data2 and smena.data>=:data1 group by izdel.nom,color, oper.naimen, "
    "vid_oper.vid, izdel.massa order by izdel.nom, vid_oper.vid, oper.naimen, color, mass";
const QString ProductsDetailAsWritten =
    "select izdel.marka, vid_oper.vid vid, oper.naimen, izdel.nom, sum(smena.kol_vo)::numeric "
    "as kolvo, sum(smena.brak) as brk, sum((kol_vo-brak)*smena.cena::numeric) as summa, color, "
    "round((izdel.massa*sum(smena.kol_vo))::numeric,2) as mass from accounts_dep.izdel,"
    "accounts_dep.oper,accounts_dep.smena,accounts_dep.vid_oper where smena.o_id=oper.id and "
    "smena.i_id=izdel.id and oper.vid=vid_oper.id and smena.data<:data2 and "
    "smena.data>=:data1 group by izdel.nom, marka, vid_oper.vid, oper.naimen, color,massa "
    "order by izdel.nom,marka, vid_oper.vid, oper.naimen, color";
const QString OutputAsWritten =
    "select sum(smena.kol_vo-smena.brak)::numeric as kolvo, vid_oper.vid, izdel.nom, "
    "oper.naimen, color,izdel.massa*sum(smena.kol_vo-smena.brak) as mass from "
    "accounts_dep.smena,accounts_dep.izdel,accounts_dep.vid_oper, accounts_dep.oper where "
    "izdel.id=smena.i_id and vid_oper.id=oper.vid and oper.id=smena.o_id and "
    "smena.data<:data2 and smena.data>=:data1 group by izdel.nom,color, oper.naimen, "
    "vid_oper.vid, izdel.massa order by izdel.nom, vid_oper.vid, oper.naimen, color";

QString detailSums() {
    QStringList sums;
    const std::pair<const char*, const char*> money[] = {
        {"f_sum7", "f.id_o=7777 and f.i_night=0"},
        {"f_sum7_n", "f.id_o=7777 and f.i_night=1"},
        {"f_sum8", "f.id_o=7778 and f.i_night=0"},
        {"f_sum8_n", "f.id_o=7778 and f.i_night=1"}};
    for (const auto& [name, where] : money) {
        sums << QString("(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) %1 from "
                        "accounts_dep.fatigue f where f.d_date<:data2 and f.d_date>=:data1 and "
                        "f.id_p=smena.w_id and %2)")
                    .arg(name, where);
        sums << QString(
                    "(select coalesce(sum(f.cnt),0)::numeric(10,2) %1 from accounts_dep.fatigue "
                    "f where f.d_date<:data2 and f.d_date>=:data1 and f.id_p=smena.w_id and %2)")
                    .arg(QString(name)
                             .replace("_n", "h_n")
                             .replace(QRegularExpression("(\\d)$"), "\\1h"),
                         where);
    }
    for (const char* kind : {"7777", "7778"})
        sums << QString("(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum%1_all from "
                        "accounts_dep.fatigue f where f.d_date<:data2 and f.d_date>=:data1 and "
                        "f.id_o=%2)")
                    .arg(QString(kind).right(1), kind);
    return sums.join(", ");
}

// The lines of a statement over March, each as its fields in the given order, sorted.
QStringList linesOf(Database& db, const QString& sql, const QStringList& fields) {
    DataSet set(db, "report", sql);
    set.setParam("data1", March);
    set.setParam("data2", April);
    set.open();
    QStringList out;
    for (int r = 0; r < set.recordCount(); ++r) {
        QStringList values;
        for (const QString& f : fields)
            values << set.value(r, f).toString();
        out << values.join("|");
    }
    out.sort();
    return out;
}

} // namespace

// The program's statements sum the positions by worker, product, operation and colour before
// they join the catalog; every line must come out as the statements as first written give it.
TEST_F(ReportTest, TheReportsGiveTheLinesOfTheirStatementsAsFirstWritten) {
    // A namesake with entries of his own and no positions, and a second worker of a group.
    exec("insert into accounts_dep.person(id, fio, s_staffpos_hl) values (3, 'Сидоров С.С.', '')");
    addPosition(6, 3, 2, "2026-03-09", "no", 5, 101);
    HouseholdStore(*dm_).insert(
        {{3, 7778, 1, 51}, QDate(2026, 3, 9), 3, *Money::parse(u"70"), true});
    // Lines that take several positions: Ivanov's second assembly of the table at another price,
    // with a bonus and two rejects; Petrov's assembly of the table; a chair of the table's
    // group and mass (one line with the table by products, a line of its own in detail); a
    // product of no group; and a position of an operation the catalog does not have, which no
    // report shows.
    exec("insert into cmn_gds_and_srv.gds_and_srv(id, s_caption, s_description, id_msm_bs, "
         "massa, id_class_item) values (102, 'Стул СТ-2', '', 6, 1, 50), (103, 'Ящик', '', 6, "
         "0.5, null)");
    addPosition(7, 1, 3, "2026-03-06", "no", 3);
    exec("update accounts_dep.smena set cena = 3.75, prize = 10, brak = 2 where id = 7");
    addPosition(8, 2, 1, "2026-03-10", "no", 6);
    addPosition(9, 1, 1, "2026-03-11", "no", 2, 102);
    addPosition(10, 2, 1, "2026-03-11", "no", 1, 103, 1001);
    addPosition(11, 1, 1, "2026-03-12", "no", 1, 100, 4242);

    const QStringList workers = {"fio",    "kolvo",   "vid",        "summa",
                                 "nom",    "naimen",  "color",      "f_sum7",
                                 "f_sum8", "f_sum78", "f_sum7_all", "f_sum8_all"};
    const QStringList detail = {"fio",       "marka",    "vid",       "naimen",     "sum_time",
                                "kolvo",     "brk",      "summa",     "color",      "s_prize",
                                "f_sum7",    "f_sum7_n", "f_sum8",    "f_sum8_n",   "f_sum7h",
                                "f_sum7h_n", "f_sum8h",  "f_sum8h_n", "f_sum7_all", "f_sum8_all"};
    const QStringList products = {"kolvo", "vid", "nom", "naimen", "color", "mass"};
    const QStringList productsDetail = {"marka", "vid",   "naimen", "nom", "kolvo",
                                        "brk",   "summa", "color",  "mass"};
    const struct {
        const char* name;
        const QString& program;
        QString asWritten;
        const QStringList& fields;
        int lines;
    } statements[] = {
        {"WorkersReport", sql::WorkersReport, WorkersAsWritten, workers, 6},
        {"WorkersDetailReport", sql::WorkersDetailReport, DetailAsWritten.arg(detailSums()), detail,
         7},
        {"ProductsReport", sql::ProductsReport, ProductsAsWritten, products, 4},
        {"ProductsDetailReport", sql::ProductsDetailReport, ProductsDetailAsWritten, productsDetail,
         5},
        {"XLS_Rep", sql::XLS_Rep, OutputAsWritten, products, 4},
    };
    for (const auto& s : statements) {
        const QStringList program = linesOf(*db_, s.program, s.fields);
        EXPECT_EQ(program.size(), s.lines) << s.name;
        EXPECT_EQ(program, linesOf(*db_, s.asWritten, s.fields)) << s.name;
    }
}

namespace {

// A layout of one section by worker: heading, line, footer with the sum of the money, and a
// report footer with the sum of all; rows held in memory, no server.
TEST(ReportBuilder, BuildsSectionsAndSumsFromRowsInMemory) {
    Layout layout;
    layout.name = "test";
    layout.sections = {"w"};
    const auto band = [](BandKind kind, std::vector<Cell> cells, int level = 0) {
        Band b;
        b.kind = kind;
        b.level = level;
        b.lines = {{std::move(cells), 10}};
        return b;
    };
    layout.bands = {
        band(BandKind::SectionHeading, {fieldCell(0, 100, "w")}, 1),
        band(BandKind::Detail, {fieldCell(0, 100, "m", Format::Two)}),
        band(BandKind::SectionFooter, {amountCell(0, 100, {{sumOf("m")}}, Format::Two)}, 1),
        band(BandKind::ReportFooter, {amountCell(0, 100, {{sumOf("m")}}, Format::Two)}),
    };
    std::vector<QVector<QVariant>> data;
    // Worker A with 30 lines of 0.005 (0.15 together), worker B with one line of 2.5.
    for (int i = 0; i < 30; ++i)
        data.push_back({"A", "0.005"});
    data.push_back({"B", "2.5"});
    const DataSet rows("rows", {"w", "m"}, data, {"m"});
    const BuiltReport built = buildReport(layout, rows, "title");

    ASSERT_EQ(built.sections.size(), 2u);
    EXPECT_EQ(built.sections[0].first, 0);
    EXPECT_EQ(built.sections[0].last, 29);
    EXPECT_EQ(built.sections[0].sums.at("m").rounded<2>().toDatabase(), "0.15");
    EXPECT_EQ(built.sections[1].first, 30);
    EXPECT_EQ(built.sections[1].last, 30);

    // Ten-millimetre lines: A's heading and lines fill the first page and go on to the second,
    // where his footer stands after his last line, not alone at its top.
    QStringList printed;
    for (std::size_t p = 0; p < built.pages.size(); ++p) {
        EXPECT_NE(built.pages[p].bands.front().kind, BandKind::SectionFooter) << p;
        for (const BuiltBand& b : built.pages[p].bands)
            if (b.kind == BandKind::SectionFooter || b.kind == BandKind::ReportFooter)
                printed << b.texts().join(" ");
    }
    EXPECT_EQ(built.pages.size(), 2u);
    EXPECT_EQ(printed, (QStringList{"0.15", "2.50", "2.65"}));
}

} // namespace
