#include "positions/month_close.h"
#include "support/screen_helpers.h"
#include "support/screens_fixture.h"

#include <functional>
#include <map>
#include <ostream>
#include <vector>

using namespace sdelka;
using namespace sdelka::test;

namespace {

const QDate Day(2026, 12, 8);
const QString DateText = "dd.MM.yyyy";

// The fields bad input is typed into, each on its screen.
enum class Field {
    WorkerName,    // TForm2 "ФИО"
    TypeName,      // TForm9 "Операция"
    ProductName,   // TForm7 "Марка"
    ProductMass,   // TForm7 "Расценка"
    GroupName,     // TForm29 "Наименование"
    Norm,          // TForm22 "Норматив"
    NormPrice,     // TForm22 "Цена"
    Pieces,        // TForm11 "Кол-во"
    Rejects,       // TForm11 "Брак"
    Hours,         // TForm11 "Время"
    Colour,        // TForm11 "Цвет" of a painting operation
    PlainColour,   // TForm11 "Цвет" of an operation that does not paint
    Date,          // TForm11 "Дата"
    CrewPieces,    // CrewDialog "Кол-во" of a ticked line
    CrewRejects,   // CrewDialog "Брак" of a ticked line
    HelperHours,   // TForm132 "Отработано (ч.)"
    OperatorHours, // TForm33 "Отработано (ч.)"
    EntryHours,    // TForm24 hours of a household-works entry
    ReopenReason,  // the reason "Открыть месяц" asks for on the month close screen
    ChangeReason,  // the reason a household entry of a reopened month is saved for
};

enum class Outcome {
    Stored,  // written exactly as typed, without a message
    Refused, // the message given, nothing written
    Dropped, // keys dropped: the box holds the text given, and that is written
};

struct Case {
    const char* name;
    Field field;
    QString typed;
    Outcome outcome;
    QString result; // Refused: the message; Dropped: what the box holds
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

const QString Quoted = R"(О'Брайен "Лак" C:\Лак\; 100%_a)";
const QString Blanks = QString::fromUtf8("  \u00A0 ");
const QString Long = QString(300, QChar(0x0448));
const QString Missing = "Все поля должны быть заполнены!";
const QString OutOfRange = "Дата позиции вне допустимого диапазона.";
const QString NotAboveZero = "Значение должно быть больше 0!";
const QString BadNorm = "Норматив должен быть целым числом не меньше 0.";

QString fromToday(int years, int days) {
    return QDate::currentDate().addYears(years).addDays(days).toString(DateText);
}

std::vector<Case> cases() {
    using enum Field;
    using enum Outcome;
    return {
        {"WorkerQuoted", WorkerName, Quoted, Stored, {}},
        {"WorkerLong", WorkerName, Long, Refused, "ФИО длиннее 254 символов."},
        {"WorkerBlank", WorkerName, Blanks, Refused, "ФИО нужно заполнить!"},
        {"TypeQuoted", TypeName, Quoted, Stored, {}},
        // Read as patterns, "%" and "_" would find the type "Сборка" taken.
        {"TypeWildcards", TypeName, "Сбор_а%", Stored, {}},
        {"TypeLong", TypeName, Long, Refused, "Название операции длиннее 128 символов."},
        {"TypeBlank", TypeName, Blanks, Refused, Missing},
        {"ProductQuoted", ProductName, Quoted, Stored, {}},
        {"ProductWildcards", ProductName, "Стол СТ_1%", Stored, {}},
        {"ProductLong", ProductName, Long, Refused, "Марка длиннее 254 символов."},
        {"ProductBlank", ProductName, Blanks, Refused, Missing},
        // The product list reads the mass as numeric(28,6): 22 digits at most.
        {"MassPastLimit", ProductMass, QString(23, '9'), Dropped, QString(22, '9')},
        {"MassTwoPoints", ProductMass, "1.2,3", Dropped, "1.23"},
        {"MassEmpty", ProductMass, "", Refused, Missing},
        {"GroupQuoted", GroupName, Quoted, Stored, {}},
        {"GroupLong", GroupName, Long, Refused, "Наименование длиннее 254 символов."},
        {"GroupBlank", GroupName, Blanks, Refused, Missing},
        {"NormAtLimit", Norm, "2147483647", Stored, {}},
        {"NormPastLimit", Norm, "2147483648", Refused, BadNorm},
        {"NormEmpty", Norm, "", Refused, BadNorm},
        {"NormPriceEmpty", NormPrice, "", Refused, "Цена должна быть числом не меньше 0."},
        {"PiecesPastLimit", Pieces, "9999999999", Dropped, "999999999"},
        {"PiecesEmpty", Pieces, "", Refused, Missing},
        {"PiecesBelowRejects", Pieces, "0", Refused, "Брак не может быть больше количества."},
        {"RejectsPastLimit", Rejects, "-327679", Dropped, "32767"},
        {"RejectsEmpty", Rejects, "", Refused, Missing},
        {"HoursPastLimit", Hours, "99999", Dropped, "9999"},
        {"HoursEmpty", Hours, "", Refused, Missing},
        {"ColourPastLimit", Colour, "9999999999", Dropped, "999999999"},
        {"ColourEmpty", Colour, "", Refused, Missing},
        {"ColourNotPainting", PlainColour, "15", Dropped, ""},
        {"DateBefore2000", Date, "31.12.1999", Refused, OutOfRange},
        {"DateFirstOf2000", Date, "01.01.2000", Stored, {}},
        {"DateInAYear", Date, fromToday(1, 0), Stored, {}},
        {"DatePastAYear", Date, fromToday(1, 1), Refused, OutOfRange},
        {"DateFarFuture", Date, "31.12.9999", Refused, OutOfRange},
        {"CrewPiecesPastLimit", CrewPieces, "9999999999", Dropped, "999999999"},
        {"CrewPiecesEmpty", CrewPieces, "", Refused,
         "Ничего не записано. Не приняты строки:\nИванов И.И., Стол СТ-1; Сборка; Готовая "
         "продукция — не введено количество"},
        {"CrewRejectsPastLimit", CrewRejects, "-327679", Dropped, "32767"},
        {"HelperHoursPastLimit", HelperHours, "99999", Dropped, "9999"},
        {"HelperHoursZero", HelperHours, "0", Refused, NotAboveZero},
        {"HelperHoursEmpty", HelperHours, "", Refused, NotAboveZero},
        {"OperatorHoursPastLimit", OperatorHours, "99999", Dropped, "9999"},
        {"OperatorHoursZero", OperatorHours, "0", Refused, NotAboveZero},
        {"OperatorHoursEmpty", OperatorHours, "", Refused, Missing},
        {"EntryHoursDay", EntryHours, "24", Stored, ""},
        {"EntryHoursPastDay", EntryHours, "25", Refused,
         "В сутках 24 часа: больше за один день записать нельзя."},
        {"EntryHoursPastLimit", EntryHours, "99999", Refused,
         "В сутках 24 часа: больше за один день записать нельзя."},
        {"EntryHoursZero", EntryHours, "0", Refused, "Нужно завести количество!"},
        {"EntryHoursEmpty", EntryHours, "", Refused, "Нужно завести количество!"},
        {"ReasonQuoted", ReopenReason, Quoted, Stored, {}},
        {"ReasonLong", ReopenReason, Long, Stored, {}},
        {"ReasonBlank", ReopenReason, Blanks, Refused,
         "Укажите причину: без нее месяц не открывается."},
        {"ChangeReasonQuoted", ChangeReason, Quoted, Stored, {}},
        {"ChangeReasonBlank", ChangeReason, Blanks, Refused,
         "Укажите причину изменения: без нее изменение месяца, открытого после закрытия, не "
         "записывается."},
    };
}

// How a field is entered and where it ends up.
struct Target {
    // Types the text into the field of a screen otherwise filled in, presses the screen's save
    // and answers what the field held.
    std::function<QString(const QString& typed)> enter;
    // The rows such a save writes, leaving out those the screen needs written first (the
    // position a helper works on, the output an operator is paid from).
    QString count;
    QString value; // the field as stored in the newest of them
};

class BadInputTest : public ScreensTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        seedCatalog();
        workerEditor = &screens->workerEditor;
        workers = &screens->workers;
        types = &screens->typeEditor;
        products = &screens->productEditor;
        groups = &screens->groupEditor;
        norms = &screens->norms;
        operationEditor = &screens->operationEditor;
        operations = &screens->operations;
        hours = &screens->hoursDialog;
        editor = &screens->positionEditor;
        outputGroups = &screens->groupChooser;
        distribution = &screens->distribution;
        entry = &screens->householdEntry;
        dm_->setShiftParams(Day, "ta");
        dm_->shiftList(1).open();
    }

