#include "positions/hours_ledger.h"
#include "register/register_screen.h"
#include "support/db_fixture.h"
#include "support/screen_helpers.h"
#include "support/xlsx_reader.h"
#include "timesheets/shift_timesheet.h"
#include "timesheets/shift_timesheet_screen.h"
#include "widgets/busy_scope.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace sdelka;
using namespace sdelka::test;

namespace {

const QColor Red(255, 0, 0);
const QColor Silver(192, 192, 192);
const QColor Green(192, 220, 192);

// The day cell rule, case by case: the column's kind and the hours against the look.
TEST(ShiftTimesheetRules, EachDayCellIsDrawnByItsColumnAndHours) {
    struct Case {
        DayColumn column;
        int hours;
        DayCellLook look;
    };
    const Case cases[] = {
        {DayColumn::Workday, 0, {Silver, {}, false, false}},
        {DayColumn::Workday, 7, {{}, {}, false, false}},
        {DayColumn::Workday, 8, {{}, {}, true, false}},
        {DayColumn::Workday, 9, {{}, Green, true, false}},
        {DayColumn::Weekend, 0, {Red, {}, false, false}},
        {DayColumn::Weekend, 8, {Red, {}, true, false}},
        {DayColumn::Weekend, 9, {Red, Green, true, false}},
        {DayColumn::PastMonthEnd, 0, {{}, {}, false, true}},
        {DayColumn::PastMonthEnd, 9, {{}, {}, false, true}},
    };
    for (const Case& c : cases) {
        const DayCellLook look = dayCellLook(c.column, c.hours);
        EXPECT_EQ(look, c.look) << int(c.column) << " " << c.hours << ": text "
                                << look.text.value_or(QColor()).name().toStdString() << " fill "
                                << look.fill.value_or(QColor()).name().toStdString() << " bold "
                                << look.bold << " blank " << look.blank;
    }
}

TEST(ShiftTimesheetRules, DayColumnsFollowTheCalendarOfTheMonth) {
    struct Case {
        int day, month, year;
        DayColumn column;
        std::optional<QColor> title;
    };
    const Case cases[] = {
        {1, 3, 2026, DayColumn::Weekend, Red}, // a Sunday
        {2, 3, 2026, DayColumn::Workday, {}},  // a Monday
        {31, 3, 2026, DayColumn::Workday, {}}, // a Tuesday, the month's last day
        {31, 4, 2026, DayColumn::PastMonthEnd, Silver},
        {29, 2, 2026, DayColumn::PastMonthEnd, Silver},
        {29, 2, 2024, DayColumn::Workday, {}},   // a leap year's Thursday
        {31, 12, 2028, DayColumn::Weekend, Red}, // a Sunday
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dayColumnOf(c.day, c.month, c.year), c.column)
            << c.day << "." << c.month << "." << c.year;
        EXPECT_EQ(dayTitleColour(c.column), c.title) << int(c.column);
    }
}

class ShiftTimesheetTest : public DbTest {
protected:
    // April 2026, 30 days from a Wednesday. Ivanov in shift 1: 8 hours on the 1st, 5 and 4 on
    // the 2nd, 7 on the 3rd and 8 on Saturday the 4th; in shift 3: 6 on the 30th. Petrov: 8 in
    // shift 2 on the 6th and 10 in shift 3 on the 7th. Ivanov also has a household row of the
    // month (4 hours on the 1st, 3 on the 15th), which is no shift's.
    void SetUp() override {
        DbTest::SetUp();
        exportDir.emplace();
        seedCatalog();
        addPosition(1, 1, 1, "2026-04-01", "no", 8);
        addPosition(2, 1, 1, "2026-04-02", "no", 5);
        addPosition(3, 1, 1, "2026-04-02", "no", 4);
        addPosition(4, 1, 1, "2026-04-03", "no", 7);
        addPosition(5, 1, 1, "2026-04-04", "no", 8);
        addPosition(6, 2, 2, "2026-04-06", "no", 8);
        addPosition(7, 2, 3, "2026-04-07", "no", 10);
        addPosition(8, 1, 3, "2026-04-30", "no", 6);
        HoursLedger(*dm_).rebuildMonth(4, 2026);
        exec("insert into accounts_dep.h_tabel(w_id, month, year, smena, i_type, i_night, id_nom, "
             "d1, d15) values (1, 4, 2026, 0, 7777, 0, 50, 4, 3)");
    }

