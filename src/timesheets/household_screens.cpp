/*
 * Two dialogs for household works and average piecework: a day list of entries, and an entry
 * dialog that the list opens to add or change one. The list reads the chosen day's entries and the
 * month's closed state in one batch, and turns its writing buttons off while that month is closed.
 * The entry dialog fills its kind box from type_work and shows the price an entry would be saved
 * with. On save it checks the fields and the day's warnings, asks for a change reason and hands
 * the entry to HouseholdStore. The store's last round trip reopens the list's data set, so
 * afterwards the list only needs to put its row back.
 */
#include "timesheets/household_screens.h"

#include "core/calendar.h"
#include "core/position_rules.h"
#include "core/wording.h"
#include "data/reserved_ids.h"
#include "positions/journal.h"
#include "positions/month_check.h"
#include "positions/month_close.h"
#include "timesheets/timesheet_statements.h"
#include "widgets/change_reason.h"
#include "widgets/controls.h"
#include "widgets/list_keys.h"
#include "widgets/messages.h"
#include "widgets/restriction.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace sdelka {

namespace {

// A display-only field that Tab skips, at a fixed width.
QLineEdit* readOnly(const char* name, int width) {
    auto* edit = readOnlyEdit(name);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setFixedWidth(width);
    return edit;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The entry dialog

TForm24::TForm24(TDataModule6& dm, QWidget* parent)
    : QDialog(parent), type_work(dm.ADO_DB, QStringLiteral("type_work"), sql::TypeWork), dm_(dm) {
    setObjectName(QStringLiteral("TForm24"));
    setWindowTitle(QStringLiteral("Хоз. работы/среднесдельная (24)"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    type_work.setParam(QStringLiteral("cnt"), 0);

    Edit1 = readOnly("Edit1", 320);
    Button3 = pushButton(QStringLiteral("..."), "Button3");
    Edit2 = readOnly("Edit2", 320);
    Button4 = pushButton(QStringLiteral("..."), "Button4");
    for (QPushButton* b : {Button3, Button4})
        b->setFixedWidth(30);
    cb_type_work = named(new QComboBox, "cb_type_work");
    cb_type_work->setMinimumWidth(160);
    Edit6 = named(new DigitEdit(limits::Hours), "Edit6");
    Edit6->setFixedWidth(50);
    DBEdit1 = readOnly("DBEdit1", 70);
    DBEdit2 = readOnly("DBEdit2", 80);
    CBox1 = named(new QCheckBox(QStringLiteral("Ночные")), "CBox1");
    Button1 = named(new QPushButton(QStringLiteral("Записать")), "Button1");
    Button1->setDefault(true);
    Button6 = pushButton(QStringLiteral("Выход"), "Button6");

    auto* frame = new QGroupBox(QStringLiteral("Закрыто мастером"));
    auto* fields = new QVBoxLayout(frame);
    // Each call adds one row of widgets to the frame, pushed left by a stretch at its end.
    auto row = [fields](std::initializer_list<QWidget*> widgets) {
        auto* line = new QHBoxLayout;
        for (QWidget* w : widgets)
            line->addWidget(w);
        line->addStretch();
        fields->addLayout(line);
    };
    row({new QLabel(QStringLiteral("ФИО")), Edit1, Button3});
    row({new QLabel(QStringLiteral("Номенклатура")), Edit2, Button4});
    row({cb_type_work, Edit6, new QLabel(QStringLiteral("ч.    Цена")), DBEdit1,
         new QLabel(QStringLiteral("р.    Сумма")), DBEdit2});
    row({CBox1});
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button6);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    // SetFixedSize keeps the dialog at exactly the size its rows need.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button3, &QPushButton::clicked, this, guarded([this] { chooseWorker(); }));
    connect(Button4, &QPushButton::clicked, this, guarded([this] { chooseGroup(); }));
    connect(Button1, &QPushButton::clicked, this, guarded([this] { save(); }));
    connect(Button6, &QPushButton::clicked, this, &QDialog::reject);
    // Any change of kind, hours or night box reprices both fields at once. run blocks the kind
    // box's signals while refilling it, so the refill does not reprice for every added item.
    connect(cb_type_work, &QComboBox::currentIndexChanged, this, [this] { showPrice(); });
    connect(Edit6, &QLineEdit::textChanged, this, [this] { showPrice(); });
    connect(CBox1, &QCheckBox::toggled, this, [this] { showPrice(); });
}

// Every field is reset so nothing of a previous entry remains, and entryId_ 0 marks that no entry
// is replaced. The kind box starts on reserved::HouseholdWorks.
bool TForm24::addEntry(const EntryDay& day, DataSet* dayList) {
    Tag = Mode::Add;
    day_ = day;
    entryId_ = 0;
    dayList_ = dayList;
    Edit1->clear();
    Edit2->clear();
    Edit6->setText(QStringLiteral("0"));
    CBox1->setChecked(false);
    CBox1->setEnabled(true);
    PersonId = 0;
    NomId = 0;
    return run(reserved::HouseholdWorks);
}

// The fields come from the list's current row, and dayList_ points at that list so the save's
// final batch reopens it.
bool TForm24::changeEntry(const QDate& day, DataSet& list) {
    Tag = Mode::Change;
    dayList_ = &list;
    // The entry is priced by its own day off, as it was entered, not by the list's box.
    day_ = {day, list.field(QStringLiteral("i_holiday")).toInt() != 0};
    entryId_ = list.field(QStringLiteral("id")).toInt();
    Edit1->setText(list.field(QStringLiteral("fio")).toString().trimmed());
    Edit2->setText(list.field(QStringLiteral("s_caption")).toString().trimmed());
    Edit6->setText(list.field(QStringLiteral("cnt")).toString());
    NomId = list.field(QStringLiteral("id_nom")).toInt();
    PersonId = list.field(QStringLiteral("id_p")).toInt();
    // The night kind of an entry is not changed.
    CBox1->setChecked(list.field(QStringLiteral("i_night")).toInt() != 0);
    CBox1->setEnabled(false);
    return run(list.field(QStringLiteral("id_o")).toInt());
}

// findData returns -1 when the kind is not among type_work's rows, which leaves no kind chosen and
// no price shown. opened_ records the fields as first shown. type_work stays open until exec
// returns, because basePrice reads it on every change.
bool TForm24::run(int kind) {
    type_work.open();
    {
        const QSignalBlocker quiet(cb_type_work);
        cb_type_work->clear();
        for (int r = 0; r < type_work.recordCount(); ++r)
            cb_type_work->addItem(type_work.value(r, QStringLiteral("vid")).toString(),
                                  type_work.value(r, QStringLiteral("id")));
        cb_type_work->setCurrentIndex(cb_type_work->findData(kind));
    }
    showPrice();
    opened_ = typed();
    const bool written = exec() == QDialog::Accepted;
    type_work.close();
    return written;
}

// Joins the worker and group ids, the kind's index, the hours text and the night box with slashes.
// Any difference from opened_ counts as something typed.
QString TForm24::typed() const {
    return QStringLiteral("%1/%2/%3/%4/%5")
        .arg(PersonId)
        .arg(NomId)
        .arg(cb_type_work->currentIndex())
        .arg(Edit6->text())
        .arg(CBox1->isChecked());
}

void TForm24::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The worker is chosen first.
    Button3->setFocus();
}

void TForm24::reject() {
    // Esc or "Выход" after something was typed or chosen: nothing is dropped unasked.
    if (typed() != opened_ &&
        !askYesNo(QStringLiteral("Введенные данные не записаны. Закрыть без записи?"),
                  windowTitle(), false, true))
        return;
    QDialog::reject();
}

// Finds the chosen kind's row by its id in type_work. There is no price when the data set is
// closed, when the kind is not found, or when its price is null.
std::optional<Price> TForm24::basePrice() {
    if (!type_work.isOpen() || !type_work.locate(QStringLiteral("id"), cb_type_work->currentData()))
        return std::nullopt;
    const QVariant price = type_work.field(QStringLiteral("price"));
    if (price.isNull())
        return std::nullopt;
    return decimalOf<4>(price);
}

// The base price goes to householdPrice with the day's day-off state and the night box. In change
// mode the day off is the entry's own, not the list's box.
std::optional<Money> TForm24::entryPrice() {
    const std::optional<Price> base = basePrice();
    if (!base)
        return std::nullopt;
    return householdPrice(*base, day_.dayOff, CBox1->isChecked());
}

void TForm24::showPrice() {
    // What will be saved: the kind's price with the day-off and night factors, and its sum.
    const std::optional<Money> price = entryPrice();
    // Both fields are blank when there is no price. The sum is the price times the hours: 8 hours
    // at 150 gives 1200.
    DBEdit1->setText(price ? price->toString(QLocale()) : QString());
    DBEdit2->setText(price ? price->times(Edit6->number()).toString(QLocale()) : QString());
}

// Nothing happens when no picker was set or the pick is cancelled; otherwise the name and the id
// are taken together.
void TForm24::chooseWorker() {
    if (!pickWorker)
        return;
    if (const auto worker = pickWorker()) {
        Edit1->setText(worker->name.trimmed());
        PersonId = worker->id;
    }
}

void TForm24::chooseGroup() {
    if (!pickGroup)
        return;
    if (const auto group = pickGroup()) {
        Edit2->setText(group->name);
        NomId = group->id;
    }
}

// The checks run in this order: worker and group chosen, hours from 1 to 24, a price for the kind.
// Entering 25 hours stops the save and leaves the focus and selection on the hours field.
void TForm24::save() {
    if (PersonId == 0 || NomId == 0) {
        showError(QStringLiteral("Все поля должны быть заполнены!"));
        return;
    }
    if (Edit6->number() < 1) {
        showError(QStringLiteral("Нужно завести количество!"));
        return;
    }
    if (Edit6->number() > 24) {
        showError(QStringLiteral("В сутках 24 часа: больше за один день записать нельзя."));
        Edit6->setFocus();
        Edit6->selectAll();
        return;
    }
    const std::optional<Money> price = entryPrice();
    if (!price) {
        showError(QStringLiteral("У этой работы нет цены: её нужно завести в нормах."));
        return;
    }
    // The key holds the worker, the kind, night as 1 or 0, and the group. The price is the one
    // shown, and the hours are the field's number truncated to int.
    const HouseholdEntry entry{
        {PersonId, cb_type_work->currentData().toInt(), CBox1->isChecked() ? 1 : 0, NomId},
        day_.day,
        int(Edit6->number()),
        *price,
        day_.dayOff};
    // The day's hours and the month's state in one round trip.
    Batch before(dm_.ADO_DB);
    // Both reads are only queued on before, and their results are read after before.run(). A
    // change passes its entry's id; an add passes 0.
    const EntryWarningsRead check(PersonId, day_.day, entry.hours, Tag == Mode::Add ? 0 : entryId_,
                                  before);
    const MonthStateRead month(dm_, day_.day, before);
    before.run();
    if (const QStringList warnings = check.warnings();
        !warnings.isEmpty() && !askYesNo(QStringLiteral("Проверьте запись:\n%1\n\nЗаписать ее?")
                                             .arg(warnings.join(QLatin1Char('\n'))),
                                         QStringLiteral("Запись"), true, true))
        return;
    // A cancelled reason leaves the dialog open with nothing written.
    const std::optional<QString> reason = askChangeReason(dm_, day_.day, month.state());
    if (!reason)
        return;
    // journalled lives until save returns, so it exists while every store write runs.
    const ChangeReason journalled(dm_.ADO_DB, *reason);
    HouseholdStore store(dm_);
    // The day list is reopened in the store's final batch only when a list was given.
    const auto refresh = [this](Batch& batch) {
        if (dayList_)
            batch.open(*dayList_);
    };
    if (Tag == Mode::Add)
        store.insert(entry, refresh);
    else
        store.update(entryId_, entry, refresh);
    // accept is reached only after the store returns. An exception from the store leaves the
    // dialog open.
    accept();
}

// ---------------------------------------------------------------------------------------------
// The day list

TForm25::TForm25(TDataModule6& dm, TForm24& entry, QWidget* parent)
    : QDialog(parent), fatigue(dm.ADO_DB, QStringLiteral("fatigue"), sql::Fatigue), dm_(dm),
      entry_(entry) {
    setObjectName(QStringLiteral("TForm25"));
    setWindowTitle(QStringLiteral("Хоз. работы (25)"));
    DBGrid1 = named(new DataGrid(this), "DBGrid1");
    const Qt::Alignment centre = Qt::AlignCenter;
    DBGrid1->setColumns({
        {QStringLiteral("ФИО"), QStringLiteral("fio"), 300},
        {QStringLiteral("Номенклатура"), QStringLiteral("s_caption"), 267},
        {QStringLiteral("Работа"), QStringLiteral("vid"), 156},
        moneyColumn(QStringLiteral("Цена"), QStringLiteral("price"), 80),
        numberColumn(QStringLiteral("Кол-во"), QStringLiteral("cnt"), 0),
        moneyColumn(QStringLiteral("Итого"), QStringLiteral("summ"), 80),
        {QStringLiteral("Вых."), QStringLiteral("s_holiday"), 33, centre},
        {QStringLiteral("Ноч."), QStringLiteral("s_night"), 33, centre},
    });
    DBGrid1->setDataSet(&fatigue);
    DBGrid1->setMinimumHeight(420);
    DBGrid1->fitWidthToColumns();

    Button5 = pushButton(QStringLiteral("&Добавить"), "Button5");
    Button6 = pushButton(QStringLiteral("&Изменить"), "Button6");
    Button7 = pushButton(QStringLiteral("&Удалить"), "Button7");
    Button1 = pushButton(QStringLiteral("&Расчитать ср.сд."), "Button1");
    DTPcker1 = dayPicker("DTPcker1");
    CBox1 = named(new QCheckBox(QStringLiteral("Выходной")), "CBox1");
    Button8 = pushButton(QStringLiteral("Выход"), "Button8");
    MonthClosedLabel = alertLabel("MonthClosedLabel");
    auto* bar = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{Button5, Button6, Button7, Button1, DTPcker1,
                                                      CBox1, MonthClosedLabel})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(Button8);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1);
    layout->addLayout(bar);

