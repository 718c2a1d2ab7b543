/*
 * Checks rules that need no database. They cover how a typed decimal mark is swapped for a
 * separator, which role a code grants and which controls each role disables, and how a build stamp
 * packs a date and time and orders them. They also cover how position prices, household prices and
 * helper rates are computed, and where nested report sections open and close. Each test walks a
 * table of cases and tags every failed expectation with its input, so one run reports every
 * mismatched case rather than stopping at the first.
 */
#include "core/build_stamp.h"
#include "core/decimal.h"
#include "core/roles.h"
#include "core/sections.h"

#include <gtest/gtest.h>

using namespace sdelka;

// normalizeDecimal takes the separator by reference and may rewrite it. The cases expect the first
// mark other than the separator to be replaced: "1.5,2" with "." gives "1.5.2". An empty separator
// acts as "." and is written back only when a mark was replaced, so "12" leaves it empty.
TEST(NormalizeDecimal, ReplacesTheFirstMarkByTheSeparator) {
    struct Case {
        const char* text;
        const char* delimiter;
        const char* expected;
        const char* delimiterAfter;
    };
    const Case cases[] = {
        {"1.5", ",", "1,5", ","},     {"1,5", ".", "1.5", "."},     {"1,2,3", ".", "1.2,3", "."},
        {"12", ",", "12", ","},       {"1,5", "", "1.5", "."},      {"12", "", "12", ""},
        {"1.2.3", ",", "1,2.3", ","}, {"1.5,2", ".", "1.5.2", "."}, {"", ",", "", ","},
    };
    for (const Case& c : cases) {
        QString delimiter = QString::fromUtf8(c.delimiter);
        EXPECT_EQ(normalizeDecimal(QString::fromUtf8(c.text), delimiter),
                  QString::fromUtf8(c.expected))
            << c.text << " with '" << c.delimiter << "'";
        // Checked after the call because the function can change the separator it was given.
        EXPECT_EQ(delimiter, QString::fromUtf8(c.delimiterAfter)) << c.text;
    }
}

// Spaces, tabs and newlines around a code are ignored, but nothing else is. A change of case, an
// inner space or a code cut short gives no role at all.
TEST(Roles, CodesAreTrimmedAndCaseSensitive) {
    const std::pair<const char*, std::optional<Role>> cases[] = {
        {"53617280", Role::FullAccess}, {"8046", Role::FullAccess}, {"  8046 ", Role::FullAccess},
        {"vilbur", Role::Analyst},      {"pondike", Role::Foreman}, {"\tgrufo\n", Role::Warehouse},
        {"VILBUR", std::nullopt},       {"Pondike", std::nullopt},  {"", std::nullopt},
        {"   ", std::nullopt},          {"80 46", std::nullopt},    {"804", std::nullopt},
    };
    for (const auto& [code, role] : cases)
        EXPECT_EQ(roleForCode(QString::fromUtf8(code)), role) << "'" << code << "'";
}

TEST(Roles, EachRoleDisablesItsControls) {
    // Sorting and joining the "screen.control" names makes the comparison independent of the order
    // restrictionsOf returns them in. Full access disables nothing, hence the empty string.
    auto names = [](Role r) {
        QStringList out;
        for (const auto& c : restrictionsOf(r))
            out << c.screen + "." + c.control;
        out.sort();
        return out.join(" ");
    };
    EXPECT_EQ(names(Role::FullAccess), "");
    EXPECT_EQ(names(Role::Analyst),
              "TForm1.Button1 TForm1.Button2 TForm1.Button3 TForm1.Button8 TForm1.CBox1 "
              "TForm1.CrewButton TForm1.DBGrid2 TForm1.DateT TForm1.N11 TForm1.N2 "
              "TForm1.PayStatementItem TForm1.RadioButton1 TForm1.RadioButton2 "
              "TForm1.RadioButton3 TForm1.RadioButton4");
    EXPECT_EQ(names(Role::Foreman),
              "TForm1.Button2 TForm1.Button3 TForm1.N11 TForm1.N2 TForm1.PayStatementItem "
              "TForm18.Button1 TForm18.Button2 TForm18.Button4 TForm18.Button6");
    EXPECT_EQ(names(Role::Warehouse),
              "TForm1.Button1 TForm1.Button2 TForm1.Button3 TForm1.CrewButton TForm1.N11 "
              "TForm1.N2 TForm1.PayStatementItem TForm18.Button1 TForm18.Button2 TForm18.Button4 "
              "TForm18.Button6 TForm18.RadioGroup1");
}

