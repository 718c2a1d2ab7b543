/*
 * Implements the month timesheet dialog: a grid over one of four data sets, one per mode, with
 * month and year boxes, the closed-month alert, four money totals and the action buttons. prepare
 * points TabelSet and the grid at the mode's set, then showMonth reads the lines, the totals, the
 * month's state and, on the first showing, the years in a single batch run. Choosing another month
 * closes the set and reloads it. "Перестроить" rebuilds the household hours ledger and then
 * reopens the set. "Excel" exports the rows that are open. open() runs prepare and exec and closes
 * the data sets once the dialog ends.
 */
#include "timesheets/month_timesheet_screen.h"

#include "core/calendar.h"
#include "core/wording.h"
#include "data/batch.h"
#include "positions/hours_ledger.h"
#include "positions/month_close.h"
#include "spreadsheet/export_result.h"
#include "timesheets/timesheet_statements.h"
#include "widgets/busy_scope.h"
#include "widgets/controls.h"
#include "widgets/messages.h"
#include "widgets/month_grid.h"
#include "widgets/restriction.h"
#include "widgets/window_size.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sdelka {

namespace {

// The background of the three total columns in the grid.
const QColor TotalsFill(225, 228, 255);

// A null name leaves the object name unset; the title labels of the totals panel use this.
QLabel* boldLabel(const QString& text, const char* name, Qt::Alignment alignment) {
    auto* label = new QLabel(text);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    label->setAlignment(alignment);
    return label;
}

} // namespace

TForm27::TForm27(TDataModule6& dm, QWidget* parent)
    : QDialog(parent),
      H_Tabel0(dm.ADO_DB, QStringLiteral("H_Tabel0"), timesheetStatement(TimesheetMode::Piecework)),
      H_Tabel7777(dm.ADO_DB, QStringLiteral("H_Tabel7777"),
                  timesheetStatement(TimesheetMode::Household)),
      H_Tabel7778(dm.ADO_DB, QStringLiteral("H_Tabel7778"),
                  timesheetStatement(TimesheetMode::AveragePiecework)),
      H_Tabel_all(dm.ADO_DB, QStringLiteral("H_Tabel_all"),
                  timesheetStatement(TimesheetMode::General)),
      q_year(dm.ADO_DB, QStringLiteral("q_year"), sql::Years), dm_(dm) {
    setObjectName(QStringLiteral("TForm27"));
    rememberWindowSize(this);

    DBGrid = named(new DataGrid(this), "DBGrid");
    DBGrid->setMinimumSize(640, 300);
    DBGrid->freezeFirstColumn();
    resize(1330, 640);
    // Each total column is tinted and bold; every other field, including fio and s_night, takes
    // dayTextColour for the month and year the boxes show when the cell is drawn.
    DBGrid->setStyler([this](const DataSet&, int, const QString& field) {
        CellStyle style;
        if (field == QLatin1String("f_price") || field == QLatin1String("i_time") ||
            field == QLatin1String("average_price")) {
            style.background = TotalsFill;
            style.bold = true;
        } else {
            style.foreground = dayTextColour(field, chosenMonth(), chosenYear(), *DBGrid);
        }
        return style;
    });

    ComboBox1 = monthBox("ComboBox1");
    cb_year = named(new QComboBox, "cb_year");
    cb_year->setMinimumWidth(80);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    price8 = boldLabel(QString(), "price8", Qt::AlignCenter);
    price7 = boldLabel(QString(), "price7", Qt::AlignCenter);
    price = boldLabel(QString(), "price", Qt::AlignCenter);
    all_price = boldLabel(QString(), "all_price", Qt::AlignCenter);
    ClosedLabel = alertLabel("ClosedLabel");
    auto* panel = new QHBoxLayout;
    panel->addWidget(ComboBox1);
    panel->addWidget(cb_year);
    panel->addWidget(ClosedLabel);
    panel->addStretch();
    // Each title label is placed just before its value label, and each value gets room for a
    // formatted sum.
    for (auto [title, value] : {std::pair{QStringLiteral("Ср. сдел.:"), price8},
                                {QStringLiteral("Хоз. работы:"), price7},
                                {QStringLiteral("Сделка:"), price},
                                {QStringLiteral("Итого:"), all_price}}) {
        panel->addWidget(boldLabel(title, nullptr, right));
        value->setMinimumWidth(110);
        panel->addWidget(value);
    }

    Button2 = pushButton(QStringLiteral("Excel"), "Button2");
    Button5 = pushButton(QStringLiteral("Обновить"), "Button5");
    Button3 = pushButton(QStringLiteral("Перестроить"), "Button3");
    PayStatementButton = pushButton(QStringLiteral("&Расчетный листок"), "PayStatementButton");
    PB = named(new QProgressBar, "PB");
    // The minimum is 1 so that the value equals the day; rebuild sets the maximum to the month's
    // number of days.
    PB->setMinimum(1);
    PB->hide();
    Button1 = pushButton(QStringLiteral("Выход"), "Button1");
    auto* buttons = new QHBoxLayout;
    for (QWidget* w :
         std::initializer_list<QWidget*>{Button2, Button5, Button3, PayStatementButton, PB})
        buttons->addWidget(w);
    buttons->addStretch();
    buttons->addWidget(Button1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid, 1);
    layout->addLayout(panel);
    layout->addLayout(buttons);

    // activated is sent only on a user's choice, so prepare's setCurrentIndex does not trigger a
    // second load.
    connect(ComboBox1, &QComboBox::activated, this, guarded([this] { selectMonth(); }));
    connect(cb_year, &QComboBox::activated, this, guarded([this] { selectMonth(); }));
    connect(Button5, &QPushButton::clicked, this, guarded([this] { refresh(); }));
    connect(Button3, &QPushButton::clicked, this, guarded([this] { rebuild(); }));
    connect(Button2, &QPushButton::clicked, this, guarded([this] { exportToSpreadsheet(); }));
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid, &QAbstractItemView::doubleClicked, this,
            guarded([this] { openCurrentStatement(); }));
    connect(PayStatementButton, &QPushButton::clicked, this,
            guarded([this] { openCurrentStatement(); }));
    // After each model reset the pay statement button follows the row count, so an empty timesheet
    // disables it.
    connect(DBGrid->model(), &QAbstractItemModel::modelReset, this,
            [this] { PayStatementButton->setEnabled(DBGrid->model()->rowCount() > 0); });
}

