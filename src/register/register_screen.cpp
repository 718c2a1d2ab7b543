/*
 * Shows one day's positions for one of four shifts and is the hub from which the editors,
 * catalogs, timesheets and month-end screens open. The constructor builds the menus, the shift
 * buttons and the grid, and leaves disabled every control whose screen comes from elsewhere;
 * attach() then takes the RegisterScreens and enables and connects only those that are present.
 * Picking a date reloads all four shift lists and the month's state in one batch, and whether the
 * month is closed then decides, through followMonthState and followCurrentRow, which editing
 * controls work. Every screen opened through openScreen is followed by activate, which resets the
 * date to today and reloads, and CurrentShiftQuery names the list an editor refreshes after it
 * saves.
 */
#include "register/register_screen.h"

#include "catalogs/groups_screens.h"
#include "catalogs/operations_screens.h"
#include "catalogs/products_screens.h"
#include "catalogs/types_screens.h"
#include "catalogs/workers_screens.h"
#include "core/calendar.h"
#include "core/marks.h"
#include "core/position_rules.h"
#include "core/roles.h"
#include "data/reserved_ids.h"
#include "positions/position_store.h"
#include "register/crew_dialog.h"
#include "register/distribution_screens.h"
#include "register/position_editor.h"
#include "reports/summary_reports_screen.h"
#include "timesheets/group_timesheet_screens.h"
#include "timesheets/household_screens.h"
#include "timesheets/journal_screens.h"
#include "timesheets/month_check_screen.h"
#include "timesheets/month_close_screen.h"
#include "timesheets/month_timesheet_screen.h"
#include "timesheets/shift_timesheet_screen.h"
#include "widgets/busy_scope.h"
#include "widgets/controls.h"
#include "widgets/list_keys.h"
#include "widgets/messages.h"
#include "widgets/restriction.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShortcut>
#include <QVBoxLayout>

#include <optional>

