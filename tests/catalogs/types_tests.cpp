/*
 * Tests the operation type list TForm8 and its editor TForm9 over three seeded types, 1 to 3. It
 * covers duplicate names, reserved rows, the chooser and deletion. It then checks across the
 * product, operation and type lists that Change and Delete follow whether the current row is
 * reserved. Modal editors are driven by whenModal callbacks registered before the call that opens
 * them. Outcomes are checked through MessageLog boxes and direct queries.
 */
#include "catalogs/operations_screens.h"
#include "catalogs/products_screens.h"
#include "catalogs/types_screens.h"
#include "support/db_fixture.h"
#include "support/screen_helpers.h"

#include <QTest>

using namespace sdelka;
using namespace sdelka::test;

namespace {

class TypesTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        exec("insert into accounts_dep.vid_oper(id, vid) values (1, 'Сборка'), (2, 'КРАСКА "
             "порошковая'), "
             "(3, 'Сварка')");
        editor = std::make_unique<TForm9>(*dm_);
        list = std::make_unique<TForm8>(*dm_, *editor);
        dm_->Vid_oper.open();
    }
    void TearDown() override {
        list.reset();
        editor.reset();
        DbTest::TearDown();
    }
    // Handles the next modal window by typing the name and saving. If the save is refused and the
    // editor stays open, reject closes it so add or changeOrPick returns.
    void editorWillSave(const QString& name) {
        whenModal([this, name](QWidget*) {
            editor->Edit1->setText(name);
            editor->Button1->click();
            if (editor->isVisible())
                editor->reject();
        });
    }
    // Leaves out the reserved ids so only seeded and test-made types remain. Ordering by id puts
    // newly added types last.
    QStringList types() {
        return rows("select vid from accounts_dep.vid_oper where id not in (7777, 7778, 7779, "
                    "7780, 7781) order by id");
    }
    std::unique_ptr<TForm9> editor;
    std::unique_ptr<TForm8> list;
};

} // namespace

// "сборка" clashes with "Сборка" regardless of case. "  Покраска кистью " is stored trimmed. An
// empty name is refused as unfilled.
TEST_F(TypesTest, DuplicatesIgnoreLetterCase) {
    MessageLog log;
    editorWillSave("сборка");
    list->add();
    EXPECT_EQ(log.last(), "Такая операция уже заведена!");
    editorWillSave("  Покраска кистью ");
    list->add();
    EXPECT_EQ(types(), QStringList({"Сборка", "КРАСКА порошковая", "Сварка", "Покраска кистью"}));
    // Renaming a type to its own name in another case is accepted; to another's name, refused.
    log.clear();
    dm_->Vid_oper.locate("id", 1);
    editorWillSave("СБОРКА");
    list->changeOrPick();
    EXPECT_TRUE(log.empty());
    dm_->Vid_oper.locate("id", 1);
    editorWillSave("сварка");
    list->changeOrPick();
    EXPECT_EQ(log.last(), "Такая операция уже заведена!");
    // The refused rename leaves type 1 with the "СБОРКА" of the accepted rename before it.
    EXPECT_EQ(types().at(0), "СБОРКА");
    editorWillSave("");
    list->add();
    EXPECT_EQ(log.last(), "Все поля должны быть заполнены!");
}

// For each reserved id, neither change nor delete does anything. In the chooser, Button2 leaves
// the list open while a reserved row is current, and Button4 then leaves without a choice, so pick
// returns nothing.
TEST_F(TypesTest, ReservedTypesRefuseChangePickAndDelete) {
    MessageLog log;
    for (int reservedId : {7777, 7778}) {
        ASSERT_TRUE(dm_->Vid_oper.locate("id", reservedId));
        list->changeOrPick();
        list->remove();
        whenModal([this, reservedId](QWidget*) {
            dm_->Vid_oper.locate("id", reservedId);
            list->Button2->click();
            EXPECT_TRUE(list->isVisible());
            list->Button4->click();
        });
        EXPECT_FALSE(list->pick().has_value());
        dm_->Vid_oper.open();
    }
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(scalar("select count(*) from accounts_dep.vid_oper where id in (7777, 7778)").toInt(),
              2);
}

TEST_F(TypesTest, ChooserSearchesAndHandsBackTheType) {
    whenModal([this](QWidget*) {
        EXPECT_TRUE(list->Edit1->isVisible());
        typeText(list->Edit1, "кра");
        EXPECT_EQ(dm_->Vid_oper.recordCount(), 1);
        list->Button2->click();
    });
    const auto choice = list->pick();
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->id, 2);
    EXPECT_EQ(choice->name, "КРАСКА порошковая");
    EXPECT_FALSE(list->Edit1->isVisible());
}

