#pragma once

#include "reports/report_forms.h"
#include "reports/summary_reports.h"
#include "spreadsheet/spreadsheet_writer.h"

#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace sdelka {

// The printed reports of the summary reports screen, created once at start-up.
struct PeriodReports {
    TForm16* workers;
    TForm17* products;
    TForm20* workersDetail;
    TForm21* productsDetail;
};

// The summary reports "Отчеты (8)": the period's output by worker and by product, previewed and
// printed, or written to a spreadsheet.
class TForm18 : public QDialog {
    Q_OBJECT
public:
    TForm18(Database& db, PeriodReports reports, SpreadsheetWriter& writer,
            QWidget* parent = nullptr);

    QGroupBox* RadioGroup1; // "Вид продукции"
    QRadioButton* RadioAll;
    QRadioButton* RadioFinished;
    QRadioButton* RadioBlanks;
    QDateEdit* DTPicker1; // "с"
    QDateEdit* DTPicker2; // "по", not included
    QPushButton* Button4; // "Отчет по рабочим"
    QPushButton* Button2; // "Отчет по продукции"
    QPushButton* Button1; // "Детальный отчет по рабочим"
    QPushButton* Button3; // "Детальный отчет по продукции"
    QPushButton* Button6; // spreadsheet
    QPushButton* Button5; // "Выход"

    // Opens on the previous month; the kind stays as it was chosen.
    void open(const QDate& today = QDate::currentDate());

    OutputKind kind() const;
    void setKind(OutputKind kind);
    ReportPeriod period() const { return {DTPicker1->date(), DTPicker2->date()}; }

    // A report button: the report of the period and kind in the preview.
    void showReport(PeriodReport& report, const QString& name);
    void exportToSpreadsheet();

private:
    // False, after saying so, when the period ends before it begins.
    bool periodValid() const;

    Database& db_;
    PeriodReports reports_;
    SpreadsheetWriter& writer_;
};

} // namespace sdelka
