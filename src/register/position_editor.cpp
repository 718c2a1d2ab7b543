/*
 * A dialog for keying in one piece-work position (worker, operation, pieces, hours, colour, date,
 * rejects). It can start a new position (prepareAdd), change a stored one (prepareChange) or copy
 * one (prepareCopy), and it shows the price and sum. save() checks the fields and asks about month
 * warnings and a change reason. It then inserts or updates through PositionStore, locks the
 * position fields and opens the helper part for the saved PositionId. Helpers are added, removed
 * and saved against that id through the person list, and startNew() and done() discard those left
 * unsaved. The ids, Price, BasePrice, Tag, PositionId and context_ are shared by all handlers, so
 * the prepare call must come before the dialog is shown.
 */
#include "register/position_editor.h"

#include "catalogs/operations_screens.h"
#include "catalogs/workers_screens.h"
#include "core/position_rules.h"
#include "data/reserved_ids.h"
#include "positions/journal.h"
#include "positions/month_check.h"
#include "positions/position_statements.h"
#include "positions/position_store.h"
#include "widgets/change_reason.h"
#include "widgets/controls.h"
#include "widgets/messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace sdelka {

namespace {

// Display format of the date picker: day, month, four-digit year.
const QString DateText = QStringLiteral("dd.MM.yyyy");

} // namespace

