/*
 * Two dialogs over the change journal. RowHistoryScreen lists the stored versions of one row of
 * one table. JournalScreen lists journal records chosen by period, worker, user and kind; it can
 * export them and, on a double click, opens RowHistoryScreen for the record's row. Both check
 * dm_.journalInstalled() and show a notice instead of data when it is false. Each keeps its
 * DataSet in a unique_ptr that the grid points into, so the grid is detached before the set is
 * dropped or replaced, and again after exec() returns.
 */
#include "timesheets/journal_screens.h"

#include "positions/journal_statements.h"
#include "timesheets/journal_report.h"
#include "widgets/busy_scope.h"
#include "widgets/controls.h"
#include "widgets/messages.h"
#include "widgets/window_size.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sdelka {

RowHistoryScreen::RowHistoryScreen(TDataModule6& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("RowHistoryScreen"));
    rememberWindowSize(this);
    resize(980, 420);
    NoticeLabel = alertLabel("NoticeLabel");
    HistoryGrid = named(new DataGrid(this), "HistoryGrid");
    HistoryGrid->setColumns({{QStringLiteral("Когда"), QStringLiteral("at_text"), 130},
                             {QStringLiteral("Действие"), QStringLiteral("action_name"), 90},
                             {QStringLiteral("Что изменилось"), QStringLiteral("changes"), 380},
                             {QStringLiteral("Кто"), QStringLiteral("who"), 230},
                             {QStringLiteral("Причина"), QStringLiteral("reason"), 200}});
    ExitButton = pushButton(QStringLiteral("Выход"), "ExitButton");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ExitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NoticeLabel);
    layout->addWidget(HistoryGrid, 1);
    layout->addLayout(buttons);
    // Выход only rejects the dialog; nothing is saved here.
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::reject);
}

// The grid is detached before versions_ is reset, so it never refers to a freed set. Without the
// journal, versions_ stays empty and the grid shows nothing.
void RowHistoryScreen::prepare(const QString& table, qint64 row, const QString& title) {
    setWindowTitle(title);
    HistoryGrid->setDataSet(nullptr);
    versions_.reset();
    const bool installed = dm_.journalInstalled();
    // The notice gets an empty text when the journal is installed, and the missing-journal text
    // otherwise.
    showAlert(NoticeLabel, installed ? QString() : journalMissingText());
    if (installed) {
        versions_ = openRowHistory(dm_.ADO_DB, table, row);
        HistoryGrid->setDataSet(versions_.get());
    }
}

// Once the modal run ends, the grid is detached and the versions are dropped, so the read set does
// not outlive the showing.
void RowHistoryScreen::open(const QString& table, qint64 row, const QString& title) {
    prepare(table, row, title);
    exec();
    HistoryGrid->setDataSet(nullptr);
    versions_.reset();
}

// A position is a row of the "smena" table keyed by its id; for example, id 42 gives the title
// "История позиции № 42".
void RowHistoryScreen::openPosition(int positionId) {
    open(QStringLiteral("smena"), positionId,
         QStringLiteral("История позиции № %1").arg(positionId));
}

JournalScreen::JournalScreen(TDataModule6& dm, RowHistoryScreen& history, QWidget* parent)
    : QDialog(parent), dm_(dm), history_(history) {
    setObjectName(QStringLiteral("JournalScreen"));
    setWindowTitle(QStringLiteral("Журнал изменений"));
    rememberWindowSize(this);
    resize(1100, 560);
    NoticeLabel = alertLabel("NoticeLabel");
    FromDate = dayPicker("FromDate");
    ToDate = dayPicker("ToDate");
    WorkerBox = named(new QComboBox, "WorkerBox");
    UserBox = named(new QComboBox, "UserBox");
    KindBox = named(new QComboBox, "KindBox");
    ShowButton = pushButton(QStringLiteral("&Показать"), "ShowButton");
    JournalGrid = named(new DataGrid(this), "JournalGrid");
    JournalGrid->setColumns({{QStringLiteral("Когда"), QStringLiteral("at_text"), 130},
                             {QStringLiteral("Запись"), QStringLiteral("kind_name"), 120},
                             {QStringLiteral("Действие"), QStringLiteral("action_name"), 90},
                             {QStringLiteral("Работник"), QStringLiteral("fio"), 150},
                             {QStringLiteral("Что изменилось"), QStringLiteral("changes"), 330},
                             {QStringLiteral("Кто"), QStringLiteral("who"), 220},
                             {QStringLiteral("Причина"), QStringLiteral("reason"), 160}});
    ExcelButton = pushButton(QStringLiteral("Excel"), "ExcelButton");
    ExitButton = pushButton(QStringLiteral("Выход"), "ExitButton");

    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("С")));
    filters->addWidget(FromDate);
    filters->addWidget(new QLabel(QStringLiteral("по")));
    filters->addWidget(ToDate);
    // The three choice boxes each get stretch 1, so they share the width left after the date
    // pickers equally.
    for (QComboBox* box : {WorkerBox, UserBox, KindBox})
        filters->addWidget(box, 1);
    filters->addWidget(ShowButton);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ExcelButton);
    buttons->addStretch();
    buttons->addWidget(ExitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NoticeLabel);
    layout->addLayout(filters);
    layout->addWidget(JournalGrid, 1);
    layout->addLayout(buttons);

    // Show, Excel and the double click run through guarded; Выход only rejects.
    connect(ShowButton, &QPushButton::clicked, this, guarded([this] { showRecords(); }));
    connect(ExcelButton, &QPushButton::clicked, this, guarded([this] { exportToSpreadsheet(); }));
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(JournalGrid, &QAbstractItemView::doubleClicked, this,
            guarded([this] { openCurrentHistory(); }));
}

