/*
 * Holds two dialogs that pay a painting operator or a brigade helper from a shift's output.
 * TForm134 lists a day's and shift's output groups, filtered to painting types when asked, and
 * returns the one chosen. TForm33 takes an operator from TForm5 and keeps his picked groups as
 * scratch rows under his id. It reads them back through painting_temp and their totals through
 * painting_temp_sum, and computes his share with distribution::operatorShare. save writes that
 * share as a position through PositionStore::insertShare, which drops the scratch rows in the same
 * transaction, and done drops them on every close. Groups can be added only after an operator is
 * chosen, which is why the buttons start disabled.
 */
#include "register/distribution_screens.h"

#include "catalogs/catalog_common.h"
#include "catalogs/workers_screens.h"
#include "positions/position_store.h"
#include "register/distribution_statements.h"
#include "widgets/controls.h"
#include "widgets/messages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace sdelka {

namespace {

QString shown(Money amount) {
    // Formats with the default QLocale, so the separators follow the program's locale.
    return amount.toString(QLocale());
}

// Hours worked: whole numbers up to 9999, as the hours ledger sums them in integer cells.
constexpr int HoursDigits = 4;

} // namespace

// ---------------------------------------------------------------------------------------------
// Group chooser

TForm134::TForm134(TDataModule6& dm, QWidget* parent)
    : QDialog(parent), painting(dm.ADO_DB, QStringLiteral("painting"), sql::Painting) {
    setObjectName(QStringLiteral("TForm134"));
    // The window gets its caption here, while the columns and the filter are set up below.
    setWindowTitle(QStringLiteral("Выбор операции (134)"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    DBGrid2 = named(new DataGrid(this), "DBGrid2");
    const Qt::Alignment centre = Qt::AlignCenter;
    DBGrid2->setColumns({
        {QStringLiteral("ФИО"), QStringLiteral("p_fio"), 260, centre},
        {QStringLiteral("Операция"), QStringLiteral("vid"), 155, centre},
        {QStringLiteral("Цвет"), QStringLiteral("color"), 0, centre},
        moneyColumn(QStringLiteral("Сумма (р.)"), QStringLiteral("f_summ"), 89),
        numberColumn(QStringLiteral("Время (ч.)"), QStringLiteral("t_time"), 69),
    });
    DBGrid2->setMinimumSize(700, 300);
    DBGrid2->setDataSet(&painting);
    // Keeps only rows whose v_id is 2 or 3 (isPaintingType); offerPaintingOnly turns the filter on
    // or off for each opening.
    painting.setFilter([](const RowView& row) { return isPaintingType(row["v_id"].toInt()); });
    Button1 = pushButton(QStringLiteral("Выбрать"), "Button1");
    // Being the default button, Выбрать is pressed by Enter, just as a double click on a row picks
    // it.
    Button1->setDefault(true);
    Button2 = pushButton(QStringLiteral("Выход"), "Button2");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid2, 1);
    layout->addLayout(buttons);
    // The dialog keeps the size its layout asks for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button1, &QPushButton::clicked, this, guarded([this] { choose(); }));
    connect(DBGrid2, &QAbstractItemView::doubleClicked, this, guarded([this] { choose(); }));
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm134::offerPaintingOnly(bool on) {
    painting.setFiltered(on);
}

std::optional<OutputGroup> TForm134::pick(const QDate& day, int shift) {
    // Reset first, so closing with Выход or the window button returns nothing rather than the last
    // pick.
    choice_.reset();
    // The list is closed before its parameters change and again after exec, so every pick reads
    // the day and shift afresh.
    painting.close();
    painting.setParam(QStringLiteral("i_smena"), shift);
    painting.setParam(QStringLiteral("d_date"), day);
    painting.open();
    exec();
    painting.close();
    return choice_;
}

void TForm134::choose() {
    // On an empty list nothing is chosen and the dialog stays open.
    if (painting.isEmpty())
        return;
    OutputGroup group;
    group.workerId = painting.field(QStringLiteral("w_id")).toInt();
    group.typeId = painting.field(QStringLiteral("v_id")).toInt();
    group.earnings = painting.money(QStringLiteral("f_summ"));
    group.hours = painting.field(QStringLiteral("t_time")).toLongLong();
    group.color = painting.field(QStringLiteral("color")).toInt();
    // The choice is stored before accept, since pick returns choice_ once exec ends.
    choice_ = group;
    accept();
}

// ---------------------------------------------------------------------------------------------
// Distribution dialog

TForm33::TForm33(TDataModule6& dm, TForm5& workers, TForm134& groups, QWidget* parent)
    : QDialog(parent), painting_temp(dm.ADO_DB, QStringLiteral("painting_temp"), sql::PaintingTemp),
      painting_temp_sum(dm.ADO_DB, QStringLiteral("painting_temp_sum"), sql::PaintingTempSum),
      dm_(dm), workers_(workers), groups_(groups) {
    setObjectName(QStringLiteral("TForm33"));
    // This is only the initial title; prepare replaces it with the caption of the kind.
    setWindowTitle(QStringLiteral("Оператор покраски"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    Edit1 = readOnlyEdit("Edit1");
    Button3 = pushButton(QStringLiteral("..."), "Button3");
    DBEdit1 = readOnlyEdit("DBEdit1");
    DBEdit2 = readOnlyEdit("DBEdit2");
    // Hours worked start at 8; the length limit and digits-only validator allow 0 to 9999, but
    // also empty text, which save refuses.
    Edit2 = named(new QLineEdit(QStringLiteral("8")), "Edit2");
    Edit2->setMaxLength(HoursDigits);
    Edit2->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit2));
    Label5 = named(new QLabel(QStringLiteral("0")), "Label5");
    Label7 = named(new QLabel(QStringLiteral("0")), "Label7");

    auto* group = new QGroupBox(QStringLiteral("Закрыто мастером"));
    group->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; }"));
    auto* form = new QGridLayout(group);
    // Labels and fields in grid order; the chooser button "..." goes beside the name in row 0.
    const std::pair<QString, QWidget*> rows[] = {
        {QStringLiteral("ФИО"), Edit1},
        {QStringLiteral("Сумма (р.)"), DBEdit1},
        {QStringLiteral("Время (ч.)"), DBEdit2},
        {QStringLiteral("Отработано (ч.)"), Edit2},
        {QStringLiteral("Цена часса (р.):"), Label5},
        {QStringLiteral("ИТОГО:"), Label7},
    };
    int line = 0;
    for (const auto& [label, field] : rows) {
        form->addWidget(new QLabel(label), line, 0);
        form->addWidget(field, line, 1);
        ++line;
    }
    form->addWidget(Button3, 0, 2);
    form->setColumnStretch(1, 1);

    DBGrid1 = named(new DataGrid(this), "DBGrid1");
    const Qt::Alignment centre = Qt::AlignCenter;
    DBGrid1->setColumns({
        {QStringLiteral("ФИО"), QStringLiteral("w_fio"), 332, centre},
        {QStringLiteral("Операция"), QStringLiteral("vid"), 187, centre},
        {QStringLiteral("Цвет"), QStringLiteral("color")},
        numberColumn(QStringLiteral("Время (ч.)"), QStringLiteral("f_time"), 67),
        moneyColumn(QStringLiteral("Сумма (р.)"), QStringLiteral("f_count"), 76),
    });
    DBGrid1->setMinimumSize(800, 250);
    DBGrid1->setDataSet(&painting_temp);
    Button5 = pushButton(QStringLiteral("Добавить"), "Button5");
    Button7 = pushButton(QStringLiteral("Удалить"), "Button7");
    Button1 = pushButton(QStringLiteral("Сохранить"), "Button1");
    Button1->setDefault(true);
    Button2 = pushButton(QStringLiteral("Выход"), "Button2");

    auto* side = new QVBoxLayout;
    side->addWidget(Button5);
    side->addWidget(Button7);
    side->addStretch();
    auto* list = new QHBoxLayout;
    list->addWidget(DBGrid1, 1);
    list->addLayout(side);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(list, 1);
    layout->addLayout(bottom);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button3, &QPushButton::clicked, this, guarded([this] { chooseOperator(); }));
    connect(Button5, &QPushButton::clicked, this, guarded([this] { addGroup(); }));
    connect(Button7, &QPushButton::clicked, this, guarded([this] { removeGroup(); }));
    connect(Button1, &QPushButton::clicked, this, guarded([this] { save(); }));
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // The sum fields are redrawn each time the totals list is reset.
    connect(&painting_temp_sum, &DataSet::reset, this, [this] { showSums(); });
    // The money always belongs to the hours typed: a change of the hours recomputes it.
    connect(Edit2, &QLineEdit::textChanged, this, [this] { showShare(); });
    // Groups belong to an operator, so adding and removing stay off until one is chosen.
    Button5->setEnabled(false);
    Button7->setEnabled(false);
}