// The person list runs sql::HelperList and is bound through its s_id parameter to the saved
// position's id before it opens. The constructor builds the layout, the tab chain, the event
// filters and the button connections. Each handler is wrapped in guarded(...).
TForm11::TForm11(TDataModule6& dm, TForm5& workers, TForm4& operations, QWidget* parent)
    : QDialog(parent), person(dm.ADO_DB, QStringLiteral("person"), sql::HelperList), dm_(dm),
      workers_(workers), operations_(operations) {
    setObjectName(QStringLiteral("TForm11"));
    setWindowTitle(QStringLiteral("Заведение новой позиции (11)"));

    Edit1 = readOnlyEdit("Edit1");
    Edit1->setMinimumWidth(280);
    Button3 = pushButton(QStringLiteral("..."), "Button3");
    Edit2 = readOnlyEdit("Edit2");
    Button4 = pushButton(QStringLiteral("..."), "Button4");
    // Each numeric box is a DigitEdit bounded by its own limits:: value.
    Edit3 = named(new DigitEdit(limits::Pieces), "Edit3");
    Edit6 = named(new DigitEdit(limits::Hours), "Edit6");
    Label6 = named(new QLabel(QStringLiteral("Цвет")), "Label6");
    Edit5 = named(new DigitEdit(limits::Colour), "Edit5");
    DTimeP = named(new QDateEdit(QDate::currentDate()), "DTimeP");
    DTimeP->setDisplayFormat(DateText);
    DTimeP->setCalendarPopup(true);
    Edit4 = named(new DigitEdit(limits::Rejects), "Edit4");
    Edit8 = readOnlyEdit("Edit8");
    Edit7 = readOnlyEdit("Edit7");
    Edit9 = readOnlyEdit("Edit9");
    Button1 = pushButton(QStringLiteral("&Запись"), "Button1");
    Button1->setDefault(true);
    Button8 = pushButton(QStringLiteral("&Новый"), "Button8");
    HistoryButton = pushButton(QStringLiteral("&История"), "HistoryButton");
    Button2 = pushButton(QStringLiteral("&Выход"), "Button2");

    GroupBox1 = named(new QGroupBox(QStringLiteral("Закрыто мастером")), "GroupBox1");
    // A saved position is locked, but stays readable: the usual text on the grey of a field
    // that cannot be typed in.
    QPalette locked = GroupBox1->palette();
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        locked.setColor(QPalette::Disabled, role, locked.color(QPalette::Active, role));
    locked.setColor(QPalette::Disabled, QPalette::Base,
                    locked.color(QPalette::Active, QPalette::Window));
    GroupBox1->setPalette(locked);
    auto* grid = new QGridLayout(GroupBox1);
    int row = 0;
    // Puts a label, a field and an optional extra widget on the next grid row. A given labelWidget
    // replaces the text label, so Label6 can be greyed together with the colour box.
    auto line = [&](const QString& label, QWidget* field, QWidget* extra = nullptr,
                    QLabel* labelWidget = nullptr) {
        grid->addWidget(labelWidget ? labelWidget : new QLabel(label), row, 0);
        grid->addWidget(field, row, 1);
        if (extra)
            grid->addWidget(extra, row, 2);
        ++row;
    };
    line(QStringLiteral("ФИО"), Edit1, Button3);
    line(QStringLiteral("Операция"), Edit2, Button4);
    line(QStringLiteral("Кол-во"), Edit3);
    line(QStringLiteral("Время"), Edit6);
    line(QString(), Edit5, nullptr, Label6);
    ShiftLabel = named(new QLabel, "ShiftLabel");
    DayOffLabel = named(new QLabel(QStringLiteral("Выходной")), "DayOffLabel");
    // The mark stays hidden until showShift makes it visible for a day off.
    paintDayOff(DayOffLabel, true);
    // The date, the shift's name and the day-off mark share one row of the form.
    auto* whenBox = new QWidget;
    auto* when = new QHBoxLayout(whenBox);
    when->setContentsMargins(0, 0, 0, 0);
    when->addWidget(DTimeP);
    when->addWidget(ShiftLabel);
    when->addWidget(DayOffLabel);
    when->addStretch();
    line(QStringLiteral("Дата"), whenBox);
    line(QStringLiteral("Брак"), Edit4);
    line(QStringLiteral("Цена база"), Edit8);
    line(QStringLiteral("Цена итог"), Edit7);
    line(QStringLiteral("Сумма"), Edit9);

    CheckBox1 = named(new QCheckBox(QStringLiteral("&Подсобные рабочие")), "CheckBox1");
    QFont bold = CheckBox1->font();
    bold.setBold(true);
    CheckBox1->setFont(bold);
    Button5 = pushButton(QStringLiteral("&Добавить"), "Button5");
    Button7 = pushButton(QStringLiteral("&Удалить"), "Button7");
    Button6 = pushButton(QStringLiteral("&Сохранить"), "Button6");
    auto* helpers = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox1, Button5, Button7, Button6})
        helpers->addWidget(w);
    helpers->addStretch();

    // The helper grid shows the person list: name, staff position, hours and sum.
    DBGrid1 = named(new DataGrid(this), "DBGrid1");
    DBGrid1->setColumns({{QStringLiteral("ФИО"), QStringLiteral("fio"), 332},
                         {QStringLiteral("Должность"), QStringLiteral("s_staffpos_hl"), 187},
                         numberColumn(QStringLiteral("Время (ч.)"), QStringLiteral("f_time"), 67),
                         moneyColumn(QStringLiteral("Сумма (р.)"), QStringLiteral("f_count"), 76)});
    DBGrid1->setDataSet(&person);

    auto* top = new QHBoxLayout;
    top->addWidget(GroupBox1, 1);
    top->addLayout(helpers);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button8);
    buttons->addWidget(HistoryButton);
    buttons->addStretch();
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttons);
    resize(900, 640);

    // The keys walk the fields in the order a position is keyed in: worker, operation, pieces,
    // hours, colour, date, rejects, then "Запись"; the boxes that only show a value are left
    // out (the missing-field message still puts the focus on them).
    for (QLineEdit* shown : {Edit1, Edit2, Edit7, Edit8, Edit9})
        shown->setFocusPolicy(Qt::ClickFocus);
    // Each widget gets focus after the one before it. Edit1 and Edit2 are absent because Button3
    // and Button4 open the same lists.
    const QWidget* chain[] = {Button3,   Button4, Edit3,   Edit6,   Edit5,
                              DTimeP,    Edit4,   Button1, Button8, Button2,
                              CheckBox1, Button5, Button7, Button6, DBGrid1};
    // Starts at 1 so that each pair (i-1, i) is linked: 15 widgets give 14 links.
    for (std::size_t i = 1; i < std::size(chain); ++i)
        setTabOrder(const_cast<QWidget*>(chain[i - 1]), const_cast<QWidget*>(chain[i]));
    // Edit1 and Edit2 open their lists on click or key, and Edit3 and Edit6 recompute when they
    // lose focus; see eventFilter.
    Edit1->installEventFilter(this);
    Edit2->installEventFilter(this);
    Edit3->installEventFilter(this);
    Edit6->installEventFilter(this);
    connect(Button3, &QPushButton::clicked, this, guarded([this] { chooseWorker(); }));
    connect(Button4, &QPushButton::clicked, this, guarded([this] { chooseOperation(); }));
    connect(Button1, &QPushButton::clicked, this, guarded([this] { save(); }));
    connect(Button8, &QPushButton::clicked, this, guarded([this] { startNew(); }));
    // Acts only when a showHistory callback is set and historyId() is positive.
    connect(HistoryButton, &QPushButton::clicked, this, guarded([this] {
                if (showHistory && historyId() > 0)
                    showHistory(historyId());
            }));
    // Goes through the reject override, which offers to save listed helpers first.
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(CheckBox1, &QCheckBox::toggled, this, guarded([this](bool on) { toggleHelpers(on); }));
    connect(Button5, &QPushButton::clicked, this, guarded([this] { addHelper(); }));
    connect(Button7, &QPushButton::clicked, this, guarded([this] { removeHelper(); }));
    connect(Button6, &QPushButton::clicked, this, guarded([this] { saveHelpers(); }));
    // The helper part stays off until a position has been saved.
    setHelperPartEnabled(false);
}

