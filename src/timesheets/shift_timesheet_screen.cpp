/*
 * Builds and drives the shift timesheet dialog: three tabs, each a grid over one of the data
 * module's three hour ledgers, with month and year boxes below. selectMonth rebinds all three
 * ledgers to the chosen month and year, lays the day columns for that month, and lets the rebuild
 * button depend on whether the month is closed; styleOf colours each day cell against that same
 * shown month. Rebuild and export run under a BusyScope and report progress by repainting the
 * progress bar or the Excel button. prepare, or open which calls it, must run before showing so
 * that the boxes and ledgers hold a month; print works only after attachMonthSheet.
 */
#include "timesheets/shift_timesheet_screen.h"

#include "core/calendar.h"
#include "core/wording.h"
#include "positions/hours_ledger.h"
#include "positions/month_close.h"
#include "spreadsheet/export_result.h"
#include "timesheets/month_timesheet.h"
#include "timesheets/shift_timesheet.h"
#include "timesheets/timesheet_statements.h"
#include "widgets/busy_scope.h"
#include "widgets/controls.h"
#include "widgets/messages.h"
#include "widgets/restriction.h"
#include "widgets/window_size.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

namespace sdelka {

namespace {

// Background of the total column's cells, applied by styleOf to the "summ" field.
const QColor TotalsFill(225, 228, 255);

// Makes one of the three identical ledger grids, bound to the given data set, with its name column
// frozen so it stays in view while the day columns scroll sideways.
DataGrid* ledgerGrid(const char* name, DataSet& ledger) {
    auto* grid = named(new DataGrid, name);
    // The day columns are narrower than the style's smallest section.
    grid->horizontalHeader()->setMinimumSectionSize(20);
    grid->setMinimumSize(640, 300);
    grid->setDataSet(&ledger);
    grid->freezeFirstColumn();
    return grid;
}

} // namespace

// q_year is built on the module's connection with the shift years statement; ledgers_ holds the
// three ledgers in shift order, the same order as the grids and tabs.
TForm19::TForm19(TDataModule6& dm, QWidget* parent)
    : QDialog(parent), q_year(dm.ADO_DB, QStringLiteral("q_year"), sql::ShiftTimesheetYears),
      dm_(dm), ledgers_{&dm.H_Tabel_1, &dm.H_Tabel_2, &dm.H_Tabel_3} {
    setObjectName(QStringLiteral("TForm19"));
    setWindowTitle(QStringLiteral("Табель по времени"));
    rememberWindowSize(this);

    DBGrid1 = ledgerGrid("DBGrid1", dm.H_Tabel_1);
    DBGrid2 = ledgerGrid("DBGrid2", dm.H_Tabel_2);
    DBGrid3 = ledgerGrid("DBGrid3", dm.H_Tabel_3);
    // grids_ is filled only here, after the grids exist; layColumns and the styler loop below read
    // it.
    grids_ = {DBGrid1, DBGrid2, DBGrid3};
    for (DataGrid* grid : grids_) {
        // The styler captures its own grid, so styleOf can take that grid's palette when a blank
        // day cell's text should disappear.
        grid->setStyler([this, grid](const DataSet& ledger, int row, const QString& field) {
            return styleOf(*grid, ledger, row, field);
        });
    }

    Button2 = pushButton(QStringLiteral("Excel"), "Button2");
    Button1 = pushButton(QStringLiteral("Перестроить"), "Button1");
    PB = named(new QProgressBar, "PB");
    // The bar counts days of the month from 1; rebuild sets the maximum to the month's day count.
    PB->setMinimum(1);
    PB->hide();

    PageControl1 = named(new QTabWidget, "PageControl1");
    TabSheet1 = named(new QWidget, "TabSheet1");
    auto* first = new QVBoxLayout(TabSheet1);
    first->addWidget(DBGrid1);
    auto* actions = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{Button2, Button1, PB})
        actions->addWidget(w);
    actions->addStretch();
    first->addLayout(actions);
    TabSheet2 = named(new QWidget, "TabSheet2");
    (new QVBoxLayout(TabSheet2))->addWidget(DBGrid2);
    TabSheet3 = named(new QWidget, "TabSheet3");
    (new QVBoxLayout(TabSheet3))->addWidget(DBGrid3);
    PageControl1->addTab(TabSheet1, QStringLiteral("Смена №1"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Смена №2"));
    PageControl1->addTab(TabSheet3, QStringLiteral("Смена №3"));

    Button6 = pushButton(QStringLiteral("Печать"), "Button6");
    // Usable once the printed month sheet is attached.
    Button6->setEnabled(false);
    // Index 0 is month 1, since chosenMonth adds 1 to the index.
    ComboBox1 = monthBox("ComboBox1");
    // Filled by loadYears; each item's data holds the year that chosenYear reads.
    ComboBox2 = named(new QComboBox, "ComboBox2");
    ComboBox2->setMinimumWidth(80);
    ClosedLabel = alertLabel("ClosedLabel");
    Button5 = pushButton(QStringLiteral("Обновить"), "Button5");
    Button4 = pushButton(QStringLiteral("Выход"), "Button4");
    auto* bottom = new QHBoxLayout;
    for (QWidget* w :
         std::initializer_list<QWidget*>{Button6, ComboBox1, ComboBox2, Button5, ClosedLabel})
        bottom->addWidget(w);
    bottom->addStretch();
    bottom->addWidget(Button4);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(bottom);

    // activated fires only on a user's choice, not on setCurrentIndex, so prepare has to call
    // selectMonth itself.
    connect(ComboBox1, &QComboBox::activated, this, guarded([this] { selectMonth(); }));
    connect(ComboBox2, &QComboBox::activated, this, guarded([this] { selectMonth(); }));
    connect(Button5, &QPushButton::clicked, this, guarded([this] { refresh(); }));
    connect(Button1, &QPushButton::clicked, this, guarded([this] { rebuild(); }));
    connect(Button2, &QPushButton::clicked, this, guarded([this] { exportToSpreadsheet(); }));
    connect(Button6, &QPushButton::clicked, this, guarded([this] { print(); }));
    // Esc closes the dialog as well.
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);

    // Lays the columns for the initial shownMonth_ and shownYear_, so the grids have headers
    // before any month is chosen.
    layColumns();
}

// Picks the month by index (month 3 gives index 2), passes the register's year to the years query
// so that year is among those offered, then binds the ledgers to the chosen month.
void TForm19::prepare(const QDate& registerDate) {
    ComboBox1->setCurrentIndex(registerDate.month() - 1);
    loadYears(registerDate.year());
    selectMonth();
}

// After the modal loop returns, the three ledgers and the years query are closed, so no data set
// stays open past the screen.
void TForm19::open(const QDate& registerDate) {
    prepare(registerDate);
    exec();
    closeLedgers();
    q_year.close();
}

// The export leaves a count such as "Excel (3 из 10)" on the button; showing the dialog gives the
// plain label back.
void TForm19::showEvent(QShowEvent* event) {
    Button2->setText(QStringLiteral("Excel"));
    QDialog::showEvent(event);
}

// Coming back to the window also restores the plain label, after an export left its count there.
void TForm19::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Button2->setText(QStringLiteral("Excel"));
    QDialog::changeEvent(event);
}

