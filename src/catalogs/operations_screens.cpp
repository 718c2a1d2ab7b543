/*
 * Three dialogs for priced operations: the list, the operation editor and the norms editor. Adding
 * runs the operation editor, which only checks for a duplicate and keeps the values in Pending.
 * The list then hands them to the norms editor, which writes the operation together with its first
 * norms through CatalogStore and returns the new id, or 0 when nothing was written. Changing an
 * operation goes straight from the editor to CatalogStore. The norms grid keeps each saved norm's
 * id in a data role on its first cell and ends with one blank row. While the code edits the grid
 * itself, loading_ mutes the blank-row handler.
 */
#include "catalogs/operations_screens.h"

#include "catalogs/catalog_store.h"
#include "catalogs/operation_statements.h"
#include "catalogs/prices_export.h"
#include "core/norms.h"
#include "widgets/busy_scope.h"
#include "widgets/controls.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QVBoxLayout>

namespace sdelka {

namespace {

// The role on a row's first cell that holds the norm id: positive for a saved norm, 0 for a row
// not yet written.
constexpr int NormIdRole = Qt::UserRole + 1;

// Lets digits and Backspace through, turns "." and "," into "." and drops the rest.
class PriceKeys : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning false lets the key through and returning true swallows it. Keys without text,
    // digits and Backspace all pass unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (text.isEmpty() || key->key() == Qt::Key_Backspace || text.at(0).isDigit())
            return false;
        if (text == QLatin1String(".") || text == QLatin1String(",")) {
            // The point is inserted at the cursor in place of the key, so a typed comma becomes a
            // point. The filter is installed only on Edit3, a QLineEdit, which is what makes the
            // cast hold.
            static_cast<QLineEdit*>(watched)->insert(QStringLiteral("."));
            return true;
        }
        // Any other printable character is swallowed. Control characters such as Enter and Tab are
        // not printable, so they pass on.
        return text.at(0).isPrint();
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Norms editor

TForm22::TForm22(TDataModule6& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("TForm22"));
    setWindowTitle(QStringLiteral("Норматив"));
    DBGrid1 = named(new QTableWidget(0, 3, this), "DBGrid1");
    DBGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("Норматив"), QStringLiteral("Цена"), QStringLiteral("Премия, %")});
    QFont bold = DBGrid1->horizontalHeader()->font();
    bold.setBold(true);
    DBGrid1->horizontalHeader()->setFont(bold);
    DBGrid1->setColumnWidth(0, 133);
    DBGrid1->setColumnWidth(1, 105);
    DBGrid1->setColumnWidth(2, 82);
    DBGrid1->setMinimumWidth(380);
    Button1 = pushButton(QStringLiteral("Сохранить"), "Button1");
    Button1->setDefault(true);
    Button2 = pushButton(QStringLiteral("Удалить"), "Button2");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttons);
    // A fixed border: the editor keeps the size of its content.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(Button1, &QPushButton::clicked, this, guarded([this] { save(); }));
    connect(Button2, &QPushButton::clicked, this, guarded([this] { removeCurrent(); }));
    // A typed row gets a blank one after it, so another norm can be added.
    connect(DBGrid1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Only a non-empty edit on the last row adds a new row. The loading_ check keeps load,
        // addBlankRow and removeCurrent from triggering this through any itemChanged their own
        // edits cause.
        if (!loading_ && item->row() == DBGrid1->rowCount() - 1 && !item->text().isEmpty())
            addBlankRow();
    });
}

