/*
 * Builds a "repeat the shift" dialog from the positions of the shift's last earlier day that the
 * register's lists show. loadLines finds that day, reads its lines and prices each for the
 * register's day and shift; showLines turns them into table rows, each with a tick and two number
 * boxes, and sets the tab chain. prepare runs these two in that order. eventFilter moves the keys
 * between boxes by the line number stored on each box. save checks the ticked lines, asks about
 * month-check warnings and a change reason, writes them all with PositionStore::insertAll, and on
 * a duplicate refusal maps batch indexes back to table lines.
 */
#include "register/crew_dialog.h"

#include "core/marks.h"
#include "core/position_rules.h"
#include "positions/journal.h"
#include "positions/month_check.h"
#include "register/crew_statements.h"
#include "widgets/change_reason.h"
#include "widgets/controls.h"
#include "widgets/messages.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QVBoxLayout>

#include <map>

namespace sdelka {

namespace {

// Serves as the window title and as the title of the warning and question boxes in save.
const QString Caption = QStringLiteral("Смена как вчера");

enum Column {
    TickColumn,
    WorkerColumn,
    ProductColumn,
    TypeColumn,
    KindColumn,
    ColourColumn,
    HoursColumn,
    PriceColumn,
    PiecesColumn,
    RejectsColumn,
    ColumnCount
};

// "07.12.2026 (понедельник)".
QString dayText(const QDate& day) {
    // The day name comes from a Russian QLocale, so it is Russian whatever the system locale is.
    return QStringLiteral("%1 (%2)").arg(day.toString(QStringLiteral("dd.MM.yyyy")),
                                         QLocale(QLocale::Russian).dayName(day.dayOfWeek()));
}

// The only flag is ItemIsEnabled, so these text cells can be neither selected nor edited; input
// goes only through the cell widgets.
QTableWidgetItem* shown(const QString& text, Qt::Alignment alignment = Qt::AlignLeft) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    return item;
}

// The box's line, kept on the box so the keys know where it stands.
constexpr char LineProperty[] = "crewLine";

// An invalid property reads as 0, so callers must first check that the property is set, as
// eventFilter does.
int lineOf(const QObject* box) {
    return box->property(LineProperty).toInt();
}

} // namespace

// The worker's name is trimmed, and a colour is added only when it is non-zero, so colour 0 adds
// nothing.
QString CrewLine::describe() const {
    QString text =
        worker.trimmed() + QStringLiteral(", ") + operationDescription(product, type, naimen);
    if (colour != 0)
        text += QStringLiteral(", цвет %1").arg(colour);
    return text;
}

