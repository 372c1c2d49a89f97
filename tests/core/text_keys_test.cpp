/*
 * Finds every translation key written as a literal inside L::t or L::in calls and checks that each
 * one is in L::keys(). A regular expression locates the calls. A parenthesis matcher cuts out each
 * call's arguments, and for L::in the leading language argument is dropped. A second expression
 * then takes every string literal left as a key. One test runs the scanner on a sample, and the
 * other walks every .cpp and .h file under SAVDIX_SOURCE_DIR.
 */
#include "core/i18n/app_strings.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <string>
#include <vector>

namespace savdix {
namespace {

// One lookup found in a source file.
struct KeyUse {
    // Path, a colon, and the 1-based line of the call's opening parenthesis.
    QString where;  // file:line
    QString key;
};

// The text between the parenthesis at `open` and its partner (strings skipped over).
QString argumentsAt(const QString& text, qsizetype open) {
    // Counts parentheses only outside string literals, so the "(" in L::t("a(") does not raise the
    // depth. Returns empty if the text ends before the partner is found.
    int depth = 0;
    bool inString = false;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inString) {
            if (c == QLatin1Char('\\')) {
                // Skips the escaped character, so \" inside a literal does not end it.
                ++i;
            } else if (c == QLatin1Char('"')) {
                inString = false;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            inString = true;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')') && --depth == 0) {
            return text.mid(open + 1, i - open - 1);
        }
    }
    return {};
}

// The part of `L::in(code, key)` that names the key: everything after the first top-level comma.
QString afterFirstArgument(const QString& arguments) {
    // Tracks nesting so a comma inside a wrapped call such as QStringLiteral(...) is not taken as
    // the split. With no top-level comma the result is empty and the call yields no keys.
    int depth = 0;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QChar c = arguments[i];
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            return arguments.mid(i + 1);
        }
    }
    return {};
}

// Every key written as a literal in a call of L::t or L::in ("key", QStringLiteral("key"), both
// sides of a conditional). A call whose key is decided at run time names no literal here.
std::vector<KeyUse> keyUses(const QString& text, const QString& file) {
    // The word boundary keeps XL::t( from matching, and requiring "(" skips mentions of L::t that
    // are not calls.
    static const QRegularExpression call(QStringLiteral(R"(\bL::(t|in)\s*\()"));
    // Group 1 is the literal's content as written, with escapes left unexpanded.
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    std::vector<KeyUse> uses;
    auto matches = call.globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        // capturedEnd is just past the "(", so one back is the parenthesis itself.
        const qsizetype open = match.capturedEnd() - 1;
        QString arguments = argumentsAt(text, open);
        // The first argument of L::in is the language code, so dropping it keeps "en" from being
        // read as a key.
        if (match.captured(1) == QLatin1String("in")) {
            arguments = afterFirstArgument(arguments);
        }
        const QString where =
            file + QLatin1Char(':') + QString::number(text.left(open).count(QLatin1Char('\n')) + 1);
        // Every literal inside the call counts, so both arms of a conditional give keys, and
        // L::t(decision.key) gives none.
        auto literals = literal.globalMatch(arguments);
        while (literals.hasNext()) {
            uses.push_back({where, literals.next().captured(1)});
        }
    }
    return uses;
}

TEST(TextKeys, TheScannerFindsEveryLiteralKeyOfACall) {
    const QString source = QStringLiteral(
        "label->setText(L::t(QStringLiteral(\"save\")));\n"
        "// a comment that names L::t without calling it\n"
        "title = L::t(busy ? QStringLiteral(\"closing_progress\")\n"
        "                  : QStringLiteral(\"opening_progress\"));\n"
        "hint = L::t(\"sum\") + QStringLiteral(\" (\") + L::t(decision.key) + \")\";\n"
        "en = L::in(QStringLiteral(\"en\"), QStringLiteral(\"cart\"));\n");
    std::vector<QString> keys;
    std::vector<QString> lines;
    for (const KeyUse& use : keyUses(source, QStringLiteral("f.cpp"))) {
        keys.push_back(use.key);
        lines.push_back(use.where);
    }
    // Only the five keys appear. " (" lies outside any call's parentheses, and the commented line
    // has no call.
    EXPECT_EQ(keys, (std::vector<QString>{"save", "closing_progress", "opening_progress", "sum",
                                          "cart"}));
    EXPECT_EQ(lines, (std::vector<QString>{"f.cpp:1", "f.cpp:3", "f.cpp:3", "f.cpp:5", "f.cpp:6"}));
}

// A key missing from the table would show the key itself to the cashier.
TEST(TextKeys, EveryKeyUsedInTheProgramIsInTheTable) {
    const QStringList tableKeys = L::keys();
    const QSet<QString> known(tableKeys.cbegin(), tableKeys.cend());
    // If the path is wrong, the check fails at once rather than passing on an empty scan.
    const QString root = QStringLiteral(SAVDIX_SOURCE_DIR);
    ASSERT_TRUE(QFile::exists(root + QStringLiteral("/core/i18n/app_strings.cpp"))) << root.toStdString();

    QStringList missing;
    QDirIterator files(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString relative = path.mid(root.size() + 1);
        for (const KeyUse& use : keyUses(QString::fromUtf8(file.readAll()), relative)) {
            if (!known.contains(use.key)) {
                missing << use.where + QStringLiteral(": \"") + use.key + QLatin1Char('"');
            }
        }
    }
    // Collects every missing key first, so one run reports all of them.
    EXPECT_TRUE(missing.isEmpty()) << "keys missing from the translation table:\n"
                                   << missing.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace savdix