bool TForm11::eventFilter(QObject* watched, QEvent* event) {
    // The worker and the operation are chosen from their lists: a click on the box opens the
    // list, and so do Enter, Space and F4.
    const auto opensList = [event] {
        if (event->type() == QEvent::MouseButtonPress)
            return true;
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space ||
               key == Qt::Key_F4;
    };
    // The enabled check keeps a locked, saved position from reopening the lists. Returning true
    // swallows the click or key so the read-only box never sees it.
    if ((watched == Edit1 || watched == Edit2) && static_cast<QWidget*>(watched)->isEnabled() &&
        opensList()) {
        guarded([this, watched] {
            if (watched == Edit1)
                chooseWorker();
            else
                chooseOperation();
        })();
        return true;
    }
    // Leaving pieces or hours refills an empty box with 0 and refreshes the sums.
    if (event->type() == QEvent::FocusOut && (watched == Edit3 || watched == Edit6))
        recompute();
    return QDialog::eventFilter(watched, event);
}

// Each showing unlocks the fields, unchecks and disables the helper part and moves focus to the
// worker button. The values come from the prepare call, not from here.
void TForm11::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    setPositionFieldsEnabled(true);
    CheckBox1->setChecked(false);
    setHelperPartEnabled(false);
    Button1->setDefault(true);
    Button3->setFocus();
}

// Locks or unlocks the position's fields; it is called with false after a save and with true by
// startNew and saveHelpers.
void TForm11::setPositionFieldsEnabled(bool on) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{Edit1, Edit2, Edit3, Edit4, Edit6, Edit7, Edit8, Edit9,
                                         DTimeP, Button1, Button3, Button4})
        w->setEnabled(on);
    // The colour box follows the operation, not the lock alone.
    if (on)
        updateColourBox();
    else {
        Edit5->setEnabled(false);
        Label6->setEnabled(false);
    }
}

// Only the grid and the check box follow the flag. The three helper buttons are always turned off
// here and turned on by toggleHelpers.
void TForm11::setHelperPartEnabled(bool on) {
    DBGrid1->setEnabled(on);
    CheckBox1->setEnabled(on);
    Button5->setEnabled(false);
    Button6->setEnabled(false);
    Button7->setEnabled(false);
}

