/*
 * Builds the catalog lists shared by the catalog screens: one dialog whose grid, buttons and
 * search field switch between the catalog look and the picker look. It reads its rows on entry and
 * closes them on leaving. Reserved rows keep the change and delete buttons disabled. It also holds
 * helpers for the editors' save and cancel row and for the name-length check.
 */
#include "catalogs/catalog_common.h"

#include "widgets/controls.h"
#include "widgets/messages.h"
#include "widgets/restriction.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace sdelka {

CatalogListScreen::CatalogListScreen(QWidget* parent) : QDialog(parent) {}

void CatalogListScreen::buildList(DataSet& rows, std::vector<GridColumn> columns,
                                  const QString& searchField, const CatalogListLayout& layout,
                                  const CatalogHandlers& handlers) {
    rows_ = &rows;
    DBGrid1 = named(new DataGrid(this), "DBGrid1");
    // An empty column list leaves the grid's own columns in place.
    if (!columns.empty())
        DBGrid1->setColumns(std::move(columns));
    DBGrid1->setDataSet(&rows);
    add_ = pushButton(QStringLiteral("Добавить"), layout.addName);
    change_ = pushButton(QStringLiteral("Изменить"), layout.changeName);
    remove_ = pushButton(QStringLiteral("Удалить"), layout.removeName);
    Button4 = pushButton(QStringLiteral("Выход"), "Button4");
    Edit1 = named(new QLineEdit, "Edit1");
    Edit1->setPlaceholderText(QStringLiteral("Поиск"));
    new SearchBox(Edit1, rows, searchField, layout.match);
    searchInCatalog_ = layout.searchInCatalog;

    using Search = CatalogListLayout::Search;
    auto* bar = new QHBoxLayout;
    // The bar always starts with add, change and delete, then the screen's extras. The search
    // follows only when it stands in the bar. Exit is pushed to the far end by the stretch.
    for (QWidget* w : std::initializer_list<QWidget*>{add_, change_, remove_})
        bar->addWidget(w);
    for (QWidget* w : layout.extras)
        bar->addWidget(w);
    if (layout.searchPlace == Search::InBar)
        bar->addWidget(Edit1);
    bar->addStretch();
    bar->addWidget(Button4);
    auto* box = new QVBoxLayout(this);
    if (layout.searchPlace == Search::AboveGrid)
        box->addWidget(Edit1);
    box->addWidget(DBGrid1, 1);
    if (layout.searchPlace == Search::UnderGrid)
        box->addWidget(Edit1);
    box->addLayout(bar);
    Edit1->setVisible(searchInCatalog_);
    // Enter adds in the catalog.
    add_->setDefault(true);

    connect(add_, &QPushButton::clicked, this, guarded(handlers.add));
    connect(change_, &QPushButton::clicked, this, guarded(handlers.change));
    // The double click gets its own handler when one is given, and otherwise the change handler.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            guarded(handlers.doubleClick ? handlers.doubleClick : handlers.change));
    connect(remove_, &QPushButton::clicked, this, guarded(handlers.remove));
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
}

void CatalogListScreen::reserveRows(std::span<const int> ids) {
    // The reserved ids are copied, so the span need not outlive the call.
    reservedIds_.assign(ids.begin(), ids.end());
    // The buttons follow the current row wherever it moves: a click in the grid, the search,
    // a locate, a reopening.
    connect(rows_, &DataSet::reset, this, [this] { followCurrentRow(); });
    connect(rows_, &DataSet::currentChanged, this, [this] { followCurrentRow(); });
    // Called once here so the buttons match the row that is current already.
    followCurrentRow();
}

bool CatalogListScreen::onReservedRow() const {
    // With no rows, no field is read and nothing counts as reserved.
    if (reservedIds_.empty() || rows_->isEmpty())
        return false;
    return std::ranges::find(reservedIds_, rows_->field(QStringLiteral("id")).toInt()) !=
           reservedIds_.end();
}

bool CatalogListScreen::onChangeableRow() const {
    return !rows_->isEmpty() && !onReservedRow();
}

void CatalogListScreen::followCurrentRow() {
    const bool reserved = onReservedRow();
    // Change and delete are enabled only off a reserved row. The add button never follows the
    // current row.
    enableUnlessRestricted(change_, !reserved);
    enableUnlessRestricted(remove_, !reserved);
}

void CatalogListScreen::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus goes to the search only when the field shows, which the catalog may hide when
    // searchInCatalog is false.
    if (Edit1->isVisible())
        Edit1->setFocus();
}

void CatalogListScreen::showAsCatalog() {
    change_->setText(QStringLiteral("Изменить"));
    change_->setDefault(false);
    add_->setDefault(true);
    add_->show();
    remove_->show();
    Edit1->setVisible(searchInCatalog_);
}

void CatalogListScreen::clearSearch() {
    Edit1->clear();
    rows_->setFiltered(false);
}

void CatalogListScreen::runCatalog() {
    showAsCatalog();
    // exec blocks until the dialog is left. Only then are the search emptied and the rows closed.
    rows_->open();
    exec();
    // The rows are shared with the pickers: a search must not outlive the list.
    clearSearch();
    rows_->close();
}

void CatalogListScreen::showPicker(const PickerSteps& steps) {
    change_->setText(QStringLiteral("Выбрать"));
    change_->show();
    change_->setDefault(true);
    remove_->hide();
    // The picker hides delete, shows the search always, and shows add only when keepAdd asks for
    // it.
    add_->setVisible(steps.keepAdd);
    Edit1->show();
    // Emptying the search switches its filter off before the picker sets one of its own.
    Edit1->clear();
    if (steps.prepare)
        steps.prepare();
    rows_->open();
    if (steps.opened)
        steps.opened();
    exec();
    // The catalog look comes back before finish runs. With keepRowsOpen the rows stay open, but
    // the search is still emptied.
    showAsCatalog();
    clearSearch();
    if (steps.finish)
        steps.finish();
    if (!steps.keepRowsOpen)
        rows_->close();
}

EditorButtons addEditorButtons(QDialog* editor, QBoxLayout* layout,
                               const std::function<void()>& save, const QString& cancelText,
                               const char* cancelName) {
    // The save button is named "Button1"; the cancel button's text and name come from the caller.
    EditorButtons b{pushButton(QStringLiteral("Записать"), "Button1"),
                    pushButton(cancelText, cancelName)};
    b.save->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(b.save);
    row->addWidget(b.cancel);
    layout->addLayout(row);
    QObject::connect(b.save, &QPushButton::clicked, editor, guarded(save));
    QObject::connect(b.cancel, &QPushButton::clicked, editor, &QDialog::reject);
    return b;
}

bool nameFits(const QString& name, const QString& what) {
    // 254 characters fit. A name of 255 characters is refused with a message that names what was
    // typed and the limit.
    if (name.size() <= NameLength)
        return true;
    showError(QStringLiteral("%1 длиннее %2 символов.").arg(what).arg(NameLength));
    return false;
}

} // namespace sdelka
