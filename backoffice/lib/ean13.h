#pragma once

#include <cstdint>
#include <string>

namespace savdix::backoffice {

// EAN-13 from a country prefix (e.g. "478") and a running number: the digits are padded to
// twelve and the check digit is appended.
std::string ean13(const std::string& prefix, uint64_t number);
int ean13CheckDigit(const std::string& twelveDigits);
bool isValidEan13(const std::string& code);

}  // namespace savdix::backoffice
