/*
 * Supplies the fixed demo catalog: categories, packaged goods templates, goods sold by weight, and
 * customer names. Each function keeps its list in a function-local static, built on the first call
 * (initialization is thread-safe since C++11) and kept until the program ends. It returns a const
 * reference, so every caller reads the same single copy. The goods and weighed-goods rows refer to
 * categories by the string ids defined in demoCategories.
 */
#include "catalog_data.h"

namespace savdix::backoffice {

// Each row holds a category id as a decimal string, ascending from "1" to "12", followed by four
// names of that category, the last in English. The other three names can coincide, as in rows "5"
// and "10".
const std::vector<CategoryName>& demoCategories() {
    static const std::vector<CategoryName> list = {
        {"1", "Sut mahsulotlari", "Сут маҳсулотлари", "Молочные продукты", "Dairy"},
        {"2", "Non va un mahsulotlari", "Нон ва ун маҳсулотлари", "Хлеб и мука", "Bread and flour"},
        {"3", "Meva va sabzavotlar", "Мева ва сабзавотлар", "Фрукты и овощи", "Fruit and vegetables"},
        {"4", "Goʻsht va kolbasa", "Гўшт ва колбаса", "Мясо и колбасы", "Meat and sausages"},
        {"5", "Bakaleya", "Бакалея", "Бакалея", "Groceries"},
        {"6", "Ichimliklar", "Ичимликлар", "Напитки", "Drinks"},
        {"7", "Shirinliklar", "Ширинликлар", "Сладости", "Sweets"},
        {"8", "Choy va qahva", "Чой ва қаҳва", "Чай и кофе", "Tea and coffee"},
        {"9", "Maishiy kimyo", "Маиший кимё", "Бытовая химия", "Household chemicals"},
        {"10", "Gigiyena", "Гигиена", "Гигиена", "Personal care"},
        {"11", "Quruq mevalar", "Қуруқ мевалар", "Сухофрукты", "Dried fruit and nuts"},
        {"12", "Xizmatlar va paketlar", "Хизматлар ва пакетлар", "Услуги и пакеты", "Services and bags"},
    };
    return list;
}

// Each template holds a name, a category id, a list of brands, a list of package sizes and a whole
// number. Rows are grouped by category id in ascending order. A list may hold a single brand or
// size, as in the "Coca-Cola" row with one brand and five sizes.
const std::vector<GoodsTemplate>& demoGoods() {
    // Sizes are display text with the unit inside and a decimal comma, as in "0,5 l". Rows written
    // in Cyrillic also use Cyrillic units such as "г", so the names and sizes do not share one
    // script.
    static const std::vector<GoodsTemplate> list = {
        {"Sut 2,5%", "1", {"Musaffo", "Nestlé", "Lactel", "Oq oltin"}, {"0,5 l", "0,9 l", "1 l"}, 11000},
        {"Qatiq", "1", {"Musaffo", "Lazzat", "Oq oltin"}, {"450 g", "900 g"}, 9000},
        {"Smetana 20%", "1", {"Musaffo", "Lazzat", "Prostokvashino"}, {"200 g", "400 g"}, 14000},
        {"Tvorog 9%", "1", {"Lazzat", "Musaffo"}, {"200 g", "500 g"}, 18000},
        {"Kefir 1%", "1", {"Musaffo", "Lactel"}, {"0,5 l", "1 l"}, 10500},
        {"Qaymoq", "1", {"Lazzat", "Oq oltin"}, {"200 g", "350 g"}, 16000},
        {"Сметана 15%", "1", {"Простоквашино", "Домик в деревне"}, {"300 г", "500 г"}, 15000},
        {"Йогурт клубничный", "1", {"Danone", "Ehrmann"}, {"110 г", "290 г"}, 8000},
        {"Non", "2", {"Samarqand", "Toshkent", "Patir"}, {"1 dona", "2 dona"}, 4000},
        {"Buxanka non", "2", {"Non-Invest", "Yangi non"}, {"500 g", "700 g"}, 5500},
        {"Un oliy nav", "2", {"Dobrynya", "Oltin don", "Makfa"}, {"1 kg", "2 kg", "5 kg", "10 kg"}, 8000},
        {"Makaron", "2", {"Makfa", "Barilla", "Maftuna"}, {"400 g", "450 g", "1 kg"}, 9000},
        {"Lagʻmon ugrasi", "2", {"Maftuna", "Oltin don"}, {"400 g", "800 g"}, 10000},
        {"Нон «Самарқанд»", "2", {"Ширин нон"}, {"1 дона"}, 5000},
        {"Kolbasa Doktorskaya", "4", {"Gʻalaba", "Bahor", "Halol"}, {"400 g", "800 g"}, 38000},
        {"Sosiska", "4", {"Gʻalaba", "Bahor"}, {"350 g", "700 g"}, 26000},
        {"Tovuq filesi muzlatilgan", "4", {"Agromir", "Uz Broiler"}, {"500 g", "1 kg"}, 32000},
        {"Тушёнка говяжья", "4", {"Гастроном", "Халол"}, {"325 г", "525 г"}, 34000},
        {"Guruch Lazer", "5", {"Xorazm", "Oltin guruch"}, {"1 kg", "5 kg"}, 16000},
        {"Guruch Devzira", "5", {"Oʻzgan", "Xorazm"}, {"1 kg", "3 kg"}, 28000},
        {"Shakar", "5", {"Xorazm shakar", "Andijon"}, {"1 kg", "5 kg", "10 kg"}, 12500},
        {"Paxta yogʻi", "5", {"Oltin", "Sof", "Baraka"}, {"0,9 l", "1 l", "5 l"}, 21000},
        {"Kungaboqar yogʻi", "5", {"Sof", "Zolotaya semechka", "Oltin"}, {"1 l", "3 l"}, 22000},
        {"Tuz yodlangan", "5", {"Baraka", "Tuz"}, {"1 kg"}, 3000},
        {"Mosh", "5", {"Baraka", "Oʻzgan"}, {"900 g"}, 19000},
        {"Grechka", "5", {"Makfa", "Baraka"}, {"800 g", "900 g"}, 17000},
        {"Tomat pastasi", "5", {"Pomidor", "Bahor"}, {"380 g", "700 g"}, 13000},
        {"Tuxum C1", "5", {"Parranda", "Agro tuxum"}, {"10 dona", "30 dona"}, 16000},
        {"Ketchup", "5", {"Heinz", "Pomidor"}, {"350 g", "800 g"}, 15000},
        {"Mayonez", "5", {"Calve", "Sof", "Makhmudov"}, {"200 g", "400 g", "800 g"}, 12000},
        {"Mineral suv gazsiz", "6", {"Hydrolife", "Nestlé", "Chortoq", "Bonaqua"}, {"0,5 l", "1 l", "1,5 l", "5 l"}, 4000},
        {"Mineral suv gazli", "6", {"Chortoq", "Borjomi", "Hydrolife"}, {"0,5 l", "1 l", "1,5 l"}, 5000},
        {"Coca-Cola", "6", {"Coca-Cola"}, {"0,33 l", "0,5 l", "1 l", "1,5 l", "2 l"}, 7000},
        {"Fanta apelsin", "6", {"Fanta"}, {"0,5 l", "1 l", "1,5 l"}, 7000},
        {"Sharbat olma", "6", {"Bliss", "Dena", "Meva sharbati"}, {"0,2 l", "1 l"}, 9000},
        {"Sharbat shaftoli", "6", {"Bliss", "Dena", "Rich"}, {"0,2 l", "1 l"}, 9500},
        {"Sharbat anor", "6", {"Bliss", "Dena"}, {"1 l"}, 14000},
        {"Муз чой лимон", "6", {"Fuse Tea", "Lipton"}, {"0,5 л", "1 л"}, 8000},
        {"Energetik ichimlik", "6", {"Flash", "18+", "Red Bull"}, {"0,25 l", "0,45 l"}, 10000},
        {"Shokolad sutli", "7", {"Alpen Gold", "Milka", "Roshen", "Korona"}, {"85 g", "90 g", "200 g"}, 13000},
        {"Pechenye", "7", {"Jubilee", "Belvita", "Shirin"}, {"112 g", "250 g", "400 g"}, 9000},
        {"Vafli", "7", {"Roshen", "Yashkino", "Shirin"}, {"72 g", "200 g", "300 g"}, 8000},
        {"Konfet assorti", "7", {"Roshen", "Krasniy Oktyabr", "Shirin"}, {"200 g", "400 g"}, 35000},
        {"Шоколад тёмный", "7", {"Россия", "Бабаевский"}, {"90 г", "100 г"}, 15000},
        {"Saqich", "7", {"Orbit", "Dirol"}, {"13,6 g"}, 6000},
        {"Qora choy", "8", {"Ahmad Tea", "Akbar", "Tess", "Pickwick"}, {"25 paket", "100 g", "250 g"}, 12000},
        {"Koʻk choy", "8", {"Akbar", "Ahmad Tea", "95-choy"}, {"25 paket", "100 g"}, 11000},
        {"Qahva eriydigan", "8", {"Nescafé Gold", "Jacobs Monarch", "MacCoffee"}, {"75 g", "150 g", "190 g"}, 45000},
        {"Qahva 3 in 1", "8", {"MacCoffee", "Nescafé"}, {"1 dona", "10 dona"}, 2500},
        {"Kir yuvish kukuni", "9", {"Ariel", "Tide", "Persil", "Barf"}, {"450 g", "3 kg", "6 kg"}, 22000},
        {"Idish yuvish vositasi", "9", {"Fairy", "AOS", "Pemolux"}, {"450 ml", "900 ml"}, 14000},
        {"Oqartiruvchi", "9", {"Belizna", "Domestos"}, {"1 l"}, 9000},
        {"Чистящее средство", "9", {"Domestos", "Mr. Proper", "Comet"}, {"500 мл", "1 л"}, 18000},
        {"Sovun", "10", {"Dove", "Palmolive", "Safeguard", "Duru"}, {"90 g", "100 g", "4 dona"}, 7000},
        {"Shampun", "10", {"Head & Shoulders", "Pantene", "Clear"}, {"200 ml", "400 ml"}, 32000},
        {"Tish pastasi", "10", {"Colgate", "Blend-a-med", "Splat"}, {"75 ml", "100 ml"}, 14000},
        {"Tualet qogʻozi", "10", {"Zewa", "Papia", "Soft"}, {"4 rulon", "8 rulon", "12 rulon"}, 15000},
        {"Qogʻoz sochiq", "10", {"Zewa", "Papia"}, {"2 rulon"}, 14000},
        {"Bolalar tagligi", "10", {"Pampers", "Huggies", "Libero"}, {"3 (22 dona)", "4 (44 dona)", "5 (36 dona)"}, 98000},
        {"Yongʻoq magʻzi", "11", {"Toshkent", "Bogʻdod"}, {"200 g", "500 g"}, 36000},
        {"Mayiz", "11", {"Samarqand", "Bogʻdod"}, {"250 g", "500 g"}, 18000},
        {"Oʻrik qoqi", "11", {"Samarqand", "Fargʻona"}, {"250 g", "500 g"}, 22000},
        {"Bodom", "11", {"Toshkent", "Kashmir"}, {"200 g"}, 38000},
        {"Pista", "11", {"Eron", "Toshkent"}, {"150 g", "300 g"}, 42000},
    };
    return list;
}

// Each row holds a name, a category id, a four-digit code and a whole number. The code is a
// string, so leading zeros such as the one in "0101" are kept.
const std::vector<WeighedGoods>& demoWeighedGoods() {
    // Codes are unique in this list and grouped by their first two digits: 01 and 02 under
    // category "3", 03 under "4", 04 under "1", 05 under "7", 06 under "5" and 07 under "11". Rows
    // within a group are numbered upward from 01, so a new row fits the pattern by taking its
    // group's next free number.
    static const std::vector<WeighedGoods> list = {
        {"Olma Golden", "3", "0101", 14000},        {"Olma Semerenko", "3", "0102", 12000},
        {"Olma Fuji", "3", "0103", 18000},          {"Nok", "3", "0104", 20000},
        {"Banan", "3", "0105", 22000},              {"Apelsin", "3", "0106", 19000},
        {"Mandarin", "3", "0107", 21000},           {"Limon", "3", "0108", 26000},
        {"Uzum Husayni", "3", "0109", 24000},       {"Uzum Kishmish", "3", "0110", 20000},
        {"Anor", "3", "0111", 23000},               {"Xurmo", "3", "0112", 17000},
        {"Qovun Mirzachoʻl", "3", "0113", 9000},    {"Tarvuz", "3", "0114", 4000},
        {"Kartoshka", "3", "0201", 6000},           {"Piyoz", "3", "0202", 4500},
        {"Sabzi sariq", "3", "0203", 5000},         {"Sabzi qizil", "3", "0204", 5000},
        {"Pomidor", "3", "0205", 15000},            {"Bodring", "3", "0206", 12000},
        {"Bulgʻor qalampiri", "3", "0207", 18000},  {"Karam", "3", "0208", 4000},
        {"Sarimsoq", "3", "0209", 30000},           {"Baqlajon", "3", "0210", 11000},
        {"Kabachok", "3", "0211", 9000},            {"Lavlagi", "3", "0212", 5000},
        {"Картофель молодой", "3", "0213", 8000},   {"Помидор розовый", "3", "0214", 19000},
        {"Mol goʻshti (lahm)", "4", "0301", 95000}, {"Mol goʻshti (suyakli)", "4", "0302", 80000},
        {"Qoʻy goʻshti", "4", "0303", 105000},      {"Qiyma", "4", "0304", 85000},
        {"Tovuq (butun)", "4", "0305", 32000},      {"Tovuq soni", "4", "0306", 36000},
        {"Tovuq qanoti", "4", "0307", 30000},       {"Dumba yogʻi", "4", "0308", 60000},
        {"Pishloq Gollandiya", "1", "0401", 85000}, {"Pishloq Rossiya", "1", "0402", 80000},
        {"Brinza", "1", "0403", 60000},             {"Сыр сулугуни", "1", "0404", 90000},
        {"Konfet Kara-Kum (tortib)", "7", "0501", 60000}, {"Pryanik", "7", "0502", 30000},
        {"Holva", "7", "0503", 38000},              {"Navvot", "7", "0504", 25000},
        {"Guruch Devzira (tortib)", "5", "0601", 27000}, {"Loviya qizil", "5", "0602", 21000},
        {"Noʻxat", "5", "0603", 16000},             {"Mosh (tortib)", "5", "0604", 19000},
        {"Yongʻoq (poʻstli)", "11", "0701", 30000}, {"Mayiz qora", "11", "0702", 34000},
        {"Turshak", "11", "0703", 40000},           {"Bodom magʻzi", "11", "0704", 150000},
        {"Pista (tortib)", "11", "0705", 180000},   {"Kungaboqar pista", "11", "0706", 20000},
    };
    return list;
}

// Customer display names, mostly surname first. Most are in Latin script and some in Cyrillic, and
// a few names appear twice, once in each script.
const std::vector<std::string>& demoCustomerNames() {
    static const std::vector<std::string> list = {
        "Aliyev Jasur",       "Karimova Dilnoza",  "Toshmatov Bekzod",   "Yusupova Madina",
        "Rahimov Sherzod",    "Xolmatova Gulnora", "Ergashev Oybek",     "Saidova Shahnoza",
        "Qodirov Ulugʻbek",   "Nazarova Feruza",   "Mirzayev Doniyor",   "Gʻaniyeva Zarina",
        "Oʻrinboyev Aziz",    "Tursunova Nilufar", "Hamidov Rustam",     "Sobirova Laylo",
        "Abdullayev Farrux",  "Ismoilova Sevara",  "Jurayev Sardor",     "Normatova Kamola",
        "Абдуллаев Фаррух",   "Исмоилова Севара",  "Қодиров Улуғбек",    "Турсунова Нилуфар",
        "Иванова Ольга",      "Ким Виктор",        "Pak Yelena",         "Umarov Otabek",
        "Salimova Mohira",    "Boboyev Javlon",    "Yoʻldosheva Dildora", "Qurbonov Elyor",
        "Mahmudova Nigora",   "Shukurov Anvar",    "Rasulova Barno",     "Tojiboyev Akmal",
        "Xasanova Munisa",    "Ortiqov Behruz",    "Fayzullayeva Iroda", "Komilov Sanjar",
    };
    return list;
}

}  // namespace savdix::backoffice
