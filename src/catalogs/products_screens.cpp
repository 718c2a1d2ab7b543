/*
 * Two screens for the product catalog: TForm3 lists the shared dm.Izdel set, and TForm7 edits one
 * product. Tag on TForm3 decides whether its change action opens the editor or returns the row as
 * a CatalogChoice. For an edit, TForm3 calls prepareAdd or prepareChange, runs the editor modally,
 * calls closeGroups, and then restores its row. The editor's save writes through CatalogStore and
 * reopens dm.Izdel, the same set that TForm3 shows.
 */
#include "catalogs/products_screens.h"

#include "catalogs/catalog_store.h"
#include "catalogs/product_group_statements.h"
#include "core/decimal.h"
#include "widgets/messages.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace sdelka {

namespace {

constexpr int MassLength = 22;

} // namespace

QDate productPositionsFrom(const QDate& today) {
    // January wraps round to December here, because a month of 0 would give QDate an invalid date.
    const int month = today.month() == 1 ? 12 : today.month() - 1;
    return QDate(2000, month, 1);
}

TForm7::TForm7(TDataModule6& dm, QWidget* parent)
    : QDialog(parent), dm_(dm), groups_(dm.ADO_DB, QStringLiteral("cb_item"), sql::ProductGroups) {
    setObjectName(QStringLiteral("TForm7"));
    setWindowTitle(QStringLiteral("Изделие"));
    Edit1 = named(new QLineEdit, "Edit1");
    // One character more than the column holds, so that an over-long name is noticed.
    Edit1->setMaxLength(NameLength + 1);
    Edit2 = named(new QLineEdit, "Edit2");
    // The product list reads the mass as numeric(28,6), 22 digits before the point: a text of
    // 22 characters always fits.
    Edit2->setMaxLength(MassLength);
    // Only typed digits and a decimal point get in: no pasting, no dropping text.
    Edit2->setContextMenuPolicy(Qt::NoContextMenu);
    Edit2->setAcceptDrops(false);
    // With the filter installed, each key press in the mass field passes through eventFilter
    // before the line edit sees it.
    Edit2->installEventFilter(this);
    cb_item = named(new QComboBox, "cb_item");
    cb_item->setMinimumWidth(300);
    auto* group = new QGroupBox(QStringLiteral("Данные об изделии"));
    auto* form = new QVBoxLayout(group);
    form->addWidget(new QLabel(QStringLiteral("Марка")));
    form->addWidget(Edit1);
    form->addWidget(new QLabel(QStringLiteral("Расценка")));
    form->addWidget(Edit2);
    form->addWidget(cb_item);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    const EditorButtons buttons = addEditorButtons(this, layout, [this] { save(); });
    Button1 = buttons.save;
    Button2 = buttons.cancel;
}

void TForm7::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Edit1->setFocus();
}

// Returning true swallows the key, and returning false lets the line edit handle it. Other widgets
// and other event types go to the base class untouched.
bool TForm7::eventFilter(QObject* watched, QEvent* event) {
    if (watched != Edit2 || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::Paste))
        return true;
    // Keys that type nothing (arrows, Delete), backspace, Enter and Esc work as usual.
    const QString text = key->text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return false;
    // A single digit goes through as typed. Any other printable key ends up swallowed by the final
    // return.
    if (text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9'))
        return false;
    // Both marks are accepted from the keyboard, but a point is what gets inserted. Example: in
    // "12.5" with "2.5" selected, the kept text is "1", which has no mark, so insert replaces the
    // selection and the field reads "1.".
    if (text == QLatin1String(".") || text == QLatin1String(",")) {
        // One decimal mark; a second one is dropped unless it replaces the first.
        QString kept = Edit2->text();
        if (Edit2->hasSelectedText())
            kept.remove(Edit2->selectionStart(), Edit2->selectedText().size());
        if (!kept.contains(QLatin1Char('.')) && !kept.contains(QLatin1Char(',')))
            Edit2->insert(QStringLiteral("."));
    }
    // The point was already written by insert, so letting the key through as well would type the
    // mark a second time.
    return true;
}

void TForm7::reloadGroups(std::optional<int> choose) {
    // The choice is read before clear(), which drops the current item. With no item chosen,
    // currentData() is invalid and toInt() gives 0, which means none.
    const int keep = choose.value_or(cb_item->currentData().toInt());
    groups_.reopen();
    cb_item->clear();
    for (int r = 0; r < groups_.recordCount(); ++r)
        cb_item->addItem(groups_.value(r, QStringLiteral("s_caption")).toString(),
                         groups_.value(r, QStringLiteral("id")).toInt());
    // findData gives -1 for a group that is no longer listed, so the box is left empty and save
    // then refuses.
    cb_item->setCurrentIndex(keep == 0 ? -1 : cb_item->findData(keep));
}

void TForm7::closeGroups() {
    groups_.close();
}

void TForm7::prepareAdd() {
    Edit1->clear();
    Edit2->clear();
    setWindowTitle(QStringLiteral("Заведение нового изделия (7)"));
    Tag = Mode::Add;
    reloadGroups(std::nullopt);
}

void TForm7::prepareChange(int productId, const QString& name, const QString& massa, int groupId) {
    setWindowTitle(QStringLiteral("Изменение данных изделия (7)"));
    Tag = Mode::Change;
    ProductId = productId;
    Edit1->setText(name.trimmed());
    Edit2->setText(massa.trimmed());
    reloadGroups(groupId);
}