    // Clears the box and types the text into it key by key.
    static QString retype(QLineEdit* box, const QString& text) {
        box->clear();
        typeText(box, text);
        return box->text();
    }

    // A catalog editor of a name alone.
    QString enterName(QDialog* screen, QLineEdit* name, const QString& typed) {
        screen->show();
        const QString held = retype(name, typed);
        screen->findChild<QPushButton*>("Button1")->click();
        return held;
    }

    QString enterProduct(Field field, const QString& typed) {
        products->prepareAdd();
        products->show();
        products->Edit1->setText("Шкаф");
        products->Edit2->setText("1");
        products->cb_item->setCurrentIndex(products->cb_item->findData(50));
        const QString held =
            retype(field == Field::ProductName ? products->Edit1 : products->Edit2, typed);
        products->Button1->click();
        return held;
    }

    // A third norm of the plain operation, under its two.
    QString enterNorm(Field field, const QString& typed) {
        norms->load(1000);
        const QStringList cells = {"30", "4", "0"};
        for (int c = 0; c < 3; ++c)
            norms->DBGrid1->item(2, c)->setText(cells[c]);
        norms->DBGrid1->item(2, field == Field::Norm ? 0 : 1)->setText(typed);
        norms->Button1->click();
        return typed;
    }

    // A position of 40000 pieces, one rejected, in 8 hours, its operation taken from the
    // chooser.
    void fillPosition(bool paintingOperation) {
        editor->prepareAdd({Day, 1, false, &dm_->shiftList(1)});
        editor->show();
        editor->WorkerId = 1;
        editor->Edit1->setText("Иванов И.И.");
        const int operation = paintingOperation ? 1001 : 1000;
        whenModal([this, operation](QWidget*) {
            EXPECT_TRUE(dm_->Oper.locate("id", operation));
            operations->Button2->click();
        });
        editor->Button4->click();
        editor->Edit3->setText("40000");
        editor->Edit4->setText("1");
        editor->Edit6->setText("8");
        if (paintingOperation)
            editor->Edit5->setText("1");
    }

