/*
 * Turns UTF-8 text into a comparison key one code point at a time. ASCII bytes are handled
 * directly: letters are lowered and the two ASCII apostrophes are dropped. Other sequences are
 * decoded, and apostrophe-like code points are dropped. The rest are case-folded by Qt, then
 * replaced by a Latin spelling from the Cyrillic table or encoded back to UTF-8. Bytes that do not
 * decode are copied one at a time, and the helpers share no state.
 */
#include "core/catalog/search_key.h"

#include <QChar>

#include <cstdint>

namespace savdix {

namespace {

// Writes `c` as 1 to 4 bytes, chosen by its size; it relies on `c` being a valid code point, as
// `decode` and case folding give it. For example, U+0451 is below 0x800, so it becomes 0xC0|0x11
// and 0x80|0x11, that is D1 91.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Decodes one code point at `i`; returns its length in bytes, 0 when the bytes there are not
// valid UTF-8 (then the caller keeps one byte as it is).
int decode(std::string_view text, std::size_t i, char32_t& c) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    int length = 0;
    // Leads 0xC0 and 0xC1 could only start overlong two-byte forms, so they are rejected with the
    // continuation bytes 0x80 to 0xBF and everything above 0xF4.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as invalid rather than reading past it.
    if (i + static_cast<std::size_t>(length) > text.size()) {
        return 0;
    }
    for (int k = 1; k < length; ++k) {
        const unsigned char next = byte(i + static_cast<std::size_t>(k));
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        c = (c << 6) | (next & 0x3F);
    }
    // Rejects overlong forms, values above U+10FFFF and surrogates; E0 80 80 decodes to 0, below
    // 0x800, so it gives 0.
    const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return 0;
    }
    return length;
}

bool isApostrophe(char32_t c) {
    // The ASCII quote and backquote are also dropped on the ASCII path in `searchKey`; here they
    // matter only for the other four, which arrive decoded.
    return c == U'\'' || c == U'`' || c == 0x02BB || c == 0x02BC || c == 0x2018 || c == 0x2019;
}

// Uzbek Latin for the lower-case Cyrillic letters а (U+0430) to я (U+044F).
constexpr const char* basicCyrillic[32] = {
    "a", "b", "v", "g", "d", "e", "j",  "z",  "i",  "y", "k", "l",  "m",  "n",  "o",  "p",
    "r", "s", "t", "u", "f", "x", "ts", "ch", "sh", "sh", "", "i", "", "e", "yu", "ya"};

// The Latin spelling of a folded Cyrillic letter, or nullptr when it has none here.
const char* latinOf(char32_t c) {
    // The 32 lower-case letters are contiguous, so the offset from U+0430 indexes the table
    // directly.
    if (c >= 0x0430 && c <= 0x044F) {
        return basicCyrillic[c - 0x0430];
    }
    switch (c) {
        case 0x0451:  // ё
            return "yo";
        case 0x045E:  // ў
            return "o";
        case 0x049B:  // қ
            return "q";
        case 0x0493:  // ғ
            return "g";
        case 0x04B3:  // ҳ
            return "h";
        case 0x0456:  // і, as Kazakh and Ukrainian goods write it
            return "i";
        default:
            return nullptr;
    }
}

}  // namespace

std::string searchKey(std::string_view utf8) {
    std::string out;
    // Only a first guess: Latin spellings of two-byte letters take one or two bytes, and folding
    // may change lengths.
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            ++i;
            if (lead == '\'' || lead == '`') {
                continue;
            }
            // Lowers A to Z by adding 32: 'M' (0x4D) becomes 'm' (0x6D); every other ASCII byte is
            // copied.
            out.push_back(static_cast<char>(lead >= 'A' && lead <= 'Z' ? lead + ('a' - 'A') : lead));
            continue;
        }
        char32_t c = 0;
        const int length = decode(utf8, i, c);
        // The bad byte is kept and scanning resumes at the next byte, so a stray continuation byte
        // after it is also kept as is.
        if (length == 0) {
            out.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        i += static_cast<std::size_t>(length);
        if (isApostrophe(c)) {
            continue;
        }
        // Folding comes before the table lookup so capitals also map: U+041C folds to U+043C,
        // offset 12, which is "m".
        c = QChar::toCaseFolded(c);
        if (const char* latin = latinOf(c)) {
            out += latin;
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

}  // namespace savdix