// Does nothing without a callback or with a closed or empty set; the worker is the id of the
// current row.
void TForm27::openCurrentStatement() {
    if (openPayStatement && TabelSet->isOpen() && !TabelSet->isEmpty())
        openPayStatement(TabelSet->field(QStringLiteral("id")).toInt(), chosenMonth(),
                         chosenYear());
}

// TabelSet and the grid's data set must be chosen, and the month index set, before showMonth,
// which binds TabelSet and reads chosenMonth; resetting the Excel text clears the progress left by
// an earlier export.
void TForm27::prepare(TimesheetMode mode, const QDate& month) {
    Tag = mode;
    TabelSet = mode == TimesheetMode::Piecework          ? &H_Tabel0
               : mode == TimesheetMode::Household        ? &H_Tabel7777
               : mode == TimesheetMode::AveragePiecework ? &H_Tabel7778
                                                         : &H_Tabel_all;
    setWindowTitle(layoutOf(mode).caption);
    Button2->setText(QStringLiteral("Excel"));
    DBGrid->setDataSet(TabelSet);
    ComboBox1->setCurrentIndex(month.month() - 1);
    showMonth(month.year(), true);
}

// exec blocks until the dialog ends, and both sets are then closed so no rows stay open between
// showings.
void TForm27::open(TimesheetMode mode) {
    prepare(mode, QDate::currentDate());
    exec();
    TabelSet->close();
    q_year.close();
}

void TForm27::layColumns() {
    const TimesheetLayout layout = layoutOf(Tag);
    const QDate first(chosenYear(), chosenMonth(), 1);
    // Without a chosen year, chosenYear is 0 and the date is invalid, so 31 days are assumed.
    const int days = first.isValid() ? first.daysInMonth() : 31;
    const Qt::Alignment centre = Qt::AlignCenter;
    // For a 28-day month in Piecework mode the name column is 238 + 20 × 3 = 298 wide.
    std::vector<GridColumn> columns;
    // The name column takes the room of the days the month does not have.
    columns.push_back({QStringLiteral("Фамилия И. О."), QStringLiteral("fio"),
                       layout.nameWidth + 20 * (31 - days)});
    GridColumn night{
        QStringLiteral(" "), QStringLiteral("s_night"), 30, Qt::AlignLeft | Qt::AlignVCenter, true,
        !layout.nightColumn};
    night.fitValues = true;
    columns.push_back(night);
    for (GridColumn& day : dayColumns(chosenMonth(), chosenYear(), false))
        columns.push_back(std::move(day));
    // The grid shows money before hours, while the spreadsheet puts hours in column 34 and money
    // in column 35.
    columns.push_back(moneyColumn(QStringLiteral("Итого (р.)"), QStringLiteral("f_price"), 66));
    GridColumn hours{QStringLiteral("Итого (ч.)"), QStringLiteral("i_time"), 66, centre};
    hours.fitValues = true;
    columns.push_back(hours);
    GridColumn rate = moneyColumn(QStringLiteral("Час (р.)"), QStringLiteral("average_price"), 66);
    rate.alignment = centre;
    rate.hidden = !layout.rateColumn;
    columns.push_back(rate);
    DBGrid->setColumns(std::move(columns));
}

