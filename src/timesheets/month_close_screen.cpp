/*
 * Two dialogs for month closing. MonthCloseScreen lists the months from store_, closes or reopens
 * the current one, and opens its member MonthChangesScreen for months that have been reopened.
 * MonthChangesScreen shows the month's close history and, per worker and kind, the money and hours
 * at the close, now, and their difference, with an export. The buttons of the month list follow
 * the current row through followCurrentMonth.
 */
#include "timesheets/month_close_screen.h"

#include "core/calendar.h"
#include "positions/month_check.h"
#include "spreadsheet/export_result.h"
#include "timesheets/month_close_report.h"
#include "widgets/busy_scope.h"
#include "widgets/controls.h"
#include "widgets/messages.h"
#include "widgets/window_size.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QVBoxLayout>

namespace sdelka {

namespace {

const QString CloseCaption = QStringLiteral("Закрытие месяца");

// month is 1-based, and value() gives an empty string out of range, so month 0 yields just a space
// and the year.
QString monthName(int month, int year) {
    return monthNames().value(month - 1) + QLatin1Char(' ') + QString::number(year);
}

} // namespace

MonthChangesScreen::MonthChangesScreen(TDataModule6& dm, QWidget* parent)
    : QDialog(parent), db_(dm.ADO_DB) {
    setObjectName(QStringLiteral("MonthChangesScreen"));
    rememberWindowSize(this);
    resize(900, 520);
    HistoryLabel = named(new QLabel, "HistoryLabel");
    HistoryLabel->setWordWrap(true);
    HistoryLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ChangesGrid = named(new DataGrid(this), "ChangesGrid");
    ChangesGrid->setColumns(
        {{QStringLiteral("Фамилия И.О."), QStringLiteral("fio"), 200},
         {QStringLiteral("Вид"), QStringLiteral("kind_name"), 100},
         moneyColumn(QStringLiteral("При закрытии (р.)"), QStringLiteral("money_before"), 90),
         moneyColumn(QStringLiteral("Сейчас (р.)"), QStringLiteral("money_after"), 90),
         moneyColumn(QStringLiteral("Разница (р.)"), QStringLiteral("money_change"), 90),
         numberColumn(QStringLiteral("При закрытии (ч.)"), QStringLiteral("hours_before"), 70),
         numberColumn(QStringLiteral("Сейчас (ч.)"), QStringLiteral("hours_after"), 70),
         numberColumn(QStringLiteral("Разница (ч.)"), QStringLiteral("hours_change"), 70)});
    ExcelButton = pushButton(QStringLiteral("Excel"), "ExcelButton");
    ExitButton = pushButton(QStringLiteral("Выход"), "ExitButton");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ExcelButton);
    buttons->addStretch();
    buttons->addWidget(ExitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(HistoryLabel);
    layout->addWidget(ChangesGrid, 1);
    layout->addLayout(buttons);
    connect(ExcelButton, &QPushButton::clicked, this, guarded([this] { exportToSpreadsheet(); }));
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::reject);
}

// The month and year are stored because the export needs them later. Both sets are reread on every
// showing. When there are no changes, a line saying so is added under the history, and Excel stays
// disabled.
void MonthChangesScreen::prepare(int month, int year) {
    month_ = month;
    year_ = year;
    setWindowTitle(QStringLiteral("Изменения после закрытия: ") + monthName(month, year));
    ChangesGrid->setDataSet(nullptr);
    changes_ = openChangesSinceClose(db_, month, year);
    history_ = openCloseHistory(db_, month, year);
    QStringList lines = closeHistoryLines(*history_);
    if (changes_->isEmpty())
        lines << QStringLiteral("Изменений после закрытия нет.");
    HistoryLabel->setText(lines.join(QLatin1Char('\n')));
    ChangesGrid->setDataSet(changes_.get());
    ExcelButton->setEnabled(!changes_->isEmpty());
}

void MonthChangesScreen::open(int month, int year) {
    prepare(month, year);
    exec();
}

// This exports the month stored by the last prepare, with the sets read at that time.
void MonthChangesScreen::exportToSpreadsheet() {
    ExportResult result;
    {
        const BusyScope busy(this);
        result = exportMonthChanges(*changes_, *history_, writer_, month_, year_);
    }
    showExportResult(result);
}

