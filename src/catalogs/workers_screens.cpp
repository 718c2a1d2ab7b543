/*
 * The worker catalog: TForm5 lists the shared dm.Workers set, and TForm2 edits a worker's name and
 * staff position. TForm5's Tag sets what its change action does: edit in Catalog mode, otherwise
 * return the worker. In Helper mode the hours are asked for through TForm132. The editor refills
 * its look-up boxes on every prepare call. TForm5 reopens the worker list after each editor run,
 * because the editor's save does not.
 */
#include "catalogs/workers_screens.h"

#include "catalogs/catalog_statements.h"
#include "catalogs/catalog_store.h"
#include "widgets/messages.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace sdelka {

namespace {

// Refills the box with the captions as text and the ids as item data. No item is left chosen until
// code or the user picks one.
void fillLookup(QComboBox* box, DataSet& set) {
    set.reopen();
    box->clear();
    for (int r = 0; r < set.recordCount(); ++r)
        box->addItem(set.value(r, QStringLiteral("s_caption")).toString(),
                     set.value(r, QStringLiteral("id")));
    box->setCurrentIndex(-1);
}

QComboBox* lookup(const char* name) {
    auto* box = named(new QComboBox, name);
    box->setMaxVisibleItems(10);
    box->setMinimumWidth(300);
    return box;
}

} // namespace

