/*
 * Builds the on-screen keyboard's fixed layouts once and looks one up by id, falling back to the
 * first. It sizes the keys from the widest row and the width available. It also computes backspace
 * so that a letter typed with an apostrophe key goes away in one press.
 */
#include "core/pos/kb_layout.h"

#include <algorithm>

namespace savdix {

namespace {

// Empty parts are skipped, so repeated spaces never make an empty key; a key such as "g" plus
// U+02BB stays one key of two characters.
QStringList keys(const QString& row) { return row.split(QLatin1Char(' '), Qt::SkipEmptyParts); }

}  // namespace

const std::vector<KbLayoutDef>& kbLayouts() {
    // Built on the first call; the returned references stay valid for the rest of the run.
    static const std::vector<KbLayoutDef> layouts = {
        {QStringLiteral("uz"), QStringLiteral("uz"),
         {keys(QStringLiteral("q w e r t y u i o p")),
          keys(QStringLiteral("a s d f g h j k l o\u02BB")),
          keys(QStringLiteral("z x c v b n m g\u02BB \u02BC"))}},
        {QStringLiteral("uzcyr"), QStringLiteral("ўз"),
         {keys(QStringLiteral("й ц у к е н г ш ў з х")),
          keys(QStringLiteral("ф қ в а п р о л д ж э")),
          keys(QStringLiteral("я ч с м и т ь б ю ғ ҳ"))}},
        {QStringLiteral("ru"), QStringLiteral("рус"),
         {keys(QStringLiteral("й ц у к е н г ш щ з х ъ")),
          keys(QStringLiteral("ф ы в а п р о л д ж э")),
          keys(QStringLiteral("я ч с м и т ь б ю ё"))}},
    };
    return layouts;
}

const KbLayoutDef& kbLayoutById(const QString& id) {
    const auto& layouts = kbLayouts();
    const auto found = std::find_if(layouts.begin(), layouts.end(),
                                    [&id](const KbLayoutDef& layout) { return layout.id == id; });
    // An unknown or empty id gets the first entry, Uzbek Latin.
    return found == layouts.end() ? layouts.front() : *found;
}

const QStringList& kbDigitRow() {
    static const QStringList digits = keys(QStringLiteral("1 2 3 4 5 6 7 8 9 0"));
    return digits;
}

KbKeySize kbKeySize(const KbLayoutDef& layout, double width) {
    // Starting from the digit row means the widest row is never counted below ten keys.
    qsizetype widest = kbDigitRow().size();
    for (const QStringList& row : layout.rows) {
        widest = std::max(widest, row.size());
    }
    const auto n = static_cast<double>(widest);
    // Example: width 600 and a widest row of 12 keys gives (600 − 11·5)/12 ≈ 45.4 wide; its height
    // 0.86·45.4 ≈ 39.1 is raised to 40.
    const double keyWidth = std::clamp((width - (n - 1) * kbKeyGap) / n, 34.0, 92.0);
    return {keyWidth, std::clamp(0.86 * keyWidth, 40.0, 62.0)};
}

QString withoutLastKey(const QString& text) {
    if (text.isEmpty()) {
        return text;
    }
    const QChar last = text.back();
    const bool apostrophe = last == QChar(0x02BB) || last == QChar(0x02BC);
    // The size check means a lone apostrophe is removed by itself rather than asking for two
    // characters.
    return text.left(text.size() - (apostrophe && text.size() >= 2 ? 2 : 1));
}

}  // namespace savdix