// The date is packed as yyyymmdd and the time as seconds since midnight: 20:38:45 is 20×3600 +
// 38×60 + 45 = 74325.
TEST(BuildStamp, DateAndSecondsOfTheDay) {
    const BuildStamp s =
        BuildStamp::fromDateTime(QDateTime(QDate(2024, 10, 12), QTime(20, 38, 45)));
    EXPECT_EQ(s.date, 20241012);
    EXPECT_EQ(s.time, 74325);
    // Stamps compare by date first, so the last second of one day sorts before the first second of
    // the next.
    EXPECT_LT((BuildStamp{20241012, 74325}), (BuildStamp{20241012, 74326}));
    EXPECT_LT((BuildStamp{20241011, 86399}), (BuildStamp{20241012, 0}));
    EXPECT_EQ((BuildStamp{20241012, 5}), (BuildStamp{20241012, 5}));
}

#include "core/position_rules.h"

TEST(PositionRules, PriceAndHelperRate) {
    struct PriceCase {
        const char* base;
        bool dayOff;
        int shift;
        const char* expected;
    };
    // Shifts 1 and 2 keep the base, 3 multiplies it by 1.2, 4 by 1.5, and any other number, such
    // as 7, keeps it. A day off doubles on top: 7 in shift 4 on a day off is 7×2×1.5 = 21. Four
    // decimals are kept, halves going away from zero, so 0.3333×1.5 = 0.49995 gives 0.5000.
    const PriceCase prices[] = {
        {"10", false, 1, "10.0000"},    {"10", false, 2, "10.0000"},
        {"10", false, 3, "12.0000"},    {"10", false, 4, "15.0000"},
        {"10", true, 1, "20.0000"},     {"10", true, 3, "24.0000"},
        {"10", true, 4, "30.0000"},     {"10", false, 7, "10.0000"},
        {"0.1667", false, 3, "0.2000"}, {"0.1111", true, 3, "0.2666"},
        {"0.3333", false, 4, "0.5000"}, {"7", true, 4, "21.0000"},
    };
    for (const PriceCase& c : prices)
        EXPECT_EQ(positionPrice(*Price::parse(QString(c.base)), c.dayOff, c.shift).toDatabase(),
                  c.expected)
            << c.base << " " << c.dayOff << " " << c.shift;

    struct HourlyCase {
        const char* base;
        bool dayOff, night;
        const char* expected;
    };
    // A day off doubles and night work multiplies by 1.2, so both together give ×2.4 (100 → 240).
    // The result keeps two decimals: 0.0125×1.2 = 0.015 rounds up to 0.02.
    const HourlyCase hourly[] = {
        {"100", true, true, "240.00"},    {"105", false, true, "126.00"},
        {"107", false, true, "128.40"},   {"107", true, false, "214.00"},
        {"120", false, false, "120.00"},  {"0.0125", false, true, "0.02"},
        {"0.0375", false, false, "0.04"}, {"0.0125", false, false, "0.01"},
    };
    for (const HourlyCase& c : hourly)
        EXPECT_EQ(householdPrice(*Price::parse(QString(c.base)), c.dayOff, c.night).toDatabase(),
                  c.expected)
            << c.base << " " << c.dayOff << " " << c.night;

    struct RateCase {
        const char* price;
        const char* pieces;
        int rejects, hours;
        const char* expected;
    };
    // The cases fit (pieces − rejects) × price × 0.7 / hours at two decimals: 5 × 8 = 40, 40 × 0.7
    // = 28, 28 / 8 = 3.50. Zero hours yields 0.00 rather than a division error. The last case
    // checks that a nine-digit result stays exact.
    const RateCase rates[] = {
        {"5", "10", 2, 8, "3.50"},     {"5", "10", 2, 0, "0.00"},
        {"0.1667", "3", 0, 1, "0.35"}, {"1.25", "2.5", 0, 3, "0.73"},
        {"0.0125", "1", 0, 1, "0.01"}, {"9999.9999", "99999", 1, 1, "699985993.00"},
    };
    for (const RateCase& c : rates)
        EXPECT_EQ(helperRate(*Price::parse(QString(c.price)), *Quantity::parse(QString(c.pieces)),
                             c.rejects, c.hours)
                      .toDatabase(),
                  c.expected)
            << c.price << " " << c.pieces;
    // operationDescription trims its two texts, joins them with "; " and appends a third part
    // picked by the number: 0 and 1 give different endings.
    EXPECT_TRUE(isPaintingOperation("Стол; краска порошковая; Заготовки"));
    EXPECT_FALSE(isPaintingOperation("Стол; Сборка; Готовая продукция"));
    EXPECT_EQ(operationDescription(" Стол ", "Сборка ", 0), "Стол; Сборка; Готовая продукция");
    EXPECT_EQ(operationDescription("Стол", "Сборка", 1), "Стол; Сборка; Заготовки");
}

