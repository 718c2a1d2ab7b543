#pragma once

#include "data/dataset.h"
#include "reports/report_builder.h"
#include "reports/report_layout.h"
#include "reports/report_output.h"
#include "reports/summary_reports.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace sdelka {

// A report read for one choice: its rows (its own, gone with it), its title, the name its files
// take ("Отчет по рабочим 01.11.2026–30.11.2026") and the layout it prints in. Built into pages
// as often as asked, shown in the preview, written as a PDF.
class LoadedReport {
public:
    LoadedReport(report::Layout layout, std::unique_ptr<DataSet> rows, QString title,
                 QString fileName);

    const DataSet& rows() const { return *rows_; }
    const QString& title() const { return title_; }
    const QString& fileName() const { return fileName_; }
    // What the heading says beside the title, as a closed month's "Месяц закрыт 05.12.2026";
    // empty for most reports.
    const QString& note() const { return note_; }
    void setNote(QString note) { note_ = std::move(note); }
    const report::Layout& layout() const { return layout_; }

    std::vector<report::Page> pages() const;
    // The pages with the sections they were built of.
    report::BuiltReport build() const;
    // Shows the pages in the print preview (see report::presentPages).
    void present(QWidget* parent, const std::vector<report::PreviewAction>& actions = {}) const;

private:
    report::Layout layout_;
    std::unique_ptr<DataSet> rows_;
    QString title_;
    QString fileName_;
    QString note_;
};

// A printed report: its statement and its layout. Each load reads the rows of one choice into
// a report of their own.
class ReportForm {
public:
    ReportForm(Database& db, const QString& queryName, const QString& sql, report::Layout layout);
    virtual ~ReportForm() = default;

    const report::Layout& layout() const { return layout_; }

protected:
    // The statement's rows as `bind` sets its parameters (and filter), titled and named.
    LoadedReport read(const std::function<void(DataSet&)>& bind, const QString& title,
                      const QString& fileName) const;
    // The same in a layout made for this load.
    LoadedReport read(const std::function<void(DataSet&)>& bind, const QString& title,
                      const QString& fileName, report::Layout layout) const;
    // The same with another statement of the same columns.
    LoadedReport read(const std::function<void(DataSet&)>& bind, const QString& title,
                      const QString& fileName, report::Layout layout,
                      const QString& statement) const;
    Database& database() const { return db_; }

private:
    Database& db_;
    QString queryName_;
    QString sql_;
    report::Layout layout_;
};

// The reports of a period: positions and entries from `from` inclusive to `to` exclusive.
class PeriodReport : public ReportForm {
public:
    using ReportForm::ReportForm;
    // The period's rows of the kind, titled "   {name} за период с ... по ...", as the summary
    // reports screen and the command line print it.
    LoadedReport load(const ReportPeriod& period, OutputKind kind, const QString& name) const;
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
    // The month's rows, titled "{month} {year} г.".
    LoadedReport load(int month, int year) const;
};

} // namespace sdelka