QString TForm22::priceText(Price price) {
    // Only one trailing zero is chopped, so a text such as 12.340 becomes 12.34, while 5.000
    // becomes 5.00 and keeps two decimals.
    QString text = price.rounded<3>().toString(QLocale());
    if (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return text;
}

void TForm22::addBlankRow() {
    // The flag is saved and restored rather than cleared, because load calls this with loading_
    // already true and must keep it true afterwards.
    const bool wasLoading = loading_;
    loading_ = true;
    const int row = DBGrid1->rowCount();
    DBGrid1->insertRow(row);
    for (int c = 0; c < 3; ++c)
        DBGrid1->setItem(row, c, new QTableWidgetItem);
    // An id of 0 marks the row as unsaved: save skips it while it is empty, and removeCurrent
    // never deletes it from the database.
    DBGrid1->item(row, 0)->setData(NormIdRole, 0);
    loading_ = wasLoading;
}

void TForm22::load(int operationId) {
    operationId_ = operationId;
    DataSet norms(dm_.ADO_DB, QStringLiteral("norm"), sql::NormsOf);
    norms.setParam(QStringLiteral("o_id"), operationId);
    norms.open();
    loading_ = true;
    // Rows from the previous operation are cleared before the new rows are filled in.
    DBGrid1->setRowCount(0);
    for (int r = 0; r < norms.recordCount(); ++r) {
        DBGrid1->insertRow(r);
        const QStringList cells = {norms.value(r, QStringLiteral("norma")).toString(),
                                   priceText(norms.decimal<4>(r, QStringLiteral("price"))),
                                   norms.value(r, QStringLiteral("prize")).toString()};
        for (int c = 0; c < 3; ++c)
            DBGrid1->setItem(r, c, new QTableWidgetItem(cells[c]));
        DBGrid1->item(r, 0)->setData(NormIdRole, norms.value(r, QStringLiteral("id")));
    }
    addBlankRow();
    loading_ = false;
}

void TForm22::editNorms(int operationId) {
    // Clearing the pending operation makes save treat operationId_ as an existing operation, so an
    // empty grid is not refused.
    newOperation_.reset();
    load(operationId);
    exec();
}

int TForm22::editFirstNorms(const NewOperation& operation) {
    newOperation_ = operation;
    // load runs with 0, which also stays as operationId_ until saveNorms returns the new id.
    load(0);
    exec();
    newOperation_.reset();
    // The result is 0 when save refused the new operation or the write threw in reject, because
    // operationId_ was set to 0 by load and is not reassigned on those paths.
    return operationId_;
}

int TForm22::savedRows() const {
    int saved = 0;
    for (int r = 0; r < DBGrid1->rowCount(); ++r)
        saved += DBGrid1->item(r, 0)->data(NormIdRole).toInt() > 0 ? 1 : 0;
    return saved;
}

void TForm22::reject() {
    // Closing goes through save, which itself calls accept or QDialog::reject. When a row fails
    // checkNorm, save returns without closing, so Esc leaves the dialog open on that row.
    try {
        save();
    } catch (const DatabaseError& e) {
        // The server refused or is gone: the user can still leave; nothing was written.
        showError(e.text());
        QDialog::reject();
    }
}

void TForm22::save() {
    std::vector<NormRow> pending;
    for (int r = 0; r < DBGrid1->rowCount(); ++r) {
        const NormInput input{DBGrid1->item(r, 0)->text(), DBGrid1->item(r, 1)->text(),
                              DBGrid1->item(r, 2)->text()};
        const int id = DBGrid1->item(r, 0)->data(NormIdRole).toInt();
        // A row is skipped only when it has no id and all its cells are empty. A saved row whose
        // cells were cleared still goes to checkNorm.
        if (id == 0 && input.norma.trimmed().isEmpty() && input.price.trimmed().isEmpty() &&
            input.prize.trimmed().isEmpty())
            continue; // the blank row
        // The whole grid is checked before anything is written. The first failing row gets the
        // cursor and the message, and pending is dropped.
        const NormCheck check = checkNorm(input);
        if (!check.norm) {
            DBGrid1->setCurrentCell(r, 0);
            showError(check.error);
            return;
        }
        pending.push_back({id, *check.norm});
    }
    // This refusal applies only to a new operation; for an existing one, an empty pending list
    // still goes to saveNorms.
    if (pending.empty() && newOperation_) {
        // Without a norm the operation would never show in the list of prices, and adding it
        // again would be refused as a duplicate: it is not written at all.
        showError(QStringLiteral(
            "Нормы не введены: новая операция не записана, без нормы она не показывается в "
            "списке цен."));
        operationId_ = 0;
        QDialog::reject();
        return;
    }
    DataSet& operations = dm_.Oper;
    // The list's row number is taken before the write so it can be restored after the reopen
    // below.
    const int row = operations.recNo();
    try {
        // For an existing operation, operationId_ is passed through; for a new one, the id
        // returned here is what editFirstNorms hands back.
        operationId_ = CatalogStore(dm_).saveNorms(newOperation_, operationId_, pending);
    } catch (const DuplicateName& taken) {
        // Another workstation entered the same operation meanwhile.
        showError(taken.text());
        operationId_ = 0;
        QDialog::reject();
        return;
    }
    // The list is reopened only when it is already open, so saving from a closed list does not
    // open it.
    if (operations.isOpen()) {
        operations.reopen();
        operations.setRecNo(row);
    }
    accept();
}

void TForm22::removeCurrent() {
    const int row = DBGrid1->currentRow();
    // The last row is always the blank one, because typing into it adds another row after it.
    if (row < 0 || row == DBGrid1->rowCount() - 1)
        return; // nothing, or the blank row
    const int id = DBGrid1->item(row, 0)->data(NormIdRole).toInt();
    // The last norm stays: an operation without a norm drops out of the list of prices.
    if (id > 0 && savedRows() <= 1)
        return;
    // A saved norm is deleted at once, without waiting for save. An unsaved row is only taken out
    // of the grid.
    if (id > 0)
        dm_.execute(sql::DeleteNorm, {{QStringLiteral("id"), id}});
    const bool wasLoading = loading_;
    // Muting itemChanged during the removal keeps the row shift from adding another blank row.
    loading_ = true;
    DBGrid1->removeRow(row);
    loading_ = wasLoading;
}

// ---------------------------------------------------------------------------------------------
// Operation editor

TForm10::TForm10(TDataModule6& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("TForm10"));
    auto readOnly = [](const char* name) {
        auto* e = readOnlyEdit(name);
        e->setMinimumWidth(300);
        return e;
    };
    Edit1 = readOnly("Edit1");
    Edit2 = readOnly("Edit2");
    Button3 = pushButton(QStringLiteral("..."), "Button3");
    Button4 = pushButton(QStringLiteral("..."), "Button4");
    ComboBox1 = named(new QComboBox, "ComboBox1");
    ComboBox1->addItems({QStringLiteral("Готовая продукция"), QStringLiteral("Заготовки")});
    Label4 = named(new QLabel(QStringLiteral("min Цена")), "Label4");
    Label4->hide();
    Edit3 = named(new QLineEdit, "Edit3");
    // The filter is parented to Edit3, so it is deleted together with the field.
    Edit3->installEventFilter(new PriceKeys(Edit3));
    Edit3->hide();

    auto* group = new QGroupBox(QStringLiteral("Цена операции"));
    auto* form = new QVBoxLayout(group);
    auto row = [form](const QString& label, QWidget* field, QWidget* button) {
        form->addWidget(new QLabel(label));
        auto* line = new QHBoxLayout;
        line->addWidget(field, 1);
        if (button)
            line->addWidget(button);
        form->addLayout(line);
    };
    row(QStringLiteral("Марка изделия"), Edit1, Button3);
    row(QStringLiteral("Операция"), Edit2, Button4);
    row(QStringLiteral("Вид"), ComboBox1, nullptr);
    form->addWidget(Label4);
    form->addWidget(Edit3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    const EditorButtons buttons = addEditorButtons(this, layout, [this] { save(); });
    Button1 = buttons.save;
    Button2 = buttons.cancel;
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button3, &QPushButton::clicked, this, guarded([this] { chooseProduct(); }));
    connect(Button4, &QPushButton::clicked, this, guarded([this] { chooseType(); }));
}

