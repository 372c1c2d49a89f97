#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace savdix {

// One letter layout of the on-screen keyboard. A key's text is what it types: mostly one
// character, some two (a letter with U+02BB).
struct KbLayoutDef {
    QString id;     // what "kb_layout" stores
    QString label;  // its chip
    std::vector<QStringList> rows;

    bool operator==(const KbLayoutDef&) const = default;
};

// Uzbek Latin, Uzbek Cyrillic and Russian, in the order of their chips.
const std::vector<KbLayoutDef>& kbLayouts();
// The layout with that id; for any other id, Uzbek Latin.
const KbLayoutDef& kbLayoutById(const QString& id);

// The digit row every layout shows above its letters.
const QStringList& kbDigitRow();

struct KbKeySize {
    double width = 0;
    double height = 0;
};

inline constexpr double kbKeyGap = 5;

// The size of every digit and letter key when the rows have `width` to themselves: the widest
// row (at least the ten digits) fills it with gaps of 5 between keys, within 34–92 wide; the
// height is 0.86 of the width, within 40–62. On a narrow panel the rows may be wider than it.
KbKeySize kbKeySize(const KbLayoutDef& layout, double width);

// The text after the keyboard's backspace: without its last character, or without the last two
// when that is a modifier letter apostrophe (U+02BB or U+02BC) that follows another character,
// so that "oʻ" goes with one press as it came with one key.
QString withoutLastKey(const QString& text);

}  // namespace savdix