namespace sdelka {

namespace {

// Creates an action owned by the given object, gives it an object name so it can be found by name,
// and appends it to the menu; the action is returned so the caller can keep it in a member.
QAction* item(QMenu* menu, const QString& text, const char* name, QObject* owner) {
    auto* action = new QAction(text, owner);
    action->setObjectName(QString::fromLatin1(name));
    menu->addAction(action);
    return action;
}

// The menu is only parented to the widget here; the caller places it with addMenu on the menu bar
// or on another menu.
QMenu* submenu(QWidget* parent, const QString& title, const char* name) {
    auto* menu = new QMenu(title, parent);
    menu->setObjectName(QString::fromLatin1(name));
    // The menu's own action carries the name too, so it can be found and switched off as one.
    menu->menuAction()->setObjectName(QString::fromLatin1(name) + QStringLiteral("_action"));
    return menu;
}

} // namespace

// The "Заведен" column is built apart so that it can be set to show its value as a date before it
// goes into the list. The other columns are written inline in the order the grid shows them.
std::vector<GridColumn> TForm1::gridColumns() {
    const Qt::Alignment centre = Qt::AlignCenter;
    GridColumn entered{QStringLiteral("Заведен"), QStringLiteral("vvod"), 84, centre};
    entered.shown = Shown::Date;
    return {
        {QStringLiteral("Фамилия И.О."), QStringLiteral("fio"), 250},
        {QStringLiteral("Марка изделия"), QStringLiteral("marka"), 260},
        {QStringLiteral("Операция"), QStringLiteral("vid"), 155},
        {QStringLiteral("Вид"), QStringLiteral("nmn"), 157},
        {QStringLiteral("Цвет"), QStringLiteral("color"), 0, centre},
        numberColumn(QStringLiteral("Часы"), QStringLiteral("time"), 0),
        numberColumn(QStringLiteral("Кол-во"), QStringLiteral("kol_vo"), 57),
        numberColumn(QStringLiteral("Брак"), QStringLiteral("brak"), 49),
        moneyColumn(QStringLiteral("Итого (р.)"), QStringLiteral("summa"), 78),
        {QStringLiteral("Премия (%)"), QStringLiteral("prize"), 0, Qt::AlignLeft | Qt::AlignVCenter,
         true, true},
        {QStringLiteral("OK"), QStringLiteral("ok"), 37, centre},
        entered,
    };
}

TForm1::TForm1(TDataModule6& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Табель"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    // Fits a 1366 × 768 screen with its task bar; the grid scrolls what does not fit.
    resize(1280, 680);
    // Starts on the first shift's list, which matches the first radio button being checked and the
    // grid below showing Smena1.
    CurrentShiftQuery = &dm_.Smena1;

    MainMenu = named(new QMenuBar(this), "MainMenu");
    N2 = submenu(this, QStringLiteral("Справочники"), "N2");
    N1 = item(N2, QStringLiteral("Рабочие"), "N1", this);
    N3 = item(N2, QStringLiteral("Изделия"), "N3", this);
    N4 = item(N2, QStringLiteral("Цены"), "N4", this);
    N6 = item(N2, QStringLiteral("Операции"), "N6", this);
    N8 = item(N2, QStringLiteral("Ном. группы"), "N8", this);
    N11 = submenu(this, QStringLiteral("Табель"), "N11");
    N9 = item(N11, QStringLiteral("Табель сделка"), "N9", this);
    N13 = item(N11, QStringLiteral("Табель по сменам"), "N13", this);
    N14 = submenu(this, QStringLiteral("Табель хоз. работ"), "N14");
    N20 = item(N14, QStringLiteral("По людям"), "N20", this);
    N22 = item(N14, QStringLiteral("По номенклатуре"), "N22", this);
    N11->addMenu(N14);
    N15 = submenu(this, QStringLiteral("Табель ср. сдельная"), "N15");
    N18 = item(N15, QStringLiteral("По людям"), "N18", this);
    N19 = item(N15, QStringLiteral("По номенклатуре"), "N19", this);
    N11->addMenu(N15);
    N17 = item(N11, QStringLiteral("Общий табель"), "N17", this);
    N23 = item(N11, QStringLiteral("Общий табель ЗП"), "N23", this);
    N11->addSeparator();
    MonthCloseItem = item(N11, QStringLiteral("Закрытие месяцев"), "MonthCloseItem", this);
    JournalItem = item(N11, QStringLiteral("Журнал изменений"), "JournalItem", this);
    CheckItem = item(N11, QStringLiteral("Проверка месяца"), "CheckItem", this);
    N7 = submenu(this, QStringLiteral("Отчеты"), "N7");
    N10 = item(N7, QStringLiteral("Сводные отчеты"), "N10", this);
    MainMenu->addMenu(N2);
    MainMenu->addMenu(N11);
    MainMenu->addMenu(N7);
    N5 = new QAction(QStringLiteral("Выход"), this);
    N5->setObjectName(QStringLiteral("N5"));
    MainMenu->addAction(N5);

    RadioButton1 = named(new QRadioButton(shiftName(1)), "RadioButton1");
    RadioButton2 = named(new QRadioButton(shiftName(2)), "RadioButton2");
    RadioButton3 = named(new QRadioButton(shiftName(3)), "RadioButton3");
    RadioButton4 = named(new QRadioButton(shiftName(4)), "RadioButton4");
    // This is checked before the toggled connections are made further down, so it does not call
    // chooseShift; paintShiftButtons paints the starting choice later.
    RadioButton1->setChecked(true);
    CBox1 = named(new QCheckBox(QStringLiteral("Выходной")), "CBox1");
    DateT = dayPicker("DateT");
    MonthClosedLabel = alertLabel("MonthClosedLabel");

    auto* top = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{RadioButton1, RadioButton2, RadioButton3,
                                                      RadioButton4, CBox1, DateT, MonthClosedLabel})
        top->addWidget(w);
    top->addStretch();

    DBGrid2 = named(new DataGrid(this), "DBGrid2");
    DBGrid2->setColumns(gridColumns());
    // Only the "ok" column is styled: bold green when the mark counts as accepted, bold red for
    // any other value, empty included. Every other cell gets the default style.
    DBGrid2->setStyler([](const DataSet& set, int row, const QString& field) {
        CellStyle style;
        if (field == QLatin1String("ok")) {
            style.bold = true;
            style.foreground = isAcceptedMark(set.value(row, field).toString()) ? QColor(0, 128, 0)
                                                                                : QColor(255, 0, 0);
        }
        return style;
    });
    DBGrid2->setDataSet(&dm_.Smena1);

