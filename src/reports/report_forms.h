#pragma once

#include "data/dataset.h"
#include "reports/report_builder.h"
#include "reports/report_layout.h"
#include "reports/summary_reports.h"

#include <QDateTime>
#include <QWidget>

namespace sdelka {

// A printed report: its query, the title its caller writes and its layout. The caller sets the
// query's parameters (and a kind filter), opens it, sets the title, has the pages built and
// shown, and closes the query.
class ReportForm {
public:
    ReportForm(Database& db, const QString& queryName, const QString& sql, report::Layout layout);
    virtual ~ReportForm() = default;

    DataSet query;
    QString title;

    const report::Layout& layout() const { return layout_; }
    // The pages of the query's visible rows.
    std::vector<report::Page> build() const;
    // The same with the sections the pages were built of.
    report::BuiltReport buildReport() const;
    // Shows the pages in the print preview (see report::presentPages).
    void present(QWidget* parent) const;

private:
    report::Layout layout_;
};

// The reports of a period: positions and entries from `from` inclusive to `to` exclusive.
class PeriodReport : public ReportForm {
public:
    using ReportForm::ReportForm;
    void setPeriod(const QDateTime& from, const QDateTime& to);
    // Opens the period's rows of the kind and titles the report "   {name} за период с ... по
    // ...", as the summary reports screen and the command line print it.
    void load(const ReportPeriod& period, OutputKind kind, const QString& name);
};

// By workers: each worker's groups, their output and money, household works and average
// piecework, and the totals without the regional coefficient.
class TForm16 : public PeriodReport {
public:
    explicit TForm16(Database& db);
};

// By products: each group's output and mass.
class TForm17 : public PeriodReport {
public:
    explicit TForm17(Database& db);
};

// Detailed by workers: each worker's products, with his hours and money by kind.
class TForm20 : public PeriodReport {
public:
    explicit TForm20(Database& db);
};

// Detailed by products: each group's products with rejects, mass, pieces and money.
class TForm21 : public PeriodReport {
public:
    explicit TForm21(Database& db);
};

// The month sheet of the hours ledger, landscape: one line per worker, his hours of each day
// and their total; the title names the month.
class TForm15 : public ReportForm {
public:
    explicit TForm15(Database& db);
    void setMonth(int month, int year);
    // Opens the month's rows and titles the sheet "{month} {year} г.".
    void load(int month, int year);
};

} // namespace sdelka
