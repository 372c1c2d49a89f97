/*
 * Builds a PNG picture in memory without an image or compression library. productPicturePng turns
 * the seed into a tint and lays out the pixel rows. zlibStored packs those rows, and putChunk
 * frames the header, the pixels and the end marker, adding each chunk's length and CRC.
 */
#include "png_image.h"

#include <array>
#include <vector>

namespace savdix::backoffice {

namespace {

// Standard CRC-32 as PNG chunks use it. The 256-entry table is a function-local static built on
// the first call, so its set-up runs once even across threads; after that, each byte costs one
// table lookup.
uint32_t crc32(const std::string& data) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : data) {
        crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

void putU32(std::string& out, uint32_t value) {
    out.push_back(static_cast<char>(value >> 24));
    out.push_back(static_cast<char>(value >> 16));
    out.push_back(static_cast<char>(value >> 8));
    out.push_back(static_cast<char>(value));
}

// The length counts only the data. The CRC covers the four type letters and the data, so `type`
// must point to at least four characters.
void putChunk(std::string& out, const char* type, const std::string& data) {
    putU32(out, static_cast<uint32_t>(data.size()));
    std::string typed = std::string(type, 4) + data;
    out += typed;
    putU32(out, crc32(typed));
}

// zlib stream of uncompressed ("stored") deflate blocks: no compression library needed.
std::string zlibStored(const std::string& raw) {
    std::string out = "\x78\x01";
    std::size_t offset = 0;
    do {
        // A stored block holds at most 65535 bytes: 100,000 raw bytes become a 65535-byte block
        // and a 34,465-byte final one. Empty input still runs the loop once, writing a single
        // empty final block.
        const std::size_t length = std::min<std::size_t>(65535, raw.size() - offset);
        const bool last = offset + length == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<char>(length & 0xFF));
        out.push_back(static_cast<char>(length >> 8));
        out.push_back(static_cast<char>(~length & 0xFF));
        out.push_back(static_cast<char>((~length >> 8) & 0xFF));
        out.append(raw, offset, length);
        offset += length;
    } while (offset < raw.size());
    uint32_t a = 1;
    uint32_t b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    putU32(out, (b << 16) | a);
    return out;
}

}  // namespace

std::string productPicturePng(const std::string& seed, int size) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : seed) {
        h = (h ^ c) * 16777619u;
    }
    // Each channel is 90 plus seven hash bits, so it falls in 90..217. Inside the disc it is
    // averaged with 255, which turns red 90 into 172.
    const int red = 90 + static_cast<int>(h & 0x7F);
    const int green = 90 + static_cast<int>((h >> 8) & 0x7F);
    const int blue = 90 + static_cast<int>((h >> 16) & 0x7F);

    std::string raw;
    raw.reserve(static_cast<std::size_t>(size) * (size * 3 + 1));
    const int centre = size / 2;
    // For the default size 96: the centre is 48, the disc radius is 32, and each row is 1 + 96·3 =
    // 289 bytes.
    const int radius2 = (size / 3) * (size / 3);
    for (int y = 0; y < size; ++y) {
        raw.push_back(0);  // filter: none
        for (int x = 0; x < size; ++x) {
            const int dx = x - centre;
            const int dy = y - centre;
            const bool inDisc = dx * dx + dy * dy <= radius2;
            raw.push_back(static_cast<char>(inDisc ? (red + 255) / 2 : red));
            raw.push_back(static_cast<char>(inDisc ? (green + 255) / 2 : green));
            raw.push_back(static_cast<char>(inDisc ? (blue + 255) / 2 : blue));
        }
    }
    std::string header;
    putU32(header, static_cast<uint32_t>(size));
    putU32(header, static_cast<uint32_t>(size));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace

    std::string png = "\x89PNG\r\n\x1a\n";
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", zlibStored(raw));
    putChunk(png, "IEND", "");
    return png;
}

}  // namespace savdix::backoffice
