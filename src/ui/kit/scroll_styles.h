#pragma once

#include <QString>

namespace savdix {

// The thin scroll bar of the program's lists and scrolling pages, in the current colours: 8 wide
// on a transparent track, a round muted handle at least 32 high, no arrow buttons. Style sheet
// rules to append to a list's or a scroll area's own.
QString thinScrollBarRules();

// A scroll area that shows what is behind it, with the thin scroll bar.
QString transparentScrollAreaStyle();

}  // namespace savdix
