#include "positions/hours_ledger.h"
#include "support/db_fixture.h"
#include "support/screen_helpers.h"
#include "support/xlsx_reader.h"
#include "timesheets/household_store.h"
#include "timesheets/month_timesheet_screen.h"

#include <QScrollBar>
#include <QTest>

using namespace sdelka;
using namespace sdelka::test;

namespace {

// The timesheets as first written: correlated sums per worker. The program's statements must
// give the same rows.
QString daySums() {
    QStringList sums;
    for (int d = 1; d <= 31; ++d)
        sums << QString("sum(h.d%1) as d%1").arg(d);
    return sums.join(", ");
}
const QString PieceworkAsWritten =
    "select p.s_caption fio, p.id,h.i_type, (select sum(s.time) from accounts_dep.smena s where "
    "s.data<:next and s.data>=:first and s.w_id=p.id) i_time, (select "
    "sum((s.kol_vo-s.brak)*s.cena)::numeric(10,2)from accounts_dep.smena s where s.data<:next and "
    "s.data>=:first and s.w_id=p.id) f_price, (select case when "
    "coalesce(sum(s.time),0)::numeric(10,2)=0 then 0 else "
    "coalesce(sum((s.kol_vo-s.brak)*s.cena)/sum(time),0)::numeric(10,2) end from "
    "accounts_dep.smena s where s.data<:next and s.data>=:first and s.w_id=p.id) average_price, "
    "%1 from  cmn_contractor.person p, accounts_dep.h_tabel h where h.year=:i_year and "
    "h.month=:i_month and h.w_id=p.id and i_type=0 group by p.id, p.s_caption, h.i_type order by "
    "fio";
const QString KindAsWritten =
    "select p.s_caption fio, p.id,h.i_type, case when h.i_night=0 then 'дн.' else 'ноч.' end as "
    "s_night, h.i_night, (select sum(f.cnt) from accounts_dep.fatigue f where f.d_date<:next and "
    "f.d_date>=:first and f.id_p=p.id and f.id_o=:kind and f.i_night=h.i_night) i_time, (select "
    "sum(f.cnt*f.price)::numeric(10,2) from accounts_dep.fatigue f where f.d_date<:next and "
    "f.d_date>=:first and f.id_p=p.id and f.id_o=:kind and f.i_night=h.i_night) f_price, (select "
    "case when coalesce(sum(f.cnt),0)::numeric(10,2)=0 then 0 else "
    "coalesce(sum((f.cnt*f.price))/sum(f.cnt),0)::numeric(10,2) end from accounts_dep.fatigue f "
    "where f.d_date<:next and f.d_date>=:first and f.id_p=p.id and f.id_o=:kind and "
    "f.i_night=h.i_night) average_price, %1 from  cmn_contractor.person p, accounts_dep.h_tabel h "
    "where h.year=:i_year and h.month=:i_month and h.w_id=p.id and i_type=:kind group by p.id, "
    "p.s_caption, h.i_type, h.i_night order by fio";
const QString GeneralAsWritten =
    "select p.s_caption fio, p.id, coalesce((select sum(s.time) from accounts_dep.smena s where "
    "s.data<:next and s.data>=:first and s.w_id=p.id),0)+coalesce((select sum(f.cnt) from "
    "accounts_dep.fatigue f where f.d_date<:next and f.d_date>=:first and f.id_p=p.id),0) "
    "i_time, coalesce((select sum((s.kol_vo-s.brak)*s.cena)::numeric(10,2)from accounts_dep.smena "
    "s where s.data<:next and s.data>=:first and s.w_id=p.id),0)+ coalesce((select "
    "sum(f.cnt*f.price)::numeric(10,2)from accounts_dep.fatigue f where f.d_date<:next and "
    "f.d_date>=:first and f.id_p=p.id),0) f_price, %1 from  cmn_contractor.person p, "
    "accounts_dep.h_tabel h where h.year=:i_year and h.month=:i_month and h.w_id=p.id group by "
    "p.id, p.s_caption order by fio";

constexpr TimesheetMode Modes[] = {TimesheetMode::Piecework, TimesheetMode::Household,
                                   TimesheetMode::AveragePiecework, TimesheetMode::General};

class MonthTimesheetTest : public DbTest {
protected:
    // March 2026. Ivanov: positions of 8 hours on Monday the 2nd and 4 hours on the 3rd (9 good
    // pieces at 2.5 each), household works 4 hours on the 2nd in group 50 at 100, at night 2
    // hours on the 3rd in group 51 at 120, average piecework 8 hours on the 4th at 50. Petrov:
    // 8 hours on the 5th that earned nothing. Positions of February and April around them.
    void SetUp() override {
        DbTest::SetUp();
        seedCatalog();
        exec("insert into cmn_classifier.item(id, id_level, s_code, s_caption, b_excluded) "
             "values (51, 2, '51', 'Окна', 0)");
        addPosition(1, 1, 1, "2026-03-02", "no", 8);
        addPosition(2, 1, 3, "2026-03-03", "no", 4);
        addPosition(3, 2, 1, "2026-03-05", "no", 8);
        exec("update accounts_dep.smena set cena = 0 where id = 3");
        addPosition(4, 1, 1, "2026-02-28", "no", 5);
        addPosition(5, 1, 1, "2026-04-01", "no", 6);
        HoursLedger ledger(*dm_);
        for (int month : {2, 3, 4})
            ledger.rebuildMonth(month, 2026);
        HouseholdStore store(*dm_);
        store.insert({{1, 7777, 0, 50}, QDate(2026, 3, 2), 4, *Money::parse(u"100"), false});
        store.insert({{1, 7777, 1, 51}, QDate(2026, 3, 3), 2, *Money::parse(u"120"), false});
        store.insert({{1, 7778, 0, 50}, QDate(2026, 3, 4), 8, *Money::parse(u"50"), false});
    }