    // A grid's lines as it shows them: the name, the days with hours and the total.
    static QStringList shown(const DataGrid* grid) {
        const QAbstractItemModel* model = grid->model();
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r) {
            QString line = model->index(r, 0).data().toString() + ":";
            for (int d = 1; d <= 31; ++d) {
                const QString hours = model->index(r, d).data().toString();
                if (!hours.isEmpty())
                    line += QString(" %1=%2").arg(d).arg(hours);
            }
            out << line + " = " + model->index(r, 32).data().toString();
        }
        return out;
    }
    // The ledger as it stands, without the row ids a rebuild hands out afresh.
    QStringList ledger() {
        QStringList days;
        for (int d = 1; d <= 31; ++d)
            days << QString("d%1").arg(d);
        return rows("select w_id, month, year, smena, i_type, i_night, id_nom, " + days.join(", ") +
                    " from accounts_dep.h_tabel order by w_id, year, month, smena, i_type");
    }

    std::optional<QTemporaryDir> exportDir;
};

TEST_F(ShiftTimesheetTest, ThePagesShowTheirShiftsWithTheMonthsDaysDrawnByTheirHours) {
    TForm19 screen(*dm_);
    screen.prepare(QDate(2026, 4, 20));
    EXPECT_EQ(screen.windowTitle(), "Табель по времени");
    ASSERT_EQ(screen.PageControl1->count(), 3);
    for (int page = 0; page < 3; ++page)
        EXPECT_EQ(screen.PageControl1->tabText(page), QString("Смена №%1").arg(page + 1));
    EXPECT_EQ(screen.ComboBox1->currentText(), "Апрель");
    EXPECT_EQ(screen.ComboBox2->currentData().toInt(), 2026);
    EXPECT_FALSE(screen.Button6->isEnabled()); // until the printed sheet is attached
    EXPECT_EQ(screen.Button6->text(), "Печать");

    const QStringList expected[] = {
        {"Иванов И.И.: 1=8 2=9 3=7 4=8 = 32"},
        {"Петров П.П.: 6=8 = 8"},
        {"Иванов И.И.: 30=6 = 6", "Петров П.П.: 7=10 = 10"},
    };
    for (int shift = 0; shift < 3; ++shift) {
        const DataGrid* grid = screen.grids()[shift];
        EXPECT_EQ(shown(grid), expected[shift]) << shift + 1;
        // The name, 31 days, the total; the 31st of April stays on screen.
        ASSERT_EQ(grid->model()->columnCount(), 33);
        for (int column = 0; column < 33; ++column) {
            EXPECT_FALSE(grid->isColumnHidden(column)) << column;
            // The total is as wide as its title "Итого" at least.
            if (column == 32)
                EXPECT_GE(grid->columnWidth(column), 47);
            else
                EXPECT_EQ(grid->columnWidth(column), column == 0 ? 208 : 20) << column;
        }
        const QAbstractItemModel* model = grid->model();
        EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "Фамилия И. О.");
        EXPECT_EQ(model->headerData(17, Qt::Horizontal).toString(), "17");
        EXPECT_EQ(model->headerData(32, Qt::Horizontal).toString(), "Итого");
        EXPECT_TRUE(model->headerData(5, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    }

    // Ivanov's cells on page 1, through the grid's own drawing roles.
    const DataGrid* grid = screen.DBGrid1;
    const QAbstractItemModel* model = grid->model();
    const auto text = [model](int column) {
        return model->index(0, column).data(Qt::ForegroundRole).value<QColor>();
    };
    const auto fill = [model](int column) {
        return model->index(0, column).data(Qt::BackgroundRole).value<QColor>();
    };
    const auto bold = [model](int column) {
        return model->index(0, column).data(Qt::FontRole).value<QFont>().bold();
    };
    const auto title = [model](int column) {
        return model->headerData(column, Qt::Horizontal, Qt::ForegroundRole).value<QColor>();
    };
    EXPECT_FALSE(text(1).isValid()); // 8 hours on a Wednesday
    EXPECT_TRUE(bold(1));
    EXPECT_EQ(fill(2), Green); // 9 hours
    EXPECT_TRUE(bold(2));
    EXPECT_FALSE(bold(3)); // 7 hours
    EXPECT_FALSE(fill(3).isValid());
    EXPECT_EQ(text(4), Red); // 8 hours on Saturday
    EXPECT_TRUE(bold(4));
    EXPECT_EQ(text(5), Red); // Sunday, no hours
    EXPECT_EQ(text(6), Silver);
    EXPECT_EQ(title(4), Red);
    EXPECT_FALSE(title(6).isValid());
    // The 31st of April: a silver title over cells in the grid's background colour.
    EXPECT_EQ(title(31), Silver);
    EXPECT_EQ(text(31), grid->palette().color(QPalette::Base));
    EXPECT_EQ(fill(32), QColor(225, 228, 255));
    EXPECT_TRUE(bold(32));

    // Choosing March: its 31st is a day again, its 1st a Sunday, and nobody worked in it.
    screen.ComboBox1->setCurrentIndex(2);
    Q_EMIT screen.ComboBox1->activated(2);
    for (DataSet* set : screen.ledgers())
        EXPECT_EQ(set->param("mnth").toInt(), 3);
    EXPECT_EQ(screen.DBGrid2->model()->rowCount(), 0);
    EXPECT_FALSE(title(31).isValid());
    EXPECT_EQ(title(1), Red);
    screen.ComboBox1->setCurrentIndex(3);
    Q_EMIT screen.ComboBox1->activated(3);
    EXPECT_EQ(shown(screen.DBGrid2), expected[1]);

    // "Обновить" reads the ledger again for the month shown.
    exec("update accounts_dep.h_tabel set d6 = 5 where smena = 2");
    EXPECT_EQ(shown(screen.DBGrid2), expected[1]);
    screen.Button5->click();
    EXPECT_EQ(shown(screen.DBGrid2), QStringList{"Петров П.П.: 6=5 = 5"});
}

// "Печать": the month sheet of every ledger row of the chosen month, titled with the month.
TEST_F(ShiftTimesheetTest, PrintingGivesTheMonthSheetOfAllLedgerRows) {
    DesktopLog desktop;
    TForm19 screen(*dm_);
    TForm15 sheet(*db_);
    screen.attachMonthSheet(sheet);
    screen.prepare(QDate(2026, 4, 20));
    ASSERT_TRUE(screen.Button6->isEnabled());
    screen.Button6->click();
    EXPECT_EQ(desktop.previews(), QStringList{"Апрель 2026 г."});
    ASSERT_EQ(desktop.saved().size(), 1);
    const QString pdf = desktop.saved().front();
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    QStringList lines;
    for (const QString& line : QString::fromUtf8(text.readAllStandardOutput()).split('\n'))
        if (!line.simplified().isEmpty())
            lines << line.simplified();
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("Апрель 2026 г. 1 2 3")) << lines[0].toStdString();
    // Ivanov's shifts and his household row, then Petrov's two shifts.
    EXPECT_EQ(lines[1], "Иванов И.И. 12 9 7 8 3 6 45");
    EXPECT_EQ(lines[2], "Петров П.П. 8 10 18");
}