// Whether the operation text names a painting operation; this decides whether a colour is asked
// for and saved.
bool TForm11::painting() const {
    return isPaintingOperation(Edit2->text());
}

// A non-painting operation empties the colour box, so no colour from a previous operation stays on
// screen.
void TForm11::updateColourBox() {
    const bool on = painting();
    if (!on)
        Edit5->clear();
    Edit5->setEnabled(on);
    Label6->setEnabled(on);
}

// Rejects and hours start at 0 rather than empty, and Tag Add with PositionId 0 makes the next
// save insert. The ids and prices are not reset here; startNew does that.
void TForm11::clearForNewPosition() {
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    Edit5->clear();
    Edit4->setText(QStringLiteral("0"));
    Edit6->setText(QStringLiteral("0"));
    person.close();
    setWindowTitle(QStringLiteral("Заведение новой позиции (11)"));
    Tag = Mode::Add;
    PositionId = 0;
    BasePrice.reset();
    storedPieces_ = {};
}

// The date picker starts on the register's day.
void TForm11::prepareAdd(const RegisterContext& context) {
    context_ = context;
    DTimeP->setDate(context.day);
    clearForNewPosition();
    showShift();
}

// Change mode: save updates changedId_.
void TForm11::prepareChange(const RegisterContext& context, const PositionRow& row) {
    Tag = Mode::Change;
    fillFromRow(context, row);
}

// Copy mode: the same fields are filled, but save inserts a new position.
void TForm11::prepareCopy(const RegisterContext& context, const PositionRow& row) {
    Tag = Mode::Copy;
    fillFromRow(context, row);
}

// Reads the list's current record into a PositionRow. The price is read with 4 decimals and the
// pieces with 6, and the worker's name is trimmed.
PositionRow PositionRow::current(const DataSet& list) {
    PositionRow row;
    row.id = list.field(QStringLiteral("id")).toInt();
    PositionValues& v = row.values;
    v.workerId = list.field(QStringLiteral("w_id")).toInt();
    v.productId = list.field(QStringLiteral("i_id")).toInt();
    v.operationId = list.field(QStringLiteral("o_id")).toInt();
    v.price = list.decimal<4>(QStringLiteral("cena"));
    v.pieces = list.decimal<6>(QStringLiteral("kol_vo"));
    v.rejects = list.field(QStringLiteral("brak")).toInt();
    v.day = list.field(QStringLiteral("data")).toDate();
    v.shift = list.field(QStringLiteral("smena")).toInt();
    v.colour = list.field(QStringLiteral("color")).toInt();
    v.hours = list.field(QStringLiteral("time")).toInt();
    row.workerName = list.field(QStringLiteral("fio")).toString().trimmed();
    row.productMark = list.field(QStringLiteral("marka")).toString();
    row.operationType = list.field(QStringLiteral("vid")).toString();
    row.naimen = list.field(QStringLiteral("naimen")).toInt();
    return row;
}

void TForm11::showShift() {
    ShiftLabel->setText(shiftName(context_.shift));
    DayOffLabel->setVisible(context_.dayOff);
}

// Price keeps the stored value rather than being recomputed from the base price, day off and
// shift. Only picking an operation again recomputes it.
void TForm11::fillFromRow(const RegisterContext& context, const PositionRow& row) {
    context_ = context;
    showShift();
    // A save changes this position, whatever the register's list shows by then.
    changedId_ = row.id;
    setWindowTitle(QStringLiteral("Изменение данных о позиции (11)"));
    const PositionValues& v = row.values;
    Price = v.price;
    storedPieces_ = v.pieces;
    DTimeP->setDate(v.day);
    Edit1->setText(row.workerName);
    Edit2->setText(operationDescription(row.productMark, row.operationType, row.naimen));
    Edit3->setText(shownNumber(storedPieces_));
    Edit4->setText(QString::number(v.rejects));
    WorkerId = v.workerId;
    ProductId = v.productId;
    OperationId = v.operationId;
    Edit6->setText(QString::number(v.hours));
    // The colour is shown only for painting types; for other types the box stays as it was and
    // updateColourBox clears it.
    if (isPaintingOperation(row.operationType.trimmed()))
        Edit5->setText(QString::number(v.colour));
    // The base price is the operation's, as when it was chosen.
    BasePrice = PositionStore(dm_).basePrice(OperationId);
    updateColourBox();
    showPrices();
}

