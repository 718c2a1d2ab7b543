#pragma once

#include "catalogs/groups_screens.h"
#include "catalogs/operations_screens.h"
#include "catalogs/products_screens.h"
#include "catalogs/types_screens.h"
#include "catalogs/workers_screens.h"
#include "core/roles.h"
#include "register/crew_dialog.h"
#include "register/distribution_screens.h"
#include "register/position_editor.h"
#include "register/register_screen.h"
#include "reports/pay_statement.h"
#include "reports/report_forms.h"
#include "reports/summary_reports_screen.h"
#include "spreadsheet/spreadsheet_writer.h"
#include "timesheets/group_timesheet_screens.h"
#include "timesheets/household_screens.h"
#include "timesheets/journal_screens.h"
#include "timesheets/month_check_screen.h"
#include "timesheets/month_close_screen.h"
#include "timesheets/month_timesheet_screen.h"
#include "timesheets/shift_timesheet_screen.h"
#include "widgets/value_dialog.h"

namespace sdelka {

// Every screen besides the register and the login window, created once and kept until the
// program ends, and handed to the register, which opens them.
class ProgramScreens {
    TDataModule6& dm_;

public:
    ProgramScreens(TDataModule6& dm, TForm1& reg);

    // The writer of the prices and the summary reports, kept for the whole run.
    SpreadsheetWriter sharedWriter;
    TForm2 workerEditor;
    TForm7 productEditor;
    TForm3 products;
    TForm10 operationEditor;
    TForm22 norms;
    TForm4 operations;
    // Before the workers list, which asks it for a helper's hours.
    TForm132 hoursDialog;
    TForm5 workers;
    TForm9 typeEditor;
    TForm8 types;
    TForm11 positionEditor;
    TForm29 groupEditor;
    TForm26 groups;
    TForm134 groupChooser;
    TForm33 distribution;
    TForm24 householdEntry;
    TForm25 household;
    TForm27 timesheet;
    TForm31 groupTimesheet;
    TForm30 payrollSummary;
    TForm19 shiftTimesheet;
    TForm15 monthSheet;
    TForm16 workersReport;
    TForm17 productsReport;
    TForm20 workersDetailReport;
    TForm21 productsDetailReport;
    TForm18 summaryReports;
    PayStatement payStatement;
    MonthCloseScreen monthClose;
    RowHistoryScreen rowHistory;
    JournalScreen journal;
    MonthCheckScreen monthCheck;
    CrewDialog crew;

    // Every screen but the register, for the role restrictions.
    QList<QWidget*> all();
    // The role's restrictions on these screens; the warehouse sees finished products only.
    void applyRole(Role role);
};

} // namespace sdelka