TEST_F(ShiftTimesheetTest, DecemberRunsToTheFirstOfJanuary) {
    addPosition(10, 2, 1, "2026-12-31", "no", 3);
    addPosition(11, 2, 1, "2027-01-01", "no", 5);
    HoursLedger(*dm_).rebuildMonth(12, 2026);
    HoursLedger(*dm_).rebuildMonth(1, 2027);
    TForm19 screen(*dm_);
    screen.prepare(QDate(2026, 12, 1));
    for (DataSet* set : screen.ledgers()) {
        EXPECT_EQ(set->param("mnth").toInt(), 12);
        EXPECT_EQ(set->param("yea").toInt(), 2026);
        EXPECT_EQ(set->param("date1"), QVariant(QDate(2026, 12, 1)));
        EXPECT_EQ(set->param("date2"), QVariant(QDate(2027, 1, 1)));
    }
    EXPECT_EQ(shown(screen.DBGrid1), QStringList{"Петров П.П.: 31=3 = 3"});
    // The next year is in the box since the ledger has it.
    const int next = screen.ComboBox2->findData(2027);
    ASSERT_GE(next, 0);
    screen.ComboBox1->setCurrentIndex(0);
    screen.ComboBox2->setCurrentIndex(next);
    Q_EMIT screen.ComboBox2->activated(next);
    EXPECT_EQ(shown(screen.DBGrid1), QStringList{"Петров П.П.: 1=5 = 5"});
}