// In change or copy mode, an untouched box that still shows the stored value returns the stored
// Quantity with its 6 decimals. Otherwise the box's number is taken as a whole quantity; in add
// mode the box is always read.
Quantity TForm11::pieces() const {
    if (Tag != Mode::Add && !Edit3->isModified() && Edit3->text() == shownNumber(storedPieces_))
        return storedPieces_;
    return Quantity::fromInt(Edit3->number());
}

// A cancelled pick leaves the worker as it was.
void TForm11::chooseWorker() {
    if (const auto worker = workers_.pick(TForm5::Mode::Position)) {
        Edit1->setText(worker->name.trimmed());
        WorkerId = worker->id;
    }
}

// In add mode the list opens with no current operation; otherwise it opens on the position's
// operation.
void TForm11::chooseOperation() {
    const int current = Tag == Mode::Add ? 0 : OperationId;
    const auto operation = operations_.pick(current);
    if (operation) {
        ProductId = operation->productId;
        OperationId = operation->id;
        BasePrice = operation->price;
        // The position price comes from the operation's base price, adjusted for a day off and the
        // shift by positionPrice.
        Price = positionPrice(operation->price, context_.dayOff, context_.shift);
        // Reads the product's mark for the operation's description.
        DataSet product(dm_.ADO_DB, QStringLiteral("product"), sql::ProductMark);
        product.setParam(QStringLiteral("i_id"), ProductId);
        product.open();
        const QString mark = product.field(QStringLiteral("marka")).toString();
        Edit2->setText(operationDescription(mark, operation->type, operation->naimen));
    }
    // Runs even when nothing was picked, so the colour box and sums match the current operation.
    updateColourBox();
    recompute();
}

void TForm11::recompute() {
    if (Edit6->text().isEmpty())
        Edit6->setText(QStringLiteral("0"));
    if (Edit3->text().isEmpty())
        Edit3->setText(QStringLiteral("0"));
    showPrices();
}

// Edit9 is Price times pieces at 2 decimals: for example, 12.50 times 4 pieces shows 50.00.
void TForm11::showPrices() {
    Edit7->setText(shownPrice(Price));
    Edit8->setText(BasePrice ? shownPrice(*BasePrice) : QString());
    Edit9->setText(multiply<2>(Price, pieces()).toString(QLocale()));
}