TForm2::TForm2(TDataModule6& dm, QWidget* parent)
    : QDialog(parent), dm_(dm),
      department_(dm.ADO_DB, QStringLiteral("department"), sql::Departments),
      staffpos_(dm.ADO_DB, QStringLiteral("staffpos"), sql::StaffPositions),
      roles_(dm.ADO_DB, QStringLiteral("roles"), sql::Roles) {
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(QStringLiteral("Работники"));
    Edit1 = named(new QLineEdit, "Edit1");
    Edit1->setMaxLength(NameLength + 1);
    LCB_department = lookup("LCB_department");
    LCB_staffpos = lookup("LCB_staffpos");
    LCB_roles = lookup("LCB_roles");
    auto* group = new QGroupBox(QStringLiteral("Данные о работнике"));
    auto* form = new QVBoxLayout(group);
    // The labels are UTF-8 byte literals, hence QString::fromUtf8.
    const std::pair<const char*, QWidget*> rows[] = {{"ФИО", Edit1},
                                                     {"Подразделение", LCB_department},
                                                     {"Должность", LCB_staffpos},
                                                     {"Роль", LCB_roles}};
    for (const auto& [label, field] : rows) {
        form->addWidget(new QLabel(QString::fromUtf8(label)));
        form->addWidget(field);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    const EditorButtons buttons = addEditorButtons(this, layout, [this] { save(); });
    Button1 = buttons.save;
    Button2 = buttons.cancel;
}

// All three boxes are left with nothing chosen; prepareChange relies on this before it chooses the
// stored position.
void TForm2::reloadLookups() {
    fillLookup(LCB_staffpos, staffpos_);
    fillLookup(LCB_roles, roles_);
    fillLookup(LCB_department, department_);
}

void TForm2::prepareAdd() {
    Edit1->clear();
    setWindowTitle(QStringLiteral("Заведение данных нового работника"));
    Tag = Mode::Add;
    reloadLookups();
}

void TForm2::prepareChange(int workerId, const QString& name, const QString& staffPosition) {
    setWindowTitle(QStringLiteral("Изменение данных работника"));
    Tag = Mode::Change;
    reloadLookups();
    Edit1->setText(name.trimmed());
    WorkerId = workerId;
    if (staffPosition.isEmpty())
        return;
    int at = LCB_staffpos->findText(staffPosition);
    if (at < 0) {
        // A title the staff table no longer lists (or never did) is kept as it is.
        LCB_staffpos->addItem(staffPosition);
        at = LCB_staffpos->count() - 1;
    }
    LCB_staffpos->setCurrentIndex(at);
    // Box items and staffpos_ records line up one to one, because fillLookup adds them in record
    // order. Example: with 5 records, a title found at index 3 reads record 3, while an appended
    // title at index 5 gives -1 and chooses no department.
    const int row = at < staffpos_.recordCount() ? at : -1;
    if (row >= 0) {
        const QVariant department = staffpos_.value(row, QStringLiteral("id_department"));
        LCB_department->setCurrentIndex(LCB_department->findData(department.toString()));
    }
}

void TForm2::save() {
    const QString fio = Edit1->text().trimmed();
    if (fio.isEmpty()) {
        showError(QStringLiteral("ФИО нужно заполнить!"));
        return;
    }
    if (!nameFits(fio, QStringLiteral("ФИО")))
        return;
    // Tag chooses the insert or the update statement. Both get the same parameters, with the staff
    // position passed as the box's text.
    dm_.execute(Tag == Mode::Add ? sql::InsertWorker : sql::UpdateWorker,
                {{QStringLiteral("fio"), fio},
                 {QStringLiteral("staffpos"), LCB_staffpos->currentText()},
                 {QStringLiteral("id"), WorkerId}});
    accept();
}

void TForm2::wheelEvent(QWheelEvent* event) {
    // The wheel anywhere over the editor steps the look-up list that has the focus.
    auto* box = qobject_cast<QComboBox*>(focusWidget());
    if (box && (box == LCB_department || box == LCB_staffpos || box == LCB_roles)) {
        // A negative y steps down the list. At either end the step is dropped, but the event is
        // still accepted and kept from QDialog. Example: at index 0, a positive y gives -1 and
        // nothing changes.
        const int step = event->angleDelta().y() < 0 ? 1 : -1;
        const int next = box->currentIndex() + step;
        if (next >= 0 && next < box->count())
            box->setCurrentIndex(next);
        event->accept();
        return;
    }
    QDialog::wheelEvent(event);
}

TForm5::TForm5(TDataModule6& dm, TForm2& editor, TForm132& hours, QWidget* parent)
    : CatalogListScreen(parent), dm_(dm), editor_(editor), hours_(hours), workers_(dm.Workers) {
    setObjectName(QStringLiteral("TForm5"));
    setWindowTitle(QStringLiteral("Список рабочих"));
    resize(640, 560);
    // The empty layout argument takes CatalogListLayout's defaults.
    buildList(workers_,
              {{QStringLiteral("ФИО"), QStringLiteral("fio"), 320},
               {QStringLiteral("Должность"), QStringLiteral("s_staffpos_hl"), 250}},
              QStringLiteral("fio"), {},
              {[this] { add(); }, [this] { changeOrPick(); }, [this] { remove(); }});
    Button1 = addButton();
    Button2 = changeButton();
    Button3 = removeButton();
}

void TForm5::showCatalog() {
    Tag = Mode::Catalog;
    runCatalog();
}

std::optional<CatalogChoice> TForm5::pick(Mode mode) {
    Tag = mode;
    // keepAdd is set only in Helper mode. Only the worker part of the stored HelperChoice is
    // returned.
    if (const auto choice = runPicker(choice_, {.keepAdd = mode == Mode::Helper}))
        return choice->worker;
    return std::nullopt;
}

std::optional<HelperChoice> TForm5::pickHelper() {
    Tag = Mode::Helper;
    return runPicker(choice_, {.keepAdd = true});
}

void TForm5::add() {
    editor_.prepareAdd();
    editor_.exec();
    // The list is reopened here whether or not the editor saved anything.
    workers_.reopen();
}

void TForm5::changeOrPick() {
    if (!onChangeableRow())
        return;
    const int id = workers_.field(QStringLiteral("id")).toInt();
    const QString name = workers_.field(QStringLiteral("fio")).toString().trimmed();
    if (Tag == Mode::Catalog) {
        const int row = workers_.recNo();
        editor_.prepareChange(id, name, workers_.field(QStringLiteral("s_staffpos_hl")).toString());
        editor_.exec();
        workers_.reopen();
        workers_.setRecNo(row);
        return;
    }
    // Hours stay 0 outside Helper mode. A cancelled hours question returns without accept(), so
    // choice_ keeps its earlier value.
    HelperChoice choice{{id, name}, 0};
    if (Tag == Mode::Helper) {
        const auto hours = hours_.askHours(name);
        if (!hours)
            return;
        choice.hours = *hours;
    }
    choice_ = choice;
    accept();
}

void TForm5::remove() {
    if (!onChangeableRow())
        return;
    // A worker's positions would drop out of the register and every total, unpaid.
    if (dm_.CheckExists(sql::WorkerUsed,
                        {{QStringLiteral("id"), workers_.field(QStringLiteral("id"))}},
                        QStringLiteral("Работник есть в позициях, удалить нельзя.")))
        return;
    if (!askYesNo(QStringLiteral("Удалить работника?"), QStringLiteral("Удаление")))
        return;
    // The row number is taken before the delete and set again after the reopen.
    const int row = workers_.recNo();
    CatalogStore(dm_).deleteWorker(workers_.field(QStringLiteral("id")).toInt());
    workers_.reopen();
    workers_.setRecNo(row);
}

} // namespace sdelka
