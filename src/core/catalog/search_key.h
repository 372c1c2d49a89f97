#pragma once

#include <string>
#include <string_view>

namespace savdix {

// The form in which product texts and typed searches are compared, so that what a cashier types
// finds the goods however the shop wrote them:
//   - letters case-folded (Unicode simple case folding: "Молоко" and "молоко" are one key);
//   - the apostrophe-like letters ʻ ʼ ' ‘ ’ ` dropped ("goʻsht", "go'sht", "gosht" are one key);
//   - Uzbek and Russian Cyrillic written in Uzbek Latin (ў→o, қ→q, ғ→g, ҳ→h, ш→sh, ч→ch,
//     ё→yo, ю→yu, я→ya, ц→ts, х→x, й→y, ь and ъ dropped), so "нон" and "non" are one key.
// Everything else (digits, blanks, % and _, other scripts once folded) stays as it is. Input and
// output are UTF-8; a byte that is not valid UTF-8 is kept unchanged.
std::string searchKey(std::string_view utf8);

}  // namespace savdix