    connect(Button5, &QPushButton::clicked, this, guarded([this] { add(); }));
    connect(Button6, &QPushButton::clicked, this, guarded([this] { change(); }));
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, guarded([this] { change(); }));
    connect(Button7, &QPushButton::clicked, this, guarded([this] { remove(); }));
    connect(Button1, &QPushButton::clicked, this, guarded([this] { recomputeAveragePrices(); }));
    connect(Button8, &QPushButton::clicked, this, &QDialog::reject);
    // settingDate_ stops open's own setDate from calling chooseDate, so the first read comes from
    // showEvent.
    connect(DTPcker1, &QDateEdit::dateChanged, this, guarded([this] {
                if (!settingDate_)
                    chooseDate();
            }));
    connect(CBox1, &QCheckBox::toggled, this, [this](bool on) { paintDayOff(CBox1, on); });
    bindListKeys(this, DBGrid1, Button5, Button6, Button7);
}

void TForm25::open(const QDate& day) {
    settingDate_ = true;
    DTPcker1->setDate(day);
    settingDate_ = false;
    // A day off is priced double: the box starts as the day is, not as an earlier day left it.
    CBox1->setChecked(isWeekend(day));
    exec();
    // The rows are dropped when the dialog ends, and the next showing reads them again.
    fatigue.close();
}