void TForm19::loadYears(int registerYear) {
    q_year.setParam(QStringLiteral("register_year"), registerYear);
    sdelka::loadYears(ComboBox2, q_year, registerYear);
}

// Column list shared by all three grids: the name column, one column per day of the shown month
// from dayColumns, then the total, which widens to fit its values. Each setColumns resets that
// grid's model and sets the declared widths again.
void TForm19::layColumns() {
    const Qt::Alignment centre = Qt::AlignCenter;
    std::vector<GridColumn> columns;
    columns.push_back({QStringLiteral("Фамилия И. О."), QStringLiteral("fio"), 208});
    for (GridColumn& day : dayColumns(shownMonth_, shownYear_, true))
        columns.push_back(std::move(day));
    GridColumn total{QStringLiteral("Итого"), QStringLiteral("summ"), 47, centre};
    total.fitValues = true;
    columns.push_back(total);
    for (DataGrid* grid : grids_)
        grid->setColumns(columns);
}

// The total column is always bold on its fill. Day fields are "d1" to "d31": "d15" gives day 15,
// whose look comes from dayColumnOf(15, shown month, shown year) and the cell's integer value;
// "fio", or a field like "date" whose rest is not a number, keeps the default style.
CellStyle TForm19::styleOf(const DataGrid& grid, const DataSet& ledger, int row,
                           const QString& field) const {
    CellStyle style;
    if (field == QLatin1String("summ")) {
        style.bold = true;
        style.background = TotalsFill;
        return style;
    }
    if (!field.startsWith(QLatin1Char('d')))
        return style;
    bool isDay = false;
    const int day = field.mid(1).toInt(&isDay);
    if (!isDay || day < 1 || day > 31)
        return style;
    // An empty day counts as a day without hours.
    const DayCellLook look =
        dayCellLook(dayColumnOf(day, shownMonth_, shownYear_), ledger.value(row, field).toInt());
    // For a blank look the text takes the grid's own base colour, so its value is not seen.
    style.foreground = look.blank ? grid.palette().color(QPalette::Base) : look.text;
    style.background = look.fill;
    style.bold = look.bold;
    return style;
}

