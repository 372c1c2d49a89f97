/*
 * Checks the text formatting helpers. Amounts are grouped with no-break spaces and use a decimal
 * comma; an English variant uses comma groups and a decimal point; quantities use a plain point
 * and no grouping. The cases also cover thousands grouping across the whole qint64 range, the
 * money entry field that rewrites each edit to grouped whole units, and the conversion of stored
 * ISO timestamps to local date-time text. Each test walks a table of inputs and expected outputs
 * and prints the input on failure.
 */
#include "core/format/date_text.h"
#include "core/format/money_input.h"
#include "core/format/number_text.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <limits>

namespace savdix {
namespace {

// Test tables write the no-break space as "_" for readability.
QString nb(const char* text) { return QString::fromUtf8(text).replace(QLatin1Char('_'), noBreakSpace); }

// One row of a number table: the input value and the expected text, with "_" standing for the
// no-break space.
struct NumberCase {
    double value;
    const char* expected;
};

// Values are rounded to three decimals and trailing zeros are dropped, so 1.23456 gives 1,235 and
// 0.1+0.2 gives 0,3. A negative that rounds to zero prints with no sign, and 999999.9996 rounds up
// into a new group.
TEST(FormatAmount, GroupsWithNoBreakSpacesAndUpToThreeDecimals) {
    const NumberCase cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1234, "1_234"},
        {1234567.5, "1_234_567,5"},
        {12500.75, "12_500,75"},
        {0.1 + 0.2, "0,3"},
        {1.23456, "1,235"},
        {-1234.5, "-1_234,5"},
        {-0.0001, "0"},
        {999999.9996, "1_000_000"},
        {1e15, "1_000_000_000_000_000"},
    };
    for (const NumberCase& c : cases) {
        EXPECT_EQ(formatAmount(c.value), nb(c.expected)) << c.value;
    }
}

// Halves round away from zero on both sides, so 2.5 gives 3 and -2.5 gives -3. -0.4 gives 0 with
// no minus sign.
TEST(FormatWholeAmount, RoundsHalvesAwayFromZero) {
    const NumberCase cases[] = {
        {1234567.5, "1_234_568"}, {2.5, "3"},     {-2.5, "-3"},   {0.4, "0"},
        {-0.4, "0"},              {999.5, "1_000"}, {0, "0"},     {12000, "12_000"},
        {-1500.49, "-1_500"},
    };
    for (const NumberCase& c : cases) {
        EXPECT_EQ(formatWholeAmount(c.value), nb(c.expected)) << c.value;
    }
}

// Uses the same three-decimal rounding as formatAmount but with ASCII comma groups and a point, so
// 12.3456 gives 12.346.
TEST(FormatAmountEn, UsesCommaGroupsAndADecimalPoint) {
    const NumberCase cases[] = {
        {1234.5, "1,234.5"}, {1234567.125, "1,234,567.125"}, {0, "0"}, {-50000, "-50,000"},
        {0.0004, "0"},       {100, "100"},                   {12.3456, "12.346"},
    };
    for (const NumberCase& c : cases) {
        EXPECT_EQ(formatAmountEn(c.value), QString::fromUtf8(c.expected)) << c.value;
    }
}

// Both quantity formatters must agree on every row. They show up to three decimals with a point
// and no grouping, so 1000 stays 1000, and near-whole values such as 0.9996 collapse to 1.
TEST(FormatQuantity, ScreenAndReceiptWriteQuantitiesAlike) {
    const NumberCase cases[] = {
        {3.0, "3"},      {-2.0, "-2"},   {0.5, "0.5"},     {1.25, "1.25"},  {0.1234, "0.123"},
        {0.105, "0.105"}, {2, "2"},      {1.5, "1.5"},     {0.25, "0.25"},  {1000, "1000"},
        {2.0004, "2"},   {0.9996, "1"},  {1234.5, "1234.5"}, {10, "10"},   {-0.0001, "0"},
    };
    for (const NumberCase& c : cases) {
        EXPECT_EQ(formatQuantity(c.value), QString::fromUtf8(c.expected)) << c.value;
        EXPECT_EQ(formatReceiptQuantity(c.value), QString::fromUtf8(c.expected)) << c.value;
    }
}

// The qint64 extremes include the minimum, whose absolute value does not fit in qint64, so
// grouping must handle it without negating.
TEST(GroupThousands, CoversTheWholeRange) {
    struct Case {
        qint64 value;
        const char* expected;
    };
    const Case cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1_000"},
        {-1000, "-1_000"},
        {std::numeric_limits<qint64>::max(), "9_223_372_036_854_775_807"},
        {std::numeric_limits<qint64>::min(), "-9_223_372_036_854_775_808"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(groupThousands(c.value), nb(c.expected)) << c.value;
    }
}