    QString enterPosition(Field field, const QString& typed) {
        fillPosition(field == Field::Colour);
        QString held;
        if (field == Field::Date) {
            // The digits of the day, the month and the year, typed over the selected day as after
            // a Tab; a filled section moves on to the next by itself.
            editor->DTimeP->setSelectedSection(QDateTimeEdit::DaySection);
            typeText(editor->DTimeP, QString(typed).remove('.'));
            held = editor->DTimeP->text();
        } else {
            const std::map<Field, QLineEdit*> boxes = {{Field::Pieces, editor->Edit3},
                                                       {Field::Rejects, editor->Edit4},
                                                       {Field::Hours, editor->Edit6},
                                                       {Field::Colour, editor->Edit5},
                                                       {Field::PlainColour, editor->Edit5}};
            held = retype(boxes.at(field), typed);
        }
        editor->Button1->click();
        return held;
    }

    // Worker 1's position of the day before, repeated with 40000 pieces.
    QString enterCrew(Field field, const QString& typed) {
        addPosition(1, 1, 1, Day.addDays(-1).toString(Qt::ISODate), "no");
        CrewDialog& crew = screens->crew;
        crew.prepare({Day, 1, false, &dm_->shiftList(1)});
        crew.show();
        crew.tick(0)->setChecked(true);
        crew.pieces(0)->setText("40000");
        const QString held =
            retype(field == Field::CrewPieces ? crew.pieces(0) : crew.rejects(0), typed);
        crew.SaveButton->click();
        return held;
    }

    // The hours of a helper of a saved position.
    QString enterHelperHours(const QString& typed) {
        fillPosition(false);
        editor->Button1->click();
        editor->CheckBox1->setChecked(true);
        QString held;
        whenModal([this, typed, &held](QWidget*) {
            EXPECT_TRUE(dm_->Workers.locate("id", 2));
            whenModal([this, typed, &held](QWidget* w) {
                EXPECT_EQ(w, hours);
                held = retype(hours->Edit1, typed);
                hours->Button1->click();
            });
            workers->Button2->click();
            if (workers->isVisible())
                workers->reject();
        });
        editor->Button5->click();
        return held;
    }