void TForm7::save() {
    const QString name = Edit1->text().trimmed();
    const QString massa = Edit2->text().trimmed();
    const int group = cb_item->currentIndex() < 0 ? 0 : cb_item->currentData().toInt();
    if (name.isEmpty() || massa.isEmpty() || group == 0) {
        showError(QStringLiteral("Все поля должны быть заполнены!"));
        return;
    }
    if (!nameFits(name, QStringLiteral("Марка")))
        return;
    // A number shown in the user's locale may carry a comma; the statement takes a point.
    CatalogStore(dm_).saveProduct(Tag == Mode::Add ? 0 : ProductId, name, numberForStatement(massa),
                                  group);
    // Reopening dm.Izdel refreshes TForm3's list, which holds a reference to this set. An add
    // passes id 0 to saveProduct.
    dm_.Izdel.reopen();
    accept();
}

TForm3::TForm3(TDataModule6& dm, TForm7& editor, QWidget* parent)
    : CatalogListScreen(parent),
      Izdel_Smena(dm.ADO_DB, QStringLiteral("Izdel_Smena"), sql::ProductPositions),
      ii_oper(dm.ADO_DB, QStringLiteral("ii_oper"), sql::ProductPrices), dm_(dm), editor_(editor),
      products_(dm.Izdel) {
    setObjectName(QStringLiteral("TForm3"));
    setWindowTitle(QStringLiteral("Изделия (3)"));
    resize(680, 560);
    CatalogListLayout layout;
    layout.searchPlace = CatalogListLayout::Search::UnderGrid;
    layout.searchInCatalog = false;
    buildList(products_,
              {{QStringLiteral("Марка изделия"), QStringLiteral("marka"), 300},
               {QStringLiteral("Номенклатурная группа"), QStringLiteral("nom"), 220},
               {QStringLiteral("Коробки"), QStringLiteral("massa"), 90}},
              QStringLiteral("marka"), layout,
              {[this] { add(); }, [this] { changeOrPick(); }, [this] { remove(); }});
    // The household works and average piecework products are neither changed, picked nor
    // deleted.
    reserveRows(FixedRowIds);
    Button1 = addButton();
    Button2 = changeButton();
    Button3 = removeButton();
}

void TForm3::showCatalog() {
    Tag = Mode::Catalog;
    runCatalog();
}

std::optional<CatalogChoice> TForm3::pick() {
    Tag = Mode::Operation;
    return runPicker(choice_);
}

void TForm3::add() {
    // The row number is taken before the editor runs, since save reopens the set. closeGroups runs
    // however the editor was left.
    const int row = products_.recNo();
    editor_.prepareAdd();
    editor_.exec();
    editor_.closeGroups();
    products_.setRecNo(row);
}

void TForm3::changeOrPick() {
    if (!onChangeableRow())
        return;
    const int id = products_.field(QStringLiteral("id")).toInt();
    const QString name = products_.field(QStringLiteral("marka")).toString().trimmed();
    // In any mode but Catalog the row becomes the choice: it is stored in choice_ for runPicker,
    // and accept() closes the list.
    if (Tag != Mode::Catalog) {
        choice_ = CatalogChoice{id, name};
        accept();
        return;
    }
    const int row = products_.recNo();
    // The mass goes to the editor as displayText renders it for the grid. save turns it back with
    // numberForStatement.
    editor_.prepareChange(id, name, displayText(products_, QStringLiteral("massa")),
                          products_.field(QStringLiteral("id_class_item")).toInt());
    editor_.exec();
    editor_.closeGroups();
    products_.setRecNo(row);
}

void TForm3::remove() {
    if (!onChangeableRow())
        return;
    const int id = products_.field(QStringLiteral("id")).toInt();
    // Only the positions count depends on productPositionsFrom. Both sets are closed once their
    // counts are read, so each remove reads fresh counts.
    Izdel_Smena.setParam(QStringLiteral("id_ii"), id);
    Izdel_Smena.setParam(QStringLiteral("dt"), productPositionsFrom(QDate::currentDate()));
    Izdel_Smena.reopen();
    ii_oper.setParam(QStringLiteral("id_ii"), id);
    ii_oper.reopen();
    const int prices = ii_oper.field(QStringLiteral("cnt")).toInt();
    const int positions = Izdel_Smena.field(QStringLiteral("cnt")).toInt();
    ii_oper.close();
    Izdel_Smena.close();

    const QString caption = QStringLiteral("Удаление");
    // The prices go at once and stay gone whatever is answered next.
    CatalogStore store(dm_);
    // A question is asked only when its count is non-zero. With no positions, the plain question
    // is asked and deleteProduct gets false.
    if (prices > 0 &&
        askYesNo(QStringLiteral("По изделию есть расценки они будут удалены!!!"), caption))
        store.deleteProductPrices(id);
    if (positions > 0) {
        if (askYesNo(QStringLiteral("По изделию есть операции в текущем, предыдущем месяцах и "
                                    "ранее, они будут удалены. Удалить изделие? "),
                     caption))
            store.deleteProduct(id, true);
    } else if (askYesNo(QStringLiteral("Удалить изделие? "), caption)) {
        store.deleteProduct(id, false);
    }
    // The list is reopened and moved to its first row whether or not anything was deleted.
    products_.reopen();
    products_.first();
}

} // namespace sdelka