    Button1 = named(new QPushButton(QStringLiteral("&Добавить")), "Button1");
    CrewButton = named(new QPushButton(QStringLiteral("&Смена как вчера")), "CrewButton");
    Button2 = named(new QPushButton(QStringLiteral("&Изменить")), "Button2");
    Button3 = named(new QPushButton(QStringLiteral("&Удалить")), "Button3");
    Button6 = named(new QPushButton(QStringLiteral("&Покраска")), "Button6");
    Button7 = named(new QPushButton(QStringLiteral("&Бригада")), "Button7");
    Button8 = named(new QPushButton(QStringLiteral("&Обновить")), "Button8");
    Button5 = named(new QPushButton(QStringLiteral("Ср.сд./&хоз. работы")), "Button5");
    Button4 = named(new QPushButton(QStringLiteral("Вы&ход")), "Button4");
    // With auto-default off, Enter does not press whichever button has the focus, which leaves
    // Enter to the list keys and to the date edit's filter.
    for (QPushButton* b :
         {Button1, CrewButton, Button2, Button3, Button6, Button7, Button8, Button5, Button4})
        b->setAutoDefault(false);
    PopupAdd = named(new QMenu(this), "PopupAdd");
    Copy = item(PopupAdd, QStringLiteral("Копия"), "Copy", this);
    PopupPosition = named(new QMenu(this), "PopupPosition");
    PayStatementItem =
        item(PopupPosition, QStringLiteral("Расчетный листок"), "PayStatementItem", this);
    // Both items of the grid's popup stay disabled until attachMonthEnd finds their screens.
    PayStatementItem->setEnabled(false);
    HistoryItem = item(PopupPosition, QStringLiteral("История позиции"), "HistoryItem", this);
    HistoryItem->setEnabled(false);
    // A right click on "Добавить" offers "Копия" from PopupAdd.
    Button1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Button1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupAdd->popup(Button1->mapToGlobal(at)); });

    auto* bottom = new QHBoxLayout;
    for (QPushButton* b : {Button1, CrewButton, Button2, Button3, Button6, Button7})
        bottom->addWidget(b);
    bottom->addStretch();
    for (QPushButton* b : {Button8, Button5, Button4})
        bottom->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(MainMenu);
    layout->addLayout(top);
    layout->addWidget(DBGrid2, 1);
    layout->addLayout(bottom);

    // Escape presses "Выход": the dialog's own rejection closes the register.
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    connect(N5, &QAction::triggered, this, &QDialog::reject);

    for (int shift = 1; shift <= 4; ++shift) {
        // toggled fires for the button being unchecked as well as for the one being checked, so
        // only the checked one calls chooseShift and the switch happens once.
        connect(shiftButton(shift), &QRadioButton::toggled, this, [this, shift](bool on) {
            if (on)
                chooseShift(shift);
        });
    }
    paintShiftButtons();
    connect(CBox1, &QCheckBox::toggled, this, [this] { paintDayOff(); });
    // The filter lets Enter typed into the date apply it; see eventFilter.
    DateT->installEventFilter(this);
    // A date chosen in the calendar, by the mouse or by the keys and Enter, reloads the lists;
    // the popup hands its date to the edit after these signals.
    const auto dateChosen =
        guarded([this] { QTimer::singleShot(0, this, guarded([this] { chooseDate(); })); });
    // Each signal schedules a zero-delay call, so chooseDate reads the date only after the
    // calendar has put it into the edit. Both the outer lambda and the inner one are guarded.
    connect(DateT->calendarWidget(), &QCalendarWidget::clicked, this, dateChosen);
    connect(DateT->calendarWidget(), &QCalendarWidget::activated, this, dateChosen);
    connect(Button8, &QPushButton::clicked, this, guarded([this] { refresh(); }));
    connect(Button3, &QPushButton::clicked, this, guarded([this] { deleteSelected(); }));
    connect(DBGrid2, &QAbstractItemView::doubleClicked, this,
            guarded([this] { toggleAcceptance(); }));

    // The screens these open come with their own parts of the program; until then the
    // controls stay visible but cannot be used.
    for (QWidget* w :
         std::initializer_list<QWidget*>{Button1, CrewButton, Button2, Button5, Button6, Button7})
        w->setEnabled(false);
    // attach and attachMonthEnd enable these items one by one as their screens arrive.
    for (QAction* a : {Copy, N1, N3, N4, N6, N8, N9, N13, N20, N22, N18, N19, N17, N23,
                       MonthCloseItem, JournalItem, CheckItem, N10})
        a->setEnabled(false);

    // The keys of the list: Insert adds, F2 or Enter changes, Delete deletes, Ctrl+Insert copies.
    bindListKeys(this, DBGrid2, Button1, Button2, Button3);
    Copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    // An action's shortcut only works while the action belongs to a widget, so it is added to the
    // dialog itself as well as to the popup menu.
    addAction(Copy);
    // "Изменить" and "Копия" follow the current row: a share of a helper, a painting operator
    // or a brigade helper is not changed or copied here.
    connect(DBGrid2->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { followCurrentRow(); });
    connect(DBGrid2->model(), &QAbstractItemModel::modelReset, this,
            [this] { followCurrentRow(); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(30000);
    Timer1->start();
}

// Any number other than 2, 3 or 4 gives the first button; for example 0 or 5 both return
// RadioButton1.
QRadioButton* TForm1::shiftButton(int shift) const {
    switch (shift) {
    case 2:
        return RadioButton2;
    case 3:
        return RadioButton3;
    case 4:
        return RadioButton4;
    default:
        return RadioButton1;
    }
}

void TForm1::reloadLists() {
    // The four lists and the month's state in one round trip: on a slow link each costs a wait.
    Batch batch(dm_.ADO_DB);
    for (int shift = 1; shift <= 4; ++shift) {
        DataSet& list = dm_.shiftList(shift);
        list.close();
        list.setFiltered(false);
        list.setParam(QStringLiteral("data"), DateT->date());
        batch.open(list);
    }
    const MonthStateRead month(dm_, DateT->date(), batch);
    batch.run();
    // The month's state can be read only after the batch has run; taking it before run would find
    // it not yet loaded.
    monthClosed_ = month.state().closed;
    followMonthState();
}

// Controls whose screen is absent are left alone, so they stay disabled as the constructor set
// them. Delete has no screen of its own and always follows the month. The last step applies the
// same closed-month rule to "Изменить" and "Копия".
void TForm1::followMonthState() {
    showAlert(MonthClosedLabel, monthClosed_ ? QStringLiteral("Месяц закрыт") : QString());
    if (screens_.positions)
        enableUnlessRestricted(Button1, !monthClosed_);
    if (screens_.crew)
        enableUnlessRestricted(CrewButton, !monthClosed_);
    if (screens_.distribution) {
        enableUnlessRestricted(Button6, !monthClosed_);
        enableUnlessRestricted(Button7, !monthClosed_);
    }
    enableUnlessRestricted(Button3, !monthClosed_);
    followCurrentRow();
}

void TForm1::activate() {
    // The register always comes back to today. A weekend ticks "Выходной", but a weekday leaves
    // the box as it was.
    DateT->setDate(QDate::currentDate());
    if (isWeekend(DateT->date()))
        CBox1->setChecked(true);
    reloadLists();
}

void TForm1::chooseDate() {
    {
        // Only the cursor: the lists come at once, and the focus stays where it is.
        const BusyScope busy(nullptr);
        reloadLists();
        // Unlike activate, this ticks or clears the box: a Saturday ticks it and a Monday clears
        // it.
        CBox1->setChecked(isWeekend(DateT->date()));
    }
    // The focus moves only after the busy scope has ended.
    DBGrid2->setFocus();
}

// A place without a valid day is ignored. A finding in "fatigue" opens the household screen on its
// day when that screen is attached; otherwise the register itself goes to the day.
void TForm1::showFinding(const FindingPlace& place) {
    if (!place.day.isValid())
        return;
    if (place.table == QLatin1String("fatigue") && screens_.household) {
        openScreen([this, day = place.day] { screens_.household->open(day); });
        return;
    }
    DateT->setDate(place.day);
    chooseDate();
    // Checking the button fires toggled, which switches the grid to that shift. A shift outside
    // 1–4 leaves the current one on screen.
    if (place.shift >= 1 && place.shift <= 4)
        shiftButton(place.shift)->setChecked(true);
    if (place.table == QLatin1String("smena"))
        dm_.shiftList(CurrentShift).locate(QStringLiteral("id"), place.row);
}

void TForm1::chooseShift(int shift) {
    // An out-of-range shift falls back to the first; for example 7 gives 1. CurrentShiftQuery is
    // not touched here, and the actions that use it set it themselves.
    CurrentShift = (shift >= 1 && shift <= 4) ? shift : 1;
    DBGrid2->setDataSet(&dm_.shiftList(CurrentShift));
    paintShiftButtons();
}

void TForm1::paintShiftButtons() {
    for (int shift = 1; shift <= 4; ++shift) {
        const bool chosen = shift == CurrentShift;
        // Only the chosen shift's button gets green and true; the other three get no colour and
        // false.
        paintControl(shiftButton(shift),
                     chosen ? std::optional<QColor>(QColor(0, 128, 0)) : std::nullopt, chosen);
    }
}

void TForm1::paintDayOff() {
    sdelka::paintDayOff(CBox1, CBox1->isChecked());
}

// Reopens the lists with the parameters reloadLists last set. A date picked but not yet applied is
// therefore not used, and the month's closed state is not reread.
void TForm1::refresh() {
    const BusyScope busy(nullptr);
    Batch batch(dm_.ADO_DB);
    for (int shift = 1; shift <= 4; ++shift)
        batch.open(dm_.shiftList(shift));
    batch.run();
}

void TForm1::toggleAcceptance() {
    // A login with the foreman's code cannot change acceptance.
    if (LoginCode == ForemanCode)
        return;
    CurrentShiftQuery = &dm_.shiftList(CurrentShift);
    DataSet& list = *CurrentShiftQuery;
    if (list.isEmpty())
        return;
    // The mark flips: an accepted position becomes not accepted, and any other mark, an empty one
    // included, becomes accepted.
    const bool accepted = isAcceptedMark(list.field(QStringLiteral("ok")).toString());
    const int row = list.recNo();
    // The list comes back with the mark's commit, in the same round trip.
    PositionStore(dm_).setMark(
        list.field(QStringLiteral("id")).toInt(),
        QString::fromUtf8(accepted ? marks::NotAccepted : marks::Accepted),
        [&list](Batch& batch, const std::vector<int>&) { batch.open(list); });
    // The reopened list has moved its cursor, so the row number taken before the commit is set
    // again.
    list.setRecNo(row);
}

void TForm1::deleteSelected() {
    DataSet& list = dm_.shiftList(CurrentShift);
    if (list.isEmpty())
        return;
    if (!askYesNo(QStringLiteral("Удалить позицию из списка?"), QStringLiteral("Удаление"))) {
        // On No, the list is reopened anyway, so the screen still shows what is currently stored.
        list.reopen();
        return;
    }
    // The ledger is recomputed for the deleted position's own worker, shift and day, in the
    // same transaction as the deletion.
    const int row = list.recNo();
    PositionStore(dm_).remove(list.field(QStringLiteral("id")).toInt());
    list.reopen();
    list.setRecNo(row);
}

void TForm1::attach(const RegisterScreens& screens) {
    screens_ = screens;
    // A menu item that opens a catalog: enabled once its screen is there.
    auto catalog = [this](QAction* item, auto* screen) {
        if (!screen)
            return;
        item->setEnabled(true);
        connect(item, &QAction::triggered, this,
                guarded([this, screen] { openScreen([screen] { screen->showCatalog(); }); }));
    };
    catalog(N1, screens_.workers);
    catalog(N3, screens_.products);
    catalog(N4, screens_.operations);
    catalog(N6, screens_.types);
    catalog(N8, screens_.groups);
    // These are enabled without looking at the month here; the next reload, through
    // followMonthState and followCurrentRow, applies the closed month and the current row.
    if (screens_.positions) {
        for (QWidget* w : std::initializer_list<QWidget*>{Button1, Button2})
            w->setEnabled(true);
        Copy->setEnabled(true);
        connect(Button1, &QPushButton::clicked, this, guarded([this] { addPosition(); }));
        connect(Button2, &QPushButton::clicked, this, guarded([this] { changePosition(); }));
        connect(Copy, &QAction::triggered, this, guarded([this] { copyPosition(); }));
    }
    if (screens_.crew) {
        // Unlike the other buttons, this one follows the month's state at once.
        enableUnlessRestricted(CrewButton, !monthClosed_);
        connect(CrewButton, &QPushButton::clicked, this, guarded([this] { enterCrew(); }));
    }
    if (screens_.distribution) {
        Button6->setEnabled(true);
        Button7->setEnabled(true);
        connect(Button6, &QPushButton::clicked, this,
                guarded([this] { distribute(DistributionKind::Painting); }));
        connect(Button7, &QPushButton::clicked, this,
                guarded([this] { distribute(DistributionKind::Brigade); }));
    }
    attachMonthEnd();
}

void TForm1::attachMonthEnd() {
    if (screens_.payStatement || screens_.history) {
        // The grid gets a popup only when at least one of its two items can work.
        DBGrid2->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(DBGrid2, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
            PopupPosition->popup(DBGrid2->viewport()->mapToGlobal(at));
        });
    }
    if (screens_.history) {
        HistoryItem->setEnabled(true);
        connect(HistoryItem, &QAction::triggered, this, guarded([this] {
                    const DataSet& list = dm_.shiftList(CurrentShift);
                    if (list.isEmpty())
                        return;
                    const int id = list.field(QStringLiteral("id")).toInt();
                    openScreen([this, id] { screens_.history->openPosition(id); });
                }));
    }
    if (screens_.monthCheck) {
        CheckItem->setEnabled(true);
        connect(CheckItem, &QAction::triggered, this, guarded([this] {
                    // The check screen returns the place the user chose, if any. activate runs
                    // first and takes the register back to today, and showFinding then moves it to
                    // the finding's day, so the finding's day is what stays on screen.
                    const std::optional<FindingPlace> chosen =
                        screens_.monthCheck->open(DateT->date());
                    activate();
                    if (chosen)
                        showFinding(*chosen);
                }));
    }
    if (screens_.journal) {
        JournalItem->setEnabled(true);
        connect(JournalItem, &QAction::triggered, this,
                guarded([this] { openScreen([this] { screens_.journal->open(DateT->date()); }); }));
    }
    if (screens_.payStatement) {
        PayStatementItem->setEnabled(true);
        connect(PayStatementItem, &QAction::triggered, this, guarded([this] {
                    const DataSet& list = dm_.shiftList(CurrentShift);
                    if (list.isEmpty())
                        return;
                    // The month of the list on screen, even when the date picker was changed
                    // since and the lists not yet reread.
                    const QDate shown = list.param(QStringLiteral("data")).toDate();
                    screens_.payStatement(list.field(QStringLiteral("w_id")).toInt(), shown.month(),
                                          shown.year());
                }));
    }
    if (screens_.summaryReports) {
        N10->setEnabled(true);
        connect(N10, &QAction::triggered, this,
                guarded([this] { openScreen([this] { screens_.summaryReports->open(); }); }));
    }
    if (screens_.household) {
        Button5->setEnabled(true);
        connect(Button5, &QPushButton::clicked, this, guarded([this] {
                    openScreen([this] { screens_.household->open(DateT->date()); });
                }));
    }
    if (screens_.timesheet) {
        // Each menu item opens the same timesheet screen in its own mode.
        for (auto [item, mode] : {std::pair{N9, TimesheetMode::Piecework},
                                  {N20, TimesheetMode::Household},
                                  {N18, TimesheetMode::AveragePiecework},
                                  {N17, TimesheetMode::General}}) {
            item->setEnabled(true);
            connect(item, &QAction::triggered, this, guarded([this, mode] {
                        openScreen([this, mode] { screens_.timesheet->open(mode); });
                    }));
        }
    }
    if (screens_.groupTimesheet) {
        for (auto [item, kind] : {std::pair{N22, GroupTimesheetKind::Household},
                                  {N19, GroupTimesheetKind::AveragePiecework}}) {
            item->setEnabled(true);
            connect(item, &QAction::triggered, this, guarded([this, kind] {
                        openScreen([this, kind] { screens_.groupTimesheet->open(kind); });
                    }));
        }
    }
    if (screens_.payrollSummary) {
        N23->setEnabled(true);
        connect(N23, &QAction::triggered, this,
                guarded([this] { openScreen([this] { screens_.payrollSummary->open(); }); }));
    }
    if (screens_.monthClose) {
        MonthCloseItem->setEnabled(true);
        connect(MonthCloseItem, &QAction::triggered, this,
                guarded([this] { openScreen([this] { screens_.monthClose->open(); }); }));
    }
    if (screens_.shiftTimesheet) {
        N13->setEnabled(true);
        connect(N13, &QAction::triggered, this, guarded([this] {
                    openScreen([this] { screens_.shiftTimesheet->open(DateT->date()); });
                }));
    }
}

