/*
 * Builds the grouped month screens: a shared dialog that lays out the grouping grid, the month and
 * year boxes and the buttons, and two subclasses that supply the rows, how they are bound, their
 * columns and their spreadsheet export. prepareMonth sets the boxes and calls selectMonth, which
 * closes the rows, calls the subclass's bindRows, opens the rows and calls layColumns; choosing in
 * either box reruns selectMonth. "Excel" hands the screen's own SpreadsheetWriter to the
 * subclass's writeSpreadsheet inside a BusyScope and shows the result afterwards. The pay
 * statement button and a double click follow the grid's current line back to a source row.
 */
#include "timesheets/group_timesheet_screens.h"

#include "positions/month_close.h"
#include "spreadsheet/export_result.h"
#include "timesheets/timesheet_statements.h"
#include "widgets/busy_scope.h"
#include "widgets/controls.h"
#include "widgets/messages.h"
#include "widgets/month_grid.h"
#include "widgets/window_size.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sdelka {

// q_year is bound to the years statement on the same database as the rows; the widgets exist
// before the layout and the connections below use them.
GroupedMonthScreen::GroupedMonthScreen(TDataModule6& dm, const char* objectName, QWidget* parent)
    : QDialog(parent), q_year(dm.ADO_DB, QStringLiteral("q_year"), sql::Years) {
    setObjectName(QString::fromLatin1(objectName));
    rememberWindowSize(this);

    DBGridEh1 = named(new GroupingGrid(this), "DBGridEh1");
    Button2 = pushButton(QStringLiteral("Excel"), "Button2");
    Button5 = pushButton(QStringLiteral("Обновить"), "Button5");
    PayStatementButton = pushButton(QStringLiteral("&Расчетный листок"), "PayStatementButton");
    // Stays disabled until followCurrentLine finds a current line with a source row.
    PayStatementButton->setEnabled(false);
    ComboBox1 = monthBox("ComboBox1");
    cb_year = named(new QComboBox, "cb_year");
    cb_year->setMinimumWidth(80);
    ClosedLabel = alertLabel("ClosedLabel");
    Button1 = pushButton(QStringLiteral("Выход"), "Button1");

    auto* bottom = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{Button2, Button5, PayStatementButton,
                                                      ComboBox1, cb_year, ClosedLabel})
        bottom->addWidget(w);
    bottom->addStretch();
    bottom->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(bottom);

    // activated fires only on a user's choice, not on setCurrentIndex, so prepareMonth calls
    // selectMonth itself after setting the boxes.
    connect(ComboBox1, &QComboBox::activated, this, guarded([this] { selectMonth(); }));
    connect(cb_year, &QComboBox::activated, this, guarded([this] { selectMonth(); }));
    connect(Button5, &QPushButton::clicked, this, guarded([this] { refresh(); }));
    connect(Button2, &QPushButton::clicked, this, guarded([this] { exportToSpreadsheet(); }));
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(PayStatementButton, &QPushButton::clicked, this,
            guarded([this] { openCurrentStatement(); }));
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this,
            guarded([this](const QModelIndex& index) { openWorkersStatement(index.row()); }));
    // A model reset after rebinding or reopening can change the current line without
    // currentRowChanged, so the button is rechecked on both.
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { followCurrentLine(); });
    connect(DBGridEh1->model(), &QAbstractItemModel::modelReset, this,
            [this] { followCurrentLine(); });
}

void GroupedMonthScreen::prepareMonth(const QDate& month) {
    // The count of an export before belongs to the rows shown then.
    Button2->setText(QStringLiteral("Excel"));
    // Months 1–12 map to indexes 0–11 (March is index 2); chosenMonth adds the 1 back.
    ComboBox1->setCurrentIndex(month.month() - 1);
    loadYears(cb_year, q_year, month.year());
    selectMonth();
}

// exec blocks until the dialog closes; the rows and the year list are closed only then, so the
// grid keeps them while it is shown.
void GroupedMonthScreen::showModally() {
    exec();
    rows().close();
    q_year.close();
}

// The old rows are closed before rebinding. An empty year box (index -1) leaves them closed, and
// exportToSpreadsheet then does nothing.
void GroupedMonthScreen::selectMonth() {
    rows().close();
    if (cb_year->currentIndex() < 0)
        return;
    bindRows(chosenMonth(), chosenYear());
    rows().open();
    // Columns are laid after the rows open and for the chosen month, since TForm31's day columns
    // depend on it.
    layColumns();
    showAlert(ClosedLabel, closedNoteOf(q_year.database(), chosenMonth(), chosenYear()));
}

void GroupedMonthScreen::refresh() {
    // Reopens with the parameters already bound; the boxes are not read again.
    rows().reopen();
}

void GroupedMonthScreen::exportToSpreadsheet() {
    if (!rows().isOpen())
        return;
    ExportResult result;
    {
        const BusyScope busy(this);
        result = writeSpreadsheet(writer_, [this](int done, int) {
            // Only the count of rows done is shown, e.g. "Excel (120 из ...)"; the total is
            // ignored. prepareMonth resets the text.
            Button2->setText(QStringLiteral("Excel (%1 из ...)").arg(done));
            BusyScope::showProgress(Button2);
        });
    }
    showExportResult(result);
}

void GroupedMonthScreen::openWorkersStatement(int viewRow) {
    // sourceRow gives a negative row for a grid line with no data row, and then nothing opens;
    // nothing opens either when no callback was set.
    const int row = DBGridEh1->groupingModel()->sourceRow(viewRow);
    if (openPayStatement && row >= 0)
        openPayStatement(rows().value(row, workerField()).toInt(), chosenMonth(), chosenYear());
}

