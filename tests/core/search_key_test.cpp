/*
 * Checks searchKey, which folds product text into one comparison key. Letters are lower-cased,
 * including those beyond ASCII, and Russian and Uzbek Cyrillic is spelled in Latin letters. The
 * apostrophe-like marks used in oʻ and gʻ and the Russian soft and hard signs are dropped. Digits,
 * punctuation and blanks are kept, and bytes that are not valid UTF-8 pass through unchanged, with
 * the letters around them still folded.
 */
#include "core/catalog/search_key.h"

#include <gtest/gtest.h>

#include <string>

namespace savdix {
namespace {

struct KeyCase {
    const char* label;
    const char* text;
    const char* key;
};

class SearchKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SearchKeyTest, FoldsAsTheTillCompares) {
    EXPECT_EQ(searchKey(GetParam().text), std::string(GetParam().key));
}

// Each label is a valid test name, so cases are named after it. Traced: "Щётка" becomes "shyotka",
// since Щ gives sh and ё gives yo. "Сыр" becomes "sir", since ы gives i.
INSTANTIATE_TEST_SUITE_P(
    Folding, SearchKeyTest,
    ::testing::Values(
        KeyCase{"latin_case", "SUT Lazzat", "sut lazzat"},
        KeyCase{"latin_beyond_ascii", "ÇAY Ñandú", "çay ñandú"},
        KeyCase{"russian_case", "МОЛОКО", "moloko"},
        KeyCase{"russian_lower", "молоко", "moloko"},
        KeyCase{"digits_and_signs_kept", "Sut 2,5% 1_l", "sut 2,5% 1_l"},
        KeyCase{"blanks_kept", "  a  b ", "  a  b "},
        // The apostrophe-like letters, each way a shop writes oʻ and gʻ.
        KeyCase{"modifier_turned_comma", "Goʻsht", "gosht"},
        KeyCase{"modifier_apostrophe", "Goʼsht", "gosht"},
        KeyCase{"ascii_apostrophe", "Go'sht", "gosht"},
        KeyCase{"left_quote", "Go‘sht", "gosht"},
        KeyCase{"right_quote", "Go’sht", "gosht"},
        KeyCase{"grave", "Go`sht", "gosht"},
        KeyCase{"no_apostrophe", "Gosht", "gosht"},
        KeyCase{"only_apostrophes", "ʻ'`", ""},
        // Uzbek Cyrillic letters and the Russian ones written with two Latin letters.
        KeyCase{"uzbek_o", "Ўрик", "orik"},
        KeyCase{"uzbek_q", "Қатиқ", "qatiq"},
        KeyCase{"uzbek_g", "Ғалла", "galla"},
        KeyCase{"uzbek_h", "Ҳолва", "holva"},
        KeyCase{"sh", "Шакар", "shakar"},
        KeyCase{"ch", "Чой", "choy"},
        KeyCase{"yo", "Ёғ", "yog"},
        KeyCase{"yu", "Ювиш", "yuvish"},
        KeyCase{"ya", "Яйца", "yaytsa"},
        KeyCase{"ts", "Цемент", "tsement"},
        KeyCase{"x", "Хлеб", "xleb"},
        KeyCase{"y_short", "Йогурт", "yogurt"},
        KeyCase{"signs_dropped", "Шампунь Объём", "shampun obyom"},
        KeyCase{"shch", "Щётка", "shyotka"},
        KeyCase{"yery", "Сыр", "sir"},
        KeyCase{"e_reversed", "Эконом", "ekonom"},
        KeyCase{"both_scripts_one_key", "Гўшт", "gosht"},
        KeyCase{"mixed_scripts", "Non Нон", "non non"},
        // Bytes that are not UTF-8 stay as they are rather than being lost.
        KeyCase{"invalid_utf8", "a\xff" "B", "a\xff" "b"},
        KeyCase{"truncated_sequence", "x\xd0", "x\xd0"}),
    [](const auto& info) { return std::string(info.param.label); });

// In every row each spelling must fold to the same key as the first. Latin with any apostrophe or
// none, any letter case and Uzbek Cyrillic all meet in one key; the first entry is also compared
// with itself.
TEST(SearchKeyPairs, EveryWayOfWritingAProductGivesOneKey) {
    const char* const spellings[][4] = {
        {"Goʻsht", "go'sht", "GOSHT", "Гўшт"},
        {"Non", "нон", "НОН", "non"},
        {"Sut", "Сут", "сут", "SUT"},
        {"Qoʻy goʻshti", "Қўй гўшти", "qo'y go`shti", "QOʼY GOʻSHTI"},
        {"Choy", "Чой", "чой", "CHOY"},
    };
    for (const auto& row : spellings) {
        for (const char* spelling : row) {
            EXPECT_EQ(searchKey(spelling), searchKey(row[0])) << spelling;
        }
    }
}

}  // namespace
}  // namespace savdix