TEST_F(ShiftTimesheetTest, ARebuildRestoresTheShiftsAndLeavesTheHouseholdRows) {
    const QStringList rebuilt = ledger();
    const QVariant householdId = scalar("select id from accounts_dep.h_tabel where smena = 0");
    // The ledger strays from the positions: a wrong day, a lost row, a row of nobody's work.
    exec("update accounts_dep.h_tabel set d1 = 99 where smena = 1;"
         "delete from accounts_dep.h_tabel where smena = 3 and w_id = 2;"
         "insert into accounts_dep.h_tabel(w_id, month, year, smena, d9) values (2, 4, 2026, 1, "
         "4)");
    ASSERT_NE(ledger(), rebuilt);

    MessageLog log;
    TForm19 screen(*dm_);
    screen.prepare(QDate(2026, 4, 1));
    screen.show();
    struct Step {
        int value, maximum;
        bool visible;
    };
    std::vector<Step> steps;
    QObject::connect(screen.PB, &QProgressBar::valueChanged, [&](int value) {
        steps.push_back({value, screen.PB->maximum(), screen.PB->isVisible()});
    });
    for (int round = 1; round <= 2; ++round) {
        steps.clear();
        log.clear();
        screen.Button1->click();
        // Said when done, with the rows written: Ivanov's shifts 1 and 3, Petrov's 2 and 3.
        EXPECT_EQ(log.last(), "Табель за Апрель 2026 перестроен: 4 строки.");
        EXPECT_EQ(log.boxes().size(), 1u);
        EXPECT_EQ(ledger(), rebuilt) << round;
        EXPECT_TRUE(ledgerFaults().isEmpty()) << ledgerFaults().join('\n').toStdString();
        EXPECT_EQ(scalar("select id from accounts_dep.h_tabel where smena = 0"), householdId);
        // The bar went from the 1st to the 30th of April and is gone again.
        ASSERT_FALSE(steps.empty()) << round;
        EXPECT_EQ(steps.back().value, 30);
        for (const Step& step : steps) {
            EXPECT_EQ(step.maximum, 30);
            EXPECT_TRUE(step.visible);
            EXPECT_TRUE(step.value == 1 || step.value == 30) << step.value;
        }
        EXPECT_FALSE(screen.PB->isVisible());
        EXPECT_EQ(shown(screen.DBGrid1), QStringList{"Иванов И.И.: 1=8 2=9 3=7 4=8 = 32"});
        EXPECT_EQ(screen.DBGrid3->model()->rowCount(), 2);
    }
}

// While "Перестроить" runs inside its transaction, the screen takes no second click (neither
// another rebuild nor "Обновить"), the cursor waits, and the register's version check waits
// until the rebuild has ended.
TEST_F(ShiftTimesheetTest, ARunningRebuildTakesNoSecondClickAndTheVersionCheckWaits) {
    MessageLog log;
    TForm19 screen(*dm_);
    screen.prepare(QDate(2026, 4, 1));
    screen.show();
    int rebuilds = 0, checks = 0, checksDuring = -1;
    bool enabledDuring = true, waitCursor = false;
    QObject::connect(screen.PB, &QProgressBar::valueChanged, [&](int day) {
        if (day != 30)
            return;
        ++rebuilds;
        enabledDuring = screen.isEnabled() && screen.Button1->isEnabled();
        waitCursor = QApplication::overrideCursor() &&
                     QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        QTest::mouseClick(screen.Button1, Qt::LeftButton);
        QTest::mouseClick(screen.Button5, Qt::LeftButton);
        BusyScope::whenIdle([&] { ++checks; });
        checksDuring = checks;
    });
    screen.Button1->click();
    EXPECT_FALSE(enabledDuring);
    EXPECT_TRUE(waitCursor);
    EXPECT_EQ(checksDuring, 0);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return checks == 1; }, 2000));
    EXPECT_TRUE(screen.isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(log.boxes().size(), 1u); // the rebuild's own "done"
    EXPECT_TRUE(ledgerFaults().isEmpty());
}