// Each case is the field text after a keystroke or paste. formatMoneyEdit keeps only ASCII digits,
// strips leading zeros but keeps a lone 0, and regroups. For example, "1_2345" becomes 12_345, and
// "12 500,75" becomes 1_250_075 because the space and comma are dropped.
TEST(MoneyInput, RewritesEveryEditToGroupedWholeSom) {
    struct Case {
        const char* edited;  // the field's text as the edit would leave it
        const char* shown;
    };
    const Case cases[] = {
        // Typing 1..7 in turn, each time after the formatted text.
        {"1", "1"},
        {"12", "12"},
        {"123", "123"},
        {"1234", "1_234"},
        {"1_2345", "12_345"},
        {"12_3456", "123_456"},
        {"123_4567", "1_234_567"},
        // Pasting an amount with a decimal comma keeps only its digits.
        {"12 500,75", "1_250_075"},
        // Deleting the 4 in the middle of 1 234 567.
        {"1_23_567", "123_567"},
        // Deleting the last digit.
        {"", ""},
        // Leading zeros go.
        {"0", "0"},
        {"00", "0"},
        {"007", "7"},
        {"-500", "500"},
        {"abc", ""},
        {"12.5", "125"},
        {"00000000000000000000001", "1"},
        {"9223372036854775807", "9_223_372_036_854_775_807"},
        // Digits of other scripts are not ASCII digits.
        {"١٢٣", ""},
        {"１２", ""},
    };
    for (const Case& c : cases) {
        // nb also turns "_" into no-break spaces in the edited text, so the input looks the way
        // the field displayed it.
        const auto edit = formatMoneyEdit(nb(c.edited));
        ASSERT_TRUE(edit.has_value()) << c.edited;
        EXPECT_EQ(edit->text, nb(c.shown)) << c.edited;
        // Whatever was edited, the caret is placed after the last character of the new text.
        EXPECT_EQ(edit->caret, edit->text.size()) << c.edited;
    }
}

// Digits above the qint64 maximum give std::nullopt, not a clamped or wrapped value.
TEST(MoneyInput, RefusesDigitsBeyondSixtyFourBits) {
    EXPECT_FALSE(formatMoneyEdit(QStringLiteral("9223372036854775808")).has_value());
    EXPECT_FALSE(formatMoneyEdit(nb("99_999_999_999_999_999_999")).has_value());
}

// moneyFieldValue reads digits the same way, but returns 0 where the digits overflow qint64.
TEST(MoneyInput, FieldValueReadsTheDigits) {
    EXPECT_EQ(moneyFieldValue(nb("1_234_567")), 1234567);
    EXPECT_EQ(moneyFieldValue(QString()), 0);
    EXPECT_EQ(moneyFieldValue(QStringLiteral("12 500,75")), 1250075);
    EXPECT_EQ(moneyFieldValue(QStringLiteral("99999999999999999999")), 0);
}

// Times in UTC or with an explicit offset are shifted into the given fixed UTC+5 zone, so 09:07Z
// shows 14:07. Text with no zone is taken as already local. Seconds and fractions are dropped, and
// surrounding spaces and a space separator are accepted. An evening UTC moment on the last day of
// a year rolls into the next day and year. Unparsable or out-of-range text gives an empty string.
TEST(FormatLocalDateTime, ConvertsStoredMomentsToLocalTime) {
    const QTimeZone tashkent(5 * 3600);
    struct Case {
        const char* iso;
        const char* expected;
    };
    const Case cases[] = {
        {"2025-03-05T09:07:00.000Z", "05.03.2025 14:07"},
        {"2025-03-05T09:07:00Z", "05.03.2025 14:07"},
        {"2025-03-05T09:07:59.999Z", "05.03.2025 14:07"},
        {"2025-03-05T09:07:00.123456Z", "05.03.2025 14:07"},
        {"2025-03-05T12:07:00+03:00", "05.03.2025 14:07"},
        {"2025-03-05T14:07:00.000", "05.03.2025 14:07"},  // no zone: already local
        {"2025-03-05 09:07:00Z", "05.03.2025 14:07"},
        {"2025-12-31T20:30:00.000Z", "01.01.2026 01:30"},
        {" 2025-03-05T09:07:00Z ", "05.03.2025 14:07"},
        {"", ""},
        {"yesterday", ""},
        {"2025-13-40T00:00:00Z", ""},
        {"2025-03-05T25:00:00Z", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatLocalDateTime(QString::fromUtf8(c.iso), tashkent), QString::fromUtf8(c.expected))
            << c.iso;
    }
    // The wide variant differs only in putting two spaces between the date and the time.
    EXPECT_EQ(formatLocalDateTimeWide(QStringLiteral("2025-03-05T09:07:00.000Z"), tashkent),
              QStringLiteral("05.03.2025  14:07"));
}

}  // namespace
}  // namespace savdix
