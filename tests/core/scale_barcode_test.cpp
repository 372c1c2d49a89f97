/*
 * Checks which scanned strings parseScaleBarcode accepts as weighed-item labels. A label is
 * accepted only as exactly twelve ASCII digits starting with 21 once surrounding whitespace is
 * trimmed. It is read as a four-digit PLU and a five-digit gram weight, and the final digit is
 * ignored. For example, 210042012507 gives PLU 0042 and 01250 g, which is 1.25 kg.
 */
#include "core/catalog/scale_barcode.h"

#include <gtest/gtest.h>

#include <optional>

namespace savdix {
namespace {

struct ScaleCase {
    const char* label;
    QString input;
    std::optional<ScaleScan> expected;
};

// Builds the expected label result with only the PLU and the weight set; the other two fields stay
// zero and false.
ScaleScan scan(const char* plu, double weight) {
    return ScaleScan{QString::fromLatin1(plu), weight, 0, false};
}

class ScaleBarcodeTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleBarcodeTest, ParsesOnlyTwelveDigitCodesWithTheScalePrefix) {
    const auto& c = GetParam();
    // Comparing optionals means a rejected case passes only when the parser returns nullopt, and
    // an accepted one only when every field matches.
    EXPECT_EQ(parseScaleBarcode(c.input), c.expected) << c.label;
}

// The labels contain blanks, which test names may not, so cases are named by index and the label
// is printed on failure instead.
INSTANTIATE_TEST_SUITE_P(
    Codes, ScaleBarcodeTest,
    ::testing::Values(
        ScaleCase{"PLU keeps its zeros, grams become kilograms", "210042012507", scan("0042", 1.25)},
        ScaleCase{"the last digit is not read", "210042012500", scan("0042", 1.25)},
        ScaleCase{"blanks around", "  210042012507  ", scan("0042", 1.25)},
        ScaleCase{"line break and tab around", "\t210042012507\r\n", scan("0042", 1.25)},
        ScaleCase{"weight zero", "210042000000", scan("0042", 0)},
        ScaleCase{"largest weight", "219999999999", scan("9999", 99.999)},
        ScaleCase{"thirteen digits (an EAN-13)", "2100420125070", std::nullopt},
        ScaleCase{"eleven digits", "21004201250", std::nullopt},
        ScaleCase{"prefix 22", "220042012507", std::nullopt},
        ScaleCase{"eleven digits and a letter", "21004201250A", std::nullopt},
        ScaleCase{"a blank inside", "2100420 12507", std::nullopt},
        ScaleCase{"a sign in front", "+21004201250", std::nullopt},
        ScaleCase{"non-ASCII digits", QStringLiteral("21٠٠٤٢٠١٢٥٠٧"), std::nullopt},
        ScaleCase{"empty", "", std::nullopt}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace savdix