TEST_F(ShiftTimesheetTest, TheSpreadsheetHoldsEachWorkersDaysAndTheirSum) {
    SpreadsheetWriter writer;
    writer.setTarget({exportDir->path(), {}, false});
    std::vector<std::pair<int, int>> progress;
    const ExportResult result =
        exportShiftTimesheet(*db_, writer, 4, 2026, [&](int done, int total) {
            progress.push_back({done, total});
        });
    ASSERT_TRUE(result.started);
    ASSERT_TRUE(result.errors.empty()) << result.errors.front().text.toStdString();
    const Sheet sheet = readSheet(result.savedPath);
    const auto cell = [&sheet](int column, int row) { return sheet.cell(ref(column, row)); };

    EXPECT_EQ(cell(1, 1)->value, "Апрель 2026");
    EXPECT_EQ(cell(1, 2)->value, "Фамилия И.О.");
    EXPECT_EQ(cell(33, 2)->value, "Итого");
    for (int column : {1, 33}) {
        EXPECT_TRUE(cell(column, 2)->bold && cell(column, 2)->textFormat) << column;
    }
    EXPECT_TRUE(cell(1, 1)->bold && cell(1, 1)->textFormat);
    for (int d = 1; d <= 31; ++d) {
        ASSERT_TRUE(cell(d + 1, 2).has_value()) << d;
        EXPECT_TRUE(cell(d + 1, 2)->isNumber && cell(d + 1, 2)->bold) << d;
        EXPECT_EQ(cell(d + 1, 2)->value, QString::number(d));
    }

    // One line per worker with the month's hours of all his ledger rows, day by day; the
    // total is the sum of the days, a day without hours left empty.
    const std::map<QString, int> workers = {{"Иванов И.И.", 1}, {"Петров П.П.", 2}};
    ASSERT_EQ(sheet.rowCount(), 2 + int(workers.size()));
    EXPECT_EQ(progress.front(), std::make_pair(0, 2));
    EXPECT_EQ(progress.back(), std::make_pair(2, 2));
    QStringList sums;
    for (int d = 1; d <= 31; ++d)
        sums << QString("coalesce(sum(d%1)::text, '')").arg(d);
    for (int row = 3; row <= 4; ++row) {
        const QString name = cell(1, row)->value;
        ASSERT_TRUE(workers.count(name)) << name.toStdString();
        EXPECT_TRUE(cell(1, row)->textFormat);
        EXPECT_FALSE(cell(1, row)->bold);
        QStringList days;
        double total = 0;
        for (int d = 1; d <= 31; ++d) {
            const auto day = cell(d + 1, row);
            days << (day ? day->value : QString());
            if (day) {
                EXPECT_TRUE(day->isNumber);
                total += day->value.toDouble();
            }
        }
        EXPECT_EQ(days.join('|'),
                  rows(QString("select %1 from accounts_dep.h_tabel where w_id = %2 and month = 4 "
                               "and year = 2026")
                           .arg(sums.join(", "))
                           .arg(workers.at(name)))
                      .value(0))
            << name.toStdString();
        ASSERT_TRUE(cell(33, row).has_value());
        EXPECT_TRUE(cell(33, row)->isNumber);
        EXPECT_GT(total, 0);
        EXPECT_DOUBLE_EQ(cell(33, row)->value.toDouble(), total) << name.toStdString();
    }

    // The screen writes the same and counts the lines on its button, which reads "Excel" again
    // when the screen is shown.
    MessageLog log;
    TForm19 screen(*dm_);
    screen.writer().setTarget({exportDir->path(), {}, false});
    screen.prepare(QDate(2026, 4, 1));
    screen.Button2->click();
    EXPECT_TRUE(log.empty()) << log.last().toStdString();
    EXPECT_EQ(screen.Button2->text(), "Excel (2 из 2)");
    screen.show();
    EXPECT_EQ(screen.Button2->text(), "Excel");

    // A workbook that cannot be started stops the export before its first line.
    const QString blocked = exportDir->filePath("файл");
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    screen.writer().setTarget({blocked, {}, true});
    screen.Button2->click();
    ASSERT_EQ(log.boxes().size(), 1u);
    EXPECT_EQ(log.boxes().front().kind, MessageKind::Error);
    EXPECT_EQ(screen.Button2->text(), "Excel");
}

// Opened from the register: its date's month and year, even a year the ledger does not have.
TEST_F(ShiftTimesheetTest, TheRegisterOpensTheMonthOfItsDate) {
    exec("delete from accounts_dep.h_tabel");
    dm_->setShiftParams(QVariant(), "ta");
    TForm19 screen(*dm_);
    TForm1 reg(*dm_);
    RegisterScreens screens;
    screens.shiftTimesheet = &screen;
    reg.attach(screens);
    ASSERT_TRUE(reg.N13->isEnabled());

    const int thisYear = QDate::currentDate().year();
    // Closed with Esc, then with "Выход".
    for (bool escape : {true, false}) {
        reg.DateT->setDate(QDate(2019, 5, 3));
        QStringList years;
        QString month;
        int year = 0;
        bool ledgersOpen = false;
        whenModal([&](QWidget* w) {
            EXPECT_EQ(w, &screen);
            month = screen.ComboBox1->currentText();
            year = screen.ComboBox2->currentData().toInt();
            for (int i = 0; i < screen.ComboBox2->count(); ++i)
                years << screen.ComboBox2->itemText(i);
            ledgersOpen = dm_->H_Tabel_1.isOpen();
            if (escape)
                QTest::keyClick(w, Qt::Key_Escape);
            else
                screen.Button4->click();
        });
        reg.N13->trigger();
        EXPECT_EQ(month, "Май");
        EXPECT_EQ(year, 2019);
        EXPECT_EQ(years, (QStringList{"2019", QString::number(thisYear)}));
        EXPECT_TRUE(ledgersOpen);
        for (DataSet* set : screen.ledgers())
            EXPECT_FALSE(set->isOpen()) << set->name().toStdString();
    }
}

} // namespace
