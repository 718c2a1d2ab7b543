/*
 * Runs the summary reports dialog. The output kind comes from three radio buttons and the period
 * from two day pickers, and both feed the four report buttons and the spreadsheet button. Each
 * button checks the period first. It then loads its report, or opens the output rows for that
 * period and kind, and shows the nothing-in-period text when no row comes back. The database, the
 * report forms and the writer are held by reference or pointer, so they must outlive the dialog;
 * open() sets the previous month and runs the dialog modally.
 */
#include "reports/summary_reports_screen.h"

#include "spreadsheet/export_result.h"
#include "widgets/busy_scope.h"
#include "widgets/controls.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QFormLayout>
#include <QVBoxLayout>

namespace sdelka {

TForm18::TForm18(Database& db, PeriodReports reports, SpreadsheetWriter& writer, QWidget* parent)
    : QDialog(parent), db_(db), reports_(reports), writer_(writer) {
    setObjectName(QStringLiteral("TForm18"));
    setWindowTitle(QStringLiteral("Отчеты (8)"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    RadioGroup1 = named(new QGroupBox(QStringLiteral("Вид продукции")), "RadioGroup1");
    RadioAll = named(new QRadioButton(QStringLiteral("Все")), "RadioAll");
    RadioFinished = named(new QRadioButton(QStringLiteral("Готовая продукция")), "RadioFinished");
    RadioBlanks = named(new QRadioButton(QStringLiteral("Заготовки")), "RadioBlanks");
    // All is checked from the start, so kind() has an answer before any pick. The three buttons
    // share the group box as parent and so exclude one another.
    RadioAll->setChecked(true);
    auto* kinds = new QVBoxLayout(RadioGroup1);
    for (QRadioButton* r : {RadioAll, RadioFinished, RadioBlanks})
        kinds->addWidget(r);

    DTPicker1 = dayPicker("DTPicker1");
    DTPicker2 = dayPicker("DTPicker2");
    auto* period = new QGroupBox(QStringLiteral("Период отбора"));
    auto* dates = new QFormLayout(period);
    dates->addRow(QStringLiteral("с"), DTPicker1);
    dates->addRow(QStringLiteral("по"), DTPicker2);

    const auto button = [](const QString& text, const char* name) {
        auto* b = pushButton(text, name);
        b->setMinimumWidth(260);
        return b;
    };
    Button4 = button(QStringLiteral("Отчет по рабочим"), "Button4");
    Button2 = button(QStringLiteral("Отчет по продукции"), "Button2");
    Button1 = button(QStringLiteral("Детальный отчет по рабочим"), "Button1");
    Button3 = button(QStringLiteral("Детальный отчет по продукции"), "Button3");
    Button6 = button(QStringLiteral("Excel"), "Button6");
    Button5 = button(QStringLiteral("Выход"), "Button5");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RadioGroup1);
    layout->addWidget(period);
    for (QPushButton* b : {Button4, Button2, Button1, Button3, Button6, Button5})
        layout->addWidget(b);
    // The dialog takes its layout's size and cannot be resized, in line with the fixed-size hint
    // set above.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Each slot captures its form pointer and title by value, so every button shows its own report
    // under its own name.
    const auto report = [this](PeriodReport* form, const QString& name) {
        return guarded([this, form, name] { showReport(*form, name); });
    };
    connect(Button4, &QPushButton::clicked, this,
            report(reports_.workers, QStringLiteral("Отчет по рабочим")));
    connect(Button2, &QPushButton::clicked, this,
            report(reports_.products, QStringLiteral("Отчет по продукции")));
    connect(Button1, &QPushButton::clicked, this,
            report(reports_.workersDetail, QStringLiteral("Детальный отчет по рабочим")));
    connect(Button3, &QPushButton::clicked, this,
            report(reports_.productsDetail, QStringLiteral("Детальный отчет по продукции")));
    connect(Button6, &QPushButton::clicked, this, guarded([this] { exportToSpreadsheet(); }));
    // Closing through reject ends the exec() begun in open().
    connect(Button5, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm18::open(const QDate& today) {
    // Only the dates are reset, and the last chosen kind stays. For 15 March the pickers show 1
    // February and 1 March, because the period's end day is excluded.
    const ReportPeriod last = previousMonth(today);
    DTPicker1->setDate(last.from);
    DTPicker2->setDate(last.to);
    exec();
}

OutputKind TForm18::kind() const {
    // Neither of the other two checked means All.
    if (RadioFinished->isChecked())
        return OutputKind::Finished;
    if (RadioBlanks->isChecked())
        return OutputKind::Blanks;
    return OutputKind::All;
}

void TForm18::setKind(OutputKind kind) {
    (kind == OutputKind::Finished ? RadioFinished
     : kind == OutputKind::Blanks ? RadioBlanks
                                  : RadioAll)
        ->setChecked(true);
}

bool TForm18::periodValid() const {
    // Only a start later than the end is refused; equal days pass this check.
    if (DTPicker1->date() <= DTPicker2->date())
        return true;
    showError(QStringLiteral("Начало периода позже его конца!"));
    return false;
}

void TForm18::showReport(PeriodReport& report, const QString& name) {
    if (!periodValid())
        return;
    const LoadedReport loaded = report.load(period(), kind(), name);
    // The kind's filter may leave no row while the period's household works still print.
    if (loaded.rows().readNothing()) {
        showInformation(nothingInPeriodText(period()), QStringLiteral("Отчеты"));
        return;
    }
    // Reached only when at least one row was read.
    loaded.present(this);
}

void TForm18::exportToSpreadsheet() {
    if (!periodValid())
        return;
    ExportResult result;
    {
        // The busy state lasts only for this block, so it has ended before the result's messages
        // appear.
        const BusyScope busy(this);
        const std::unique_ptr<DataSet> rows = openOutput(db_, period(), kind());
        if (rows->readNothing()) {
            Button6->setText(QStringLiteral("Excel"));
            showInformation(nothingInPeriodText(period()), QStringLiteral("Отчеты"));
            return;
        }
        // Progress is written on the button itself, for example "Excel (40 из 120)", starting with
        // 0 before the first row.
        result = exportOutput(*rows, writer_, period(), [this](int done, int total) {
            Button6->setText(QStringLiteral("Excel (%1 из %2)").arg(done).arg(total));
            BusyScope::showProgress(Button6);
        });
    }
    // The rows are released and the busy state is over before errors or the saved file are shown.
    showExportResult(result);
}

} // namespace sdelka
