/*
 * Lists every SQL statement of the program by name, in one vector of name and text pairs. Most
 * texts are taken as they stand from the statement headers. Those assembled at run time are filled
 * in here with a fixed sample, so that each entry is complete text. The sample is day 5 of a
 * 31-day month, for the ledger statements. The timesheet statements come from their builders, one
 * for each timesheet mode, plus the group timesheet.
 */
#include "app/statement_registry.h"

#include "app/app_statements.h"
#include "catalogs/catalog_statements.h"
#include "catalogs/operation_statements.h"
#include "catalogs/product_group_statements.h"
#include "data/statements.h"
#include "positions/ledger_statements.h"
#include "positions/position_statements.h"
#include "register/distribution_statements.h"
#include "reports/report_statements.h"
#include "timesheets/group_timesheets.h"
#include "timesheets/month_timesheet.h"
#include "timesheets/timesheet_statements.h"

#include <QStringList>

namespace sdelka {

// Builds four lists of per-day pieces for days 1 to 31 in one pass, then returns the full vector.
// Each name is paired with its text in the order of the list.
std::vector<RegisteredStatement> allStatements() {
    // The assembled ones with the parts the program puts in: day 5 of a 31-day month.
    QStringList otherDays, columns, arrays, daySums;
    // Day 5 is the sample day. For d = 5, columns gets "d5", arrays gets ":a5::int[]" and daySums
    // gets the sum filtered on day 5, while otherDays skips it. So otherDays ends as d1 to d4 and
    // d6 to d31, 30 names.
    for (int d = 1; d <= 31; ++d) {
        if (d != 5)
            otherDays << QStringLiteral("d%1").arg(d);
        columns << QStringLiteral("d%1").arg(d);
        // Each day gets its own placeholder, with an int-array cast in the text.
        arrays << QStringLiteral(":a%1::int[]").arg(d);
        daySums << QStringLiteral("sum(f.cnt) filter (where extract(day from f.d_date)=%1)").arg(d);
    }
    // In the chained arg calls of LedgerDay and HouseholdLedgerDay, each call fills the
    // lowest-numbered marker still left, in order: the day 5, then the comma-joined other days,
    // then 30. The two-argument arg calls fill %1 and %2 in one step: the column names with either
    // the array placeholders or the per-day sums.
    return {
        {"ReadVersion", sql::ReadVersion},
        {"WriteStamp", sql::WriteStamp},
        {"InsertStamp", sql::InsertStamp},
        {"InsertWorker", sql::InsertWorker},
        {"UpdateWorker", sql::UpdateWorker},
        {"DeleteWorker", sql::DeleteWorker},
        {"WorkerUsed", sql::WorkerUsed},
        {"Departments", sql::Departments},
        {"StaffPositions", sql::StaffPositions},
        {"Roles", sql::Roles},
        {"TypeExists", sql::TypeExists},
        {"OtherTypeExists", sql::OtherTypeExists},
        {"InsertType", sql::InsertType},
        {"UpdateType", sql::UpdateType},
        {"DeleteType", sql::DeleteType},
        {"TypeUsed", sql::TypeUsed},
        {"OperationExists", sql::OperationExists},
        {"OtherOperationExists", sql::OtherOperationExists},
        {"InsertOperation", sql::InsertOperation},
        {"UpdateOperation", sql::UpdateOperation},
        {"OperationsReport", sql::OperationsReport},
        {"NormsOf", sql::NormsOf},
        {"InsertNorm", sql::InsertNorm},
        {"UpdateNorm", sql::UpdateNorm},
        {"DeleteNorm", sql::DeleteNorm},
        {"OperationUsed", sql::OperationUsed},
        {"ProductPositions", sql::ProductPositions},
        {"ProductPrices", sql::ProductPrices},
        {"ProductGroups", sql::ProductGroups},
        {"ProductNameTaken", sql::ProductNameTaken},
        {"ProductNameTakenByOther", sql::ProductNameTakenByOther},
        {"InsertProduct", sql::InsertProduct},
        {"UpdateProduct", sql::UpdateProduct},
        {"DeleteProductPrices", sql::DeleteProductPrices},
        {"DeleteProduct", sql::DeleteProduct},
        {"Groups", sql::Groups},
        {"GroupUse", sql::GroupUse},
        {"InsertGroup", sql::InsertGroup},
        {"UpdateGroup", sql::UpdateGroup},
        {"DeleteGroup", sql::DeleteGroup},
        {"Smena1", sql::Smena1},
        {"Smena2", sql::Smena2},
        {"Smena3", sql::Smena3},
        {"Smena4", sql::Smena4},
        {"Workers", sql::Workers},
        {"Izdel", sql::Izdel},
        {"Oper", sql::Oper},
        {"Vid_oper", sql::Vid_oper},
        {"H_Tabel_1", sql::H_Tabel_1},
        {"H_Tabel_2", sql::H_Tabel_2},
        {"H_Tabel_3", sql::H_Tabel_3},
        {"Oper_del", sql::Oper_del},
        {"LedgerLockRow", sql::LedgerLockRow},
        {"LedgerLockMonth", sql::LedgerLockMonth},
        {"LedgerDeleteMonth", sql::LedgerDeleteMonth},
        {"LedgerDayHours", sql::LedgerDayHours},
        {"PositionExists", sql::PositionExists},
        {"OtherPositionExists", sql::OtherPositionExists},
        {"InsertPosition", sql::InsertPosition},
        {"UpdatePosition", sql::UpdatePosition},
        {"PositionPlace", sql::PositionPlace},
        {"ProductMark", sql::ProductMark},
        {"HelperList", sql::HelperList},
        {"InsertHelper", sql::InsertHelper},
        {"DeleteHelper", sql::DeleteHelper},
        {"DiscardHelpers", sql::DiscardHelpers},
        {"InsertHelperPosition", sql::InsertHelperPosition},
        {"OperationBasePrice", sql::OperationBasePrice},
        {"UpdateMark", sql::UpdateMark},
        {"DeletePosition", sql::DeletePosition},
        {"ProductPositionPlaces", sql::ProductPositionPlaces},
        {"DeleteProductPositions", sql::DeleteProductPositions},
        {"PaintingInsertPosition", sql::PaintingInsertPosition},
        {"PaintingTemp", sql::PaintingTemp},
        {"PaintingTempSum", sql::PaintingTempSum},
        {"Painting", sql::Painting},
        {"PaintingInsertGroup", sql::PaintingInsertGroup},
        {"PaintingGroupTaken", sql::PaintingGroupTaken},
        {"PaintingDeleteGroup", sql::PaintingDeleteGroup},
        {"PaintingDeleteOperator", sql::PaintingDeleteOperator},
        {"LedgerDay", sql::LedgerDay.arg(5).arg(otherDays.join(QLatin1Char(','))).arg(30)},
        {"LedgerInsertMonth", sql::LedgerInsertMonth.arg(columns.join(QStringLiteral(", ")),
                                                         arrays.join(QStringLiteral(", ")))},
        {"HouseholdLedgerDay",
         sql::HouseholdLedgerDay.arg(5).arg(otherDays.join(QLatin1Char(','))).arg(30)},
        {"HouseholdLedgerDeleteMonth", sql::HouseholdLedgerDeleteMonth},
        {"HouseholdLedgerInsertMonth",
         sql::HouseholdLedgerInsertMonth.arg(columns.join(QStringLiteral(", ")),
                                             daySums.join(QStringLiteral(", ")))},
        {"Fatigue", sql::Fatigue},
        {"TypeWork", sql::TypeWork},
        {"InsertEntry", sql::InsertEntry},
        {"UpdateEntry", sql::UpdateEntry},
        {"DeleteEntry", sql::DeleteEntry},
        {"EntryPlace", sql::EntryPlace},
        {"AveragePiecework", sql::AveragePiecework},
        {"Years", sql::Years},
        {"ShiftTimesheetYears", sql::ShiftTimesheetYears},
        {"MonthTotals", sql::MonthTotals},
        {"H_Tabel0", timesheetStatement(TimesheetMode::Piecework)},
        {"H_TabelKind", timesheetStatement(TimesheetMode::Household)},
        {"H_Tabel_all", timesheetStatement(TimesheetMode::General)},
        {"H_Tabel_Nom", groupTimesheetStatement()},
        {"H_Tabel_Pay", sql::H_Tabel_Pay},
        {"H_Tabel", sql::H_Tabel},
        {"WorkersReport", sql::WorkersReport},
        {"ProductsReport", sql::ProductsReport},
        {"WorkersDetailReport", sql::WorkersDetailReport},
        {"ProductsDetailReport", sql::ProductsDetailReport},
        {"XLS_Rep", sql::XLS_Rep},
        {"WorkerName", sql::WorkerName},
        {"PayStatement", sql::PayStatement},
    };
}

} // namespace sdelka