// Cleared first, so a save refused below leaves no colour code behind.
void TForm11::save() {
    ColorCode = 0;
    const bool colourNeeded = painting();
    // Checked in the order worker, operation, pieces, rejects, colour, hours. The first empty one
    // gets the focus, and the colour is skipped for non-painting operations.
    for (QLineEdit* field :
         std::initializer_list<QLineEdit*>{Edit1, Edit2, Edit3, Edit4, Edit5, Edit6}) {
        if (field == Edit5 && !colourNeeded)
            continue;
        if (field->text().trimmed().isEmpty()) {
            showError(QStringLiteral("Все поля должны быть заполнены!"));
            field->setFocus();
            return;
        }
    }
    // More rejects than pieces would pay a negative sum.
    if (Quantity::fromInt(Edit4->number()) > pieces()) {
        showError(QStringLiteral("Брак не может быть больше количества."));
        return;
    }
    // The date is judged against today's date by positionDateAllowed.
    if (!positionDateAllowed(DTimeP->date(), QDate::currentDate())) {
        showError(QStringLiteral("Дата позиции вне допустимого диапазона."));
        return;
    }
    // A non-painting position is saved with colour 0.
    ColorCode = colourNeeded && !Edit5->text().trimmed().isEmpty() ? int(Edit5->number()) : 0;
    const PositionValues values = currentValues();
    // None counts as an insert; done() turns Copy into None.
    const bool inserting = Tag == Mode::Add || Tag == Mode::Copy || Tag == Mode::None;
    // Inserts pass 0; changes pass the id kept by fillFromRow.
    const int currentId = inserting ? 0 : changedId_;
    // What the month check would find of it and the month's state, in one round trip.
    Batch before(dm_.ADO_DB);
    const PositionWarningsRead check(values, currentId, before);
    const MonthStateRead month(dm_, values.day, before);
    before.run();
    // The warnings are asked about, not refused; Enter keeps the position unsaved.
    if (const QStringList warnings = check.warnings();
        !warnings.isEmpty() && !askYesNo(QStringLiteral("Проверьте позицию:\n%1\n\nЗаписать ее?")
                                             .arg(warnings.join(QLatin1Char('\n'))),
                                         QStringLiteral("Запись позиции"), true, true))
        return;
    // No reason means the change-reason dialog was cancelled, and nothing is saved.
    const std::optional<QString> reason = askChangeReason(dm_, values.day, month.state());
    if (!reason)
        return;
    // Lives until save returns, so every store write below happens while it exists.
    const ChangeReason journalled(dm_.ADO_DB, *reason);
    // The store refuses a duplicate (DuplicatePosition) under the ledger row's lock; the
    // guard around this handler shows its message and the editor stays as it is.
    PositionStore store(dm_);
    if (inserting) {
        // The register's list and the helper list come with the save's last round trip.
        const int row = context_.shiftList ? context_.shiftList->recNo() : 0;
        PositionId = store.insert(values, [&](Batch& batch, const std::vector<int>& ids) {
            if (context_.shiftList)
                batch.open(*context_.shiftList);
            // ids.front() is the new position's id, so the helper list opens for it.
            person.setParam(QStringLiteral("s_id"), ids.front());
            batch.open(person);
        });
        // The record is restored only when the reopened list has rows and a record had been
        // current.
        if (context_.shiftList && !context_.shiftList->isEmpty() && row >= 1)
            context_.shiftList->setRecNo(row);
        showHelperList();
    } else {
        // An update reopens the register list and the helper list in separate steps.
        store.update(currentId, values);
        PositionId = currentId;
        refreshRegister();
        openHelperList();
    }
    // The position stays locked until startNew or saveHelpers; the helper grid and check box are
    // already enabled.
    setPositionFieldsEnabled(false);
    // Enter now starts the next position.
    Button8->setDefault(true);
    Button8->setFocus();
}

// The shift comes from the register context, not the date. The colour comes from ColorCode, which
// only save sets.
PositionValues TForm11::currentValues() const {
    PositionValues p;
    p.workerId = WorkerId;
    p.productId = ProductId;
    p.operationId = OperationId;
    p.price = Price;
    p.pieces = pieces();
    p.rejects = int(Edit4->number());
    p.day = DTimeP->date();
    p.shift = context_.shift;
    p.colour = ColorCode;
    p.hours = int(Edit6->number());
    return p;
}

// Reopens the register list and returns to the same record number; without a list nothing happens.
void TForm11::refreshRegister() {
    DataSet* list = context_.shiftList;
    if (!list)
        return;
    const int row = list->recNo();
    list->reopen();
    if (!list->isEmpty() && row >= 1)
        list->setRecNo(row);
}

void TForm11::openHelperList() {
    person.close();
    person.setParam(QStringLiteral("s_id"), PositionId);
    person.open();
    showHelperList();
}

// The check box is enabled but left unchecked, so the helper buttons stay off until it is checked.
void TForm11::showHelperList() {
    DBGrid1->setEnabled(true);
    CheckBox1->setEnabled(true);
}

