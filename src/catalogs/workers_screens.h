#pragma once

#include "catalogs/catalog_common.h"
#include "data/data_module.h"
#include "widgets/data_grid.h"
#include "widgets/value_dialog.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

namespace sdelka {

// The worker editor "Работники".
class TForm2 : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Add = 1, Change = 2 };

    explicit TForm2(TDataModule6& dm, QWidget* parent = nullptr);

    QLineEdit* Edit1; // "ФИО"
    QComboBox* LCB_department;
    QComboBox* LCB_staffpos;
    QComboBox* LCB_roles;
    QPushButton* Button1; // "Записать"
    QPushButton* Button2; // "Отмена"

    Mode Tag = Mode::Add;
    int WorkerId = 0;

    void prepareAdd();
    // A worker as stored: the look-up lists show his staff position (and its department), so
    // that a save without a new choice keeps it.
    void prepareChange(int workerId, const QString& name, const QString& staffPosition);
    void save();

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void reloadLookups();

    TDataModule6& dm_;
    DataSet department_, staffpos_, roles_;
};

// The worker list "Список рабочих": the catalog, and the picker of the screens that need a
// worker. The helper picker asks for the helper's hours in the hours dialog.
class TForm5 : public CatalogListScreen {
    Q_OBJECT
public:
    enum class Mode { Catalog = 0, Position = 1, Helper = 11, Household = 24, Operator = 33 };

    TForm5(TDataModule6& dm, TForm2& editor, TForm132& hours, QWidget* parent = nullptr);

    QPushButton* Button1; // "Добавить"
    QPushButton* Button2; // "Изменить" / "Выбрать"
    QPushButton* Button3; // "Удалить"

    Mode Tag = Mode::Catalog;

    // The register's menu item: add, change and delete workers.
    void showCatalog();
    // A picker: the chosen worker, or none when the list was left without a choice.
    std::optional<CatalogChoice> pick(Mode mode);
    // A helper worker of a position with the hours he worked there, asked for once he is
    // chosen (when that question is cancelled the list stays open); none when the list was left
    // without a choice.
    std::optional<HelperChoice> pickHelper();

    void add();
    void changeOrPick();
    void remove();

private:
    TDataModule6& dm_;
    TForm2& editor_;
    TForm132& hours_;
    DataSet& workers_;
    // The worker chosen, with his hours when he was chosen as a helper.
    std::optional<HelperChoice> choice_;
};

} // namespace sdelka