// Rows ordered by two keys (a worker, then a group): where sections open and close, as a table
// of rows written "worker/group".
TEST(SectionBreaks, OpenAndCloseWhereTheirKeysChange) {
    struct Case {
        const char* what;
        std::vector<const char*> rows;
        std::vector<std::pair<int, int>> breaks; // opens, closes per row
    };
    // Each pair gives the outermost level that opens at the row and the outermost that closes
    // after it; 3, one past the two levels, means none. A change at level 1 opens level 2 as well,
    // so "a/x" then "b/x" breaks both levels though the group names match.
    const Case cases[] = {
        {"no rows", {}, {}},
        {"one row opens and closes every level", {"a/x"}, {{1, 1}}},
        {"one worker, one group", {"a/x", "a/x", "a/x"}, {{1, 3}, {3, 3}, {3, 1}}},
        {"a new group of the same worker", {"a/x", "a/y"}, {{1, 2}, {2, 1}}},
        {"a new worker with the same group name", {"a/x", "b/x"}, {{1, 1}, {1, 1}}},
        {"mixed", {"a/x", "a/x", "a/y", "b/y", "b/z"}, {{1, 3}, {3, 2}, {2, 1}, {1, 2}, {2, 1}}},
    };
    for (const Case& c : cases) {
        // The callback says whether a row differs from the row before at one level, level 1 being
        // the text before "/", so row 0 is never compared.
        const auto breaks = sectionBreaks(int(c.rows.size()), 2, [&](int row, int level) {
            return QString(c.rows[row]).section('/', level - 1, level - 1) !=
                   QString(c.rows[row - 1]).section('/', level - 1, level - 1);
        });
        std::vector<std::pair<int, int>> found;
        for (const SectionBreak& b : breaks)
            found.push_back({b.opens, b.closes});
        EXPECT_EQ(found, c.breaks) << c.what;
    }
    // The sections of each level of the mixed rows.
    const std::vector<SectionBreak> mixed = {{1, 3}, {3, 2}, {2, 1}, {1, 2}, {2, 1}};
    // sectionsOf turns the breaks into inclusive first/last row ranges for one level: workers a
    // and b hold rows 0–2 and 3–4.
    EXPECT_EQ(sectionsOf(mixed, 1), (std::vector<RowRange>{{0, 2}, {3, 4}}));
    EXPECT_EQ(sectionsOf(mixed, 2), (std::vector<RowRange>{{0, 1}, {2, 2}, {3, 3}, {4, 4}}));
    EXPECT_EQ(sectionsOf({}, 1), std::vector<RowRange>{});
}