void TForm33::prepare(DistributionKind kind, const QDate& day, int shift) {
    const DistributionMode mode = distributionMode(kind);
    setWindowTitle(mode.caption);
    // The factor is in tenths: 12 for painting and 7 for brigade. currentShare and
    // distributionCode both read it.
    ShareFactorTenths = mode.factorTenths;
    groups_.offerPaintingOnly(mode.paintingTypesOnly);
    Edit1->clear();
    // The sums go with the list, so no total of an earlier opening is left on show.
    closeLists();
    // p_id 0 means no operator, so the lists opened next start empty.
    painting_temp.setParam(QStringLiteral("p_id"), 0);
    painting_temp_sum.setParam(QStringLiteral("p_id"), 0);
    OperatorId = 0;
    Day = day;
    CurrentShift = shift;
    Button5->setEnabled(false);
    Button7->setEnabled(false);
}

void TForm33::open(DistributionKind kind, const QDate& day, int shift) {
    prepare(kind, day, shift);
    exec();
}

void TForm33::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The buttons follow whether an operator is set, and focus goes to the operator chooser.
    Button5->setEnabled(OperatorId != 0);
    Button7->setEnabled(OperatorId != 0);
    Button3->setFocus();
}

// accept and reject both end here, so scratch rows are dropped on every close; with OperatorId 0
// nothing is deleted.
void TForm33::done(int result) {
    // Whatever way the dialog closes, the operator's scratch rows go with it.
    guarded([this] { dropRowsOf(OperatorId); })();
    QDialog::done(result);
}