MonthCloseScreen::MonthCloseScreen(TDataModule6& dm, QWidget* parent)
    : QDialog(parent), changes(dm, this), store_(dm) {
    setObjectName(QStringLiteral("MonthCloseScreen"));
    setWindowTitle(QStringLiteral("Закрытие месяцев"));
    rememberWindowSize(this);
    resize(960, 480);
    NoticeLabel = alertLabel("NoticeLabel");
    MonthsGrid = named(new DataGrid(this), "MonthsGrid");
    MonthsGrid->setColumns(
        {{QStringLiteral("Месяц"), QStringLiteral("month_name"), 120},
         {QStringLiteral("Состояние"), QStringLiteral("state"), 190},
         {QStringLiteral("Кто"), QStringLiteral("who"), 280},
         moneyColumn(QStringLiteral("Сумма при закрытии (р.)"), QStringLiteral("closed_money"),
                     110),
         numberColumn(QStringLiteral("Часы при закрытии"), QStringLiteral("closed_hours"), 90),
         {QStringLiteral("Причина открытия"), QStringLiteral("reason"), 220}});
    CloseButton = pushButton(QStringLiteral("&Закрыть месяц"), "CloseButton");
    ReopenButton = pushButton(QStringLiteral("&Открыть месяц"), "ReopenButton");
    ChangesButton = pushButton(QStringLiteral("&Изменения после закрытия"), "ChangesButton");
    ExitButton = pushButton(QStringLiteral("Выход"), "ExitButton");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {CloseButton, ReopenButton, ChangesButton})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(ExitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NoticeLabel);
    layout->addWidget(MonthsGrid, 1);
    layout->addLayout(buttons);

    connect(CloseButton, &QPushButton::clicked, this, guarded([this] { closeMonth(); }));
    connect(ReopenButton, &QPushButton::clicked, this, guarded([this] { reopenMonth(); }));
    connect(ChangesButton, &QPushButton::clicked, this, guarded([this] { showChanges(); }));
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::reject);
    // Two signals drive the buttons: currentRowChanged when the user moves between rows, and
    // modelReset when a set is attached or cleared. Together they keep the buttons right after
    // prepare as well.
    connect(MonthsGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { followCurrentMonth(); });
    connect(MonthsGrid->model(), &QAbstractItemModel::modelReset, this,
            [this] { followCurrentMonth(); });
}

// Without the month-close store, months_ stays null, and followCurrentMonth then disables all
// three action buttons.
void MonthCloseScreen::prepare() {
    MonthsGrid->setDataSet(nullptr);
    months_.reset();
    const bool installed = store_.installed();
    showAlert(NoticeLabel, installed ? QString() : monthCloseMissingText());
    if (installed) {
        months_ = store_.openMonths();
        MonthsGrid->setDataSet(months_.get());
    }
    followCurrentMonth();
}

void MonthCloseScreen::open() {
    prepare();
    exec();
    MonthsGrid->setDataSet(nullptr);
    months_.reset();
}

// This gives the month and year of the record under the cursor, or nothing when no set is read or
// the set is empty.
std::optional<std::pair<int, int>> MonthCloseScreen::currentMonth() const {
    if (!months_ || months_->isEmpty())
        return std::nullopt;
    return std::make_pair(months_->field(QStringLiteral("month")).toInt(),
                          months_->field(QStringLiteral("year")).toInt());
}

// Close is enabled only for an open month and Reopen only for a closed one. Changes is enabled
// only after at least one reopening. For example, closed 0 with reopenings 1 enables Close and
// Changes.
void MonthCloseScreen::followCurrentMonth() {
    const bool any = currentMonth().has_value();
    const bool closed = any && months_->field(QStringLiteral("closed")).toInt() > 0;
    CloseButton->setEnabled(any && !closed);
    ReopenButton->setEnabled(any && closed);
    ChangesButton->setEnabled(any && months_->field(QStringLiteral("reopenings")).toInt() > 0);
}

// prepare rereads the list and resets the cursor. setRecNo is 1-based, hence r + 1. If the month
// is no longer listed, the cursor stays where prepare left it.
void MonthCloseScreen::reload(int month, int year) {
    prepare();
    // The month acted on stays the current one.
    for (int r = 0; months_ && r < months_->recordCount(); ++r) {
        if (months_->value(r, QStringLiteral("month")).toInt() == month &&
            months_->value(r, QStringLiteral("year")).toInt() == year)
            months_->setRecNo(r + 1);
    }
}

void MonthCloseScreen::closeMonth() {
    const auto month = currentMonth();
    if (!month)
        return;
    const auto [m, y] = *month;
    // What the month check finds is shown first: a month is closed as it is, faults and all.
    std::vector<FindingCount> found;
    {
        const BusyScope busy(this);
        // The check's findings are only counted here, and closing does not depend on them. When
        // there are any, their summary is put before the question.
        found = countFindings(*openMonthCheck(store_.database(), m, y));
    }
    const QString question =
        QStringLiteral("Закрыть месяц %1? После закрытия его позиции, хоз. работы, "
                       "среднесдельную и табель нельзя изменить ни на одном рабочем месте, пока "
                       "месяц не откроют снова.")
            .arg(monthName(m, y));
    if (!askYesNo(found.empty() ? question
                                : QStringLiteral("Проверка месяца нашла: %1.\n\n%2")
                                      .arg(findingsSummary(found), question),
                  CloseCaption, !found.empty()))
        return;
    {
        const BusyScope busy(this);
        // The close runs under a busy scope; reload then shows the month's new state.
        store_.close(m, y);
    }
    // The month's row says what was done: its state, who and its figures at the close.
    reload(m, y);
}

void MonthCloseScreen::reopenMonth() {
    const auto month = currentMonth();
    if (!month)
        return;
    const auto [m, y] = *month;
    bool given = false;
    // A cancelled input dialog leaves given false, and nothing happens. OK with an empty field
    // still reopens the month, with an empty reason.
    const QString reason =
        QInputDialog::getText(this, QStringLiteral("Открытие месяца"),
                              QStringLiteral("Причина открытия месяца %1:").arg(monthName(m, y)),
                              QLineEdit::Normal, {}, &given);
    if (!given)
        return;
    store_.reopen(m, y, reason);
    reload(m, y);
}

// This runs the changes dialog modally for the current month, and does nothing when there is none.
void MonthCloseScreen::showChanges() {
    if (const auto month = currentMonth())
        changes.open(month->first, month->second);
}

} // namespace sdelka