void TForm10::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus starts on the product chooser button, the first field to fill.
    Button3->setFocus();
}

void TForm10::prepareAdd() {
    Edit1->clear();
    Edit2->clear();
    ComboBox1->setCurrentIndex(0);
    Edit3->clear();
    Edit3->setEnabled(true);
    setWindowTitle(QStringLiteral("Заведение новой цены за операцию"));
    Tag = Mode::Add;
    // The ids are reset so that a previous operation's product, type or id cannot carry into the
    // new one.
    ProductId = 0;
    TypeId = 0;
    OperationId = 0;
    AddedId = 0;
}

void TForm10::prepareChange(const DataSet& operation) {
    setWindowTitle(QStringLiteral("Изменение данных о цене за операцию"));
    Tag = Mode::Change;
    AddedId = 0;
    Edit1->setText(operation.field(QStringLiteral("marka")).toString().trimmed());
    Edit2->setText(operation.field(QStringLiteral("vid")).toString().trimmed());
    // A naimen of 0 selects the first combo entry; any other value selects the second.
    ComboBox1->setCurrentIndex(operation.field(QStringLiteral("naimen")).toInt() == 0 ? 0 : 1);
    Edit3->setEnabled(true);
    Edit3->setText(operation.field(QStringLiteral("cena")).toString().trimmed());
    ProductId = operation.field(QStringLiteral("i_id")).toInt();
    TypeId = operation.field(QStringLiteral("oper_vid")).toInt();
    OperationId = operation.field(QStringLiteral("id")).toInt();
}

