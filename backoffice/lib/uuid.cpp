/*
 * Builds a random version 4 UUID from 16 libsodium random bytes, formatted as 36 lowercase
 * hex-and-dash characters.
 */
#include "uuid.h"

#include <sodium.h>

#include <cstdio>
#include <stdexcept>

namespace savdix::backoffice {

std::string newUuid() {
    // sodium_init returns 1 when already initialised, so repeated calls pass this check.
    if (sodium_init() < 0) {
        throw std::runtime_error("libsodium could not be initialised");
    }
    unsigned char b[16];
    randombytes_buf(b, sizeof b);
    // Sets the version nibble to 4 and the variant's top two bits to 10.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    char text[37];
    std::snprintf(text, sizeof text,
                  "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return text;
}

}  // namespace savdix::backoffice