void GroupedMonthScreen::openCurrentStatement() {
    openWorkersStatement(DBGridEh1->currentIndex().row());
}

void GroupedMonthScreen::followCurrentLine() {
    const QModelIndex current = DBGridEh1->currentIndex();
    PayStatementButton->setEnabled(current.isValid() &&
                                   DBGridEh1->groupingModel()->sourceRow(current.row()) >= 0);
}

// One data set per kind, both on the same statement; prepare chooses which one the grid and the
// export use.
TForm31::TForm31(TDataModule6& dm, QWidget* parent)
    : GroupedMonthScreen(dm, "TForm31", parent),
      H_Tabel_7777(dm.ADO_DB, QStringLiteral("H_Tabel_7777"), groupTimesheetStatement()),
      H_Tabel_7778(dm.ADO_DB, QStringLiteral("H_Tabel_7778"), groupTimesheetStatement()) {
    DBGridEh1->setMinimumSize(640, 300);
    DBGridEh1->freezeFirstColumn();
    resize(1330, 640);
    DBGridEh1->setGrouping({QStringLiteral("id_nom"),
                            QStringLiteral("s_nom"),
                            QStringLiteral("fio"),
                            {QStringLiteral("f_price")}});
    // The styler reads the chosen month and year each time it runs, so the day colours follow a
    // change of month.
    DBGridEh1->setStyler([this](const DataSet&, int, const QString& field) {
        CellStyle style;
        style.foreground = dayTextColour(field, chosenMonth(), chosenYear(), *DBGridEh1);
        return style;
    });
}

void TForm31::prepare(GroupTimesheetKind kind, const QDate& month) {
    // Tag and TabelSet are set first because bindRows, rows() and writeSpreadsheet read them; the
    // grid is pointed at the set before prepareMonth binds and opens it.
    Tag = kind;
    TabelSet = kind == GroupTimesheetKind::Household ? &H_Tabel_7777 : &H_Tabel_7778;
    setWindowTitle(groupTimesheetCaption(kind));
    DBGridEh1->setDataSet(TabelSet);
    prepareMonth(month);
}

void TForm31::open(GroupTimesheetKind kind) {
    prepare(kind, QDate::currentDate());
    showModally();
}

void TForm31::bindRows(int month, int year) {
    bindGroupTimesheet(*TabelSet, Tag, month, year);
}

ExportResult TForm31::writeSpreadsheet(SpreadsheetWriter& writer, const ExportProgress& progress) {
    return exportGroupTimesheet(*TabelSet, writer, Tag, chosenMonth(), chosenYear(), progress);
}

void TForm31::layColumns() {
    std::vector<GridColumn> columns;
    columns.push_back({QStringLiteral("Номенкл. гр."), QStringLiteral("s_nom"), 200,
                       Qt::AlignLeft | Qt::AlignVCenter, true, true});
    columns.push_back({QStringLiteral("Фамилия И.О."), QStringLiteral("fio"), 200});
    GridColumn night{QStringLiteral("!"), QStringLiteral("s_night"), 40};
    night.fitValues = true;
    columns.push_back(night);
    // The day columns for the chosen month go between the night column and the totals.
    for (GridColumn& day : dayColumns(chosenMonth(), chosenYear(), true))
        columns.push_back(std::move(day));
    columns.push_back(moneyColumn(QStringLiteral("Итого (р.)"), QStringLiteral("f_price"), 66));
    GridColumn hours{QStringLiteral("Итого (ч.)"), QStringLiteral("i_time"), 66,
                     Qt::AlignRight | Qt::AlignVCenter};
    hours.fitValues = true;
    columns.push_back(hours);
    columns.push_back(moneyColumn(QStringLiteral("Час (р.)"), QStringLiteral("average_price"), 66));
    DBGridEh1->setColumns(std::move(columns));
}

TForm30::TForm30(TDataModule6& dm, QWidget* parent)
    : GroupedMonthScreen(dm, "TForm30", parent),
      H_Tabel(dm.ADO_DB, QStringLiteral("H_Tabel"), sql::H_Tabel_Pay) {
    setWindowTitle(QStringLiteral("Общий табель ЗП (30)"));
    DBGridEh1->setMinimumSize(640, 300);
    resize(820, 600);
    DBGridEh1->setGrouping({QStringLiteral("id_nom"),
                            QStringLiteral("s_nom"),
                            QStringLiteral("fio"),
                            {QStringLiteral("sum_all"), QStringLiteral("sum_all_12")}});
    DBGridEh1->setDataSet(&H_Tabel);
}

void TForm30::prepare(const QDate& month) {
    prepareMonth(month);
}

void TForm30::open() {
    prepare(QDate::currentDate());
    showModally();
}

void TForm30::bindRows(int month, int year) {
    bindPayrollSummary(H_Tabel, month, year);
}

ExportResult TForm30::writeSpreadsheet(SpreadsheetWriter& writer, const ExportProgress& progress) {
    return exportPayrollSummary(H_Tabel, writer, chosenMonth(), chosenYear(), progress);
}

void TForm30::layColumns() {
    DBGridEh1->setColumns(
        {{QStringLiteral("Фамилия И.О."), QStringLiteral("fio"), 438},
         moneyColumn(QStringLiteral("Сумма"), QStringLiteral("sum_all"), 150),
         {QStringLiteral("Номенкл. гр."), QStringLiteral("s_nom"), 0,
          Qt::AlignLeft | Qt::AlignVCenter, true, true},
         moneyColumn(QStringLiteral("Сумма без РК"), QStringLiteral("sum_all_12"), 150)});
}

} // namespace sdelka