void TForm1::distribute(DistributionKind kind) {
    // After the screen closes, openScreen has already reloaded the lists. The list
    // CurrentShiftQuery names is then reopened and its row put back; row 0 stands for an empty
    // list and is not restored.
    openScreen([this, kind] { screens_.distribution->open(kind, DateT->date(), CurrentShift); });
    DataSet& list = *CurrentShiftQuery;
    const int row = list.isEmpty() ? 0 : list.recNo();
    list.reopen();
    if (!list.isEmpty() && row > 0)
        list.setRecNo(row);
}

void TForm1::addPosition() {
    // The editor gets this list in its context and refreshes it after a save.
    CurrentShiftQuery = &dm_.shiftList(CurrentShift);
    screens_.positions->prepareAdd(
        {DateT->date(), CurrentShift, CBox1->isChecked(), CurrentShiftQuery});
    openScreen([this] { screens_.positions->exec(); });
}

void TForm1::enterCrew() {
    CurrentShiftQuery = &dm_.shiftList(CurrentShift);
    const RegisterContext context{DateT->date(), CurrentShift, CBox1->isChecked(),
                                  CurrentShiftQuery};
    openScreen([this, context] { screens_.crew->open(context); });
}

void TForm1::changePosition(bool copy) {
    CurrentShiftQuery = &dm_.shiftList(CurrentShift);
    DataSet& list = *CurrentShiftQuery;
    // The row is taken before the editor opens and set again afterwards, because openScreen's
    // activate reloads every list.
    const int row = list.recNo();
    // The shares of helpers, painting operators and brigade helpers are not edited here; the
    // buttons are disabled on them.
    if (list.isEmpty() || currentRowIsShare())
        return;
    const RegisterContext context{DateT->date(), CurrentShift, CBox1->isChecked(),
                                  CurrentShiftQuery};
    const PositionRow position = PositionRow::current(list);
    // A copy is saved as a new position, while a change is saved over the one on the row.
    if (copy)
        screens_.positions->prepareCopy(context, position);
    else
        screens_.positions->prepareChange(context, position);
    openScreen([this] { screens_.positions->exec(); });
    list.setRecNo(row);
}