void TForm33::openLists() {
    // Each list is closed before its p_id changes, then opened again for the current operator.
    for (DataSet* set : {&painting_temp, &painting_temp_sum}) {
        set->close();
        set->setParam(QStringLiteral("p_id"), OperatorId);
        set->open();
    }
}

void TForm33::closeLists() {
    painting_temp.close();
    painting_temp_sum.close();
}

void TForm33::dropRowsOf(int operatorId) {
    // Id 0 stands for no operator, so nothing is deleted.
    if (operatorId == 0)
        return;
    dm_.execute(sql::PaintingDeleteOperator, {{QStringLiteral("id_p"), operatorId}});
}

void TForm33::showSums() {
    // With the totals closed or without a row, both fields are cleared rather than keeping old
    // numbers.
    const bool any = painting_temp_sum.isOpen() && !painting_temp_sum.isEmpty();
    DBEdit1->setText(
        any ? shownText(painting_temp_sum.field(QStringLiteral("f_count")), Shown::Money)
            : QString());
    DBEdit2->setText(any ? displayText(painting_temp_sum, QStringLiteral("f_time"))
                         : QString());
}

// There is no share when the totals list is closed, empty, or shows hours of 0 or less. Empty
// hours worked read as 0 and give a total of 0. Example: sum 100.00 over 7 hours at factor 12
// gives price 17.14 and, for 8 hours worked, a total of 137.14, not 17.14 × 8 = 137.12.
std::optional<distribution::Share> TForm33::currentShare() const {
    if (!painting_temp_sum.isOpen() || painting_temp_sum.isEmpty())
        return std::nullopt;
    const Money sum = painting_temp_sum.money(QStringLiteral("f_count"));
    const Fixed<2> time = painting_temp_sum.decimal<2>(QStringLiteral("f_time"));
    if (time.sign() <= 0)
        return std::nullopt;
    return distribution::operatorShare(sum, time, ShareFactorTenths, Edit2->text().toLongLong());
}

