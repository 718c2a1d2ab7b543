/*
 * Pins down the fixed-point types. Money keeps two decimals, Price four and Quantity six, each as
 * a qint64 count of its smallest unit: 12 reads as 1200 and a price of 30 as 300000. The tests
 * cover reading what a user types and the server's numeric text, rounding half away from zero
 * wherever decimals are dropped, and multiplication and division that round once. They also cover
 * overflow that throws instead of wrapping, and formatting for the server, for a locale and as a
 * double. Formatted values are read back, so every text form must round-trip.
 */
#include "core/money.h"
#include "support/printers.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

using namespace sdelka;

namespace {

// As money, Max is 92 233 720 368 547 758,07 and Min lies one kopeck further below zero; the parse
// and overflow cases probe these edges.
constexpr qint64 Max = std::numeric_limits<qint64>::max();
constexpr qint64 Min = std::numeric_limits<qint64>::min();

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// Comparing unit counts makes a mismatch print plain numbers, and a failed parse stays nullopt to
// match the rejection cases.
template <int P> std::optional<qint64> unitsOf(const std::optional<Fixed<P>>& value) {
    return value ? std::optional<qint64>(value->units()) : std::nullopt;
}

// .value() throws on text the server parser refuses, so only well-formed literals are passed in.
Quantity qty(const char* text) {
    return Quantity::fromDatabase(u(text)).value();
}

// As the expected strings show, this locale writes a comma for decimals and a no-break space
// between groups.
const QLocale russian(QLocale::Russian, QLocale::Russia);

struct ParseCase {
    const char* text;
    // nullopt means the text must be rejected.
    std::optional<qint64> units;
};

} // namespace

