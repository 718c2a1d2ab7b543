/*
 * Creates every screen of the program once, connects the screens to each other through callbacks,
 * and hands them to the register, which opens them; applyRole later restricts them by the role
 * logged in with. Members are built in their declaration order. A screen that takes another screen
 * in its constructor must therefore be declared after it, as operations is after norms and workers
 * is after hoursDialog.
 */
#include "app/program_screens.h"

#include "app/restrictions.h"

namespace sdelka {

// Several members receive other members in their constructors, which is why the declaration order
// matters.
ProgramScreens::ProgramScreens(TDataModule6& dm, TForm1& reg)
    : dm_(dm), workerEditor(dm), productEditor(dm), products(dm, productEditor),
      operationEditor(dm), norms(dm), operations(dm, operationEditor, norms, sharedWriter),
      workers(dm, workerEditor, hoursDialog), typeEditor(dm), types(dm, typeEditor),
      positionEditor(dm, workers, operations), groupEditor(dm), groups(dm, groupEditor),
      groupChooser(dm), distribution(dm, workers, groupChooser), householdEntry(dm),
      household(dm, householdEntry), timesheet(dm), groupTimesheet(dm), payrollSummary(dm),
      shiftTimesheet(dm), monthSheet(dm.ADO_DB), workersReport(dm.ADO_DB),
      productsReport(dm.ADO_DB), workersDetailReport(dm.ADO_DB), productsDetailReport(dm.ADO_DB),
      summaryReports(dm.ADO_DB,
                     {&workersReport, &productsReport, &workersDetailReport, &productsDetailReport},
                     sharedWriter),
      payStatement(dm.ADO_DB), monthClose(dm), rowHistory(dm), journal(dm, rowHistory),
      monthCheck(dm), crew(dm) {
    // The callbacks capture this, so they rely on this object living as long as the screens that
    // call them.
    positionEditor.showHistory = [this](int id) { rowHistory.openPosition(id); };
    operationEditor.pickProduct = [this] { return products.pick(); };
    operationEditor.pickType = [this] { return types.pick(); };
    shiftTimesheet.attachMonthSheet(monthSheet);
    // One function opens the pay statement for the three timesheets and the register, with the
    // register as the owner.
    const auto showStatement = [this, &reg](int worker, int month, int year) {
        showPayStatement(payStatement, sharedWriter, worker, month, year, &reg);
    };
    timesheet.openPayStatement = showStatement;
    groupTimesheet.openPayStatement = showStatement;
    payrollSummary.openPayStatement = showStatement;
    householdEntry.pickWorker = [this] { return workers.pick(TForm5::Mode::Household); };
    householdEntry.pickGroup = [this] { return groups.pick(); };
    // These open centred on the register, whichever screen opens them.
    for (QDialog* owned : std::initializer_list<QDialog*>{&operations, &norms, &hoursDialog,
                                                          &household, &householdEntry})
        owned->setParent(&reg, owned->windowFlags());
    reg.attach({&workers, &products, &operations, &types, &groups, &positionEditor, &distribution,
                &household, &timesheet, &groupTimesheet, &payrollSummary, &summaryReports,
                &shiftTimesheet, &monthClose, &rowHistory, &journal, &monthCheck, &crew,
                showStatement});
}

// Leaves out monthSheet, the four period reports and payStatement, so the role restrictions do not
// reach them.
QList<QWidget*> ProgramScreens::all() {
    return {&workerEditor,   &productEditor,  &products,       &operationEditor, &norms,
            &operations,     &workers,        &typeEditor,     &types,           &hoursDialog,
            &positionEditor, &crew,           &groupEditor,    &groups,          &groupChooser,
            &distribution,   &householdEntry, &household,      &timesheet,       &groupTimesheet,
            &payrollSummary, &summaryReports, &shiftTimesheet, &monthClose,      &rowHistory,
            &journal,        &monthCheck};
}

void ProgramScreens::applyRole(Role role) {
    // The month close records who closed or reopened a month by the role logged in with.
    dm_.setRole(roleName(role));
    applyRestrictions(role, all());
    // For the warehouse, the summary reports are limited to finished products.
    if (role == Role::Warehouse)
        summaryReports.setKind(OutputKind::Finished);
}

} // namespace sdelka