void TForm25::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The day is read on every showing, after open has set the date.
    guarded([this] { reload(); })();
    DBGrid1->setFocus();
}

void TForm25::reload() {
    // The day's entries and the month's state in one round trip.
    Batch batch(dm_.ADO_DB);
    fatigue.setParam(QStringLiteral("d_date"), DTPcker1->date());
    batch.open(fatigue);
    const MonthStateRead month(dm_, DTPcker1->date(), batch);
    batch.run();
    // A day of a closed month is shown, not written.
    monthClosed_ = month.state().closed;
    showAlert(MonthClosedLabel, monthClosed_ ? QStringLiteral("Месяц закрыт") : QString());
    // Add, change, delete and recompute are turned off in a closed month. A double-click still
    // reaches change, which checks monthClosed_ itself.
    for (QPushButton* write : {Button5, Button6, Button7, Button1})
        enableUnlessRestricted(write, !monthClosed_);
}

void TForm25::reloadAt(int row) {
    reload();
    keepRow(row);
}

// An empty list or a row of 0 leaves the position alone, and a row past the end goes to the last
// one: row 5 of a list left with 4 rows goes to row 4.
void TForm25::keepRow(int row) {
    if (!fatigue.isEmpty() && row > 0)
        fatigue.setRecNo(std::min(row, fatigue.recordCount()));
}