void TForm1::copyPosition() {
    changePosition(true);
}

// An empty list has no share row, so it gives false. Otherwise the row's operation id decides.
bool TForm1::currentRowIsShare() const {
    const DataSet& list = dm_.shiftList(CurrentShift);
    return !list.isEmpty() && isShareOperation(list.field(QStringLiteral("o_id")).toInt());
}

void TForm1::followCurrentRow() {
    // Without the position editor, "Изменить" and "Копия" stay disabled as the constructor left
    // them.
    if (!screens_.positions)
        return;
    const bool editable =
        !monthClosed_ && !dm_.shiftList(CurrentShift).isEmpty() && !currentRowIsShare();
    enableUnlessRestricted(Button2, editable);
    enableUnlessRestricted(Copy, editable);
}

// Every screen opened from here is followed by activate, so when it closes the register shows
// today with freshly read lists.
void TForm1::openScreen(const std::function<void()>& show) {
    show();
    activate();
}

void TForm1::showModally() {
    // The lists are read before exec, so the register opens already filled.
    guarded([this] { activate(); })();
    exec();
}

void TForm1::openModal(QDialog& screen) {
    // For a screen opened from outside, the register is brought to today and reloaded once that
    // screen closes.
    screen.exec();
    guarded([this] { activate(); })();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // Only Return and Enter in the date edit are taken over; they apply the typed date, and the
    // key is consumed so the dialog does not act on it as well. Every other key and object goes to
    // the default handling.
    if (watched == DateT && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guarded([this] { chooseDate(); })();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace sdelka