    // The hours of a painting operator who served worker 1's painting.
    QString enterOperatorHours(const QString& typed) {
        addPosition(1, 1, 1, Day.toString(Qt::ISODate), "no", 8, 100, 1001);
        distribution->prepare(DistributionKind::Painting, Day, 1);
        distribution->show();
        whenModal([this](QWidget*) {
            EXPECT_TRUE(dm_->Workers.locate("id", 2));
            workers->Button2->click();
        });
        distribution->Button3->click();
        whenModal([this](QWidget*) { outputGroups->Button1->click(); });
        distribution->Button5->click();
        const QString held = retype(distribution->Edit2, typed);
        distribution->Button1->click();
        return held;
    }

    // The hours of a household-works entry of worker 1 in the group 50.
    QString enterEntryHours(const QString& typed) {
        entry->pickWorker = [] { return CatalogChoice{1, "Иванов И.И."}; };
        entry->pickGroup = [] { return CatalogChoice{50, "Мебель"}; };
        QString held;
        whenModal([this, typed, &held](QWidget*) {
            entry->Button3->click();
            entry->Button4->click();
            held = retype(entry->Edit6, typed);
            entry->Button1->click();
            // Left without asking: what the user would be asked on Esc is not the subject here.
            if (entry->isVisible())
                entry->done(QDialog::Rejected);
        });
        entry->addEntry({Day, false});
        return held;
    }

    // The reason a closed December is reopened for.
    QString enterReason(const QString& typed) {
        addPosition(1, 1, 1, Day.toString(Qt::ISODate), "ok");
        MonthCloseStore(*dm_).close(Day.month(), Day.year());
        MonthCloseScreen& screen = screens->monthClose;
        screen.prepare();
        QString held;
        whenModal([&held, typed](QWidget* w) {
            auto* box = w->findChild<QLineEdit*>();
            held = retype(box, typed);
            static_cast<QDialog*>(w)->accept();
        });
        screen.ReopenButton->click();
        return held;
    }

    // The reason of a household entry saved into December, closed and opened again.
    QString enterChangeReason(const QString& typed) {
        MonthCloseStore(*dm_).close(Day.month(), Day.year());
        MonthCloseStore(*dm_).reopen(Day.month(), Day.year(), "поправка");
        entry->pickWorker = [] { return CatalogChoice{1, "Иванов И.И."}; };
        entry->pickGroup = [] { return CatalogChoice{50, "Мебель"}; };
        QString held;
        whenModal([this, typed, &held](QWidget*) {
            entry->Button3->click();
            entry->Button4->click();
            entry->Edit6->setText("4");
            whenModal([typed, &held](QWidget* w) {
                held = retype(w->findChild<QLineEdit*>(), typed);
                static_cast<QDialog*>(w)->accept();
            });
            entry->Button1->click();
            if (entry->isVisible())
                entry->done(QDialog::Rejected);
        });
        entry->addEntry({Day, false});
        return held;
    }

