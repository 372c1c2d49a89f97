#pragma once

#include <string>
#include <vector>

namespace savdix::backoffice {

struct CategoryName {
    std::string id;
    std::string uz;
    std::string uzCyrl;
    std::string ru;
    std::string en;
};

// A kind of goods that the demo catalog varies over brands and pack sizes.
struct GoodsTemplate {
    std::string name;
    std::string category;
    std::vector<std::string> brands;
    std::vector<std::string> sizes;
    double basePrice;
};

// Goods sold by the kilogram from a scale; the PLU is the product's SKU.
struct WeighedGoods {
    std::string name;
    std::string category;
    std::string plu;
    double pricePerKg;
};

const std::vector<CategoryName>& demoCategories();
const std::vector<GoodsTemplate>& demoGoods();
const std::vector<WeighedGoods>& demoWeighedGoods();
// Customers' full names, Latin and some Cyrillic.
const std::vector<std::string>& demoCustomerNames();

}  // namespace savdix::backoffice
