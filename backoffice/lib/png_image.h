#pragma once

#include <cstdint>
#include <string>

namespace savdix::backoffice {

// A small product picture: a tinted square with a lighter disc, its colour derived from
// `seed` so every product keeps the same picture. Returns the bytes of a PNG file.
std::string productPicturePng(const std::string& seed, int size = 96);

}  // namespace savdix::backoffice