void TForm25::chooseDate() {
    CBox1->setChecked(isWeekend(DTPcker1->date()));
    reload();
}

// The row is taken before the dialog runs, because the store's refresh reopens fatigue. When
// nothing is written the list is not reopened and stays where it was.
void TForm25::add() {
    const int row = fatigue.recNo();
    if (entry_.addEntry(entryDay(), &fatigue))
        keepRow(row);
}

void TForm25::change() {
    // Needed because the double-click is not disabled in a closed month.
    if (fatigue.isEmpty() || monthClosed_)
        return;
    const int row = fatigue.recNo();
    if (entry_.changeEntry(DTPcker1->date(), fatigue))
        keepRow(row);
}

void TForm25::remove() {
    if (fatigue.isEmpty())
        return;
    if (!askYesNo(QStringLiteral("Удалить позицию из списка?"), QStringLiteral("Удаление")))
        return;
    const int row = fatigue.recNo();
    // The id is read from the current row before the store's final batch reopens fatigue.
    HouseholdStore(dm_).remove(fatigue.field(QStringLiteral("id")).toInt(),
                               [this](Batch& batch) { batch.open(fatigue); });
    keepRow(row);
}

void TForm25::recomputeAveragePrices() {
    const QDate day = DTPcker1->date();
    // monthNames is indexed from 0, so month 3 takes the third name, followed by the year.
    const QString month =
        monthNames().at(day.month() - 1) + QLatin1Char(' ') + QString::number(day.year());
    if (!askYesNo(QStringLiteral("Пересчитать цены среднесдельных работ за %1? Цены всех записей "
                                 "среднесдельной за месяц будут заменены.")
                      .arg(month),
                  QStringLiteral("Расчет ср.сд."), true, true))
        return;
    const int row = fatigue.recNo();
    // The recompute takes no refresh, so the list is read again in a round trip of its own, which
    // also renews the month's state.
    const int changed = HouseholdStore(dm_).recomputeAveragePrices(day.month(), day.year());
    reloadAt(row);
    // countOf is given the three Russian forms of "запись" to choose from by the count.
    showInformation(QStringLiteral("Цены за %1 пересчитаны: %2.")
                        .arg(month, countOf(changed, QStringLiteral("запись"),
                                            QStringLiteral("записи"), QStringLiteral("записей"))),
                    QStringLiteral("Расчет ср.сд."));
}

} // namespace sdelka
