/*
 * The operation type catalog: TForm8 lists the shared dm.Vid_oper set, and TForm9 edits one type's
 * name. Tag on TForm8 decides whether its change action opens the editor or returns the row as a
 * CatalogChoice to pick(). The editor writes through CatalogStore and reopens dm.Vid_oper, which
 * TForm8 shows by reference. Deletion first checks that the type is unused, then runs its
 * statement through the data module directly.
 */
#include "catalogs/types_screens.h"

#include "catalogs/catalog_statements.h"
#include "catalogs/catalog_store.h"
#include "widgets/messages.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace sdelka {

TForm9::TForm9(TDataModule6& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("TForm9"));
    // These fixed-size flags, together with SetFixedSize on the layout below, keep the dialog at
    // the size its single field needs.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    Edit1 = named(new QLineEdit, "Edit1");
    Edit1->setMinimumWidth(300);
    auto* group = new QGroupBox(QStringLiteral("Вид операции"));
    auto* form = new QVBoxLayout(group);
    form->addWidget(new QLabel(QStringLiteral("Операция")));
    form->addWidget(Edit1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    const EditorButtons buttons = addEditorButtons(this, layout, [this] { save(); });
    Button1 = buttons.save;
    Button2 = buttons.cancel;
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TForm9::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Edit1->setFocus();
}

void TForm9::prepareAdd() {
    Edit1->clear();
    setWindowTitle(QStringLiteral("Заведение нового вида операций"));
    Tag = Mode::Add;
}

void TForm9::prepareChange(int typeId, const QString& name) {
    setWindowTitle(QStringLiteral("Изменение данных вида операции"));
    Tag = Mode::Change;
    TypeId = typeId;
    Edit1->setText(name.trimmed());
}

void TForm9::save() {
    const QString name = Edit1->text().trimmed();
    if (name.isEmpty()) {
        showError(QStringLiteral("Все поля должны быть заполнены!"));
        return;
    }
    // The type column holds 128 characters.
    if (name.size() > 128) {
        showError(QStringLiteral("Название операции длиннее 128 символов."));
        return;
    }
    // An add passes 0 as the id, and a change passes the TypeId set by prepareChange. The reopen
    // refreshes TForm8's list, which refers to this same set.
    CatalogStore(dm_).saveType(Tag == Mode::Add ? 0 : TypeId, name);
    dm_.Vid_oper.reopen();
    accept();
}

TForm8::TForm8(TDataModule6& dm, TForm9& editor, QWidget* parent)
    : CatalogListScreen(parent), dm_(dm), editor_(editor), types_(dm.Vid_oper) {
    setObjectName(QStringLiteral("TForm8"));
    setWindowTitle(QStringLiteral("Виды операций (8)"));
    resize(360, 480);
    CatalogListLayout layout;
    layout.searchPlace = CatalogListLayout::Search::AboveGrid;
    layout.searchInCatalog = false;
    buildList(types_, {{QStringLiteral("Операции"), QStringLiteral("vid"), 309}},
              QStringLiteral("vid"), layout,
              {[this] { add(); }, [this] { changeOrPick(); }, [this] { remove(); }});
    reserveRows(FixedRowIds);
    Button1 = addButton();
    Button2 = changeButton();
    Button3 = removeButton();
}

void TForm8::showCatalog() {
    Tag = Mode::Catalog;
    runCatalog();
}

std::optional<CatalogChoice> TForm8::pick() {
    Tag = Mode::Operation;
    return runPicker(choice_);
}

// Unlike the product list, the row position is not saved and restored around the editor.
void TForm8::add() {
    editor_.prepareAdd();
    editor_.exec();
}

void TForm8::changeOrPick() {
    if (!onChangeableRow())
        return;
    const int id = types_.field(QStringLiteral("id")).toInt();
    const QString name = types_.field(QStringLiteral("vid")).toString().trimmed();
    // Only Operation mode picks; in Catalog mode the row opens in the editor instead.
    if (Tag == Mode::Operation) {
        choice_ = CatalogChoice{id, name};
        accept();
        return;
    }
    editor_.prepareChange(id, name);
    editor_.exec();
}

void TForm8::remove() {
    if (!onChangeableRow())
        return;
    // Operations of a deleted type would drop their positions out of the register.
    if (dm_.CheckExists(sql::TypeUsed, {{QStringLiteral("id"), types_.field(QStringLiteral("id"))}},
                        QStringLiteral("Вид операции используется в расценках, удалить нельзя.")))
        return;
    // The question is reached only when CheckExists, which is given the refusal text, returns
    // false.
    if (!askYesNo(QStringLiteral("Удалить вид операции?"), QStringLiteral("Удаление")))
        return;
    // The delete runs as a plain statement, and the reopen refreshes the list without restoring a
    // row.
    dm_.execute(sql::DeleteType, {{QStringLiteral("id"), types_.field(QStringLiteral("id"))}});
    types_.reopen();
}

} // namespace sdelka