void TForm10::chooseProduct() {
    // An unset picker makes the button do nothing.
    if (!pickProduct)
        return;
    // When the picker returns nothing, the field and its id keep their earlier values.
    if (const auto product = pickProduct()) {
        Edit1->setText(product->name.trimmed());
        ProductId = product->id;
    }
}

void TForm10::chooseType() {
    if (!pickType)
        return;
    if (const auto type = pickType()) {
        Edit2->setText(type->name.trimmed());
        TypeId = type->id;
    }
}

void TForm10::save() {
    // Only the shown names are checked. Both fields are read-only and are set only together with
    // their ids, by the pickers or by prepareChange.
    if (Edit1->text().trimmed().isEmpty() || Edit2->text().trimmed().isEmpty()) {
        showError(QStringLiteral("Все поля должны быть заполнены!"));
        return;
    }
    // The second combo entry gives naimen 1, and the first gives 0, matching how prepareChange
    // reads it back.
    const NewOperation values{TypeId, ComboBox1->currentIndex() == 1 ? 1 : 0, ProductId};
    if (Tag == Mode::Add) {
        // Told before the norms are typed; written by the norms editor with its first norms,
        // which checks again under the lock.
        if (dm_.CheckExists(sql::OperationExists,
                            {{QStringLiteral("vid"), values.typeId},
                             {QStringLiteral("naimen"), values.naimen},
                             {QStringLiteral("i_id"), values.productId}},
                            OperationTaken))
            return;
        // Nothing is written here. The list reads Pending after exec returns and passes it to the
        // norms editor.
        Pending = values;
        accept();
        return;
    }
    // A change is written at once, and the list is reopened here so it shows the new values.
    CatalogStore(dm_).changeOperation(OperationId, values);
    if (dm_.Oper.isOpen())
        dm_.Oper.reopen();
    accept();
}

// ---------------------------------------------------------------------------------------------
// Operations list

TForm4::TForm4(TDataModule6& dm, TForm10& editor, TForm22& norms, SpreadsheetWriter& writer,
               QWidget* parent)
    : CatalogListScreen(parent), dm_(dm), editor_(editor), norms_(norms), writer_(writer),
      operations_(dm.Oper) {
    setObjectName(QStringLiteral("TForm4"));
    setWindowTitle(QStringLiteral("Цены (4)"));
    // A fixed border, sized to the grid's columns.
    setFixedSize(1200, 600);
    Button5 = pushButton(QStringLiteral("Excel"), "Button5");
    CheckBox1 = named(new QCheckBox(QStringLiteral("Цены")), "CheckBox1");
    QFont bold = CheckBox1->font();
    bold.setBold(true);
    CheckBox1->setFont(bold);
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    CatalogListLayout layout;
    layout.match = SearchBox::Match::Substring;
    layout.extras = {Button5, CheckBox1};
    // The id, i_id and oper_vid columns have zero width. changeOrPick and the editors read those
    // values through the data set's fields instead.
    buildList(
        operations_,
        {
            {QStringLiteral("Марка"), QStringLiteral("marka"), 300},
            {QStringLiteral("Ном. гр. "), QStringLiteral("s_caption"), 300},
            {QStringLiteral("Опреция"), QStringLiteral("vid"), 243},
            numberColumn(QStringLiteral("Цена (min)"), QStringLiteral("cena"), 74, Shown::Price),
            {QStringLiteral("Вид"), QStringLiteral("nmn"), 139},
            {QStringLiteral("id"), QStringLiteral("id"), 0, left, true, true},
            {QStringLiteral("i_id"), QStringLiteral("i_id"), 0, left, true, true},
            {QStringLiteral("oper_vid"), QStringLiteral("oper_vid"), 0, left, true, true},
            numberColumn(QStringLiteral("Нормы (шт.)"), QStringLiteral("norma"), 76),
        },
        QStringLiteral("marka"), layout,
        {[this] { add(); }, [this] { changeOrPick(); }, [this] { remove(); },
         [this] { gridDoubleClicked(); }});
    // The household works and average piecework operations are neither changed, chosen nor
    // deleted.
    reserveRows(FixedRowIds);
    Button1 = addButton();
    Button2 = changeButton();
    Button3 = removeButton();
    Edit1->setPlaceholderText(QStringLiteral("Поиск по марке"));
    connect(Button5, &QPushButton::clicked, this, guarded([this] { exportToSpreadsheet(); }));
}

