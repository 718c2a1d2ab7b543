/*
 * Checks the group timesheets and the pay summary against one seeded month. It covers the
 * statements' rows, the grouped screens with their totals and navigation, and the spreadsheets
 * they export. The fixture seeds the catalog, positions and household entries. Each test reads
 * them back through byGroup, openPayrollSummary, the TForm31 and TForm30 screens or readSheet.
 * shown and lines flatten rows to strings, so whole result lists compare at once.
 */
#include "support/db_fixture.h"
#include "support/screen_helpers.h"
#include "support/xlsx_reader.h"
#include "timesheets/group_timesheet_screens.h"
#include "timesheets/household_store.h"

#include <QAbstractItemModelTester>

using namespace sdelka;
using namespace sdelka::test;

namespace {

// The household timesheet by group as first written: correlated sums per row.
const QString ByGroupAsWritten =
    "select distinct Trim(i.s_caption) as s_nom, Trim(p.s_caption) as fio, h.id_nom, case when "
    "h.i_night=0 then 'дн.' else 'ноч.' end as s_night, h.i_night, (select sum(f.cnt) from "
    "accounts_dep.fatigue f where f.d_date<:next and f.d_date>=:first and f.id_p=p.id and "
    "f.id_o=:kind and f.i_night=h.i_night and f.id_nom=h.id_nom) i_time, (select "
    "sum(f.cnt*f.price)::numeric(10,2) from accounts_dep.fatigue f where f.d_date<:next and "
    "f.d_date>=:first and f.id_p=p.id and f.id_o=:kind and f.i_night=h.i_night and "
    "f.id_nom=h.id_nom) f_price, (select case when coalesce(sum(f.cnt),0)::numeric(10,2)=0 then 0 "
    "else coalesce(sum((f.cnt*f.price))/sum(f.cnt),0)::numeric(10,2) end from "
    "accounts_dep.fatigue f where f.d_date<:next and f.d_date>=:first and f.id_p=p.id and "
    "f.id_o=:kind and f.i_night=h.i_night) average_price, (select "
    "sum(coalesce(f3.cnt*f3.price,0))::numeric(10,2) from accounts_dep.fatigue f3 where "
    "f3.d_date<:next and f3.d_date>=:first and f3.id_nom=h.id_nom and f3.id_o=:kind) "
    "f_price_nom, %1, p.id, h.i_type from  cmn_contractor.person p, accounts_dep.h_tabel h, "
    "cmn_classifier.item i where h.year=:i_year and h.month=:i_month and h.w_id=p.id and "
    "i_type=:kind and h.id_nom=i.id group by p.id, p.s_caption, h.i_type, h.i_night, h.id_nom, "
    "i.s_caption order by s_nom, fio";

// The 31 day columns as sums, d1 to d31, filling the %1 of ByGroupAsWritten so that statement
// yields the same day columns.
QString daySums() {
    QStringList sums;
    for (int d = 1; d <= 31; ++d)
        sums << QString("sum(h.d%1) as d%1").arg(d);
    return sums.join(", ");
}

// Formats an amount as the grid shows money in the current locale; the dereference assumes the
// text parses.
QString money(const char* value) {
    return Money::parse(QString::fromLatin1(value))->toString(QLocale());
}

class GroupTimesheetTest : public DbTest {
protected:
    // March 2026, groups "Мебель" (50) and "Окна" (51). Ivanov (1): household works 4 h at 100
    // in Мебель on the 2nd, 2 h at night at 120 and 1 h by day at 60 in Окна, average
    // piecework 8 h at 50 in Мебель, and a position of 22.50 in Мебель on the 2nd. His namesake
    // (3): 1 h at 120 in Мебель. Petrov (2): 1 h at 22.50 in Мебель on the 5th, the same money
    // as his position that day, and 1 h at 10 in Окна whose ledger row is gone.
    void SetUp() override {
        DbTest::SetUp();
        seedCatalog();
        exec("insert into cmn_classifier.item(id, id_level, s_code, s_caption, b_excluded) "
             "values (51, 2, '51', 'Окна', 0);"
             "insert into accounts_dep.person(id, fio, s_staffpos_hl) values "
             "(3, 'Иванов И.И.', 'Сборщик')");
        // One 8-hour position each for workers 1 and 2 on shift 1. The pay summary adds their
        // 22.50 to the household money.
        addPosition(1, 1, 1, "2026-03-02", "no", 8);
        addPosition(2, 2, 1, "2026-03-05", "no", 8);
        HouseholdStore store(*dm_);
        // Parameters are the entry's key (worker, kind, night flag, group), then the day of month
        // 3, the hours and the price parsed as Money.
        const auto add = [&store](int worker, int kind, int night, int group, int day, int hours,
                                  const char* price) {
            store.insert({{worker, kind, night, group},
                          QDate(2026, 3, day),
                          hours,
                          *Money::parse(QString::fromLatin1(price)),
                          false});
        };
        add(1, 7777, 0, 50, 2, 4, "100");
        add(1, 7777, 1, 51, 3, 2, "120");
        add(1, 7777, 0, 51, 4, 1, "60");
        add(1, 7778, 0, 50, 4, 8, "50");
        add(3, 7777, 0, 50, 6, 1, "120");
        add(2, 7777, 0, 50, 5, 1, "22.50");
        add(2, 7777, 0, 51, 9, 1, "10");
        // Dropping the ledger row leaves worker 2's 10 in group 51 only in accounts_dep.fatigue.
        // The by-group rows then omit it, while the group money and the pay summary still count
        // it.
        exec("delete from accounts_dep.h_tabel where w_id = 2 and id_nom = 51");
    }

