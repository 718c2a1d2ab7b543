/*
 * A dialog that runs the month check for the chosen month and year and lists the findings. The
 * user can export the list, or double-click a finding to close the dialog and return the finding's
 * place. q_year feeds the year box and is closed when the dialog ends. open() returns chosen_,
 * which only chooseCurrentFinding sets and prepare clears, so leaving by Выход returns nothing.
 */
#include "timesheets/month_check_screen.h"

#include "positions/month_check.h"
#include "timesheets/month_check_report.h"
#include "timesheets/timesheet_statements.h"
#include "widgets/busy_scope.h"
#include "widgets/controls.h"
#include "widgets/messages.h"
#include "widgets/month_grid.h"
#include "widgets/window_size.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sdelka {

MonthCheckScreen::MonthCheckScreen(TDataModule6& dm, QWidget* parent)
    : QDialog(parent), q_year(dm.ADO_DB, QStringLiteral("q_year"), sql::Years), dm_(dm) {
    setObjectName(QStringLiteral("MonthCheckScreen"));
    setWindowTitle(QStringLiteral("Проверка месяца"));
    rememberWindowSize(this);
    resize(1000, 560);
    ComboBox1 = monthBox("ComboBox1");
    cb_year = named(new QComboBox, "cb_year");
    cb_year->setMinimumWidth(80);
    CheckButton = pushButton(QStringLiteral("&Проверить"), "CheckButton");
    SummaryLabel = named(new QLabel, "SummaryLabel");
    SummaryLabel->setWordWrap(true);
    FindingsGrid = named(new DataGrid(this), "FindingsGrid");
    FindingsGrid->setColumns({{QStringLiteral("Что найдено"), QStringLiteral("kind_name"), 300},
                              {QStringLiteral("Работник"), QStringLiteral("fio"), 170},
                              {QStringLiteral("Дата"), QStringLiteral("day"), 80},
                              {QStringLiteral("Смена"), QStringLiteral("shift"), 50},
                              {QStringLiteral("Подробно"), QStringLiteral("detail"), 330}});
    ExcelButton = pushButton(QStringLiteral("Excel"), "ExcelButton");
    ExitButton = pushButton(QStringLiteral("Выход"), "ExitButton");
    auto* top = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBox1, cb_year, CheckButton})
        top->addWidget(w);
    top->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ExcelButton);
    buttons->addStretch();
    buttons->addWidget(ExitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(SummaryLabel);
    layout->addWidget(FindingsGrid, 1);
    layout->addLayout(buttons);
    connect(CheckButton, &QPushButton::clicked, this, guarded([this] { check(); }));
    connect(ExcelButton, &QPushButton::clicked, this, guarded([this] { exportToSpreadsheet(); }));
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(FindingsGrid, &QAbstractItemView::doubleClicked, this,
            guarded([this] { chooseCurrentFinding(); }));
}

// chosen_ is cleared so a choice from an earlier showing is not returned again. ComboBox1 index 0
// is January, which is why chosenMonth adds 1 back. The check runs at once, so the dialog opens
// with its findings.
void MonthCheckScreen::prepare(const QDate& month) {
    chosen_.reset();
    ComboBox1->setCurrentIndex(month.month() - 1);
    loadYears(cb_year, q_year, month.year());
    check();
}

std::optional<FindingPlace> MonthCheckScreen::open(const QDate& month) {
    prepare(month);
    exec();
    FindingsGrid->setDataSet(nullptr);
    findings_.reset();
    // q_year is closed after each showing; prepare reloads the years through loadYears on the next
    // one.
    q_year.close();
    return chosen_;
}

void MonthCheckScreen::check() {
    // The grid is detached before the old findings are freed; the busy scope covers only the
    // query.
    FindingsGrid->setDataSet(nullptr);
    findings_.reset();
    {
        const BusyScope busy(this);
        findings_ = openMonthCheck(dm_.ADO_DB, chosenMonth(), chosenYear());
    }
    FindingsGrid->setDataSet(findings_.get());
    SummaryLabel->setText(findingsSummary(countFindings(*findings_)));
    // Excel is enabled even when nothing was found, because the report then writes the summary
    // line in place of the counts.
    ExcelButton->setEnabled(true);
}

void MonthCheckScreen::exportToSpreadsheet() {
    // There is nothing to export before the first check.
    if (!findings_)
        return;
    ExportResult result;
    {
        const BusyScope busy(this);
        result = exportMonthCheck(*findings_, writer_, chosenMonth(), chosenYear());
    }
    showExportResult(result);
}

// The finding is taken from the record under the cursor. Fields a finding lacks convert to empty
// or 0, as with a finding that names only a day. accept() ends exec(), so open() returns this
// place.
void MonthCheckScreen::chooseCurrentFinding() {
    if (!findings_ || findings_->isEmpty())
        return;
    chosen_ = FindingPlace{findings_->field(QStringLiteral("table_name")).toString(),
                           findings_->field(QStringLiteral("row_id")).toLongLong(),
                           findings_->field(QStringLiteral("day")).toDate(),
                           findings_->field(QStringLiteral("shift")).toInt()};
    accept();
}

} // namespace sdelka
