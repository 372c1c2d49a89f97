// The customers answer, read as the download reads it, and a single customer object as the
// answers of adding and repaying give it.
#include "core/common/bounded_json.h"
#include "core/common/errors.h"
#include "core/customers/customer_download.h"
#include "core/models/customer.h"
#include "fuzz_input.h"

using namespace savdix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const nlohmann::ordered_json answer = parseBoundedJson(fuzz::bytes(data, size), "The customers answer");
        try {
            const CustomerList list = readCustomerList(answer);
            fuzz::require(list.skipped >= 0, "a count of skipped entries is never negative");
        } catch (const FormatError&) {
        }
        try {
            (void)Customer::fromApi(answer);
        } catch (const FormatError&) {
        }
    } catch (const FormatError&) {
    }
    return 0;
}