    Target target(Field field) {
        const QString position = "select %1 from accounts_dep.smena order by id desc limit 1";
        const QString positions = "select count(*) from accounts_dep.smena";
        switch (field) {
        case Field::WorkerName:
            return {[this](const QString& t) {
                        workerEditor->prepareAdd();
                        return enterName(workerEditor, workerEditor->Edit1, t);
                    },
                    "select count(*) from accounts_dep.person",
                    "select fio from accounts_dep.person order by id desc limit 1"};
        case Field::TypeName:
            return {[this](const QString& t) {
                        types->prepareAdd();
                        return enterName(types, types->Edit1, t);
                    },
                    "select count(*) from accounts_dep.vid_oper",
                    "select vid from accounts_dep.vid_oper order by id desc limit 1"};
        case Field::GroupName:
            return {[this](const QString& t) {
                        groups->prepareAdd();
                        return enterName(groups, groups->Edit1, t);
                    },
                    "select count(*) from cmn_classifier.item",
                    "select s_caption from cmn_classifier.item order by id desc limit 1"};
        case Field::ProductName:
        case Field::ProductMass:
            return {[this, field](const QString& t) { return enterProduct(field, t); },
                    "select count(*) from cmn_gds_and_srv.gds_and_srv",
                    QString("select %1 from cmn_gds_and_srv.gds_and_srv order by id desc limit 1")
                        .arg(field == Field::ProductName ? "s_caption" : "massa::text")};
        case Field::Norm:
        case Field::NormPrice:
            return {[this, field](const QString& t) { return enterNorm(field, t); },
                    "select count(*) from accounts_dep.norm",
                    QString("select %1 from accounts_dep.norm order by id desc limit 1")
                        .arg(field == Field::Norm ? "norma" : "price::text")};
        case Field::Pieces:
            return {[this, field](const QString& t) { return enterPosition(field, t); }, positions,
                    position.arg("kol_vo::text")};
        case Field::Rejects:
            return {[this, field](const QString& t) { return enterPosition(field, t); }, positions,
                    position.arg("brak")};
        case Field::Hours:
            return {[this, field](const QString& t) { return enterPosition(field, t); }, positions,
                    position.arg("time")};
        case Field::Colour:
        case Field::PlainColour:
            // No colour is stored as 0, and reads back as an empty box.
            return {[this, field](const QString& t) { return enterPosition(field, t); }, positions,
                    position.arg("coalesce(nullif(color, 0)::text, '')")};
        case Field::Date:
            return {[this, field](const QString& t) { return enterPosition(field, t); }, positions,
                    position.arg("to_char(data, 'DD.MM.YYYY')")};
        case Field::CrewPieces:
        case Field::CrewRejects:
            return {[this, field](const QString& t) { return enterCrew(field, t); },
                    "select count(*) from accounts_dep.smena where data = '2026-12-08'",
                    QString("select %1 from accounts_dep.smena where data = '2026-12-08' order "
                            "by id desc limit 1")
                        .arg(field == Field::CrewPieces ? "kol_vo::text" : "brak")};
        case Field::HelperHours:
            return {
                [this](const QString& t) { return enterHelperHours(t); },
                "select count(*) from accounts_dep.person_temp",
                "select f_time::integer from accounts_dep.person_temp order by id desc limit 1"};
        case Field::OperatorHours:
            return {[this](const QString& t) { return enterOperatorHours(t); },
                    "select count(*) from accounts_dep.smena where o_id = 7780",
                    "select time from accounts_dep.smena where o_id = 7780"};
        case Field::EntryHours:
            return {[this](const QString& t) { return enterEntryHours(t); },
                    "select count(*) from accounts_dep.fatigue",
                    "select cnt from accounts_dep.fatigue order by id desc limit 1"};
        case Field::ChangeReason:
            return {[this](const QString& t) { return enterChangeReason(t); },
                    "select count(*) from accounts_dep.sdelka_journal where table_name = "
                    "'fatigue'",
                    "select reason from accounts_dep.sdelka_journal order by id desc limit 1"};
        case Field::ReopenReason:
            return {[this](const QString& t) { return enterReason(t); },
                    "select count(*) from accounts_dep.sdelka_month_close where not closed",
                    "select reason from accounts_dep.sdelka_month_close order by id desc limit 1"};
        }
        return {};
    }

    MessageLog log;
    // The program's own screens, as the cases use them.
    TForm2* workerEditor = nullptr;
    TForm5* workers = nullptr;
    TForm9* types = nullptr;
    TForm7* products = nullptr;
    TForm29* groups = nullptr;
    TForm22* norms = nullptr;
    TForm10* operationEditor = nullptr;
    TForm4* operations = nullptr;
    TForm132* hours = nullptr;
    TForm11* editor = nullptr;
    TForm134* outputGroups = nullptr;
    TForm33* distribution = nullptr;
    TForm24* entry = nullptr;
};

} // namespace

TEST_P(BadInputTest, IsStoredAsTypedOrRefusedWithAMessage) {
    const Case& c = GetParam();
    const Target t = target(c.field);
    const int before = scalar(t.count).toInt();
    const QString held = t.enter(c.typed);
    // What the editors warn about and save when told (a long day's hours) is not bad input.
    QStringList messages;
    for (const Message& m : log.boxes()) {
        if (m.kind != MessageKind::WarningQuestion)
            messages << m.text;
    }
    const int written = scalar(t.count).toInt() - before;
    switch (c.outcome) {
    case Outcome::Refused:
        // What was typed reached the box, as far as the box's length allows.
        EXPECT_TRUE(c.typed.startsWith(held) && (held.isEmpty() == c.typed.isEmpty()))
            << held.toStdString();
        EXPECT_EQ(messages, QStringList{c.result});
        EXPECT_EQ(written, 0);
        break;
    case Outcome::Stored:
    case Outcome::Dropped: {
        const QString kept = c.outcome == Outcome::Stored ? c.typed : c.result;
        EXPECT_EQ(held, kept);
        EXPECT_EQ(messages, QStringList{});
        EXPECT_EQ(written, 1);
        EXPECT_EQ(scalar(t.value).toString(), kept);
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, BadInputTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });
