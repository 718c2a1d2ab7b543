#pragma once

#include "data/data_module.h"
#include "timesheets/household_store.h"
#include "widgets/catalog_choice.h"
#include "widgets/data_grid.h"
#include "widgets/digit_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <optional>

namespace sdelka {

// The day and day-off state an entry dialog is opened for.
struct EntryDay {
    QDate day;
    bool dayOff = false;
};

// The household-works and average-piecework entry "Хоз. работы/среднесдельная (24)".
class TForm24 : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Add = 0, Change = 1 };

    explicit TForm24(TDataModule6& dm, QWidget* parent = nullptr);

    QLineEdit* Edit1;        // "ФИО"
    QPushButton* Button3;    // "..." beside the worker
    QLineEdit* Edit2;        // "Номенклатура"
    QPushButton* Button4;    // "..." beside the group
    QComboBox* cb_type_work; // the kind
    DigitEdit* Edit6;        // the hours
    QLineEdit* DBEdit1;      // the kind's price
    QLineEdit* DBEdit2;      // the price times the hours
    QCheckBox* CBox1;        // "Ночные"
    QPushButton* Button1;    // "Записать"
    QPushButton* Button6;    // "Выход"

    // The kinds and their prices, open while the dialog is shown.
    DataSet type_work;

    Mode Tag = Mode::Add;
    int PersonId = 0;
    int NomId = 0;

    // The pickers: the workers list and the nomenclature groups list in their household mode.
    std::function<std::optional<CatalogChoice>()> pickWorker;
    std::function<std::optional<CatalogChoice>()> pickGroup;

    // A new entry for the day; true when one was written. The day list, when given, is read
    // again with the save's last round trip.
    bool addEntry(const EntryDay& day, DataSet* dayList = nullptr);
    // A change of an entry of the day list: its fields as the list shows them; the night kind
    // and the day off stay as the entry has them. True when it was written, and then the list
    // has been read again.
    bool changeEntry(const QDate& day, DataSet& list);

    void chooseWorker();
    void chooseGroup();
    void save();
    // Closes without writing; asks first when something was typed or chosen.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // What the user has typed and chosen, to tell whether anything was.
    QString typed() const;
    bool run(int kind);
    void showPrice();
    // The chosen kind's base price; none when the kind has no price.
    std::optional<Price> basePrice();
    // The hourly price the entry is saved with: the base price for its day off and night.
    std::optional<Money> entryPrice();

    TDataModule6& dm_;
    EntryDay day_;
    int entryId_ = 0;
    DataSet* dayList_ = nullptr;
    QString opened_;
};

// The day list of household works and average piecework "Хоз. работы (25)".
class TForm25 : public QDialog {
    Q_OBJECT
public:
    TForm25(TDataModule6& dm, TForm24& entry, QWidget* parent = nullptr);

    DataGrid* DBGrid1;
    QPushButton* Button5; // "Добавить"
    QPushButton* Button6; // "Изменить"
    QPushButton* Button7; // "Удалить"
    QPushButton* Button1; // "Расчитать ср.сд."
    QDateEdit* DTPcker1;
    QCheckBox* CBox1;     // "Выходной"
    QPushButton* Button8; // "Выход"
    // "Месяц закрыт", while the day shown is in a closed month: then nothing can be written.
    QLabel* MonthClosedLabel;

    DataSet fatigue;

    // Opens the list on the register's day; "Выходной" is ticked when the day is a Saturday or
    // a Sunday.
    void open(const QDate& day);

    // Shows the entries of the list's day.
    void reload();
    // The user chose another day: "Выходной" follows the weekend, then the list reloads.
    void chooseDate();
    void add();
    void change();
    void remove();
    void recomputeAveragePrices();

protected:
    void showEvent(QShowEvent* event) override;

private:
    EntryDay entryDay() const { return {DTPcker1->date(), CBox1->isChecked()}; }
    void reloadAt(int row);
    // Puts the list back on the row it was on, or its last, after it was read again.
    void keepRow(int row);

    TDataModule6& dm_;
    TForm24& entry_;
    bool settingDate_ = false;
    bool monthClosed_ = false;
};

} // namespace sdelka
