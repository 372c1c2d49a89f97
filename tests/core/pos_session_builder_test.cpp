/*
 * Tests two steps of opening a till session. chooseTerminal picks the terminal whose "id" equals
 * the user's "terminal_id", treating a number and the same digits as text as equal. When no
 * terminal matches or the user names none, it takes the only terminal if there is exactly one, and
 * otherwise gives none. buildPosSession turns the user object, branch id, chosen terminal and
 * login code into a PosSession. It fills in default names when they are absent and throws
 * FormatError when an id is missing or a member has the wrong JSON type.
 */
#include "core/auth/pos_session_builder.h"
#include "core/common/errors.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace savdix {
namespace {

using json = nlohmann::ordered_json;

// One terminal-choice scenario. Its name labels the generated test through PrintTo and the name
// generator passed to INSTANTIATE_TEST_SUITE_P.
struct ChoiceCase {
    const char* name;
    json user;
    std::vector<json> terminals;
    std::optional<json> chosenId;  // "id" of the terminal taken, none when the cashier chooses
};

// Lets gtest print only the case's name in failure messages instead of dumping the struct's bytes.
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class ChooseTerminalTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChooseTerminalTest, TakesTheNamedOrTheOnlyTerminal) {
    const ChoiceCase& c = GetParam();
    // The user object supplies "terminal_id" and the list supplies the candidates; chosen is an
    // optional terminal object.
    const auto chosen = chooseTerminal(c.user, c.terminals);
    if (!c.chosenId) {
        EXPECT_FALSE(chosen.has_value());
    } else {
        // ASSERT rather than EXPECT, so the dereference below never runs on an empty optional.
        ASSERT_TRUE(chosen.has_value());
        // Compares the returned terminal's own id. In named_as_text_matches_number the user names
        // "7" but the expected id is the number 7, so the terminal is returned unchanged rather
        // than rebuilt from the user's text.
        EXPECT_EQ(chosen->at("id"), *c.chosenId);
    }
}

const json t1{{"id", "t1"}, {"name", "Kassa 1"}};
const json t2{{"id", "t2"}, {"name", "Kassa 2"}};
// Has a numeric id. It is used both to show that number and text ids match during the choice and,
// below, that buildPosSession refuses a numeric terminal id.
const json t7{{"id", 7}, {"name", "Kassa 7"}};

// The cases show fallback to a single terminal even when the named id is absent, as in
// named_but_missing_single with t9 and one terminal giving t1. With two terminals and no match, a
// null or missing "terminal_id" gives none.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseTerminalTest,
    ::testing::Values(
        ChoiceCase{"named_among_several", {{"terminal_id", "t2"}}, {t1, t2}, json("t2")},
        ChoiceCase{"named_as_number_matches_text", {{"terminal_id", 7}},
                   {t1, json{{"id", "7"}}}, json("7")},
        ChoiceCase{"named_as_text_matches_number", {{"terminal_id", "7"}}, {t1, t7}, json(7)},
        ChoiceCase{"unnamed_single", json::object(), {t1}, json("t1")},
        ChoiceCase{"named_but_missing_single", {{"terminal_id", "t9"}}, {t1}, json("t1")},
        ChoiceCase{"unnamed_two", json::object(), {t1, t2}, std::nullopt},
        ChoiceCase{"named_but_missing_two", {{"terminal_id", "t9"}}, {t1, t2}, std::nullopt},
        ChoiceCase{"null_name_two", {{"terminal_id", nullptr}}, {t1, t2}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A user holding every member buildPosSession reads. The branch name sits nested under
// "branch"."name", not at the top level.
json validUser() {
    return json{{"id", "u1"},           {"tenant_id", "ten1"},  {"name", "Dilnoza"},
                {"login_code", "K001"}, {"branch_id", "b1"},    {"branch", {{"name", "Chilonzor"}}}};
}

TEST(BuildPosSessionTest, TakesEveryField) {
    const PosSession session =
        buildPosSession(validUser(), QStringLiteral("b1"), t1, QStringLiteral("K001"));
    // The expected field order is user id, user name, login code, branch id, branch name, terminal
    // id and terminal name.
    EXPECT_EQ(session, (PosSession{QStringLiteral("u1"), QStringLiteral("Dilnoza"),
                                   QStringLiteral("K001"), QStringLiteral("b1"),
                                   QStringLiteral("Chilonzor"), QStringLiteral("t1"),
                                   QStringLiteral("Kassa 1")}));
}

// With "name" and "branch" removed and a terminal without "name", the session still builds; only
// the ids are required.
TEST(BuildPosSessionTest, NamesDefaultWhenAbsent) {
    json user = validUser();
    user.erase("name");
    user.erase("branch");
    const PosSession session =
        buildPosSession(user, QStringLiteral("b1"), json{{"id", "t1"}}, QStringLiteral("K"));
    EXPECT_EQ(session.userName, QStringLiteral("Kassir"));
    EXPECT_EQ(session.terminalName, QStringLiteral("Kassa"));
    EXPECT_EQ(session.branchName, std::nullopt);
}

struct BadSessionCase {
    const char* name;
    json user;
    json terminal;
};

void PrintTo(const BadSessionCase& c, std::ostream* os) { *os << c.name; }

class BadSessionTest : public ::testing::TestWithParam<BadSessionCase> {};

// The branch id and login code are valid fixed texts, so the error can only come from the user or
// the terminal of each case.
TEST_P(BadSessionTest, RefusesTheAnswer) {
    const BadSessionCase& c = GetParam();
    EXPECT_THROW(buildPosSession(c.user, QStringLiteral("b1"), c.terminal, QStringLiteral("K")),
                 FormatError);
}

// Builds a valid user with one member changed. A discarded JSON value means "remove the member";
// any other value replaces it. For example, userWith("id", absent) erases "id", while
// userWith("id", 5) sets it to the number 5.
json userWith(const char* member, json value) {
    json user = validUser();
    if (value.is_discarded()) {
        user.erase(member);
    } else {
        user[member] = std::move(value);
    }
    return user;
}

// A discarded value serves as the removal marker because it is never a value a parsed answer
// holds.
const json absent = json(json::value_t::discarded);

// Numeric ids and names are refused here rather than converted, unlike chooseTerminal, which
// matches numbers against text.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSessionTest,
    ::testing::Values(BadSessionCase{"numeric_user_id", userWith("id", 5), t1},
                      BadSessionCase{"missing_user_id", userWith("id", absent), t1},
                      BadSessionCase{"missing_tenant", userWith("tenant_id", absent), t1},
                      BadSessionCase{"numeric_tenant", userWith("tenant_id", 3), t1},
                      BadSessionCase{"numeric_user_name", userWith("name", 1), t1},
                      BadSessionCase{"numeric_terminal_id", validUser(), t7},
                      BadSessionCase{"missing_terminal_id", validUser(), json{{"name", "X"}}},
                      BadSessionCase{"numeric_terminal_name", validUser(),
                                     json{{"id", "t1"}, {"name", 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace savdix
