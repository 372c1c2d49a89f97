/*
 * Builds and checks EAN-13 codes with the standard weighted check digit.
 */
#include "ean13.h"

#include <algorithm>
#include <cctype>

namespace savdix::backoffice {

// Only the first twelve characters are read, so a full 13-digit code can be passed. Even positions
// weigh 1 and odd ones 3. For example, "000000000001" sums to 3 and gets check digit (10 - 3) % 10
// = 7.
int ean13CheckDigit(const std::string& twelveDigits) {
    int sum = 0;
    for (std::size_t i = 0; i < 12; ++i) {
        const int digit = twelveDigits[i] - '0';
        sum += (i % 2 == 0) ? digit : digit * 3;
    }
    return (10 - sum % 10) % 10;
}

std::string ean13(const std::string& prefix, uint64_t number) {
    std::string body = std::to_string(number);
    const std::size_t width = 12 - prefix.size();
    if (body.size() < width) {
        body.insert(0, width - body.size(), '0');
    }
    // A number longer than the room left keeps only its last digits. For example, prefix "478"
    // leaves 9 places, and 1234567890 becomes "234567890".
    std::string digits = prefix + body.substr(body.size() - width);
    digits.push_back(static_cast<char>('0' + ean13CheckDigit(digits)));
    return digits;
}

bool isValidEan13(const std::string& code) {
    if (code.size() != 13 || !std::all_of(code.begin(), code.end(),
                                          [](unsigned char c) { return std::isdigit(c) != 0; })) {
        return false;
    }
    // The check digit is recomputed from the first twelve digits and compared with the thirteenth.
    return ean13CheckDigit(code) == code[12] - '0';
}

}  // namespace savdix::backoffice
