// The rule of every money field: what is typed or pasted keeps its digits, shown grouped.
#include "core/format/money_input.h"
#include "fuzz_input.h"

using namespace savdix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString typed = fuzz::text(fuzz::bytes(data, size));
    const auto edit = formatMoneyEdit(typed);
    if (edit) {
        fuzz::require(moneyFieldValue(edit->text) == moneyFieldValue(typed),
                      "the shown text holds the amount that was typed");
        const auto again = formatMoneyEdit(edit->text);
        fuzz::require(again && again->text == edit->text, "a shown amount shows the same again");
        fuzz::require(moneyFieldValue(edit->text) >= 0, "an amount is never negative");
    }
    return 0;
}