void TForm4::showCatalog() {
    Tag = Mode::Catalog;
    runCatalog();
}

std::optional<OperationChoice> TForm4::pick(int current) {
    Tag = Mode::Position;
    PickerSteps steps;
    steps.opened = [this, current] {
        // When no operation is given, or the given one is not found, the cursor goes to the first
        // row.
        if (current == 0 || !operations_.locate(QStringLiteral("id"), current))
            operations_.first();
    };
    steps.keepRowsOpen = true;
    return runPicker(choice_, steps);
}

void TForm4::add() {
    editor_.prepareAdd();
    if (editor_.exec() != QDialog::Accepted)
        return;
    // Without a norm an operation is not listed: it is written with its first norms.
    editor_.AddedId = norms_.editFirstNorms(editor_.Pending);
    // An id of 0 means no norms were entered or the write was refused, so the list is left as it
    // was.
    if (editor_.AddedId == 0)
        return;
    // The list is reopened so the new operation appears, and the cursor moves onto it by its id.
    operations_.reopen();
    operations_.locate(QStringLiteral("id"), editor_.AddedId);
}

void TForm4::changeOrPick() {
    if (!onChangeableRow())
        return;
    // In Position mode the current row becomes the result and the list closes, without opening the
    // editor.
    if (Tag == Mode::Position) {
        OperationChoice c;
        c.id = operations_.field(QStringLiteral("id")).toInt();
        c.productId = operations_.field(QStringLiteral("i_id")).toInt();
        c.price = operations_.decimal<4>(QStringLiteral("cena"));
        c.type = operations_.field(QStringLiteral("vid")).toString();
        c.naimen = operations_.field(QStringLiteral("naimen")).toInt();
        c.mark = operations_.field(QStringLiteral("marka")).toString();
        choice_ = c;
        accept();
        return;
    }
    editor_.prepareChange(operations_);
    // No reopen here: when the editor saves a change, it reopens dm_.Oper itself, and that is the
    // same data set as operations_.
    editor_.exec();
}

void TForm4::gridDoubleClicked() {
    // With "Цены" checked in the catalog, a double click opens the row's norms. In Position mode
    // it always picks.
    if (CheckBox1->isChecked() && Tag == Mode::Catalog) {
        // This path bypasses onChangeableRow, so an empty list is checked here before reading the
        // id.
        if (operations_.isEmpty())
            return;
        norms_.editNorms(operations_.field(QStringLiteral("id")).toInt());
        return;
    }
    changeOrPick();
}

void TForm4::remove() {
    if (!onChangeableRow())
        return;
    // An operation's positions would drop out of the register and every total, unpaid.
    if (dm_.CheckExists(sql::OperationUsed,
                        {{QStringLiteral("id"), operations_.field(QStringLiteral("id"))}},
                        QStringLiteral("Операция есть в позициях, удалить нельзя.")))
        return;
    if (!askYesNo(QStringLiteral("Удалить операцию?"), QStringLiteral("Удаление")))
        return;
    dm_.execute(sql::DeleteOperation,
                {{QStringLiteral("id"), operations_.field(QStringLiteral("id"))}});
    // The list is reopened after the delete, and the cursor is not restored.
    operations_.reopen();
}

void TForm4::exportToSpreadsheet() {
    ExportResult result;
    {
        // The busy scope ends with this block, before the result boxes are shown.
        const BusyScope busy(this);
        result = exportPrices(dm_, writer_, [this](int done, int total) {
            Button5->setText(QStringLiteral("Excel (%1 из %2)").arg(done).arg(total));
            BusyScope::showProgress(Button5);
        });
    }
    // The boxes come while the button still shows how far the export got.
    showExportResult(result);
    // The label is reset only after the result boxes close.
    Button5->setText(QStringLiteral("Excel"));
}

} // namespace sdelka
