/*
 * Checks the translation table and the language lookup from outside. The table's key order and
 * English texts are matched against a fixed list, and a few rows are matched in all four languages
 * word for word. Every text is also scanned for banned characters: Uzbek Latin apostrophe
 * look-alikes, spaced hyphens, and the wrong kind of ellipsis. Other tests check that L::t follows
 * the process-wide current language, and that langByCode and appLanguages fall back to Uzbek Latin
 * and list the four languages in a fixed order. Tests that switch the language derive from
 * LanguageTest, so each one starts again from "uz".
 */
#include "core/i18n/app_strings.h"
#include "core/i18n/current_language.h"
#include "core/i18n/lang_def.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <optional>
#include <utility>
#include <vector>

namespace savdix {
namespace {

// Converts a UTF-8 source literal to QString. Many literals here hold non-ASCII text such as ʻ,
// Cyrillic letters, — and …, and this makes their decoding explicit.
QString u(const char* text) { return QString::fromUtf8(text); }

// Puts the process-wide language back after each test, so tests do not leak into each other.
class LanguageTest : public ::testing::Test {
protected:
    // Runs after every test body, even a failing one. "uz" is also the language any unknown code
    // falls back to.
    void TearDown() override { setCurrentLanguage(QStringLiteral("uz")); }
};

// The fixed order of the table and the English text of every key.
const std::vector<std::pair<const char*, const char*>> englishTable = {
    {"save", "Save"}, {"cancel", "Cancel"}, {"yes", "Yes"}, {"no", "No"}, {"delete", "Delete"},
    {"add", "Add"}, {"retry", "Retry"}, {"sum", "sum"}, {"pcs", "pcs"},
    {"empty_search", "Nothing found"}, {"nav_cash", "Cashier"}, {"nav_sales", "Sales"},
    {"nav_customers", "Customers"}, {"cash_title", "Cashier"}, {"synced", "Synced"},
    {"sync_pending", "pending"}, {"menu_refresh", "Refresh catalog"},
    {"menu_settings", "Settings"}, {"menu_lock", "Lock (PIN)"},
    {"menu_xreport", "Shift report (X)"}, {"menu_close_shift", "Close shift"},
    {"menu_logout", "Log out"}, {"catalog_updated", "Catalog updated"},
    {"search_hint", "Search product or barcode..."}, {"categories", "Categories"},
    {"filter_all", "All"}, {"filter_out", "Out"}, {"filter_low", "Low stock"},
    {"stock", "Stock"}, {"out_of_stock", "Out of stock"},
    {"not_enough_stock", "Not enough stock"}, {"enter_quantity", "Enter quantity"},
    {"enter_quantity_hint", "Type the quantity and press Enter"}, {"available", "available"},
    {"add_product", "Add product"}, {"catalog_empty", "Catalog is empty"}, {"cart", "Cart"},
    {"cart_empty", "Cart is empty"}, {"clear_cart", "Clear cart"}, {"total_payment", "Total"},
    {"checkout", "Checkout"}, {"waiting", "Held"},
    {"fav_remove_title", "Remove from favorites"}, {"settings_title", "Settings"},
    {"theme_color", "Theme (color)"},
    {"theme_hint", "The chosen color is saved and persists next time."},
    {"language", "Language"}, {"language_hint", "Interface language. The choice is saved."},
    {"api_url", "API address (base URL)"}, {"settings_saved", "Settings saved"},
    {"login_title", "Cashier login"}, {"login_code", "Login (code)"},
    {"login_password", "Password"}, {"login_btn", "Sign in"},
    {"server_settings", "Server settings"}, {"pin_enter", "Enter PIN code"},
    {"pin_wrong", "Wrong PIN"}, {"pin_logout", "Log out (with password)"},
    {"pin_need_internet", "Internet needed the first time"}, {"payment", "Payment"},
    {"pay_cash", "Cash"}, {"pay_card", "Card"}, {"pay_credit", "Credit"},
    {"pay_mobile", "Mobile"}, {"mixed", "Mixed"}, {"select_provider", "Payment system"},
    {"provider_other", "Other"}, {"printer_section", "Receipt & printer"},
    {"paper_width", "Paper width"}, {"auto_print", "Auto print (no dialog)"},
    {"auto_print_hint", "Prints straight to the default printer (via Chrome/Edge)."},
    {"printer_hint",
     "Connect the printer and set it as default in Windows “Printers & scanners”."},
    {"amount", "Amount"}, {"remaining_to_pay", "Remaining"}, {"over_total", "Exceeds total"},
    {"auto_remainder", "Auto (remainder)"}, {"add_row", "Add row"},
    {"credit_needs_customer", "Remainder goes to credit — select a customer"},
    {"select_customer", "Select customer"}, {"select_customer_first", "Select a customer first"},
    {"current_debt", "Current debt"}, {"given_amount", "Amount given"},
    {"change_due", "Change"}, {"sell_on_credit", "Sell on credit"}, {"confirm", "Confirm"},
    {"park_title", "Hold"}, {"resume", "Resume"}, {"error", "Error"},
    {"customer_n", "Customer"}, {"shift_opened", "Shift opened"}, {"open_shift", "Open shift"},
    {"open_shift_hint", "Enter the opening cash to start selling."},
    {"opening_cash", "Opening cash (sum)"}, {"opening_progress", "Opening…"},
    {"closing_progress", "Closing…"}, {"search_customer", "Search customer..."},
    {"new", "New"}, {"new_customer", "New customer"}, {"cancel_short", "Cancel"},
    {"debt", "Debt"}, {"pay_all", "Pay all"}, {"accept", "Accept"}, {"sale", "Sale"},
    {"refund", "Refund"}, {"debtless", "no debt"}, {"full_name", "Full name"},
    {"phone_optional", "Phone (optional)"}, {"name_or_phone", "Name or phone..."},
    {"search_sale", "Amount, date or receipt no…"}, {"receipt", "Receipt"},
    {"refund_receipt", "Refund receipt"}, {"confirm_refund", "Confirm refund"},
    {"refund_error", "Refund error"}, {"seller", "Seller"}, {"refunded_by", "Refunded by"},
    {"refund_caps", "REFUND"}, {"clear", "Clear"}, {"refund_all", "Refund all"},
    {"receipt_total", "Receipt total"}, {"payment_label", "Payment"},
    {"receipt_remaining", "Remaining (receipt)"}, {"refundable_amount", "Refundable amount"},
    {"refunding", "Refunding…"}, {"receipt_fully_refunded", "This receipt is fully refunded."},
    {"refunded_word", "Refunded"}, {"fully_refunded_short", "fully refunded"},
    {"remaining_label", "Remaining"}, {"restored_stock", "Stock will be restored"},
    {"kinds", "kinds"}, {"will_refund", "will be refunded"}, {"total_sales", "Total sales"},
    {"payment_types", "Payment types"}, {"cash_net", "Cash income (net)"}, {"close", "Close"},
    {"pin_min", "PIN must be at least 4 digits"}, {"screen_locked", "Screen locked"},
    {"choose_terminal", "Choose terminal"}, {"system_login", "Sign in"},
    {"login_subtitle", "Enter your cashier code and password"},
    {"login_code_label", "Cashier code"}, {"pos_system", "POS system"},
};

// One key with its text in every language, in the same order as codes: uz, uz_cyrl, ru, en.
struct FullRow {
    const char* key;
    const char* uz;
    const char* uzCyrl;
    const char* ru;
    const char* en;
};

// Rows whose four texts are fixed word for word.
const std::vector<FullRow> fixedRows = {
    {"save", "Saqlash", "Сақлаш", "Сохранить", "Save"},
    {"sum", "soʻm", "сўм", "сум", "sum"},
    {"pcs", "dona", "дона", "шт", "pcs"},
    {"nav_cash", "Kassa", "Касса", "Касса", "Cashier"},
    {"synced", "Sinxron", "Синхрон", "Синхр.", "Synced"},
    {"sync_pending", "kutilyapti", "кутиляпти", "в очереди", "pending"},
    {"menu_xreport", "Smena hisoboti (X)", "Смена ҳисоботи (X)", "X-отчёт смены", "Shift report (X)"},
    {"pin_logout", "Chiqish (parol bilan)", "Чиқиш (парол билан)", "Выйти (через пароль)", "Log out (with password)"},
    {"pin_need_internet", "Birinchi marta internet kerak", "Биринчи марта интернет керак", "В первый раз нужен интернет", "Internet needed the first time"},
    {"pin_min", "PIN kamida 4 raqam", "PIN камида 4 рақам", "PIN — минимум 4 цифры", "PIN must be at least 4 digits"},
    {"system_login", "Tizimga kirish", "Тизимга кириш", "Вход в систему", "Sign in"},
    {"choose_terminal", "Kassani tanlang", "Кассани танланг", "Выберите кассу", "Choose terminal"},
    {"opening_cash", "Boshlangʻich kassa (soʻm)", "Бошланғич касса (сўм)", "Начальная касса (сум)", "Opening cash (sum)"},
    {"debtless", "qarzsiz", "қарзсиз", "без долга", "no debt"},
    {"kinds", "tur", "тур", "видов", "kinds"},
    {"search_sale", "Summa, sana yoki chek raqami…", "Сумма, сана ёки чек рақами…", "Сумма, дата или номер чека…", "Amount, date or receipt no…"},
    {"printer_hint", "Printerni ulash va standart printer qilib tanlash — Windows “Printers & scanners” sozlamalarida.", "Принтерни улаш ва стандарт принтер қилиб танлаш — Windows “Printers & scanners” созламаларида.", "Подключение принтера и выбор принтера по умолчанию — в настройках Windows «Принтеры и сканеры».", "Connect the printer and set it as default in Windows “Printers & scanners”."},
};

// The four language codes that every text is checked in, in the same order as appLanguages().
const QStringList codes = {QStringLiteral("uz"), QStringLiteral("uz_cyrl"), QStringLiteral("ru"),
                           QStringLiteral("en")};

// Gets its result by walking englishTable by index. Each key must sit at the same position in
// L::keys(), and its "en" text must match exactly.
TEST(TranslationTable, HasEveryKeyInOrderWithItsEnglishText) {
    const QStringList keys = L::keys();
    // Pins the size of the list itself, so a row dropped or duplicated while editing englishTable
    // fails here instead of silently shrinking the check.
    ASSERT_EQ(englishTable.size(), 141u);
    // The program's own rows (the keys sheet) come after the shared table.
    ASSERT_GE(keys.size(), 141);
    for (std::size_t i = 0; i < englishTable.size(); ++i) {
        // The position is streamed so a failure names the first index where the order diverges;
        // keys after a moved key will fail too.
        EXPECT_EQ(keys.at(static_cast<qsizetype>(i)), u(englishTable[i].first)) << "position " << i;
        EXPECT_EQ(L::in(QStringLiteral("en"), u(englishTable[i].first)), u(englishTable[i].second));
    }
}

// Each fixed row is checked in all four languages. The row's key goes into the message so the
// failing key is named.
TEST(TranslationTable, FixedRowsAreExact) {
    for (const FullRow& row : fixedRows) {
        const QString key = u(row.key);
        EXPECT_EQ(L::in(QStringLiteral("uz"), key), u(row.uz)) << row.key;
        EXPECT_EQ(L::in(QStringLiteral("uz_cyrl"), key), u(row.uzCyrl)) << row.key;
        EXPECT_EQ(L::in(QStringLiteral("ru"), key), u(row.ru)) << row.key;
        EXPECT_EQ(L::in(QStringLiteral("en"), key), u(row.en)) << row.key;
    }
}

// Loops over every key in L::keys(), including rows past the shared 141, and over every code, so
// newly added rows are checked too.
TEST(TranslationTable, EveryTextIsWrittenWithTheRightCharacters) {
    const QStringList threeStops = {QStringLiteral("search_hint"), QStringLiteral("search_customer"),
                                    QStringLiteral("name_or_phone")};
    // Stand-ins people type for the U+02BB of oʻ, gʻ and soʻm.
    const QRegularExpression wrongTurnedComma(QString::fromUtf8("['`‘’ʼ]"));
    const QRegularExpression latinLetter(QStringLiteral("[A-Za-z]"));
    for (const QString& key : L::keys()) {
        for (const QString& code : codes) {
            const QString text = L::in(code, key);
            // ASSERT rather than EXPECT: an empty text stops the test at once, since the character
            // checks below mean nothing on it.
            ASSERT_FALSE(text.isEmpty()) << key.toStdString() << " " << code.toStdString();
            // Only a hyphen with a space on each side is rejected, so hyphenated words and
            // "X-отчёт" pass.
            EXPECT_FALSE(text.contains(QStringLiteral(" - "))) << key.toStdString() << ": a dash is U+2014";
            // The three search hints must end in three ASCII dots and contain no U+2026. Every
            // other text must not contain two dots in a row. For example, "Opening…" passes the
            // else branch, while "Opening..." would fail it.
            if (threeStops.contains(key)) {
                EXPECT_TRUE(text.endsWith(QStringLiteral("...")) && !text.contains(QChar(0x2026)))
                    << key.toStdString() << " " << code.toStdString();
            } else {
                EXPECT_FALSE(text.contains(QStringLiteral(".."))) << key.toStdString() << ": an ellipsis is U+2026";
            }
        }
        const QString latin = L::in(QStringLiteral("uz"), key);
        // Only the "uz" text is scanned for the look-alikes; Cyrillic and Russian texts are not
        // held to this rule.
        EXPECT_FALSE(latin.contains(wrongTurnedComma)) << key.toStdString();
        const QString cyrillic = L::in(QStringLiteral("uz_cyrl"), key);
        // U+02BB belongs to the Latin alphabet only. Cyrillic Uzbek uses letters such as ў and ғ
        // instead.
        EXPECT_FALSE(cyrillic.contains(QChar(0x02BB))) << key.toStdString();
        // Cyrillic texts only keep Latin letters in names and abbreviations (PIN, API, Windows).
        if (cyrillic.contains(latinLetter)) {
            // A Latin letter in the Cyrillic text is only accepted if the whole text differs from
            // the Latin one. For example, "PIN камида 4 рақам" passes, while a Cyrillic text equal
            // to "PIN kamida 4 raqam" would fail.
            EXPECT_NE(cyrillic, latin) << key.toStdString() << " looks untranslated";
        }
    }
}

// Gets LanguageTest's TearDown, because every case here changes the process-wide language.
class LookupTest : public LanguageTest {};

// L::t takes no language argument; it reads whatever setCurrentLanguage last set, so each case
// sets the language first.
TEST_F(LookupTest, FollowsTheCurrentLanguageAndFallsBack) {
    struct Case {
        const char* code;
        const char* key;
        const char* expected;
    };
    // An unknown key comes back unchanged in any language, and an empty key gives an empty text.
    // An unknown code such as "de" reads the "uz" column, which is why "save" gives "Saqlash".
    const Case cases[] = {
        {"ru", "sum", "сум"},
        {"uz", "sum", "soʻm"},
        {"uz_cyrl", "pin_wrong", "PIN нотўғри"},
        {"en", "checkout", "Checkout"},
        {"uz", "no", "Yoʻq"},
        {"en", "no_such_key", "no_such_key"},
        {"ru", "no_such_key", "no_such_key"},
        {"en", "", ""},
        {"ru", "SAVE", "SAVE"},  // keys are case-sensitive
        {"de", "save", "Saqlash"},  // an unknown code falls back to Uzbek Latin
    };
    for (const Case& c : cases) {
        setCurrentLanguage(u(c.code));
        // The code and key go into the message so the failing case is named inside the loop.
        EXPECT_EQ(L::t(u(c.key)), u(c.expected)) << c.code << " " << c.key;
    }
}

// The code is passed as std::optional, so both "no code" and "empty code" can be checked. Matching
// is exact: "RU" and " ru" are neither case-folded nor trimmed, and both fall back to "uz" like
// "de", an empty string or nullopt.
TEST(LangByCode, FindsTheLanguageOrGivesUzbekLatin) {
    struct Case {
        std::optional<QString> code;
        const char* expectedCode;
    };
    const Case cases[] = {
        {QStringLiteral("uz_cyrl"), "uz_cyrl"}, {QStringLiteral("ru"), "ru"},
        {QStringLiteral("en"), "en"},           {QStringLiteral("uz"), "uz"},
        {QStringLiteral("de"), "uz"},           {QString(), "uz"},
        {std::nullopt, "uz"},                   {QStringLiteral("RU"), "uz"},
        {QStringLiteral(" ru"), "uz"},
    };
    for (const Case& c : cases) {
        // value_or only shapes the failure message. Without it, the nullopt case would have
        // nothing to print.
        EXPECT_EQ(langByCode(c.code).code, u(c.expectedCode)) << c.code.value_or(QStringLiteral("<none>")).toStdString();
    }
    // Checks that the found entry carries its display name as well as its code.
    EXPECT_EQ(langByCode(QStringLiteral("uz_cyrl")).name, u("Ўзбекча (крилл)"));
}

TEST(LangByCode, OffersTheFourLanguagesInOrder) {
    const std::vector<LangDef> expected = {
        {QStringLiteral("uz"), u("Oʻzbekcha (lotin)")},
        {QStringLiteral("uz_cyrl"), u("Ўзбекча (крилл)")},
        {QStringLiteral("ru"), u("Русский")},
        {QStringLiteral("en"), u("English")},
    };
    // Compares whole vectors, so order, count, codes and display names must all match. A fifth
    // language or a reordering fails here.
    EXPECT_EQ(appLanguages(), expected);
}

}  // namespace
}  // namespace savdix
