/*
 * Exercises the product, category, picture and customer listings. PagedCatalogTest seeds 250
 * generated products to check paging arithmetic, the active_only filter and parameter validation.
 * DemoCatalogTest uses the demo catalog to check its languages, its mix of product kinds, the
 * picture files under /storage/ and the customers' debts.
 */
#include "backoffice_fixture.h"
#include "ean13.h"

#include <regex>
#include <set>

namespace savdix::backoffice::test {
namespace {

class PagedCatalogTest : public BackOfficeTest {
protected:
    std::optional<std::size_t> catalogSize() const override { return 250; }
};

// 250 products at 100 per page give last_page 3 and pages of 100, 100 and 50. A failed set
// insertion flags an id listed twice, and the page past the end comes back empty.
TEST_F(PagedCatalogTest, PagesCoverEveryProductOnceAndReportTheLastPage) {
    const std::string token = login("K001");
    std::set<std::string> seen;
    for (int page = 1; page <= 3; ++page) {
        const Answer answer = get("/products?per_page=100&page=" + std::to_string(page), token);
        ASSERT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body["meta"]["last_page"], 3);
        EXPECT_EQ(answer.body["data"].size(), page < 3 ? 100u : 50u);
        for (const json& p : answer.body["data"]) {
            EXPECT_TRUE(seen.insert(p["id"].get<std::string>()).second) << p["id"];
        }
    }
    EXPECT_EQ(seen.size(), 250u);
    EXPECT_TRUE(get("/products?per_page=100&page=4", token).body["data"].empty());
}

// Walking pages 1 to 4 leaves walked holding page 4, which must equal a direct request for it, so
// a page must not depend on earlier requests. This needs at least 160 active products among the
// 250.
TEST_F(PagedCatalogTest, JumpingToAPageGivesWhatWalkingToItGives) {
    const std::string token = login("K001");
    auto ids = [&](int page) {
        const Answer answer =
            get("/products?per_page=40&active_only=true&page=" + std::to_string(page), token);
        std::vector<std::string> out;
        for (const json& p : answer.body["data"]) {
            out.push_back(p["id"]);
        }
        return out;
    };
    const auto jumped = ids(4);
    ASSERT_EQ(jumped.size(), 40u);
    std::vector<std::string> walked;
    for (int page = 1; page <= 4; ++page) {
        walked = ids(page);
    }
    EXPECT_EQ(walked, jumped);
}

TEST_F(PagedCatalogTest, ActiveOnlyLeavesInactiveProductsOut) {
    const std::string token = login("K001");
    const Answer all = get("/products?per_page=1000", token);
    const Answer active = get("/products?per_page=1000&active_only=true", token);
    std::size_t inactive = 0;
    for (const json& p : all.body["data"]) {
        inactive += p["is_active"] == false ? 1 : 0;
    }
    // Asserted first because the sum check below proves nothing if the seed produced no inactive
    // products.
    ASSERT_GT(inactive, 0u);
    EXPECT_EQ(active.body["data"].size() + inactive, all.body["data"].size());
    for (const json& p : active.body["data"]) {
        EXPECT_EQ(p["is_active"], true);
    }
}

TEST_F(PagedCatalogTest, BadPagingParametersAreRefused) {
    const std::string token = login("K001");
    // per_page=100000 is refused while per_page=1000 is accepted by the other tests.
    for (const std::string query : {"per_page=0", "per_page=abc", "page=0", "page=-1",
                                    "per_page=100000", "active_only=maybe"}) {
        const Answer answer = get("/products?" + query, token);
        EXPECT_EQ(answer.status, 422) << query;
        EXPECT_TRUE(answer.body["message"].is_string()) << query;
    }
}

class DemoCatalogTest : public BackOfficeTest {};

// Each language must return the same 12 categories in the same order, with category 1 first and
// named in that language; an unsupported language gives 422.
TEST_F(DemoCatalogTest, CategoriesAnswerInEachLanguage) {
    const std::string token = login("K001");
    const std::vector<std::pair<std::string, std::string>> cases = {{"uz", "Sut mahsulotlari"},
                                                                    {"uz_cyrl", "Сут маҳсулотлари"},
                                                                    {"ru", "Молочные продукты"},
                                                                    {"en", "Dairy"}};
    for (const auto& [lang, dairy] : cases) {
        const Answer answer = get("/categories?lang=" + lang, token);
        ASSERT_EQ(answer.status, 200) << lang;
        EXPECT_EQ(answer.body["data"].size(), 12u);
        EXPECT_EQ(answer.body["data"][0]["id"], "1");
        EXPECT_EQ(answer.body["data"][0]["name"], dairy) << lang;
    }
    EXPECT_EQ(get("/categories?lang=de", token).status, 422);
}

TEST_F(DemoCatalogTest, DemoCatalogLooksLikeAnUzbekShop) {
    const std::string token = login("K001");
    const Answer first = get("/products?per_page=1000&page=1", token);
    const Answer second = get("/products?per_page=1000&page=2", token);
    json products = first.body["data"];
    products.insert(products.end(), second.body["data"].begin(), second.body["data"].end());
    // The demo catalog spans two pages of 1000, 1500 products in all.
    ASSERT_EQ(products.size(), 1500u);

    std::size_t weighed = 0, discounted = 0, untracked = 0, soldOut = 0, cyrillic = 0,
                turnedComma = 0, pictures = 0;
    std::set<std::string> barcodes, names;
    const std::regex plu("[0-9]{4}");
    // Barcodes are optional, but where present they must pass the EAN-13 check and be unique;
    // weighed products must be sold in kg with a four-digit sku.
    for (const json& p : products) {
        names.insert(p["name"].get<std::string>());
        if (p["barcode"].is_string()) {
            EXPECT_TRUE(isValidEan13(p["barcode"])) << p["barcode"];
            EXPECT_TRUE(barcodes.insert(p["barcode"].get<std::string>()).second) << p["barcode"];
        }
        if (p["is_weighted"] == true) {
            ++weighed;
            EXPECT_EQ(p["unit"], "kg");
            EXPECT_TRUE(std::regex_match(p["sku"].get<std::string>(), plu)) << p["sku"];
        }
        discounted += p["discount_percent"].get<double>() > 0 ? 1 : 0;
        untracked += p["track_stock"] == false ? 1 : 0;
        // Sold out means stock is tracked and at or below zero; untracked products never count
        // here.
        soldOut += (p["track_stock"] == true && p["stock"].get<double>() <= 0) ? 1 : 0;
        const std::string name = p["name"];
        cyrillic += name.find("\xD0") != std::string::npos || name.find("\xD1") != std::string::npos
                        ? 1
                        : 0;
        turnedComma += name.find("\u02BB") != std::string::npos ? 1 : 0;
        pictures += p["image_url"].is_string() ? 1 : 0;
    }
    EXPECT_EQ(names.size(), products.size()) << "names repeat";
    EXPECT_GE(weighed, 40u);
    EXPECT_GT(discounted, 0u);
    EXPECT_GT(untracked, 0u);
    EXPECT_GT(soldOut, 0u);
    EXPECT_GT(cyrillic, 0u);
    EXPECT_GT(turnedComma, 0u);
    // More than half the products, at least 751 of 1500, must have a picture.
    EXPECT_GT(pictures, products.size() / 2);
}

TEST_F(DemoCatalogTest, ProductPicturesAreServedAsPng) {
    const std::string token = login("K001");
    std::string url;
    const Answer page = get("/products?per_page=50", token);
    for (const json& p : page.body["data"]) {
        if (p["image_url"].is_string()) {
            url = p["image_url"];
            break;
        }
    }
    // rfind from position 0 only tests the prefix, so the url must start with /storage/; the
    // picture is then fetched without a token.
    ASSERT_EQ(url.rfind("/storage/", 0), 0u) << url;
    const auto picture = client->Get(url.c_str());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    EXPECT_EQ(picture->get_header_value("Content-Type"), "image/png");
    // Compares the first eight bytes with the standard PNG file signature.
    EXPECT_EQ(picture->body.substr(0, 8), "\x89PNG\r\n\x1a\n");

    // An unknown id, a path leaving /storage/ and a wrong extension all give 404.
    for (const std::string missing :
         {"/storage/products/999999.png", "/storage/../etc/passwd", "/storage/products/1.jpg"}) {
        const auto answer = client->Get(missing.c_str());
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 404) << missing;
    }
}

TEST_F(DemoCatalogTest, CustomersCarryTheirDebts) {
    const Answer answer = get("/customers", login("K001"));
    ASSERT_EQ(answer.status, 200);
    ASSERT_EQ(answer.body["data"].size(), 40u);
    std::size_t owing = 0;
    for (const json& c : answer.body["data"]) {
        for (const char* member : {"id", "name", "phone", "branch_id"}) {
            EXPECT_TRUE(c[member].is_string()) << member;
        }
        // is_number_float requires every balance as a JSON float rather than an integer.
        EXPECT_TRUE(c["debt_balance"].is_number_float());
        owing += c["debt_balance"].get<double>() > 0 ? 1 : 0;
    }
    // More than 5 of the 40 customers must owe money.
    EXPECT_GT(owing, 5u);
}

}  // namespace
}  // namespace savdix::backoffice::test
