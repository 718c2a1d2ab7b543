#include "widgets/controls.h"
#include "widgets/data_grid.h"

#include <QLineEdit>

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
