#pragma once

#include "data/dataset.h"
#include "data/reserved_ids.h"
#include "spreadsheet/export_result.h"
#include "widgets/catalog_choice.h"
#include "widgets/controls.h"
#include "widgets/data_grid.h"
#include "widgets/search_box.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace sdelka {

// A name longer than its column is refused before anything is sent.
constexpr int NameLength = 254;

// A helper worker chosen for a position, with the hours he worked there.
struct HelperChoice {
    CatalogChoice worker;
    int hours = 0;
};

// The ids of the household works and average piecework rows, which the products, operations
// and operation types catalogs keep fixed.
inline constexpr std::array<int, 2> FixedRowIds = {reserved::HouseholdWorks,
                                                   reserved::AveragePiecework};

// How a list is put together: the object names of its buttons, where its search field stands,
// whether the catalog shows it too (or only the picker), what the search matches, and more
// controls that stand in the bar after the delete button.
struct CatalogListLayout {
    const char* addName = "Button1";
    const char* changeName = "Button2";
    const char* removeName = "Button3";
    enum class Search { InBar, UnderGrid, AboveGrid } searchPlace = Search::InBar;
    bool searchInCatalog = true;
    SearchBox::Match match = SearchBox::Match::Prefix;
    std::vector<QWidget*> extras = {};
};

// What the list's controls do; a double click on the grid acts as the change button unless it
// has a handler of its own.
struct CatalogHandlers {
    std::function<void()> add;
    std::function<void()> change;
    std::function<void()> remove;
    std::function<void()> doubleClick = {};
};

// What a picker does besides handing back the row chosen.
struct PickerSteps {
    // The add button stays, so that a missing row can be added before it is chosen.
    bool keepAdd = false;
    // Runs once the list looks like a picker, before its rows are read.
    std::function<void()> prepare = {};
    // Runs once the rows are read, before the list shows.
    std::function<void()> opened = {};
    // Runs once the list is left and looks like the catalog again, before its rows close.
    std::function<void()> finish = {};
    // The rows stay open afterwards, for the opener to read on.
    bool keepRowsOpen = false;
};

// A catalog list: a grid over its rows with the add, change (or choose), delete and exit buttons
// and the search field. It shows as the catalog, where rows are added, changed and deleted, or
// as a picker, which hands the chosen row back to its opener. Either way the rows are read when
// the list opens and, with the search emptied, closed when it is left (unless a picker keeps
// them open for its opener). Rows with reserved ids are neither changed, chosen nor deleted:
// while one is current, the change and delete buttons are disabled.
class CatalogListScreen : public QDialog {
    Q_OBJECT
public:
    DataGrid* DBGrid1 = nullptr;
    QLineEdit* Edit1 = nullptr;     // search
    QPushButton* Button4 = nullptr; // "Выход"

protected:
    explicit CatalogListScreen(QWidget* parent = nullptr);

    // Builds the list's controls over its rows, lays them out and connects them; the exit
    // button and Escape leave the list.
    void buildList(DataSet& rows, std::vector<GridColumn> columns, const QString& searchField,
                   const CatalogListLayout& layout, const CatalogHandlers& handlers);
    // The ids (in the field "id") of rows that stay as they are.
    void reserveRows(std::span<const int> ids);
    // Whether there is a current row that may be changed, chosen or deleted: one that is not
    // reserved.
    bool onChangeableRow() const;

    // The catalog: shows the rows until the list is left.
    void runCatalog();
    // A picker: shows the rows with "Выбрать" until a row is chosen (the handler keeps the
    // choice and accepts) or the list is left; the choice, or none.
    template <typename Choice>
    std::optional<Choice> runPicker(std::optional<Choice>& choice, const PickerSteps& steps = {}) {
        choice.reset();
        showPicker(steps);
        return choice;
    }

    // The search field takes the focus where it shows.
    void showEvent(QShowEvent* event) override;

    // The add, change and delete buttons, which each screen names as its design does.
    QPushButton* addButton() const { return add_; }
    QPushButton* changeButton() const { return change_; }
    QPushButton* removeButton() const { return remove_; }

private:
    void showPicker(const PickerSteps& steps);
    // The catalog's look: "Изменить", Enter adds, every button shown, the search field where
    // the catalog has it.
    void showAsCatalog();
    // Empties the search and switches off any filter left on the rows.
    void clearSearch();
    bool onReservedRow() const;
    void followCurrentRow();

    DataSet* rows_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* change_ = nullptr;
    QPushButton* remove_ = nullptr;
    bool searchInCatalog_ = true;
    std::vector<int> reservedIds_;
};

// The save and cancel buttons of a catalog editor, in their row under the fields: "Записать"
// is the default button; the cancel button (and Escape) closes the editor without saving.
struct EditorButtons {
    QPushButton* save;
    QPushButton* cancel;
};
EditorButtons addEditorButtons(QDialog* editor, QBoxLayout* layout,
                               const std::function<void()>& save,
                               const QString& cancelText = QStringLiteral("Отмена"),
                               const char* cancelName = "Button2");

// Checks a typed name: true when it fits its column; otherwise says so and answers false.
bool nameFits(const QString& name, const QString& what);

} // namespace sdelka