// Type 3 is used by operation 1000, so it is refused before the question. The queued No, then Yes,
// keep type 1 on the first remove and delete it on the second.
TEST_F(TypesTest, DeletionAsksAndRefusesATypeInUse) {
    MessageLog log;
    exec("insert into accounts_dep.oper(id, vid, naimen, i_id) values (1000, 3, 0, 7777)");
    dm_->Vid_oper.locate("id", 3);
    list->remove();
    ASSERT_EQ(log.boxes().size(), 1u); // refused before the question
    EXPECT_EQ(log.last(), "Вид операции используется в расценках, удалить нельзя.");
    log.clear();
    log.answer({Answer::No, Answer::Yes});
    dm_->Vid_oper.locate("id", 1);
    list->remove();
    EXPECT_EQ(types().size(), 3);
    dm_->Vid_oper.locate("id", 1);
    list->remove();
    EXPECT_EQ(types(), QStringList({"КРАСКА порошковая", "Сварка"}));
    // After log.clear, the first recorded box is the question.
    EXPECT_EQ(log.boxes().at(0).text, "Удалить вид операции?");
}

namespace {

// The lists that keep the reserved rows of household works and average piecework.
class ReservedRowsTest : public DbTest {
protected:
    // Builds all three lists with their editors. The operations list also needs the norms editor
    // and writer, so these are created before it.
    void SetUp() override {
        DbTest::SetUp();
        seedCatalog();
        productEditor = std::make_unique<TForm7>(*dm_);
        products = std::make_unique<TForm3>(*dm_, *productEditor);
        norms = std::make_unique<TForm22>(*dm_);
        operationEditor = std::make_unique<TForm10>(*dm_);
        operations = std::make_unique<TForm4>(*dm_, *operationEditor, *norms, writer);
        typeEditor = std::make_unique<TForm9>(*dm_);
        types = std::make_unique<TForm8>(*dm_, *typeEditor);
    }
    // Reverse order of construction, so each list is released before the editors it was given.
    void TearDown() override {
        types.reset();
        typeEditor.reset();
        operations.reset();
        operationEditor.reset();
        norms.reset();
        products.reset();
        productEditor.reset();
        DbTest::TearDown();
    }
    SpreadsheetWriter writer;
    std::unique_ptr<TForm7> productEditor;
    std::unique_ptr<TForm3> products;
    std::unique_ptr<TForm22> norms;
    std::unique_ptr<TForm10> operationEditor;
    std::unique_ptr<TForm4> operations;
    std::unique_ptr<TForm9> typeEditor;
    std::unique_ptr<TForm8> types;
};

} // namespace

// For each list, opened both as the catalog and as a picker, Change and Delete must be enabled on
// the ordinary row and disabled on either reserved row.
TEST_F(ReservedRowsTest, ChangeAndDeleteAreDisabledWhileAReservedRowIsCurrent) {
    struct Case {
        const char* list;
        CatalogListScreen* screen;
        DataSet& rows;
        QPushButton* change;
        QPushButton* remove;
        int ordinaryId;
        std::function<void()> showCatalog;
        std::function<void()> pick;
    };
    const Case cases[] = {
        {"products", products.get(), dm_->Izdel, products->Button2, products->Button3, 100,
         [this] { products->showCatalog(); }, [this] { products->pick(); }},
        {"operations", operations.get(), dm_->Oper, operations->Button2, operations->Button3, 1000,
         [this] { operations->showCatalog(); }, [this] { operations->pick(); }},
        {"types", types.get(), dm_->Vid_oper, types->Button2, types->Button3, 10,
         [this] { types->showCatalog(); }, [this] { types->pick(); }},
    };
    for (const Case& c : cases) {
        for (const auto& [how, open] :
             {std::pair{"catalog", c.showCatalog}, std::pair{"picker", c.pick}}) {
            SCOPED_TRACE(std::string(c.list) + " as " + how);
            whenModal([&c](QWidget* w) {
                EXPECT_EQ(w, c.screen);
                // The buttons follow the current row both ways, from one reserved row to the
                // other through an ordinary one.
                for (const int id : {reserved::HouseholdWorks, c.ordinaryId,
                                     reserved::AveragePiecework, c.ordinaryId}) {
                    ASSERT_TRUE(c.rows.locate("id", id)) << id;
                    const bool ordinary = id == c.ordinaryId;
                    EXPECT_EQ(c.change->isEnabled(), ordinary) << id;
                    EXPECT_EQ(c.remove->isEnabled(), ordinary) << id;
                }
                // Closes the modal screen so open() returns before the next pairing.
                c.screen->reject();
            });
            open();
        }
    }
}