void TForm33::showShare() {
    // Without a share both labels keep what they showed.
    if (const auto share = currentShare()) {
        Label5->setText(shown(share->price));
        Label7->setText(shown(share->total));
    }
}

void TForm33::chooseOperator() {
    const int previous = OperatorId;
    const auto choice = workers_.pick(TForm5::Mode::Operator);
    // Leaving the list without a choice keeps the operator and his list as they were.
    if (!choice)
        return;
    Edit1->setText(choice->name);
    OperatorId = choice->id;
    // The lists are closed while rows are deleted and opened again for the new operator
    // afterwards.
    closeLists();
    {
        // Choosing an operator starts his list empty; a replaced operator's list goes too.
        Transaction tx(dm_.ADO_DB);
        if (previous != OperatorId)
            dropRowsOf(previous);
        // The new operator's rows are dropped even when he is chosen again, so choosing him again
        // empties his list.
        dropRowsOf(OperatorId);
        tx.commit();
    }
    openLists();
    Button5->setEnabled(true);
    Button7->setEnabled(true);
}

void TForm33::addGroup() {
    if (OperatorId == 0)
        return;
    // Day and CurrentShift are the ones set by prepare.
    const auto group = groups_.pick(Day, CurrentShift);
    if (!group)
        return;
    closeLists();
    try {
        PositionStore(dm_).addPickedGroup(
            {OperatorId, group->workerId, group->typeId,
             distribution::hourlyEarnings(group->earnings, group->hours), qint64(group->hours),
             group->color});
    } catch (const DuplicateGroup& taken) {
        // Either refusal only shows a message; the lists are reopened below in both cases.
        showError(taken.text());
    } catch (const DatabaseError&) {
        showError(QStringLiteral("Невозможно сохранить данные в БД!"));
    }
    openLists();
    // The new totals change the share, so the labels are recomputed.
    showShare();
}

void TForm33::removeGroup() {
    // The row removed is the list's current row, found by its id.
    if (!painting_temp.isOpen() || painting_temp.isEmpty())
        return;
    if (!askYesNo(QStringLiteral("Удалить позицию из списка?"), QStringLiteral("Удаление")))
        return;
    dm_.execute(sql::PaintingDeleteGroup,
                {{QStringLiteral("id"), painting_temp.field(QStringLiteral("id"))}});
    openLists();
    if (!painting_temp.isEmpty())
        showShare();
}

void TForm33::save() {
    if (OperatorId == 0) {
        showError(QStringLiteral("Не выбран работник!"));
        return;
    }
    // With no picked groups, nothing is written and the dialog just closes.
    if (painting_temp.isOpen() && !painting_temp.isEmpty()) {
        if (Edit2->text().trimmed().isEmpty()) {
            showError(QStringLiteral("Все поля должны быть заполнены!"));
            return;
        }
        // An operator paid for no hours would get a position worth nothing.
        if (Edit2->text().toInt() <= 0) {
            showError(QStringLiteral("Значение должно быть больше 0!"));
            return;
        }
        const auto share = currentShare();
        // Totals with no hours give no share; the dialog stays open without a message.
        if (!share)
            return;
        // The id comes from the current row, which openLists filtered on OperatorId.
        const int operatorId = painting_temp.field(QStringLiteral("id_p")).toInt();
        // Factor 7 gives the brigade helper's reserved code, and any other factor gives the
        // painting operator's.
        const int code = distributionCode(ShareFactorTenths);
        // The operator's scratch rows are dropped inside the share's own transaction, so a saved
        // share leaves no list behind.
        PositionStore(dm_).insertShare(operatorId, code, share->total, Day, CurrentShift,
                                       Edit2->text().toInt(),
                                       [this, operatorId] { dropRowsOf(operatorId); });
        // The lists are closed before accept, which runs done and its dropRowsOf.
        closeLists();
    }
    accept();
}

} // namespace sdelka