// Asks only when the helper list is open and has rows. A yes saves with stay set, so the dialog is
// not accepted from here.
void TForm11::offerToSaveHelpers() {
    if (person.isOpen() && !person.isEmpty() &&
        askYesNo(QStringLiteral("Данные о подсобных рабочих не сохранены. Сохранить?"),
                 QStringLiteral("Удаление"), true))
        saveHelpers(true);
}

// The offer runs guarded, so a failure in it still lets the dialog close.
void TForm11::reject() {
    guarded([this] { offerToSaveHelpers(); })();
    QDialog::reject();
}

// The helpers are offered for saving first; then the position's listed helpers are discarded and
// the form is cleared.
void TForm11::startNew() {
    offerToSaveHelpers();
    // Helpers listed but not saved go with the position they were listed for.
    if (PositionId != 0)
        PositionStore(dm_).discardHelpers(PositionId);
    clearForNewPosition();
    // Unlike clearForNewPosition, this also zeroes the ids, prices and helper values.
    WorkerId = OperationId = ProductId = PositionId = ColorCode = HelperId = 0;
    Price = {};
    BasePrice.reset();
    HelperRate = {};
    HelperHours = 0;
    storedPieces_ = {};
    setPositionFieldsEnabled(true);
    CheckBox1->setChecked(false);
    setHelperPartEnabled(false);
    Button1->setDefault(true);
    Button3->setFocus();
}

// Helpers cannot be turned on while hours are 0 or less. The blocker keeps the forced uncheck from
// calling this handler again.
void TForm11::toggleHelpers(bool on) {
    if (on && Edit6->number() <= 0) {
        const QSignalBlocker block(CheckBox1);
        CheckBox1->setChecked(false);
        showError(QStringLiteral("Время должно быть больше 0"));
        on = false;
    }
    Button5->setEnabled(on);
    Button6->setEnabled(on);
    Button7->setEnabled(on);
    DBGrid1->setEnabled(on);
}

// HelperRate comes from the price, pieces, rejects and hours through helperRate. The list is
// closed around the store write and reopened even when the write fails, so the grid shows what is
// stored.
void TForm11::addHelper() {
    const auto helper = workers_.pickHelper();
    if (!helper)
        return;
    HelperId = helper->worker.id;
    HelperHours = helper->hours;
    HelperRate = helperRate(Price, pieces(), Edit4->number(), Edit6->number());
    person.close();
    try {
        PositionStore(dm_).addHelper(PositionId, HelperId, HelperRate, HelperHours);
    } catch (const DatabaseError&) {
        showError(QStringLiteral("Невозможно сохранить данные в БД!"));
    }
    person.open();
}

// pt_id of the grid's current row identifies the helper row to delete.
void TForm11::removeHelper() {
    if (person.isEmpty())
        return;
    if (!askYesNo(QStringLiteral("Удалить позицию из списка?"), QStringLiteral("Удаление")))
        return;
    PositionStore(dm_).removeHelper(person.field(QStringLiteral("pt_id")).toInt());
    person.reopen();
}

// Saves the listed helpers with the current position values, unlocks the fields, empties the list
// and refreshes the register. Without stay the dialog is then accepted.
void TForm11::saveHelpers(bool stay) {
    if (person.isOpen() && !person.isEmpty()) {
        PositionStore(dm_).saveHelpers(PositionId, currentValues());
        setPositionFieldsEnabled(true);
        person.close();
        CheckBox1->setChecked(false);
        setHelperPartEnabled(false);
        refreshRegister();
    }
    if (!stay)
        accept();
}

// Runs on both accept and reject. After a copy Tag becomes None, which save still treats as an
// insert.
void TForm11::done(int result) {
    // Helpers listed but not saved do not outlive the dialog.
    if (PositionId != 0)
        guarded([this] { PositionStore(dm_).discardHelpers(PositionId); })();
    person.close();
    if (Tag == Mode::Copy)
        Tag = Mode::None;
    QDialog::done(result);
}

} // namespace sdelka
