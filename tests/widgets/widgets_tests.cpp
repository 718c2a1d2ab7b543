#include "widgets/controls.h"
#include "widgets/data_grid.h"
#include "widgets/grouping_grid.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QStandardItemModel>

#include <gtest/gtest.h>

using namespace sdelka;

namespace {

// What a grid shows for a value of each kind, in the Russian and the C locale. Numbers come from
// the server as exact text; the Russian group separator is a no-break space.
TEST(ShownText, MoneyPricesAndDatesInTheUsersFormat) {
    struct Case {
        QVariant value;
        Shown shown;
        const char* russian;
        const char* c;
    };
    const QString nbsp(QChar(0x00A0));
    const Case cases[] = {
        {QString("1234.5"), Shown::Money, "1 234,50", "1234.50"},
        {QString("-0.005"), Shown::Money, "-0,01", "-0.01"}, // half away from zero
        {QString("18.125"), Shown::Money, "18,13", "18.13"},
        {QString("22.015"), Shown::Money, "22,02", "22.02"},
        {QString("0"), Shown::Money, "0,00", "0.00"},
        {QString("2.5"), Shown::Price, "2,50", "2.50"},
        {QString("0.1667"), Shown::Price, "0,1667", "0.1667"},
        {QString("1234.567"), Shown::Price, "1 234,567", "1234.567"},
        {QDateTime(QDate(2026, 3, 2), QTime(14, 5)), Shown::Date, "02.03.2026", "2 Mar 2026"},
        {QVariant(), Shown::Money, "", ""},
    };
    for (const bool russian : {true, false}) {
        QLocale::setDefault(russian ? QLocale(QLocale::Russian, QLocale::Russia) : QLocale::c());
        for (const Case& c : cases) {
            QString expected = QString::fromUtf8(russian ? c.russian : c.c);
            expected.replace(QLatin1Char(' '), nbsp);
            if (!russian)
                expected.replace(nbsp, QLatin1String(" "));
            EXPECT_EQ(shownText(c.value, c.shown), expected)
                << c.value.toString().toStdString() << (russian ? " ru" : " C");
        }
    }
    QLocale::setDefault(QLocale::c());
}

// A box that only shows a value does not look like one to type in.
TEST(ReadOnlyEdit, LooksLikeTheWindowNotLikeABox) {
    QLineEdit* shown = readOnlyEdit("Edit9");
    QLineEdit typed;
    EXPECT_TRUE(shown->isReadOnly());
    EXPECT_EQ(shown->palette().color(QPalette::Base), shown->palette().color(QPalette::Window));
    EXPECT_NE(typed.palette().color(QPalette::Base), shown->palette().color(QPalette::Base));
    delete shown;
}

} // namespace

namespace {

// Rows of two groups and a lone one, as any table model holds them: key, caption, name, money.
std::unique_ptr<QStandardItemModel> groupedRows() {
    auto model = std::make_unique<QStandardItemModel>(0, 4);
    const std::tuple<int, const char*, const char*, const char*> rows[] = {
        {50, " Мебель ", "Иванов", "100.10"}, {50, "Мебель", "Петров", "0.20"},
        {51, "Окна", "Сидоров", "-5.05"},     {52, "Двери", "Козлов", "7"},
        {52, "Двери", "Орлов", "3.5"},
    };
    for (const auto& [key, caption, name, money] : rows) {
        QList<QStandardItem*> items;
        for (const QVariant& v : {QVariant(key), QVariant(QString::fromUtf8(caption)),
                                  QVariant(QString::fromUtf8(name)), QVariant(QString(money))}) {
            auto* item = new QStandardItem;
            item->setData(v, Qt::EditRole);
            items << item;
        }
        model->appendRow(items);
    }
    return model;
}

// The grouping proxy over a plain table model: its lines, their kinds and totals, checked by
// Qt's model tester while the source changes.
TEST(GroupingModel, CaptionsDetailsFootersAndTheGrandTotalOverAnyModel) {
    const auto source = groupedRows();
    GroupingModel proxy;
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    proxy.setSourceModel(source.get());
    proxy.setGrouping({0, 1, 2, {3}});
    const auto lines = [&proxy] {
        QStringList out;
        for (int r = 0; r < proxy.rowCount(); ++r) {
            static const char* kinds[] = {"caption", "detail", "footer", "total"};
            QString line = QString::fromLatin1(kinds[int(proxy.lineKind(r))]) + " " +
                           proxy.index(r, 2).data().toString();
            if (proxy.lineKind(r) >= GroupLine::Footer)
                line += " " + proxy.total(r, 3).toDatabase();
            out << line;
        }
        return out;
    };
    EXPECT_EQ(lines(), (QStringList{"caption Мебель", "detail Иванов", "detail Петров",
                                    "footer ИТОГО: 100.30", "caption Окна", "detail Сидоров",
                                    "footer ИТОГО: -5.05", "caption Двери", "detail Козлов",
                                    "detail Орлов", "footer ИТОГО: 10.50", "total ВСЕГО: 105.75"}));
    // Lines map to their rows and back; the added lines to none, and they cannot be selected.
    EXPECT_EQ(proxy.sourceRow(2), 1);
    EXPECT_EQ(proxy.lineOf(3), 8);
    EXPECT_EQ(proxy.sourceRow(0), -1);
    EXPECT_FALSE(proxy.flags(proxy.index(3, 0)) & Qt::ItemIsSelectable);
    EXPECT_EQ(proxy.index(1, 3).data(Qt::EditRole).toString(), "100.10");

    // The source changes: the groups follow.
    source->removeRows(0, 2);
    EXPECT_EQ(lines().size(), 8);
    source->clear();
    EXPECT_EQ(lines(), QStringList{"total  0.00"});
}

// The grouping grid over rows held in memory: a caption line spans the row from the label
// column on, the key the columns do not show is there hidden, and a footer is bold.
TEST(GroupingGrid, CaptionsSpanTheRowAndTheKeyStaysHidden) {
    DataSet rows("rows", {"id_nom", "s_nom", "fio", "f_price"},
                 {{50, "Мебель", "Иванов", "1.50"}, {51, "Окна", "Петров", "2.25"}}, {"f_price"});
    GroupingGrid grid;
    grid.setGrouping({"id_nom", "s_nom", "fio", {"f_price"}});
    grid.setColumns({{"Фамилия", "fio", 100}, moneyColumn("Сумма", "f_price", 80)});
    grid.setDataSet(&rows);
    GroupingModel* model = grid.groupingModel();
    ASSERT_EQ(model->rowCount(), 7);
    ASSERT_EQ(model->columnCount(), 4); // the key and caption added hidden
    EXPECT_TRUE(grid.isColumnHidden(2));
    EXPECT_TRUE(grid.isColumnHidden(3));
    EXPECT_EQ(grid.columnSpan(0, 0), 4);
    EXPECT_EQ(grid.columnSpan(1, 0), 1);
    EXPECT_EQ(model->index(2, 1).data().toString(), Money::fromUnits(150).toString(QLocale()));
    EXPECT_TRUE(model->index(2, 0).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(model->total(6, 1).toDatabase(), "3.75");
}

} // namespace