TEST(FixedParse, ReadsWhatAUserTypes) {
    // The user parser takes a comma or a dot, spaces around the number, a leading sign, and a
    // missing whole or fraction part. It also accepts single spaces, no-break spaces or narrow
    // no-break spaces between groups. Extra decimals round once from the whole tail: 2,665 and
    // 2,66500001 both give 267, 2,6649999 gives 266, and 9,995 carries to 10,00.
    const ParseCase cases[] = {
        {"0", 0},
        {"12", 1200},
        {"1,5", 150},
        {"1.05", 105},
        {"  -0,5 ", -50},
        {"+3", 300},
        {"-0", 0},
        {",5", 50},
        {"5.", 500},
        {"007,10", 710},
        {"\t12\n", 1200},
        {"1 234,50", 123450},
        {"1\u00A0234,5", 123450},
        {"1\u202F000\u202F000", 100000000},
        {"92233720368547758.07", Max},
        {"-92 233 720 368 547 758,08", Min},
        // Extra decimals: a tie goes away from zero, anything below it down.
        {"2,675", 268},
        {"2,665", 267},
        {"2,6650000", 267},
        {"2,66500001", 267},
        {"2,6649999", 266},
        {"-2,675", -268},
        {"-2,665", -267},
        {"0,005", 1},
        {"0,015", 2},
        {"9,995", 1000},
        {"0,00999", 1},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(unitsOf(Money::parse(u(c.text))), c.units) << c.text;
}

TEST(FixedParse, RejectsWhatIsNotOneNumber) {
    // A dot and a comma together are never read as a group mark plus a decimal mark. Exponents and
    // hex are refused. A value that rounds past the limit (…758.075 to …758.08) fails like any
    // other overflow.
    const char* cases[] = {
        // Not a number, or more than one.
        "", " ", "-", "+", ",", ".", "abc", "1,2,3", "1.2.3", "1,2.3", "1.234,5", "1e5", "0x10",
        "--1", "-+1", "1-", "12р", "١٢",
        // Separators only single and between digits of the whole part.
        "- 1", "1  234", "1 234 ,5", "1,5 0", " 1 ,5", "1_000", "1'000",
        // Beyond qint64, also after rounding.
        "92233720368547758.08", "-92233720368547758.09", "92233720368547758.075",
        "123456789012345678901234567890",
        // 2^128 + 5 kopecks: reads as 0,05 if the digits are gathered in 128 bits unchecked.
        "3402823669209384634633746074317682114.61"};
    for (const char* text : cases)
        EXPECT_EQ(Money::parse(u(text)), std::nullopt) << text;
}

TEST(FixedParse, RoundsExtraDecimalsOfAPriceHalfAwayFromZero) {
    // Price keeps four decimals, so the fifth one decides: 0.16665 gives 0.1667 and 0.99995
    // carries to 1.0000.
    const ParseCase cases[] = {
        {"0.16665", 1667},   {"0,16675", 1668}, {"0.166649999", 1666}, {"-0.16665", -1667},
        {"-0.16675", -1668}, {"0.00005", 1},    {"0.00015", 2},        {"0.99995", 10000},
        {"0.1667", 1667},    {"30", 300000},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(unitsOf(Price::parse(u(c.text))), c.units) << c.text;
}

TEST(FixedParse, ReadsOnlyTheServersNumericText) {
    // The server form is strict: a dot only, no plus sign, no spaces or groups. Extra digits still
    // round half away from zero (12.3456785 gives 12.345679). 9223372036854.775808 is one unit
    // past qint64 at six decimals.
    const ParseCase cases[] = {
        {"1234.567800", 1234567800},
        {"-0.5", -500000},
        {"3", 3000000},
        {"0.000000", 0},
        {"0.0000005", 1},
        {"0.0000015", 2},
        {"12.3456785", 12345679},
        {"12.34567849", 12345678},
        {"12.34567851", 12345679},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"1,5", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1 000", std::nullopt},
        {"NaN", std::nullopt},
        {"1.2.3", std::nullopt},
        {"9223372036854.775808", std::nullopt},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(unitsOf(Quantity::fromDatabase(u(c.text))), c.units) << c.text;
}

// One rule everywhere: half away from zero, as PostgreSQL's round() and the printed formats
// "#0.00" and "#0" round, so that a timesheet, a report and a pay statement agree to the kopeck.
TEST(FixedRounding, RoundsHalfAwayFromZero) {
    struct Case {
        const char* value; // at six decimals, as the reports sum
        int places;
        const char* rounded;
    };
    const Case cases[] = {
        {"18.125", 2, "18.13"}, // 290,00 / 16 hours
        {"52.5", 0, "53"},      {"280.5", 0, "281"},      {"2.5", 0, "3"},
        {"-0.125", 2, "-0.13"}, {"0.005", 2, "0.01"},     {"-0.005", 2, "-0.01"},
        {"-2.5", 0, "-3"},      {"18.1249", 2, "18.12"},  {"0.0045", 2, "0.00"},
        {"1.0005", 3, "1.001"}, {"-1.0005", 3, "-1.001"},
    };
    for (const Case& c : cases) {
        // Each value is read at six decimals, the scale the reports sum at.
        const Fixed<6> value = Fixed<6>::fromDatabase(u(c.value)).value();
        // rounded<N> is a template, so the places from the table choose the instantiation through
        // a chain of conditions.
        const QString rounded = c.places == 2   ? value.rounded<2>().toDatabase()
                                : c.places == 3 ? value.rounded<3>().toDatabase()
                                                : value.rounded<0>().toDatabase();
        EXPECT_EQ(rounded, u(c.rounded)) << c.value;
        // Typed with more decimals than kept, the same rule.
        if (c.places == 2) {
            EXPECT_EQ(Money::parse(u(c.value))->toDatabase(), u(c.rounded)) << c.value;
        }
    }
    // The hourly rate of a worker: 290,00 for 16 hours.
    EXPECT_EQ(divide<2>(Money::fromInt(290), Fixed<0>::fromInt(16)).toDatabase(), u("18.13"));

    // Widening from two to four decimals multiplies the units by 100: −150 becomes −15000. Max
    // cannot take the factor, so it throws.
    EXPECT_EQ(Money::fromUnits(-150).rounded<4>().units(), -15000);
    EXPECT_THROW(Money::fromUnits(Max).rounded<4>(), std::overflow_error);
}

TEST(FixedRounding, MultipliesExactlyAndRoundsOnce) {
    struct Case {
        const char* price;
        const char* pieces;
        qint64 money;
    };
    // multiply keeps the exact product and rounds it once: 0.1667 × 3 = 0.5001 gives 0.50, and
    // 0.1325 × −10 = −1.325 gives −1.33.
    const Case cases[] = {
        {"0.1667", "3", 50},
        {"0.1667", "30", 500},
        {"0.2675", "10", 268},
        {"0.2665", "10", 267},
        {"-0.1325", "10", -133},
        {"0.1325", "-10", -133},
        {"0.1335", "-10", -134},
        {"0.1324", "10", 132},
        // 0.024999600 goes down; rounding to four places first would give the tie 0.0250 and
        // then 0.03.
        {"0.0250", "0.999984", 2},
        // The exact product, 10^19 units, is past qint64 before it is rounded.
        {"1000", "1000000", 100000000000},
    };
    for (const Case& c : cases) {
        const Price price = Price::parse(u(c.price)).value();
        EXPECT_EQ(multiply<2>(price, qty(c.pieces)).units(), c.money)
            << c.price << " x " << c.pieces;
    }
    // Max/2 + 1 doubled exceeds Max, so the product throws rather than wrapping around.
    EXPECT_THROW(multiply<2>(Money::fromUnits(Max / 2 + 1), qty("2")), std::overflow_error);
}

TEST(FixedRounding, DividesRoundingOnceHalfAwayFromZero) {
    struct Case {
        const char* sum;
        const char* divisor;
        qint64 money;
    };
    // The exact quotient is rounded once to two places: 0.09 / 1.2 = 0.075 gives 0.08, 3.00 / 8 =
    // 0.375 gives 0.38, and 0.99 / 8 = 0.12375 gives 0.12. A negative divisor makes the result
    // negative.
    const Case cases[] = {
        // Without the regional coefficient.
        {"100.00", "1.2", 8333},
        {"120.00", "1.2", 10000},
        {"0.03", "1.2", 3},
        {"0.09", "1.2", 8},
        {"-0.03", "1.2", -3},
        {"-0.09", "1.2", -8},
        {"0.02", "1.2", 2},
        // Per hour.
        {"100.00", "7.5", 1333},
        {"1.00", "8", 13},
        {"3.00", "8", 38},
        {"1.00", "-8", -13},
        {"0.99", "8", 12},
        {"0.00", "3", 0},
    };
    for (const Case& c : cases) {
        const Money sum = Money::fromDatabase(u(c.sum)).value();
        EXPECT_EQ(divide<2>(sum, qty(c.divisor)).units(), c.money) << c.sum << " / " << c.divisor;
    }
    // The result's decimals follow N, not the operands: 1/6 gives 0.1667 at four places, 7.5/2 =
    // 3.75 gives 4 and 2.5/1 gives 3 at none.
    EXPECT_EQ(divide<4>(Money::fromInt(1), qty("6")).units(), 1667);
    EXPECT_EQ(divide<0>(qty("7.5"), Money::fromInt(2)).units(), 4);
    EXPECT_EQ(divide<0>(qty("2.5"), Money::fromInt(1)).units(), 3);
    // A zero divisor throws domain_error. Max kopecks divided by a millionth would need a million
    // times the units, so it throws overflow_error.
    EXPECT_THROW(divide<2>(Money::fromInt(1), Quantity()), std::domain_error);
    EXPECT_THROW(divide<6>(Money::fromUnits(Max), qty("0.000001")), std::overflow_error);
}

TEST(FixedArithmetic, IsExactAndChecked) {
    // Ten additions of 0,10 give exactly 1,00, with none of the drift that binary fractions would
    // bring.
    Money total;
    for (int i = 0; i < 10; ++i)
        total += Money::fromUnits(10);
    EXPECT_EQ(total, Money::fromInt(1));
    total -= Money::fromUnits(105);
    EXPECT_EQ(total.units(), -5);
    EXPECT_EQ((-total).units(), 5);
    EXPECT_EQ((Money::fromUnits(7) - Money::fromUnits(10)).units(), -3);
    EXPECT_EQ(Money::fromUnits(5).times(-3).units(), -15);
    EXPECT_EQ(Price::fromInt(-2).units(), -20000);

    EXPECT_LT(Money::fromUnits(105), Money::fromUnits(150));
    EXPECT_GT(Money::fromUnits(-50), Money::fromUnits(-51));
    EXPECT_EQ(Money::fromUnits(-50).sign(), -1);
    EXPECT_EQ(Money::fromUnits(1).sign(), 1);
    EXPECT_EQ(Money().sign(), 0);
    EXPECT_TRUE(Money().isZero());
    EXPECT_FALSE(Money::fromUnits(-1).isZero());

    // Each operation checks its range. Adding past Max, subtracting past Min, negating Min,
    // doubling Max and fromInt whose ×100 scaling overflows all throw. Max + Min is −1 because Min
    // is one further from zero than Max.
    const Money max = Money::fromUnits(Max), min = Money::fromUnits(Min);
    const Money one = Money::fromUnits(1);
    EXPECT_THROW(max + one, std::overflow_error);
    EXPECT_THROW(min - one, std::overflow_error);
    EXPECT_THROW(-min, std::overflow_error);
    EXPECT_THROW(Money(min) += -one, std::overflow_error);
    EXPECT_THROW(Money(max) -= -one, std::overflow_error);
    EXPECT_THROW(max.times(2), std::overflow_error);
    EXPECT_THROW(Money::fromInt(Max / 100 + 1), std::overflow_error);
    EXPECT_EQ((max + min).units(), -1);
}

TEST(FixedFormat, WritesMoneyForTheServerAndTheUser) {
    struct Case {
        qint64 units;
        const char* database;
        const char* full;
        const char* shortText;
    };
    // toDatabase writes a dot, two decimals and no groups. toString uses the locale's marks and
    // groups and keeps two decimals. toShortString drops the groups and any trailing zeros, down
    // to "0" for zero.
    const Case cases[] = {
        {123450, "1234.50", "1\u00A0234,50", "1234,5"},
        {-50, "-0.50", "-0,50", "-0,5"},
        {105, "1.05", "1,05", "1,05"},
        {100000000, "1000000.00", "1\u00A0000\u00A0000,00", "1000000"},
        {0, "0.00", "0,00", "0"},
        {7, "0.07", "0,07", "0,07"},
        {99999, "999.99", "999,99", "999,99"},
        {100000, "1000.00", "1\u00A0000,00", "1000"},
        {-12345678, "-123456.78", "-123\u00A0456,78", "-123456,78"},
        {Min, "-92233720368547758.08", "-92\u00A0233\u00A0720\u00A0368\u00A0547\u00A0758,08",
         "-92233720368547758,08"},
    };
    for (const Case& c : cases) {
        const Money value = Money::fromUnits(c.units);
        EXPECT_EQ(value.toDatabase(), u(c.database)) << c.units;
        EXPECT_EQ(value.toString(russian), u(c.full)) << c.units;
        EXPECT_EQ(value.toShortString(russian), u(c.shortText)) << c.units;
        // What the program writes, it reads back.
        EXPECT_EQ(Money::fromDatabase(value.toDatabase()), value) << c.units;
        // Both user forms go back through the user parser, Min with all its groups included.
        EXPECT_EQ(Money::parse(value.toString(russian)), value) << c.units;
        EXPECT_EQ(Money::parse(value.toShortString(russian)), value) << c.units;
    }
}

TEST(FixedFormat, WritesPricesAndQuantities) {
    struct Case {
        qint64 units;
        const char* database;
        const char* shortText;
    };
    // The short form of a price drops trailing zeros ("30", "1,05"). Quantity's server form keeps
    // six decimals, and Fixed<0> has no decimal point at all.
    const Case cases[] = {
        {1667, "0.1667", "0,1667"}, {300000, "30.0000", "30"}, {-15000, "-1.5000", "-1,5"},
        {10500, "1.0500", "1,05"},  {5, "0.0005", "0,0005"},   {0, "0.0000", "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Price::fromUnits(c.units).toDatabase(), u(c.database)) << c.units;
        EXPECT_EQ(Price::fromUnits(c.units).toShortString(russian), u(c.shortText)) << c.units;
    }
    EXPECT_EQ(Quantity().toDatabase(), u("0.000000"));
    EXPECT_EQ(qty("1234.5").toString(russian), u("1\u00A0234,500000"));
    EXPECT_EQ(Fixed<0>::fromInt(-1234).toDatabase(), u("-1234"));
    EXPECT_EQ(Fixed<0>::fromInt(-1234).toString(russian), u("-1\u00A0234"));
}

TEST(FixedFormat, FollowsTheLocalesSeparators) {
    // Group marks follow the locale and its options. They are left out under OmitGroupSeparator,
    // written as commas in the US locale and absent in the C locale. The short form leaves them
    // out even in the US locale.
    const Money value = Money::fromUnits(123456789);
    QLocale withoutGroups = russian;
    withoutGroups.setNumberOptions(QLocale::OmitGroupSeparator);
    EXPECT_EQ(value.toString(withoutGroups), u("1234567,89"));
    EXPECT_EQ(value.toString(QLocale(QLocale::English, QLocale::UnitedStates)), u("1,234,567.89"));
    EXPECT_EQ(value.toString(QLocale::c()), u("1234567.89"));
    EXPECT_EQ(value.toShortString(QLocale(QLocale::English, QLocale::UnitedStates)),
              u("1234567.89"));
}

TEST(FixedFormat, HandsOverTheNearestDouble) {
    // EXPECT_EQ compares doubles exactly, so 10 kopecks must give the very double that the literal
    // 0.1 denotes, not a neighbouring one.
    EXPECT_EQ(Money::fromUnits(123450).toDouble(), 1234.5);
    EXPECT_EQ(Money::fromUnits(-50).toDouble(), -0.5);
    EXPECT_EQ(Price::fromUnits(1667).toDouble(), 0.1667);
    EXPECT_EQ(Money::fromUnits(10).toDouble(), 0.1);
}