void TForm27::selectMonth() {
    // The set is closed first; if the year box has no entry, nothing is reloaded and the grid
    // stays empty.
    TabelSet->close();
    if (cb_year->currentIndex() >= 0)
        showMonth(chosenYear(), false);
}

void TForm27::showMonth(int year, bool withYears) {
    TabelSet->close();
    const int month = chosenMonth();
    // The lines, totals, state and, when asked, the years all come back from this one batch run.
    Batch batch(dm_.ADO_DB);
    if (withYears)
        askYears(q_year, batch);
    bindMonth(*TabelSet, Tag, month, year);
    batch.open(*TabelSet);
    const MonthTotalsRead totals(dm_, month, year, batch);
    const MonthStateRead state(dm_, QDate(year, month, 1), batch);
    batch.run();
    if (withYears) {
        fillYears(cb_year, q_year, year);
        // A year without ledger rows is not offered: the box has chosen its last year instead.
        if (chosenYear() != year) {
            // The call goes back through selectMonth with withYears false, so it cannot loop; the
            // rest of this call is skipped because its totals and state belong to a year that is
            // not shown.
            selectMonth();
            return;
        }
    }
    showTotals(totals.totals());
    layColumns();
    // A closed month's ledger is not rebuilt: the rebuild would be refused anyway.
    const QString closed = closedNote(state.state());
    showAlert(ClosedLabel, closed);
    // Button3 is enabled only for an open month, and then only when enableUnlessRestricted allows
    // it.
    enableUnlessRestricted(Button3, closed.isEmpty());
}

void TForm27::showTotals(const MonthTotals& totals) {
    // A default-built QLocale is the application's default locale.
    const QLocale locale;
    price->setText(totals.piecework.toString(locale));
    price7->setText(totals.household.toString(locale));
    price8->setText(totals.averagePiecework.toString(locale));
    all_price->setText(totals.all.toString(locale));
}

void TForm27::refresh() {
    // Reruns the statement with the same bound month; the totals and the closed state are not read
    // again.
    TabelSet->reopen();
}

void TForm27::rebuild() {
    if (cb_year->currentIndex() < 0)
        return;
    const int month = chosenMonth();
    const int year = chosenYear();
    TabelSet->close();
    // For a 30-day month the bar runs from 1 to 30, with the day the rebuild has reached as its
    // value.
    PB->setMaximum(QDate(year, month, 1).daysInMonth());
    PB->setValue(1);
    PB->show();
    // Whatever comes of the rebuild, the bar goes and the timesheet shows what the ledger holds.
    const auto done = [this] {
        PB->hide();
        TabelSet->open();
    };
    int rows = 0;
    try {
        const BusyScope busy(this);
        // Whatever the mode, the household month is rebuilt; the number of rows it returns is
        // reported in the message below.
        rows = HoursLedger(dm_).rebuildHouseholdMonth(month, year, [this](int day, int) {
            PB->setValue(day);
            BusyScope::showProgress(PB);
        });
    } catch (...) {
        done();
        throw;
    }
    done();
    // The totals are read again on their own round trip; the closed state is not.
    showTotals(readMonthTotals(dm_, month, year));
    showInformation(
        rebuiltText(ComboBox1->currentText() + QLatin1Char(' ') + QString::number(year), rows),
        QStringLiteral("Перестроить"));
}

void TForm27::exportToSpreadsheet() {
    // A closed set, for example one left with no year chosen, exports nothing.
    if (!TabelSet->isOpen())
        return;
    ExportResult result;
    {
        const BusyScope busy(this);
        result = exportTimesheet(
            *TabelSet, writer_, Tag, chosenMonth(), chosenYear(), [this](int done, int total) {
                // For example "Excel (12 из 40)"; the text stays until prepare resets it.
                Button2->setText(QStringLiteral("Excel (%1 из %2)").arg(done).arg(total));
                BusyScope::showProgress(Button2);
            });
    }
    showExportResult(result);
}

} // namespace sdelka
