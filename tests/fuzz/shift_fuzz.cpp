// The shift answers: the open shift and the summary of the X and Z reports.
#include "core/common/bounded_json.h"
#include "core/common/errors.h"
#include "core/models/shift.h"
#include "fuzz_input.h"

#include <QDateTime>

using namespace savdix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const nlohmann::ordered_json answer = parseBoundedJson(fuzz::bytes(data, size), "The shift answer");
        try {
            (void)Shift::fromApi(answer, QDateTime::fromSecsSinceEpoch(1797000000));
        } catch (const FormatError&) {
        }
        try {
            (void)ShiftSummary::fromApi(answer);
        } catch (const FormatError&) {
        }
    } catch (const FormatError&) {
    }
    return 0;
}
