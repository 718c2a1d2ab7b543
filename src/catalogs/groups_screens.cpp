/*
 * Two dialogs for nomenclature groups: a list that serves both as the catalog and as a chooser,
 * and a small editor that the list opens for adds and changes. The list's add and change handlers
 * call the editor's prepareAdd or prepareChange and run it modally. They reopen the group data set
 * only when the editor was accepted, then put the cursor back on the row number it had before. The
 * editor writes through the data module, using an insert or an update chosen by its Tag. Deleting
 * first counts the products and operations that still use the group, and refuses while any remain.
 */
#include "catalogs/groups_screens.h"

#include "catalogs/product_group_statements.h"
#include "widgets/messages.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace sdelka {

namespace {

// The list's normal width. The chooser narrows the list to ChooserWidth while the excluded column
// is hidden, and its finish step restores this width.
constexpr int ListWidth = 585;
constexpr int ChooserWidth = 460;
constexpr int ListHeight = 460;

} // namespace

TForm29::TForm29(TDataModule6& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("TForm29"));
    setWindowTitle(QStringLiteral("Ведение групп (29)"));
    Edit1 = named(new QLineEdit, "Edit1");
    // One character more than the column holds, so that an over-long name is noticed.
    Edit1->setMaxLength(NameLength + 1);
    Edit1->setMinimumWidth(360);
    CheckBox1 = named(new QCheckBox(QStringLiteral("Не используется")), "CheckBox1");
    auto* group = new QGroupBox(QStringLiteral("Номенклатурная группа"));
    auto* form = new QVBoxLayout(group);
    form->addWidget(new QLabel(QStringLiteral("Наименование")));
    form->addWidget(Edit1);
    form->addWidget(CheckBox1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    const EditorButtons buttons = addEditorButtons(
        this, layout, [this] { save(); }, QStringLiteral("Выход"), "Button6");
    Button1 = buttons.save;
    Button6 = buttons.cancel;
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TForm29::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The base handler runs first. Focus then goes to the name field each time the dialog opens,
    // not only the first time.
    Edit1->setFocus();
}

void TForm29::prepareAdd() {
    Edit1->clear();
    Tag = Mode::Add;
}

void TForm29::prepareChange(int groupId, const QString& name, bool excluded) {
    Tag = Mode::Change;
    GroupId = groupId;
    // Trimmed here because save trims too, so an unchanged name is written back exactly as shown.
    Edit1->setText(name.trimmed());
    CheckBox1->setChecked(excluded);
}

void TForm29::save() {
    const QString name = Edit1->text().trimmed();
    // This check comes after trimming, so a name made only of spaces counts as empty and nothing
    // is written.
    if (name.isEmpty()) {
        showError(QStringLiteral("Все поля должны быть заполнены!"));
        return;
    }
    // A false result from nameFits ends the save with the dialog still open. The max length of
    // NameLength + 1 is what lets an over-long name reach this check.
    if (!nameFits(name, QStringLiteral("Наименование")))
        return;
    // All three parameters are bound in both modes. Tag only picks the statement, and the check
    // box goes in as 1 or 0.
    dm_.execute(Tag == Mode::Add ? sql::InsertGroup : sql::UpdateGroup,
                {{QStringLiteral("name"), name},
                 {QStringLiteral("excluded"), CheckBox1->isChecked() ? 1 : 0},
                 {QStringLiteral("id"), GroupId}});
    // Closing with Accepted is what makes the list reopen its data set.
    accept();
}

TForm26::TForm26(TDataModule6& dm, TForm29& editor, QWidget* parent)
    : CatalogListScreen(parent), item(dm.ADO_DB, QStringLiteral("item"), sql::Groups),
      item_gds(dm.ADO_DB, QStringLiteral("item_gds"), sql::GroupUse), dm_(dm), editor_(editor) {
    setObjectName(QStringLiteral("TForm26"));
    setWindowTitle(QStringLiteral("Номенклатура (26)"));
    setFixedSize(ListWidth, ListHeight);
    CatalogListLayout layout;
    layout.addName = "Button2";
    layout.changeName = "Button3";
    layout.removeName = "Button1";
    // No columns are given here. showExcludedColumn(true) at the end of the constructor sets them.
    buildList(item, {}, QStringLiteral("s_caption"), layout,
              {[this] { add(); }, [this] { changeOrPick(); }, [this] { remove(); }});
    Button2 = addButton();
    Button3 = changeButton();
    Button1 = removeButton();
    showExcludedColumn(true);
}