// Only the widgets and their wiring are built here; the rows appear only after prepare.
CrewDialog::CrewDialog(TDataModule6& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("CrewDialog"));
    setWindowTitle(Caption);
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    SourceLabel = named(new QLabel, "SourceLabel");
    QFont bold = SourceLabel->font();
    bold.setBold(true);
    SourceLabel->setFont(bold);
    auto* hint = named(new QLabel(QStringLiteral("Отметьте строки, которые повторяются (пробел в "
                                                 "поле «Кол-во»), и введите количество и брак. "
                                                 "Enter и Tab переходят к следующему количеству.")),
                       "HintLabel");
    hint->setWordWrap(true);

    Lines = named(new QTableWidget(0, ColumnCount, this), "Lines");
    Lines->setHorizontalHeaderLabels({QString(), QStringLiteral("Фамилия И.О."),
                                      QStringLiteral("Марка изделия"), QStringLiteral("Операция"),
                                      QStringLiteral("Вид"), QStringLiteral("Цвет"),
                                      QStringLiteral("Часы"), QStringLiteral("Цена"),
                                      QStringLiteral("Кол-во"), QStringLiteral("Брак")});
    Lines->verticalHeader()->hide();
    Lines->setSelectionMode(QAbstractItemView::NoSelection);
    // The text cells never go into edit mode; quantities are typed only into the DigitEdit boxes
    // placed in the cells.
    Lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The keys go from box to box in the dialog's own order, never to the table's cells.
    Lines->setFocusPolicy(Qt::NoFocus);
    // Tab is not used to move between the table's cells, so it follows the chain built in
    // showLines.
    Lines->setTabKeyNavigation(false);
    // Column widths in the order of the Column enum; the array needs exactly ColumnCount (10)
    // entries, because the loop reads one per column.
    const int widths[] = {28, 220, 200, 150, 140, 50, 50, 70, 80, 60};
    for (int c = 0; c < ColumnCount; ++c)
        Lines->setColumnWidth(c, widths[c]);

    SaveButton = pushButton(QStringLiteral("&Записать"), "SaveButton");
    ExitButton = pushButton(QStringLiteral("&Выход"), "ExitButton");
    // Enter on a focused button presses it; in a box it moves on (see eventFilter).
    SaveButton->setAutoDefault(true);
    ExitButton->setAutoDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SaveButton);
    buttons->addStretch();
    buttons->addWidget(ExitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SourceLabel);
    layout->addWidget(hint);
    layout->addWidget(Lines, 1);
    layout->addLayout(buttons);
    resize(1140, 520);

    connect(SaveButton, &QPushButton::clicked, this, guarded([this] { save(); }));
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::reject);
}

// showLines reads the lines_ and sourceDay_ that loadLines has just filled, so the order matters;
// calling prepare again rebuilds every row with empty boxes.
void CrewDialog::prepare(const RegisterContext& context) {
    context_ = context;
    loadLines();
    showLines();
}

// exec blocks until the dialog closes, and its result is not returned.
void CrewDialog::open(const RegisterContext& context) {
    prepare(context);
    exec();
}

// Both members are reset before any query, so an early return leaves an empty list and an invalid
// source day, which showLines reports as nothing to repeat.
void CrewDialog::loadLines() {
    lines_.clear();
    sourceDay_ = {};
    // The lines leave out what the register's lists leave out: the hidden mark (the one the
    // lists were given at login) and the shares.
    QVariant hidden =
        context_.shiftList ? context_.shiftList->param(QStringLiteral("ok")) : QVariant();
    if (hidden.isNull())
        hidden = QString::fromLatin1(marks::Hidden);
    DataSet day(dm_.ADO_DB, QStringLiteral("crewDay"), sql::CrewSourceDay);
    day.setParam(QStringLiteral("smena"), context_.shift);
    day.setParam(QStringLiteral("data"), context_.day);
    day.setParam(QStringLiteral("ok"), hidden);
    day.open();
    // No earlier day of this shift has positions: nothing is offered.
    if (day.isEmpty())
        return;
    sourceDay_ = day.field(QStringLiteral("data")).toDate();

    DataSet list(dm_.ADO_DB, QStringLiteral("crewLines"), sql::CrewLines);
    list.setParam(QStringLiteral("smena"), context_.shift);
    list.setParam(QStringLiteral("data"), sourceDay_);
    list.setParam(QStringLiteral("ok"), hidden);
    list.open();
    // Priced as the position editor prices a new position of the register's day and shift.
    PositionStore store(dm_);
    // Caches each operation's base price, including the "none" result, so basePrice runs once per
    // operation: three lines of operation 12 give one call.
    std::map<int, std::optional<Price>> basePrices;
    for (int r = 0; r < list.recordCount(); ++r) {
        CrewLine line;
        line.workerId = list.value(r, QStringLiteral("w_id")).toInt();
        line.productId = list.value(r, QStringLiteral("i_id")).toInt();
        line.operationId = list.value(r, QStringLiteral("o_id")).toInt();
        line.colour = list.value(r, QStringLiteral("color")).toInt();
        line.hours = list.value(r, QStringLiteral("time")).toInt();
        line.worker = list.value(r, QStringLiteral("fio")).toString().trimmed();
        line.product = list.value(r, QStringLiteral("marka")).toString();
        line.type = list.value(r, QStringLiteral("vid")).toString();
        line.naimen = list.value(r, QStringLiteral("naimen")).toInt();
        auto base = basePrices.find(line.operationId);
        if (base == basePrices.end())
            base = basePrices.emplace(line.operationId, store.basePrice(line.operationId)).first;
        // A line whose operation has no norms keeps an empty price and shows "нет"; refusalOf
        // refuses it if it is ticked.
        if (base->second)
            line.price = positionPrice(*base->second, context_.dayOff, context_.shift);
        lines_.push_back(line);
    }
    // A day whose positions name no worker or operation the lists know offers nothing.
    if (lines_.empty())
        sourceDay_ = {};
}