    // A timesheet's rows: name, night kind, hours, money, rate and the days with hours.
    static QStringList shown(DataSet& set) {
        QStringList out;
        const bool night = set.fieldIndex("s_night") >= 0;
        const bool rate = set.fieldIndex("average_price") >= 0;
        for (int r = 0; r < set.recordCount(); ++r) {
            QString line = set.value(r, "fio").toString();
            if (night)
                line += " " + set.value(r, "s_night").toString();
            line +=
                " " + set.value(r, "i_time").toString() + "h " + set.value(r, "f_price").toString();
            if (rate)
                line += " " + set.value(r, "average_price").toString() + "/h";
            line += ":";
            for (int d = 1; d <= 31; ++d) {
                const QVariant v = set.value(r, QString("d%1").arg(d));
                if (!v.isNull())
                    line += QString(" %1=%2").arg(d).arg(v.toInt());
            }
            out << line;
        }
        out.sort();
        return out;
    }
    QStringList timesheet(TimesheetMode mode, int month, int year, const QString& sql = {}) {
        DataSet set(*db_, "TabelSet", sql.isEmpty() ? timesheetStatement(mode) : sql);
        bindMonth(set, mode, month, year);
        set.open();
        return shown(set);
    }
    // The columns a timesheet's statement gives, in their order.
    QStringList fields(TimesheetMode mode, const QString& sql) {
        DataSet set(*db_, "TabelSet", sql);
        bindMonth(set, mode, 3, 2026);
        set.open();
        return set.fieldNames();
    }
};

TEST_F(MonthTimesheetTest, EachModeSumsItsOwnRowsOfTheMonthAsTheStatementsAsWritten) {
    const std::map<TimesheetMode, QStringList> expected = {
        {TimesheetMode::Piecework,
         {"Иванов И.И. 12h 45.00 3.75/h: 2=8 3=4", "Петров П.П. 8h 0.00 0.00/h: 5=8"}},
        {TimesheetMode::Household,
         {"Иванов И.И. дн. 4h 400.00 100.00/h: 2=4", "Иванов И.И. ноч. 2h 240.00 120.00/h: 3=2"}},
        {TimesheetMode::AveragePiecework, {"Иванов И.И. дн. 8h 400.00 50.00/h: 4=8"}},
        {TimesheetMode::General,
         {"Иванов И.И. 26h 1085.00: 2=12 3=6 4=8", "Петров П.П. 8h 0.00: 5=8"}},
    };
    const std::map<TimesheetMode, QString> asWritten = {
        {TimesheetMode::Piecework, PieceworkAsWritten},
        {TimesheetMode::Household, KindAsWritten},
        {TimesheetMode::AveragePiecework, KindAsWritten},
        {TimesheetMode::General, GeneralAsWritten}};
    for (TimesheetMode mode : Modes) {
        EXPECT_EQ(timesheet(mode, 3, 2026), expected.at(mode)) << int(mode);
        EXPECT_EQ(timesheet(mode, 3, 2026, asWritten.at(mode).arg(daySums())), expected.at(mode))
            << int(mode);
        EXPECT_EQ(fields(mode, timesheetStatement(mode)),
                  fields(mode, asWritten.at(mode).arg(daySums())))
            << int(mode);
    }
    // A month without anything lists nobody; its totals are 0.
    for (TimesheetMode mode : Modes)
        EXPECT_EQ(timesheet(mode, 5, 2026), QStringList{}) << int(mode);
    const MonthTotals march = readMonthTotals(*dm_, 3, 2026);
    EXPECT_EQ(march.piecework.toDatabase(), "45.00");
    EXPECT_EQ(march.household.toDatabase(), "640.00");
    EXPECT_EQ(march.averagePiecework.toDatabase(), "400.00");
    EXPECT_EQ(march.all.toDatabase(), "1085.00");
    // Positions without entries still give the month's whole total.
    const MonthTotals february = readMonthTotals(*dm_, 2, 2026);
    EXPECT_EQ(february.piecework.toDatabase(), "22.50");
    EXPECT_EQ(february.all.toDatabase(), "22.50");
}

TEST_F(MonthTimesheetTest, DecemberEndsWithTheThirtyFirst) {
    addPosition(6, 2, 1, "2026-12-31", "no", 3);
    addPosition(7, 2, 1, "2027-01-01", "no", 5);
    HoursLedger(*dm_).rebuildMonth(12, 2026);
    EXPECT_EQ(timesheet(TimesheetMode::Piecework, 12, 2026),
              QStringList{"Петров П.П. 3h 22.50 7.50/h: 31=3"});
    EXPECT_EQ(readMonthTotals(*dm_, 12, 2026).all.toDatabase(), "22.50");
}

// The screen: the month boxes, the day columns of the month with its weekends, the totals and
// the rebuild.
TEST_F(MonthTimesheetTest, TheScreenShowsTheChosenMonthWithItsDayColumnsAndTotals) {
    MessageLog log;
    TForm27 screen(*dm_);
    screen.prepare(TimesheetMode::Piecework, QDate(2026, 3, 15));
    EXPECT_EQ(screen.windowTitle(), "Табель сделка (27)");
    EXPECT_EQ(screen.cb_year->currentText(), "2026");
    // The years of the ledger and the current one.
    EXPECT_GE(screen.cb_year->findData(QDate::currentDate().year()), 0);
    EXPECT_EQ(screen.DBGrid->model()->rowCount(), 2);
    // In the user's format, as every sum on screen.
    EXPECT_EQ(screen.price->text(), "45.00");
    EXPECT_EQ(screen.all_price->text(), Money::fromInt(1085).toString(QLocale()));

    DataSetModel* model = screen.DBGrid->dataModel();
    // The month's money at the right of its column; the hours and the hourly rate centred.
    for (const auto& [column, alignment] : {std::pair{33, Qt::AlignRight | Qt::AlignVCenter},
                                            {34, Qt::AlignCenter},
                                            {35, Qt::AlignCenter}})
        EXPECT_EQ(
            model->data(model->index(0, column), Qt::TextAlignmentRole).value<Qt::Alignment>(),
            alignment)
            << column;
    const auto dayColumn = [](int day) { return day + 1; };
    const auto titleColour = [model](int column) {
        return model->headerData(column, Qt::Horizontal, Qt::ForegroundRole).value<QColor>();
    };
    struct MonthCase {
        int month;
        int days;
        int firstWeekend; // the first Saturday or Sunday
    };
    // February 2026 begins on a Sunday; March on a Sunday too; May on a Friday.
    for (const MonthCase& c : {MonthCase{2, 28, 1}, MonthCase{5, 31, 2}, MonthCase{3, 31, 1}}) {
        screen.ComboBox1->setCurrentIndex(c.month - 1);
        screen.selectMonth();
        for (int d = 1; d <= 31; ++d)
            EXPECT_EQ(screen.DBGrid->isColumnHidden(dayColumn(d)), d > c.days) << c.month << d;
        EXPECT_EQ(screen.DBGrid->columnWidth(0), 238 + 20 * (31 - c.days)) << c.month;
        EXPECT_EQ(titleColour(dayColumn(c.firstWeekend)), QColor(255, 0, 0)) << c.month;
        EXPECT_FALSE(titleColour(dayColumn(c.firstWeekend + 2)).isValid()) << c.month;
        if (c.days < 31) {
            EXPECT_EQ(titleColour(dayColumn(31)), QColor(192, 192, 192));
        }
    }
    // May is empty: the totals say 0.
    screen.ComboBox1->setCurrentIndex(4);
    screen.selectMonth();
    for (QLabel* total : {screen.price, screen.price7, screen.price8, screen.all_price})
        EXPECT_EQ(total->text(), "0.00");
    EXPECT_FALSE(screen.PayStatementButton->isEnabled());

    // The general timesheet has neither the night nor the rate column.
    screen.prepare(TimesheetMode::General, QDate(2026, 3, 1));
    EXPECT_EQ(screen.DBGrid->columnWidth(0), 304);
    EXPECT_TRUE(screen.DBGrid->isColumnHidden(1));
    EXPECT_TRUE(screen.DBGrid->isColumnHidden(35));
    screen.prepare(TimesheetMode::Household, QDate(2026, 3, 1));
    EXPECT_FALSE(screen.DBGrid->isColumnHidden(1));
    EXPECT_FALSE(screen.DBGrid->isColumnHidden(35));

    // A rebuild after the ledger lost a household day brings it back and leaves the rest.
    exec("update accounts_dep.h_tabel set d2 = null where smena = 0 and i_type = 7777");
    exec("update accounts_dep.h_tabel set d2 = 99 where smena = 1");
    screen.Button3->click();
    // The household rows of March: Ivanov's by day, at night and of average piecework.
    ASSERT_EQ(log.boxes().size(), 1u);
    EXPECT_EQ(log.boxes()[0].kind, MessageKind::Information);
    EXPECT_EQ(log.last(), "Табель за Март 2026 перестроен: 3 строки.");
    EXPECT_FALSE(screen.PB->isVisible());
    EXPECT_EQ(shown(*screen.TabelSet), (QStringList{"Иванов И.И. дн. 4h 400.00 100.00/h: 2=4",
                                                    "Иванов И.И. ноч. 2h 240.00 120.00/h: 3=2"}));
    EXPECT_EQ(scalar("select d2 from accounts_dep.h_tabel where smena = 1 and w_id = 1"), 99);

    // "Расчетный листок" and a double click open the current line's worker's statement.
    std::vector<std::tuple<int, int, int>> opened;
    screen.openPayStatement = [&opened](int worker, int month, int year) {
        opened.emplace_back(worker, month, year);
    };
    screen.prepare(TimesheetMode::Piecework, QDate(2026, 3, 1));
    ASSERT_TRUE(screen.PayStatementButton->isEnabled());
    screen.DBGrid->setCurrentIndex(screen.DBGrid->model()->index(1, 2));
    screen.PayStatementButton->click();
    screen.DBGrid->setCurrentIndex(screen.DBGrid->model()->index(0, 2));
    Q_EMIT screen.DBGrid->doubleClicked(screen.DBGrid->model()->index(0, 2));
    const int second = screen.TabelSet->value(1, "id").toInt();
    const int first = screen.TabelSet->value(0, "id").toInt();
    EXPECT_NE(first, second);
    EXPECT_EQ(opened,
              (std::vector<std::tuple<int, int, int>>{{second, 3, 2026}, {first, 3, 2026}}));
}

// On a laptop's screen every sum reads whole: six-figure money, the hours and the hourly rate
// are as wide as their values, the names stay in place when the grid scrolls right, and the
// window can be resized and opens again at the size the user left it.
TEST_F(MonthTimesheetTest, EverySumReadsWholeAndTheNamesStayInView) {
    exec("update accounts_dep.smena set kol_vo = 42576, cena = 2.5 where id = 1");
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    {
        TForm27 screen(*dm_);
        screen.resize(900, 600);
        screen.prepare(TimesheetMode::General, QDate(2026, 3, 15));
        screen.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
        DataGrid* grid = screen.DBGrid;
        QFont bold = grid->font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        for (int column : {33, 34}) {
            for (int r = 0; r < grid->model()->rowCount(); ++r) {
                const QString text = grid->model()->index(r, column).data().toString();
                EXPECT_GE(grid->columnWidth(column), metrics.horizontalAdvance(text))
                    << text.toStdString();
            }
        }
        // Ivanov earned over a hundred thousand: "1xx xxx,xx".
        EXPECT_EQ(grid->model()->index(0, 33).data().toString().section(',', 0, 0).size(), 7);
        // Scrolled to the far right, the names are still where they were.
        grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
        ASSERT_GT(grid->horizontalScrollBar()->maximum(), 0);
        QTableView* frozen = grid->frozenView();
        ASSERT_NE(frozen, nullptr);
        EXPECT_TRUE(frozen->isVisible());
        EXPECT_EQ(frozen->indexAt(QPoint(5, 5)).column(), 0);
        EXPECT_EQ(frozen->indexAt(QPoint(5, 5)).data().toString(), "Иванов И.И.");
        EXPECT_EQ(frozen->width(), grid->columnWidth(0));
        EXPECT_TRUE(screen.windowFlags() & Qt::WindowMaximizeButtonHint);
        screen.resize(1000, 520);
        screen.hide();
    }
    TForm27 again(*dm_);
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    EXPECT_EQ(again.size(), QSize(1000, 520));
    QLocale::setDefault(QLocale::c());
}

TEST_F(MonthTimesheetTest, TheSpreadsheetHoldsTheHeadingThirtyOneDaysAndTheModesColumns) {
    for (TimesheetMode mode :
         {TimesheetMode::Piecework, TimesheetMode::Household, TimesheetMode::General}) {
        SpreadsheetWriter writer;
        std::vector<std::pair<int, int>> progress;
        const ExportResult result = exportTimesheet(*openTimesheet(*db_, mode, 3, 2026), writer,
                                                    mode, 3, 2026, [&](int done, int total) {
                                                        progress.push_back({done, total});
                                                    });
        ASSERT_TRUE(result.started) << int(mode);
        ASSERT_TRUE(result.errors.empty()) << result.errors.front().text.toStdString();
        // Named for the timesheet and its month.
        const std::map<TimesheetMode, QString> names = {
            {TimesheetMode::Piecework, "Табель сделка 03.2026"},
            {TimesheetMode::Household, "Табель хоз. работы 03.2026"},
            {TimesheetMode::General, "Общий табель 03.2026"}};
        EXPECT_TRUE(exportedAs(result.savedPath, names.at(mode), ".xlsx"))
            << result.savedPath.toStdString();
        const Sheet sheet = readSheet(result.savedPath);
        const auto text = [&sheet](int column, int row) {
            const auto cell = sheet.cell(ref(column, row));
            return cell ? cell->value : QString();
        };
        EXPECT_EQ(text(1, 1), "Март 2026");
        EXPECT_TRUE(sheet.cell("A1")->bold);
        EXPECT_EQ(text(1, 2), "Фамилия И.О.");
        for (int d = 1; d <= 31; ++d) {
            ASSERT_TRUE(sheet.cell(ref(d + 2, 2)).has_value());
            EXPECT_TRUE(sheet.cell(ref(d + 2, 2))->isNumber);
            EXPECT_EQ(text(d + 2, 2), QString::number(d));
        }
        EXPECT_EQ(text(34, 2), "Итого (ч.)");
        EXPECT_EQ(text(35, 2), "Итого (р.)");
        const bool rate = mode != TimesheetMode::General;
        EXPECT_EQ(text(36, 2), rate ? "Час (р.)" : "") << int(mode);
        const int rows = 2;
        EXPECT_EQ(sheet.rowCount(), 2 + rows) << int(mode);
        EXPECT_EQ(progress.front(), std::make_pair(0, rows));
        EXPECT_EQ(progress.back(), std::make_pair(rows, rows));
        // Ivanov's line, the first (his day work before his night work); nothing in column 2
        // but the household kind.
        EXPECT_EQ(text(1, 3), "Иванов И.И.");
        EXPECT_EQ(text(2, 3), mode == TimesheetMode::Household ? "дн." : "") << int(mode);
        const std::map<TimesheetMode, QStringList> totals = {
            {TimesheetMode::Piecework, {"12", "45", "3.75"}},
            {TimesheetMode::Household, {"4", "400", "100"}},
            {TimesheetMode::General, {"26", "1085", ""}}};
        EXPECT_EQ((QStringList{text(34, 3), text(35, 3), text(36, 3)}), totals.at(mode))
            << int(mode);
        EXPECT_EQ(text(4, 3), mode == TimesheetMode::General     ? "12"
                              : mode == TimesheetMode::Household ? "4"
                                                                 : "8");
        EXPECT_EQ(text(3, 3), "");
    }
}

} // namespace