void TForm26::showExcludedColumn(bool shown) {
    // The second column's last flag takes !shown, so the s_excl column is set up as hidden when
    // shown is false.
    DBGrid1->setColumns({{QStringLiteral("Наименование"), QStringLiteral("s_caption"), 400},
                         {QStringLiteral("Не используется"), QStringLiteral("s_excl"), 130,
                          Qt::AlignCenter, true, !shown}});
}

void TForm26::showCatalog() {
    Tag = Mode::Catalog;
    runCatalog();
}

std::optional<CatalogChoice> TForm26::pick() {
    // In Household mode, changeOrPick returns the row as a choice instead of opening the editor.
    Tag = Mode::Household;
    PickerSteps steps;
    steps.prepare = [this] {
        // Only rows with b_excluded equal to 0 pass, so the chooser offers only the groups still
        // in use.
        item.setFilter(
            [](const RowView& row) { return row[QStringLiteral("b_excluded")].toInt() == 0; });
        item.setFiltered(true);
        showExcludedColumn(false);
        setFixedWidth(ChooserWidth);
    };
    // Undoes prepare's column and width changes, so the catalog opens at its normal size
    // afterwards.
    steps.finish = [this] {
        showExcludedColumn(true);
        setFixedWidth(ListWidth);
    };
    return runPicker(choice_, steps);
}

void TForm26::add() {
    // The row number is taken before the editor runs and restored whether or not the editor was
    // accepted.
    const int row = item.recNo();
    editor_.prepareAdd();
    if (editor_.exec() == QDialog::Accepted)
        item.reopen();
    item.setRecNo(row);
}

void TForm26::changeOrPick() {
    if (!onChangeableRow())
        return;
    const int id = item.field(QStringLiteral("id")).toInt();
    const QString name = item.field(QStringLiteral("s_caption")).toString();
    if (Tag != Mode::Catalog) {
        choice_ = CatalogChoice{id, name};
        accept();
        return;
    }
    const int row = item.recNo();
    // A nonzero b_excluded sets the check box, which save then writes back as 1 or 0.
    editor_.prepareChange(id, name, item.field(QStringLiteral("b_excluded")).toInt() != 0);
    if (editor_.exec() == QDialog::Accepted)
        item.reopen();
    item.setRecNo(row);
}

void TForm26::remove() {
    if (!onChangeableRow())
        return;
    const int id = item.field(QStringLiteral("id")).toInt();
    // The same group id goes into each of id_nom1, id_nom2 and id_nom3 before the usage query is
    // reopened.
    for (const char* name : {"id_nom1", "id_nom2", "id_nom3"})
        item_gds.setParam(QString::fromLatin1(name), id);
    item_gds.reopen();
    const int products = item_gds.field(QStringLiteral("cnt_gds")).toInt();
    const int entries = item_gds.field(QStringLiteral("cnt_f")).toInt();
    const int positions = item_gds.field(QStringLiteral("cnt_s")).toInt();
    // The counts are read from the current row and then the data set is closed, so each delete
    // opens it fresh.
    item_gds.close();
    const QString caption = QStringLiteral("Удаление");
    // Products are checked first, so a group that has both products and operations gets only the
    // products message.
    if (products > 0) {
        showError(QStringLiteral("В номенклатурной группе есть изделия."), caption);
        return;
    }
    if (entries > 0 || positions > 0) {
        showError(QStringLiteral("В номенклатурной группе есть операции."), caption);
        return;
    }
    if (askYesNo(QStringLiteral("Удалить позицию из списка?"), caption))
        dm_.execute(sql::DeleteGroup, {{QStringLiteral("id"), id}});
    // The list is reopened whether or not the delete was confirmed. The row number is restored
    // only when rows remain; deleting the only group leaves nothing to stand on.
    const int row = item.recNo();
    item.reopen();
    if (!item.isEmpty())
        item.setRecNo(row);
}

} // namespace sdelka