void CrewDialog::showLines() {
    const QString shift = shiftName(context_.shift);
    const QString target =
        dayText(context_.day) + (context_.dayOff ? QStringLiteral(", выходной") : QString());
    // The message names the register's day, because there is no source day to name.
    if (lines_.empty()) {
        SourceLabel->setText(
            QStringLiteral("%1: до %2 нет ни одного дня с позициями этой смены, повторять нечего.")
                .arg(shift, context_.day.toString(QStringLiteral("dd.MM.yyyy"))));
    } else {
        SourceLabel->setText(QStringLiteral("%1: позиции за %2, записываются на %3")
                                 .arg(shift, dayText(sourceDay_), target));
    }
    // With no lines there is nothing to save, so the button is off and showEvent gives focus to
    // Выход.
    SaveButton->setEnabled(!lines_.empty());

    // The boxes of lines shown before go with their rows; until they are gone they carry no
    // name and no line.
    for (QWidget* old : Lines->findChildren<QWidget*>()) {
        // Other children of the table, such as its viewport and scroll bars, carry no line
        // property and are left alone.
        if (!old->property(LineProperty).isValid())
            continue;
        // Without this, a box still waiting to be deleted would keep its old name (two "Pieces1"
        // boxes) and eventFilter would act on its stale line number.
        old->removeEventFilter(this);
        old->setProperty(LineProperty, QVariant());
        old->setObjectName(QString());
    }
    // Setting the count to 0 first drops every old row and its cell widgets, so no row of an
    // earlier showing survives into the new one.
    Lines->setRowCount(0);
    Lines->setRowCount(int(lines_.size()));
    std::vector<QWidget*> piecesColumn, rejectsColumn, ticks;
    for (int r = 0; r < int(lines_.size()); ++r) {
        const CrewLine& line = lines_[std::size_t(r)];
        auto* tick = new QCheckBox;
        tick->setObjectName(QStringLiteral("Tick%1").arg(r + 1));
        auto* piecesBox = new DigitEdit(limits::Pieces);
        piecesBox->setObjectName(QStringLiteral("Pieces%1").arg(r + 1));
        auto* rejectsBox = new DigitEdit(limits::Rejects);
        rejectsBox->setObjectName(QStringLiteral("Rejects%1").arg(r + 1));
        // All three boxes of a line carry its index and report to the dialog, which is how
        // eventFilter tells which line a key came from.
        for (QWidget* box : std::initializer_list<QWidget*>{tick, piecesBox, rejectsBox}) {
            box->setProperty(LineProperty, r);
            box->installEventFilter(this);
        }
        const Qt::Alignment right = Qt::AlignRight;
        Lines->setCellWidget(r, TickColumn, tick);
        Lines->setItem(r, WorkerColumn, shown(line.worker));
        Lines->setItem(r, ProductColumn, shown(line.product.trimmed()));
        Lines->setItem(r, TypeColumn, shown(line.type.trimmed()));
        Lines->setItem(r, KindColumn, shown(productKind(line.naimen)));
        Lines->setItem(r, ColourColumn,
                       shown(line.colour ? QString::number(line.colour) : QString(), right));
        Lines->setItem(r, HoursColumn, shown(QString::number(line.hours), right));
        Lines->setItem(r, PriceColumn,
                       shown(line.price ? shownPrice(*line.price) : QStringLiteral("нет"), right));
        Lines->setCellWidget(r, PiecesColumn, piecesBox);
        Lines->setCellWidget(r, RejectsColumn, rejectsBox);
        piecesColumn.push_back(piecesBox);
        rejectsColumn.push_back(rejectsBox);
        ticks.push_back(tick);
    }
    // Tab walks down the pieces, then the rejects, then to the buttons and the ticks.
    std::vector<QWidget*> chain = piecesColumn;
    chain.insert(chain.end(), rejectsColumn.begin(), rejectsColumn.end());
    chain.push_back(SaveButton);
    chain.push_back(ExitButton);
    chain.insert(chain.end(), ticks.begin(), ticks.end());
    // Each box is chained to the one before it, which gives the order above.
    for (std::size_t i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

void CrewDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus is set after the base showEvent, because a widget can take focus only once it is
    // shown.
    if (lines_.empty())
        ExitButton->setFocus();
    else
        focusPieces(0);
}

QCheckBox* CrewDialog::tick(int line) const {
    // cellWidget returns null for a row beyond the table, so these getters give null past the last
    // line; eventFilter uses that to find the end of a column.
    return qobject_cast<QCheckBox*>(Lines->cellWidget(line, TickColumn));
}

DigitEdit* CrewDialog::pieces(int line) const {
    return qobject_cast<DigitEdit*>(Lines->cellWidget(line, PiecesColumn));
}

DigitEdit* CrewDialog::rejects(int line) const {
    return qobject_cast<DigitEdit*>(Lines->cellWidget(line, RejectsColumn));
}

void CrewDialog::focusPieces(int line) {
    if (DigitEdit* box = pieces(line)) {
        box->setFocus(Qt::TabFocusReason);
        // Selecting all makes the first typed digit replace what the box holds.
        box->selectAll();
    }
}

bool CrewDialog::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QWidget*>(watched);
    // Events of other objects, and of old boxes whose line was cleared in showLines, go to QDialog
    // unchanged.
    if (!box || !box->property(LineProperty).isValid())
        return QDialog::eventFilter(watched, event);
    const int line = lineOf(box);
    if (event->type() == QEvent::FocusIn) {
        // A box reached by the keys is scrolled into view.
        const int column = box == pieces(line)    ? PiecesColumn
                           : box == rejects(line) ? RejectsColumn
                                                  : TickColumn;
        // The index names the box's own column, so scrolling brings that box into view, not just
        // its row.
        Lines->scrollTo(Lines->model()->index(line, column));
    } else if (event->type() == QEvent::KeyPress && qobject_cast<DigitEdit*>(box)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter goes down its column, from the last line to "Записать".
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // After the last line, pieces(line + 1) or rejects(line + 1) is null, which is what
            // sends focus to Записать.
            DigitEdit* next = box == pieces(line) ? pieces(line + 1) : rejects(line + 1);
            if (next) {
                next->setFocus(Qt::TabFocusReason);
                next->selectAll();
            } else {
                SaveButton->setFocus(Qt::TabFocusReason);
            }
            // The key is consumed so that neither the box nor the dialog's default button also
            // acts on this Enter.
            return true;
        }
        // Space, which a number box does not take, ticks the line or takes its tick off.
        if (key == Qt::Key_Space) {
            tick(line)->toggle();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The checks run in this order and the first that fails is reported: 3 pieces with 5 rejects gives
// "брак больше количества". A typed "0" passes the first check, because only empty text is
// refused.
std::optional<QString> CrewDialog::refusalOf(int line) const {
    if (pieces(line)->text().trimmed().isEmpty())
        return QStringLiteral("не введено количество");
    if (rejects(line)->number() > pieces(line)->number())
        return QStringLiteral("брак больше количества");
    if (!lines_[std::size_t(line)].price)
        return QStringLiteral("у операции нет расценки");
    return std::nullopt;
}

// Must be called only for a line that passed refusalOf, because the price is dereferenced without
// a check. The day and shift come from the register, while the worker, product, operation, colour
// and hours come from the source line.
PositionValues CrewDialog::valuesOf(int line) const {
    const CrewLine& l = lines_[std::size_t(line)];
    PositionValues p;
    p.workerId = l.workerId;
    p.productId = l.productId;
    p.operationId = l.operationId;
    p.price = *l.price;
    // The box holds whole pieces, so the quantity is always a whole number.
    p.pieces = Quantity::fromInt(pieces(line)->number());
    p.rejects = int(rejects(line)->number());
    p.day = context_.day;
    p.shift = context_.shift;
    p.colour = l.colour;
    p.hours = l.hours;
    return p;
}

void CrewDialog::refuse(const std::vector<std::pair<int, QString>>& refused) {
    // The first line of the message says that nothing was written, because save writes all lines
    // or none.
    QStringList text{QStringLiteral("Ничего не записано. Не приняты строки:")};
    for (const auto& [line, why] : refused)
        text << QStringLiteral("%1 — %2").arg(lines_[std::size_t(line)].describe(), why);
    showError(text.join(QLatin1Char('\n')));
}

void CrewDialog::save() {
    std::vector<int> ticked;
    // Lines are gathered in table order, and that same order is the order of the batch handed to
    // insertAll.
    for (int r = 0; r < int(lines_.size()); ++r) {
        if (tick(r)->isChecked())
            ticked.push_back(r);
    }
    if (ticked.empty()) {
        showWarning(QStringLiteral("Не отмечено ни одной строки."), Caption);
        return;
    }
    std::vector<std::pair<int, QString>> refused;
    // Every ticked line is checked before any is written, so all refusals are reported together
    // and none of the lines is kept.
    for (int r : ticked) {
        if (const auto why = refusalOf(r))
            refused.emplace_back(r, *why);
    }
    if (!refused.empty()) {
        refuse(refused);
        return;
    }
    std::vector<PositionValues> positions;
    for (int r : ticked)
        positions.push_back(valuesOf(r));
    // What the month check would find of a line is asked about once for all lines, "Нет" the
    // default, as the position editor asks of one position.
    QStringList warnings;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        // Except-id 0 checks each line as a new position, as no row exists for it yet.
        for (const QString& warning : positionWarnings(dm_.ADO_DB, positions[i], 0))
            warnings << QStringLiteral("%1 — %2").arg(lines_[std::size_t(ticked[i])].describe(),
                                                      warning);
    }
    if (!warnings.isEmpty() && !askYesNo(QStringLiteral("Проверьте строки:\n%1\n\nЗаписать их?")
                                             .arg(warnings.join(QLatin1Char('\n'))),
                                         Caption, true, true))
        return;

    // A cancelled reason returns before any write.
    const std::optional<QString> reason = askChangeReason(dm_, context_.day);
    if (!reason)
        return;
    // The object lives until save returns, so it spans the insertAll call.
    const ChangeReason journalled(dm_.ADO_DB, *reason);
    try {
        // Other refusals from insertAll, such as ClosedMonth, leave save here, before accept, so
        // the dialog stays open.
        PositionStore(dm_).insertAll(positions);
    } catch (const DuplicatePositions& duplicates) {
        for (int i : duplicates.lines())
            refused.emplace_back(ticked[std::size_t(i)],
                                 QStringLiteral("такая позиция уже заведена"));
        refuse(refused);
        return;
    }
    if (context_.shiftList)
        context_.shiftList->reopen();
    accept();
}

} // namespace sdelka