// Each box is cleared and starts with an "all" entry. Its data is 0 for workers and an empty
// string for users and kinds, and filter() hands these values on when nothing is chosen. Worker
// entries carry the worker's id. User entries carry the login both as text and as data. Kind
// entries carry the table name under its display name.
void JournalScreen::fillChoices() {
    WorkerBox->clear();
    WorkerBox->addItem(QStringLiteral("Все работники"), 0);
    DataSet workers(dm_.ADO_DB, QStringLiteral("workers"), sql::JournalWorkers);
    workers.open();
    for (int r = 0; r < workers.recordCount(); ++r)
        WorkerBox->addItem(workers.value(r, QStringLiteral("fio")).toString(),
                           workers.value(r, QStringLiteral("id")));
    UserBox->clear();
    UserBox->addItem(QStringLiteral("Все пользователи"), QString());
    DataSet users(dm_.ADO_DB, QStringLiteral("users"), sql::JournalUsers);
    users.open();
    for (int r = 0; r < users.recordCount(); ++r) {
        const QString user = users.value(r, QStringLiteral("db_user")).toString();
        UserBox->addItem(user, user);
    }
    KindBox->clear();
    KindBox->addItem(QStringLiteral("Все записи"), QString());
    for (const auto& [table, name] : journalKinds())
        KindBox->addItem(name, table);
}

// The period runs from the first of the day's month to the day itself; for example, 17.03 gives
// 01.03–17.03. Without the journal, every filter control and Excel are disabled, and nothing is
// read.
void JournalScreen::prepare(const QDate& day) {
    JournalGrid->setDataSet(nullptr);
    records_.reset();
    FromDate->setDate(QDate(day.year(), day.month(), 1));
    ToDate->setDate(day);
    const bool installed = dm_.journalInstalled();
    showAlert(NoticeLabel, installed ? QString() : journalMissingText());
    for (QWidget* w : std::initializer_list<QWidget*>{FromDate, ToDate, WorkerBox, UserBox, KindBox,
                                                      ShowButton, ExcelButton})
        w->setEnabled(installed);
    if (!installed)
        return;
    fillChoices();
    showRecords();
}

void JournalScreen::open(const QDate& day) {
    prepare(day);
    exec();
    JournalGrid->setDataSet(nullptr);
    records_.reset();
}

// The end handed on is the day after ToDate; exportJournal subtracts it back for its heading. The
// worker is passed as an int, so the "all" entry gives 0.
JournalFilter JournalScreen::filter() const {
    return {FromDate->date(), ToDate->date().addDays(1), WorkerBox->currentData().toInt(),
            UserBox->currentData().toString(), KindBox->currentData().toString()};
}

void JournalScreen::showRecords() {
    // A period of a single day (from equal to to) is allowed; only a start after the end is
    // refused, with a thrown Refusal.
    if (FromDate->date() > ToDate->date())
        throw Refusal(QStringLiteral("Начало периода позже его конца."));
    JournalGrid->setDataSet(nullptr);
    {
        // The busy scope covers only the query; the grid is reattached after it ends.
        const BusyScope busy(this);
        records_ = openJournal(dm_.ADO_DB, filter());
    }
    JournalGrid->setDataSet(records_.get());
    // Excel is enabled only when the read found records.
    ExcelButton->setEnabled(!records_->isEmpty());
}

void JournalScreen::exportToSpreadsheet() {
    // Before the first read there is nothing to export. The heading uses the filter controls as
    // they stand now.
    if (!records_)
        return;
    ExportResult result;
    {
        const BusyScope busy(this);
        result = exportJournal(*records_, writer_, filter());
    }
    showExportResult(result);
}

// This uses the record under the grid's cursor in records_. A record whose row_id is null has no
// row to show, so nothing opens. The title joins the kind name and the row number, for example
// "История: … № 15". The history dialog runs modally over this one.
void JournalScreen::openCurrentHistory() {
    if (!records_ || records_->isEmpty())
        return;
    const QVariant row = records_->field(QStringLiteral("row_id"));
    if (row.isNull())
        return;
    history_.open(records_->field(QStringLiteral("table_name")).toString(), row.toLongLong(),
                  QStringLiteral("История: %1 № %2")
                      .arg(records_->field(QStringLiteral("kind_name")).toString())
                      .arg(row.toLongLong()));
}

} // namespace sdelka