    // The rows as "group|name#id night hours money rate group-money: day=hours ...".
    static QStringList shown(const DataSet& set) {
        QStringList out;
        for (int r = 0; r < set.recordCount(); ++r) {
            QString line =
                QString("%1|%2#%3 %4 %5h %6 %7/h %8:")
                    .arg(set.value(r, "s_nom").toString(), set.value(r, "fio").toString())
                    .arg(set.value(r, "id").toInt())
                    .arg(set.value(r, "s_night").toString(), set.value(r, "i_time").toString(),
                         set.value(r, "f_price").toString(),
                         set.value(r, "average_price").toString(),
                         set.value(r, "f_price_nom").toString());
            for (int d = 1; d <= 31; ++d) {
                const QVariant v = set.value(r, QString("d%1").arg(d));
                if (!v.isNull())
                    line += QString(" %1=%2").arg(d).arg(v.toInt());
            }
            out << line;
        }
        return out;
    }
    QStringList byGroup(GroupTimesheetKind kind, int month, const QString& sql = {}) {
        // Without sql the production statement runs; bindGroupTimesheet supplies kind, month and
        // year for both statements.
        DataSet set(*db_, "TabelSet", sql.isEmpty() ? groupTimesheetStatement() : sql);
        bindGroupTimesheet(set, kind, month, 2026);
        set.open();
        return shown(set);
    }
    // The grid's lines as "kind|label|money...", the money of the given fields.
    static QStringList lines(GroupingGrid& grid, const QStringList& fields) {
        GroupingModel* model = grid.groupingModel();
        const auto& columns = grid.dataModel()->columns();
        QStringList out;
        for (int row = 0; row < model->rowCount(); ++row) {
            // LineRole values 0 to 3 index these names.
            const char* kinds[] = {"caption", "detail", "footer", "grand"};
            QStringList line{
                kinds[model->data(model->index(row, 0), GroupingModel::LineRole).toInt()],
                model->index(row, model->labelColumn()).data().toString()};
            for (const QString& field : fields) {
                // Fields are found by name among the data model's columns, so a field the grid
                // lacks adds nothing.
                for (std::size_t c = 0; c < columns.size(); ++c)
                    if (columns[c].field == field)
                        line << model->index(row, int(c)).data().toString();
            }
            out << line.join('|');
        }
        return out;
    }
};

TEST_F(GroupTimesheetTest, EachGroupListsItsWorkersByNightKindWithTheirOwnMoneyAndOneRate) {
    const QStringList household = {
        "Мебель|Иванов И.И.#1 дн. 4h 400.00 92.00/h 542.50: 2=4",
        "Мебель|Иванов И.И.#3 дн. 1h 120.00 120.00/h 542.50: 6=1",
        "Мебель|Петров П.П.#2 дн. 1h 22.50 16.25/h 542.50: 5=1",
        "Окна|Иванов И.И.#1 дн. 1h 60.00 92.00/h 310.00: 4=1",
        "Окна|Иванов И.И.#1 ноч. 2h 240.00 120.00/h 310.00: 3=2",
    };
    // Group 50's money is 542.50 = 400 + 120 + 22.50. The rate ignores the group. Worker 1's day
    // rate is (400 + 60) / 5 h = 92.00 in both groups, and worker 2's is (22.50 + 10) / 2 h =
    // 16.25, counting the unlisted entry. Group 51's 310 counts that 10 as well.
    EXPECT_EQ(byGroup(GroupTimesheetKind::Household, 3), household);
    // The statement as first written gives the same rows (namesakes in a fixed order here).
    QStringList asWritten =
        byGroup(GroupTimesheetKind::Household, 3, ByGroupAsWritten.arg(daySums()));
    QStringList sorted = household;
    asWritten.sort();
    sorted.sort();
    EXPECT_EQ(asWritten, sorted);
    // With the same columns in the same order.
    const auto fields = [this](const QString& sql) {
        DataSet set(*db_, "TabelSet", sql);
        bindGroupTimesheet(set, GroupTimesheetKind::Household, 3, 2026);
        set.open();
        return set.fieldNames();
    };
    EXPECT_EQ(fields(groupTimesheetStatement()), fields(ByGroupAsWritten.arg(daySums())));
    // Kind 7778 reads only worker 1's 8 h at 50 on day 4.
    EXPECT_EQ(byGroup(GroupTimesheetKind::AveragePiecework, 3),
              QStringList{"Мебель|Иванов И.И.#1 дн. 8h 400.00 50.00/h 400.00: 4=8"});
    // Month 4 has no entries, so it has no rows.
    EXPECT_EQ(byGroup(GroupTimesheetKind::Household, 4), QStringList{});
}

TEST_F(GroupTimesheetTest, DecemberEndsWithTheThirtyFirst) {
    HouseholdStore store(*dm_);
    // Only the first entry falls in month 12; the next lies in the following year, so 3 h at 10
    // gives 30.00.
    for (const QDate& day : {QDate(2026, 12, 31), QDate(2027, 1, 1)})
        store.insert({{2, 7777, 0, 50}, day, 3, *Money::parse(u"10"), false});
    EXPECT_EQ(byGroup(GroupTimesheetKind::Household, 12),
              QStringList{"Мебель|Петров П.П.#2 дн. 3h 30.00 10.00/h 30.00: 31=3"});
}

TEST_F(GroupTimesheetTest, ThePaySummaryCountsEveryEarningOnceAndKeepsNamesakesApart) {
    // Worker 1 in group 50 gets household 400 + average piecework 400 + position 22.50 = 822.50.
    // Worker 2 gets 22.50 + 22.50 = 45 in group 50, and in group 51 keeps the 10 whose ledger row
    // is gone. The second sum is the first divided by 1.2 and rounded to cents: 822.50 → 685.42,
    // 10 → 8.33.
    const std::unique_ptr<DataSet> set = openPayrollSummary(*db_, 3, 2026);
    QStringList got;
    for (int r = 0; r < set->recordCount(); ++r)
        got << QStringList{set->value(r, "s_nom").toString(), set->value(r, "fio").toString(),
                           set->value(r, "w_id").toString(), set->value(r, "sum_all").toString(),
                           set->value(r, "sum_all_12").toString()}
                   .join('|');
    // Petrov's household works of the 5th equal his piecework of that day; both are paid.
    EXPECT_EQ(got,
              (QStringList{"Мебель|Иванов И.И.|1|822.50|685.42",
                           "Мебель|Иванов И.И.|3|120.00|100.00", "Мебель|Петров П.П.|2|45.00|37.50",
                           "Окна|Иванов И.И.|1|300.00|250.00", "Окна|Петров П.П.|2|10.00|8.33"}));
    // December ends with the 31st.
    HouseholdStore store(*dm_);
    for (const QDate& day : {QDate(2026, 12, 31), QDate(2027, 1, 1)})
        store.insert({{2, 7777, 0, 50}, day, 3, *Money::parse(u"10"), false});
    const std::unique_ptr<DataSet> december = openPayrollSummary(*db_, 12, 2026);
    // The entry in the next year is left out, so one row with 30.00 remains.
    ASSERT_EQ(december->recordCount(), 1);
    EXPECT_EQ(december->value(0, "sum_all").toString(), "30.00");
}

TEST_F(GroupTimesheetTest, TheScreensGroupTheirLinesWithExactTotals) {
    TForm31 byGroup(*dm_);
    byGroup.prepare(GroupTimesheetKind::Household, QDate(2026, 3, 10));
    EXPECT_EQ(byGroup.windowTitle(), "Табель по ном. гр. хоз. работы (31)");
    // The tester aborts on any inconsistency in the grid's model. In the lines below, group 51's
    // total is 300 = 60 + 240, the listed lines only, while the exported sheet shows 310.
    QAbstractItemModelTester tester(byGroup.DBGridEh1->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The grid's group total adds the group's lines; the grand total adds the groups.
    EXPECT_EQ(
        lines(*byGroup.DBGridEh1, {"f_price"}),
        (QStringList{"caption|Мебель|", "detail|Иванов И.И.|" + money("400"),
                     "detail|Иванов И.И.|" + money("120"), "detail|Петров П.П.|" + money("22.5"),
                     "footer|ИТОГО:|" + money("542.50"), "caption|Окна|",
                     "detail|Иванов И.И.|" + money("60"), "detail|Иванов И.И.|" + money("240"),
                     "footer|ИТОГО:|" + money("300.00"), "grand|ВСЕГО:|" + money("842.50")}));
    // Column 0 is hidden.
    EXPECT_TRUE(byGroup.DBGridEh1->isColumnHidden(0));
    // "ноч." reads whole, in bold as a total would be.
    QFont bold = byGroup.DBGridEh1->font();
    bold.setBold(true);
    // Column 2 holds the night kind and must fit "ноч." in bold.
    EXPECT_GT(byGroup.DBGridEh1->columnWidth(2), QFontMetrics(bold).horizontalAdvance("ноч."));
    // Row 0, a caption, spans from column 1 to the last column.
    EXPECT_EQ(byGroup.DBGridEh1->columnSpan(0, 1), byGroup.DBGridEh1->model()->columnCount() - 1);
    // February keeps its last three columns, their titles silver.
    byGroup.ComboBox1->setCurrentIndex(1);
    byGroup.selectMonth();
    const auto title = [&byGroup](int day) {
        return byGroup.DBGridEh1->model()
            ->headerData(day + 2, Qt::Horizontal, Qt::ForegroundRole)
            .value<QColor>();
    };
    // Day d sits in column d + 2, so days 29 to 31 stay visible in a 28-day month, only greyed.
    for (int d = 29; d <= 31; ++d) {
        EXPECT_FALSE(byGroup.DBGridEh1->isColumnHidden(d + 2));
        EXPECT_EQ(title(d), QColor(192, 192, 192));
    }
    EXPECT_EQ(title(1), QColor(255, 0, 0)); // the first of February 2026 is a Sunday
    EXPECT_FALSE(title(2).isValid());
    // "Excel" counts its rows; reopened in the other kind it says "Excel" again.
    {
        MessageLog log;
        // The click puts a count in the caption; the log's last box explains a failure.
        byGroup.Button2->click();
        EXPECT_TRUE(byGroup.Button2->text().startsWith("Excel (")) << log.last().toStdString();
        // Each prepare resets the caption to plain "Excel".
        byGroup.prepare(GroupTimesheetKind::AveragePiecework, QDate(2026, 3, 10));
        EXPECT_EQ(byGroup.Button2->text(), "Excel");
        byGroup.prepare(GroupTimesheetKind::Household, QDate(2026, 2, 10));
    }

    TForm30 summary(*dm_);
    summary.prepare(QDate(2026, 3, 10));
    EXPECT_EQ(summary.windowTitle(), "Общий табель ЗП (30)");
    const auto both = [](const char* sum, const char* without) {
        return money(sum) + "|" + money(without);
    };
    // Group 50 totals 822.50 + 120 + 45 = 987.50 and 685.42 + 100 + 37.50 = 822.92. The grand
    // totals are 987.50 + 310 = 1297.50 and 822.92 + 258.33 = 1081.25.
    EXPECT_EQ(lines(*summary.DBGridEh1, {"sum_all", "sum_all_12"}),
              (QStringList{"caption|Мебель||", "detail|Иванов И.И.|" + both("822.50", "685.42"),
                           "detail|Иванов И.И.|" + both("120", "100"),
                           "detail|Петров П.П.|" + both("45", "37.50"),
                           "footer|ИТОГО:|" + both("987.50", "822.92"), "caption|Окна||",
                           "detail|Иванов И.И.|" + both("300", "250"),
                           "detail|Петров П.П.|" + both("10", "8.33"),
                           "footer|ИТОГО:|" + both("310", "258.33"),
                           "grand|ВСЕГО:|" + both("1297.50", "1081.25")}));
    // "Обновить" rereads the month.
    exec("update accounts_dep.fatigue set price = 130 where id_p = 3");
    summary.Button5->click();
    // Record 1 is worker 3, whose single hour now costs 130.
    EXPECT_EQ(summary.H_Tabel.value(1, "sum_all").toString(), "130.00");

    // A double click on a worker's line opens his pay statement; on a caption, nothing.
    std::vector<std::tuple<int, int, int>> opened;
    for (GroupedMonthScreen* screen :
         std::initializer_list<GroupedMonthScreen*>{&byGroup, &summary})
        screen->openPayStatement = [&opened](int worker, int month, int year) {
            opened.emplace_back(worker, month, year);
        };
    // Index 2 selects month 3, as index 1 selected February above.
    byGroup.ComboBox1->setCurrentIndex(2);
    byGroup.selectMonth();
    for (GroupingGrid* grid : {byGroup.DBGridEh1, summary.DBGridEh1})
        for (int row : {0, 2})
            Q_EMIT grid->doubleClicked(grid->model()->index(row, 1));
    EXPECT_EQ(opened, (std::vector<std::tuple<int, int, int>>{{3, 3, 2026}, {3, 3, 2026}}));
    // "Расчетный листок" on a worker's line only.
    opened.clear();
    for (GroupedMonthScreen* screen :
         std::initializer_list<GroupedMonthScreen*>{&byGroup, &summary}) {
        GroupingGrid* grid = screen->DBGridEh1;
        // On a caption line the button is disabled; on a worker's line it opens the same statement
        // as a double click.
        grid->setCurrentIndex(grid->model()->index(0, 1));
        EXPECT_FALSE(screen->PayStatementButton->isEnabled());
        grid->setCurrentIndex(grid->model()->index(2, 1));
        ASSERT_TRUE(screen->PayStatementButton->isEnabled());
        screen->PayStatementButton->click();
    }
    EXPECT_EQ(opened, (std::vector<std::tuple<int, int, int>>{{3, 3, 2026}, {3, 3, 2026}}));
}

TEST_F(GroupTimesheetTest, TheSpreadsheetsCloseEachGroupAndAddTheGroups) {
    // The household works by group: a group's total is the money of all its entries, Petrov's
    // unlisted 10 in Окна included.
    {
        SpreadsheetWriter writer;
        const ExportResult result =
            exportGroupTimesheet(*openGroupTimesheet(*db_, GroupTimesheetKind::Household, 3, 2026),
                                 writer, GroupTimesheetKind::Household, 3, 2026, {});
        // The message is built only when the assertion fails, so front() is read only when errors
        // exist.
        ASSERT_TRUE(result.errors.empty()) << result.errors.front().text.toStdString();
        const Sheet sheet = readSheet(result.savedPath);
        const auto text = [&sheet](int column, int row) {
            const auto cell = sheet.cell(ref(column, row));
            return cell ? cell->value : QString();
        };
        EXPECT_EQ(text(1, 1), "Март 2026");
        // Day d sits in column d + 3, so day 1 is in column 4 and day 31 in 34; columns 35 to 37
        // hold hours, money and rate.
        EXPECT_EQ((QStringList{text(1, 2), text(2, 2), text(4, 2), text(34, 2), text(35, 2),
                               text(36, 2), text(37, 2)}),
                  (QStringList{"ХОЗ. РАБОТЫ", "Фамилия И.О.", "1", "31", "Итого (ч.)", "Итого (р.)",
                               "Час (р.)"}));
        const auto line = [&text](int row) {
            QStringList cells;
            for (int c : {1, 2, 3, 4, 5, 35, 36, 37})
                cells << text(c, row);
            return cells.join('|');
        };
        QStringList got;
        for (int row = 3; row <= 12; ++row)
            got << line(row);
        // Rows 3 to 12 hold group 50's caption, three workers and its total 542.5, then group 51's
        // caption, two lines and its total 310. The 310 counts worker 2's unlisted 10. The last
        // row is the grand total 852.5 = 542.5 + 310.
        EXPECT_EQ(got,
                  (QStringList{"Мебель|||||||", "|Иванов И.И.|дн.||4|4|400|92",
                               "|Иванов И.И.|дн.|||1|120|120", "|Петров П.П.|дн.|||1|22.5|16.25",
                               "|ИТОГО:|||||542.5|", "Окна|||||||", "|Иванов И.И.|дн.|||1|60|92",
                               "|Иванов И.И.|ноч.|||2|240|120", "|ИТОГО:|||||310|",
                               "ВСЕГО:||||||852.5|"}));
        // Twelve rows: the two heading rows and the ten above.
        EXPECT_EQ(sheet.rowCount(), 12);
        // The grand total's money is bold and stored as a number, not as text.
        EXPECT_TRUE(sheet.cell(ref(36, 12))->bold);
        EXPECT_TRUE(sheet.cell(ref(36, 12))->isNumber);
    }
    // The pay summary.
    {
        SpreadsheetWriter writer;
        int last = -1;
        const ExportResult result =
            exportPayrollSummary(*openPayrollSummary(*db_, 3, 2026), writer, 3, 2026,
                                 [&](int done, int) { last = done; });
        ASSERT_TRUE(result.errors.empty());
        // Progress last reports 5, one per worker line of the summary.
        EXPECT_EQ(last, 5);
        const Sheet sheet = readSheet(result.savedPath);
        QStringList got;
        for (int row = 1; row <= sheet.rowCount(); ++row) {
            QStringList cells;
            for (int c = 1; c <= 4; ++c) {
                const auto cell = sheet.cell(ref(c, row));
                cells << (cell ? cell->value : QString());
            }
            got << cells.join('|');
        }
        EXPECT_EQ(got,
                  (QStringList{"Март 2026|||", "Общая ЗП|Фамилия И.О.|Сумма (р.)|Сумма без РК (р.)",
                               "Мебель|||", "|Иванов И.И.|822.5|685.42", "|Иванов И.И.|120|100",
                               "|Петров П.П.|45|37.5", "|ИТОГО:|987.5|822.92", "Окна|||",
                               "|Иванов И.И.|300|250", "|Петров П.П.|10|8.33", "|ИТОГО:|310|258.33",
                               "ВСЕГО:||1297.5|1081.25"}));
    }
    // An empty month: the heading, an empty row 3, the group's and the grand total 0.
    for (bool byGroup : {true, false}) {
        // Month 5 has no entries in either export.
        SpreadsheetWriter writer;
        const ExportResult result =
            byGroup ? exportGroupTimesheet(
                          *openGroupTimesheet(*db_, GroupTimesheetKind::Household, 5, 2026), writer,
                          GroupTimesheetKind::Household, 5, 2026, {})
                    : exportPayrollSummary(*openPayrollSummary(*db_, 5, 2026), writer, 5, 2026, {});
        const Sheet sheet = readSheet(result.savedPath);
        // The money column is 36 in the group sheet and 3 in the summary.
        const int money = byGroup ? 36 : 3;
        EXPECT_FALSE(sheet.cell(ref(1, 3)).has_value());
        EXPECT_EQ(sheet.cell(ref(2, 4))->value, "ИТОГО:");
        EXPECT_EQ(sheet.cell(ref(money, 4))->value, "0");
        EXPECT_EQ(sheet.cell(ref(1, 5))->value, "ВСЕГО:");
        EXPECT_EQ(sheet.cell(ref(money, 5))->value, "0");
        // Row 3 holds no cell at all, so four rows remain.
        EXPECT_EQ(sheet.rowCount(), 4); // rows 1, 2, 4 and 5
    }
}

} // namespace