void TForm19::openLedgers() {
    for (DataSet* ledger : ledgers_)
        ledger->open();
}

void TForm19::closeLedgers() {
    for (DataSet* ledger : ledgers_)
        ledger->close();
}

// Closing first means the ledgers never stay open on the previous month's parameters; with no year
// in the box they stay closed and the shown month is unchanged.
void TForm19::selectMonth() {
    closeLedgers();
    if (ComboBox2->currentIndex() < 0)
        return;
    shownMonth_ = chosenMonth();
    shownYear_ = chosenYear();
    for (DataSet* ledger : ledgers_) {
        bindShiftMonth(*ledger, shownMonth_, shownYear_);
        ledger->open();
    }
    // Relaid after the ledgers open, so the day columns and styleOf use the month now shown.
    layColumns();
    // A closed month's ledger is not rebuilt: the rebuild would be refused anyway.
    const QString closed = closedNoteOf(dm_.ADO_DB, shownMonth_, shownYear_);
    showAlert(ClosedLabel, closed);
    // Whether the month is open (no closed note) goes to enableUnlessRestricted for the rebuild
    // button.
    enableUnlessRestricted(Button1, closed.isEmpty());
}

// Reads the ledgers again with the month they are bound to; columns and the closed note stay as
// they are.
void TForm19::refresh() {
    for (DataSet* ledger : ledgers_)
        ledger->reopen();
}

void TForm19::rebuild() {
    if (ComboBox2->currentIndex() < 0)
        return;
    const int month = chosenMonth();
    const int year = chosenYear();
    // Example: April gives a maximum of 30, and the callback moves the bar to each day as it is
    // done.
    PB->setMaximum(monthRange(month, year).days());
    PB->show();
    PB->setValue(1);
    // Stays 0 if the rebuild throws; otherwise the row count reported in the message.
    int rows = 0;
    try {
        // One transaction: a rebuild that fails leaves the month as it was.
        const BusyScope busy(this);
        rows = HoursLedger(dm_).rebuildMonth(month, year, [this](int day, int) {
            PB->setValue(day);
            BusyScope::showProgress(PB);
        });
    } catch (...) {
        // The rebuild's error is the one to show; the grids show the month again if the
        // ledger can still be read.
        try {
            openLedgers();
        } catch (...) {
        }
        PB->hide();
        throw;
    }
    // After a rebuild that succeeded the ledgers are reopened to show its rows; if that fails the
    // bar is hidden and the error passes on.
    try {
        openLedgers();
    } catch (...) {
        PB->hide();
        throw;
    }
    PB->hide();
    // The month's name is looked up from monthNames by month - 1 and followed by the year, e.g.
    // month 3 gives the third name and the year.
    showInformation(
        rebuiltText(monthNames().at(month - 1) + QLatin1Char(' ') + QString::number(year), rows),
        QStringLiteral("Перестроить"));
}

// writer_ is a member, so its folder carries over between exports.
void TForm19::exportToSpreadsheet() {
    ExportResult result;
    {
        const BusyScope busy(this);
        result = exportShiftTimesheet(
            dm_.ADO_DB, writer_, chosenMonth(), chosenYear(), [this](int done, int total) {
                Button2->setText(QStringLiteral("Excel (%1 из %2)").arg(done).arg(total));
                BusyScope::showProgress(Button2);
            });
    }
    // Shown after the BusyScope block has ended, so the screen is enabled again and the cursor
    // restored before the message appears.
    showExportResult(result);
}

// The screen keeps only a pointer and does not own the sheet, which has to stay alive while print
// can be called.
void TForm19::attachMonthSheet(TForm15& sheet) {
    monthSheet_ = &sheet;
    Button6->setEnabled(true);
}

// Nothing happens before a sheet is attached or while the year box is empty.
void TForm19::print() {
    if (!monthSheet_ || ComboBox2->currentIndex() < 0)
        return;
    monthSheet_->load(chosenMonth(), chosenYear()).present(this);
}

} // namespace sdelka
