/*
 * Maps text keys to interface texts in four languages, taken from one constant table. On the first
 * lookup the table is turned into QStrings: a hash from key to row position plus a list of keys in
 * table order. Later lookups only read that built table. A lookup picks its column from the
 * language's position in appLanguages(). It falls back first to the Uzbek Latin text and then to
 * the key itself, so a missing entry shows its key rather than an empty label. L::t uses the
 * current language; L::in uses one chosen by code.
 */
#include "core/i18n/app_strings.h"

#include "core/i18n/current_language.h"

#include <QHash>
#include <QStringList>

#include <array>
#include <vector>

namespace savdix {

namespace {

// One entry of the table: the key and its texts in the order of appLanguages().
struct Row {
    // The name screens ask for. It must be unique in the table: the hash keeps only the last row
    // with a given key, while keys() would list that key twice. It is also what a lookup returns
    // when no row has this key.
    const char* key;
    // Column 0 of the built table. Every other language falls back to this text when its own text
    // is empty, so it should be filled in every row; when it is empty too, the key itself is
    // shown.
    const char* uz;
    // Column 1, the Uzbek texts in Cyrillic script. Like every text here, it is read as UTF-8.
    const char* uzCyrl;
    // Column 2, the Russian texts.
    const char* ru;
    // Column 3, the English texts. The columns follow the order of appLanguages(), so reordering
    // these fields without that list would move each language onto another language's texts.
    const char* en;
};

// The whole table, in its fixed order. Uzbek Latin writes oʻ, gʻ and soʻm with U+02BB.
constexpr Row rows[] = {
    {"save", "Saqlash", "Сақлаш", "Сохранить", "Save"},
    {"cancel", "Bekor qilish", "Бекор қилиш", "Отмена", "Cancel"},
    {"yes", "Ha", "Ҳа", "Да", "Yes"},
    {"no", "Yoʻq", "Йўқ", "Нет", "No"},
    {"delete", "Oʻchirish", "Ўчириш", "Удалить", "Delete"},
    {"add", "Qoʻshish", "Қўшиш", "Добавить", "Add"},
    {"retry", "Qayta urinish", "Қайта уриниш", "Повторить", "Retry"},
    {"sum", "soʻm", "сўм", "сум", "sum"},
    {"pcs", "dona", "дона", "шт", "pcs"},
    {"empty_search", "Hech narsa topilmadi", "Ҳеч нарса топилмади", "Ничего не найдено", "Nothing found"},
    {"nav_cash", "Kassa", "Касса", "Касса", "Cashier"},
    {"nav_sales", "Sotuvlar", "Сотувлар", "Продажи", "Sales"},
    {"nav_customers", "Mijozlar", "Мижозлар", "Клиенты", "Customers"},
    {"cash_title", "Kassa", "Касса", "Касса", "Cashier"},
    {"synced", "Sinxron", "Синхрон", "Синхр.", "Synced"},
    {"sync_pending", "kutilyapti", "кутиляпти", "в очереди", "pending"},
    {"menu_refresh", "Katalogni yangilash", "Каталогни янгилаш", "Обновить каталог", "Refresh catalog"},
    {"menu_settings", "Sozlamalar", "Созламалар", "Настройки", "Settings"},
    {"menu_lock", "Qulflash (PIN)", "Қулфлаш (PIN)", "Заблокировать (PIN)", "Lock (PIN)"},
    {"menu_xreport", "Smena hisoboti (X)", "Смена ҳисоботи (X)", "X-отчёт смены", "Shift report (X)"},
    {"menu_close_shift", "Smenani yopish", "Сменани ёпиш", "Закрыть смену", "Close shift"},
    {"menu_logout", "Chiqish", "Чиқиш", "Выйти", "Log out"},
    {"catalog_updated", "Katalog yangilandi", "Каталог янгиланди", "Каталог обновлён", "Catalog updated"},
    {"search_hint", "Mahsulot yoki shtrix-kod qidirish...", "Маҳсулот ёки штрих-код қидириш...", "Поиск товара или штрихкода...", "Search product or barcode..."},
    {"categories", "Kategoriyalar", "Категориялар", "Категории", "Categories"},
    {"filter_all", "Hammasi", "Ҳаммаси", "Все", "All"},
    {"filter_out", "Tugagan", "Тугаган", "Закончились", "Out"},
    {"filter_low", "Kam qolgan", "Кам қолган", "Мало осталось", "Low stock"},
    {"stock", "Qoldiq", "Қолдиқ", "Остаток", "Stock"},
    {"out_of_stock", "Qolmagan", "Қолмаган", "Нет в наличии", "Out of stock"},
    {"not_enough_stock", "Qoldiq yetarli emas", "Қолдиқ етарли эмас", "Недостаточно остатка", "Not enough stock"},
    {"enter_quantity", "Miqdorni kiriting", "Миқдорни киритинг", "Введите количество", "Enter quantity"},
    {"enter_quantity_hint", "Miqdorni yozing va Enter tugmasini bosing", "Миқдорни ёзинг ва Enter тугмасини босинг", "Введите количество и нажмите Enter", "Type the quantity and press Enter"},
    {"available", "mavjud", "мавжуд", "доступно", "available"},
    {"add_product", "Mahsulot qoʻshish", "Маҳсулот қўшиш", "Добавить товар", "Add product"},
    {"catalog_empty", "Katalog boʻsh", "Каталог бўш", "Каталог пуст", "Catalog is empty"},
    {"cart", "Savat", "Сават", "Корзина", "Cart"},
    {"cart_empty", "Savat boʻsh", "Сават бўш", "Корзина пуста", "Cart is empty"},
    {"clear_cart", "Savatni tozalash", "Саватни тозалаш", "Очистить корзину", "Clear cart"},
    {"total_payment", "Jami", "Жами", "Итого", "Total"},
    {"checkout", "Toʻlash", "Тўлаш", "Оплатить", "Checkout"},
    {"waiting", "Kutishda", "Кутишда", "Отложенные", "Held"},
    {"fav_remove_title", "Sevimlilardan olib tashlash", "Севимлилардан олиб ташлаш", "Удалить из избранного", "Remove from favorites"},
    {"settings_title", "Sozlamalar", "Созламалар", "Настройки", "Settings"},
    {"theme_color", "Mavzu (rang)", "Мавзу (ранг)", "Тема (цвет)", "Theme (color)"},
    {"theme_hint", "Tanlangan rang saqlanadi va keyingi safar ham qoladi.", "Танланган ранг сақланади ва кейинги сафар ҳам қолади.", "Выбранный цвет сохраняется и останется в следующий раз.", "The chosen color is saved and persists next time."},
    {"language", "Til", "Тил", "Язык", "Language"},
    {"language_hint", "Interfeys tili. Tanlov saqlanadi.", "Интерфейс тили. Танлов сақланади.", "Язык интерфейса. Выбор сохраняется.", "Interface language. The choice is saved."},
    {"api_url", "API manzili (base URL)", "API манзили (base URL)", "Адрес API (base URL)", "API address (base URL)"},
    {"settings_saved", "Sozlamalar saqlandi", "Созламалар сақланди", "Настройки сохранены", "Settings saved"},
    {"login_title", "Kassir kirishi", "Кассир кириши", "Вход кассира", "Cashier login"},
    {"login_code", "Login (kod)", "Логин (код)", "Логин (код)", "Login (code)"},
    {"login_password", "Parol", "Парол", "Пароль", "Password"},
    {"login_btn", "Kirish", "Кириш", "Войти", "Sign in"},
    {"server_settings", "Server sozlamalari", "Сервер созламалари", "Настройки сервера", "Server settings"},
    {"pin_enter", "PIN kodni kiriting", "PIN кодни киритинг", "Введите PIN-код", "Enter PIN code"},
    {"pin_wrong", "PIN notoʻgʻri", "PIN нотўғри", "Неверный PIN", "Wrong PIN"},
    {"pin_logout", "Chiqish (parol bilan)", "Чиқиш (парол билан)", "Выйти (через пароль)", "Log out (with password)"},
    {"pin_need_internet", "Birinchi marta internet kerak", "Биринчи марта интернет керак", "В первый раз нужен интернет", "Internet needed the first time"},
    {"payment", "Toʻlov", "Тўлов", "Оплата", "Payment"},
    {"pay_cash", "Naqd", "Нақд", "Наличные", "Cash"},
    {"pay_card", "Karta", "Карта", "Карта", "Card"},
    {"pay_credit", "Nasiya", "Насия", "В долг", "Credit"},
    {"pay_mobile", "Mobil", "Мобил", "Мобильная", "Mobile"},
    {"mixed", "Aralash", "Аралаш", "Смешанная", "Mixed"},
    {"select_provider", "Toʻlov tizimi", "Тўлов тизими", "Платёжная система", "Payment system"},
    {"provider_other", "Boshqa", "Бошқа", "Другое", "Other"},
    {"printer_section", "Chek va printer", "Чек ва принтер", "Чек и принтер", "Receipt & printer"},
    {"paper_width", "Qogʻoz kengligi", "Қоғоз кенглиги", "Ширина бумаги", "Paper width"},
    {"auto_print", "Avtomatik chop etish (oynasiz)", "Автоматик чоп этиш (ойнасиз)", "Автопечать (без диалога)", "Auto print (no dialog)"},
    {"auto_print_hint", "Toʻgʻridan-toʻgʻri standart printerga chop etadi (Chrome/Edge orqali).", "Тўғридан-тўғри стандарт принтерга чоп этади (Chrome/Edge орқали).", "Печатает сразу на принтер по умолчанию (через Chrome/Edge).", "Prints straight to the default printer (via Chrome/Edge)."},
    {"printer_hint", "Printerni ulash va standart printer qilib tanlash — Windows “Printers & scanners” sozlamalarida.", "Принтерни улаш ва стандарт принтер қилиб танлаш — Windows “Printers & scanners” созламаларида.", "Подключение принтера и выбор принтера по умолчанию — в настройках Windows «Принтеры и сканеры».", "Connect the printer and set it as default in Windows “Printers & scanners”."},
    {"amount", "Summa", "Сумма", "Сумма", "Amount"},
    {"remaining_to_pay", "Qoldi", "Қолди", "Осталось", "Remaining"},
    {"over_total", "Jamidan oshib ketdi", "Жамидан ошиб кетди", "Превышает итог", "Exceeds total"},
    {"auto_remainder", "Avto (qoldiq)", "Авто (қолдиқ)", "Авто (остаток)", "Auto (remainder)"},
    {"add_row", "Qator qoʻshish", "Қатор қўшиш", "Добавить строку", "Add row"},
    {"credit_needs_customer", "Qoldiq nasiyaga yoziladi — mijozni tanlang", "Қолдиқ насияга ёзилади — мижозни танланг", "Остаток уходит в долг — выберите клиента", "Remainder goes to credit — select a customer"},
    {"select_customer", "Mijozni tanlang", "Мижозни танланг", "Выберите клиента", "Select customer"},
    {"select_customer_first", "Avval mijozni tanlang", "Аввал мижозни танланг", "Сначала выберите клиента", "Select a customer first"},
    {"current_debt", "Joriy qarz", "Жорий қарз", "Текущий долг", "Current debt"},
    {"given_amount", "Berilgan summa", "Берилган сумма", "Получено", "Amount given"},
    {"change_due", "Qaytim", "Қайтим", "Сдача", "Change"},
    {"sell_on_credit", "Nasiyaga sotish", "Насияга сотиш", "Продать в долг", "Sell on credit"},
    {"confirm", "Tasdiqlash", "Тасдиқлаш", "Подтвердить", "Confirm"},
    {"park_title", "Kutishga qoʻyish", "Кутишга қўйиш", "Отложить", "Hold"},
    {"resume", "Davom ettirish", "Давом эттириш", "Продолжить", "Resume"},
    {"error", "Xatolik", "Хатолик", "Ошибка", "Error"},
    {"customer_n", "Mijoz", "Мижоз", "Клиент", "Customer"},
    {"shift_opened", "Smena ochildi", "Смена очилди", "Смена открыта", "Shift opened"},
    {"open_shift", "Smenani ochish", "Сменани очиш", "Открыть смену", "Open shift"},
    {"open_shift_hint", "Sotuvni boshlash uchun boshlangʻich kassani kiriting.", "Сотувни бошлаш учун бошланғич кассани киритинг.", "Введите начальную сумму в кассе, чтобы начать продажи.", "Enter the opening cash to start selling."},
    {"opening_cash", "Boshlangʻich kassa (soʻm)", "Бошланғич касса (сўм)", "Начальная касса (сум)", "Opening cash (sum)"},
    {"opening_progress", "Ochilmoqda…", "Очилмоқда…", "Открытие…", "Opening…"},
    {"closing_progress", "Yopilmoqda…", "Ёпилмоқда…", "Закрытие…", "Closing…"},
    {"search_customer", "Mijozni qidirish...", "Мижозни қидириш...", "Поиск клиента...", "Search customer..."},
    {"new", "Yangi", "Янги", "Новый", "New"},
    {"new_customer", "Yangi mijoz", "Янги мижоз", "Новый клиент", "New customer"},
    {"cancel_short", "Bekor", "Бекор", "Отмена", "Cancel"},
    {"debt", "Qarz", "Қарз", "Долг", "Debt"},
    {"pay_all", "Hammasini toʻlash", "Ҳаммасини тўлаш", "Погасить всё", "Pay all"},
    {"accept", "Qabul qilish", "Қабул қилиш", "Принять", "Accept"},
    {"sale", "Sotuv", "Сотув", "Продажа", "Sale"},
    {"refund", "Qaytarish", "Қайтариш", "Возврат", "Refund"},
    {"debtless", "qarzsiz", "қарзсиз", "без долга", "no debt"},
    {"full_name", "Ism-familiya", "Исм-фамилия", "ФИО", "Full name"},
    {"phone_optional", "Telefon (ixtiyoriy)", "Телефон (ихтиёрий)", "Телефон (необязательно)", "Phone (optional)"},
    {"name_or_phone", "Ism yoki telefon...", "Исм ёки телефон...", "Имя или телефон...", "Name or phone..."},
    {"search_sale", "Summa, sana yoki chek raqami…", "Сумма, сана ёки чек рақами…", "Сумма, дата или номер чека…", "Amount, date or receipt no…"},
    {"receipt", "Chek", "Чек", "Чек", "Receipt"},
    {"refund_receipt", "Qaytarish cheki", "Қайтариш чеки", "Чек возврата", "Refund receipt"},
    {"confirm_refund", "Qaytarishni tasdiqlash", "Қайтаришни тасдиқлаш", "Подтвердить возврат", "Confirm refund"},
    {"refund_error", "Qaytarishda xatolik", "Қайтаришда хатолик", "Ошибка возврата", "Refund error"},
    {"seller", "Sotuvchi", "Сотувчи", "Продавец", "Seller"},
    {"refunded_by", "Qaytargan", "Қайтарган", "Оформил возврат", "Refunded by"},
    {"refund_caps", "QAYTARISH", "ҚАЙТАРИШ", "ВОЗВРАТ", "REFUND"},
    {"clear", "Tozalash", "Тозалаш", "Очистить", "Clear"},
    {"refund_all", "Hammasini qaytarish", "Ҳаммасини қайтариш", "Вернуть всё", "Refund all"},
    {"receipt_total", "Chek summasi", "Чек суммаси", "Сумма чека", "Receipt total"},
    {"payment_label", "Toʻlov", "Тўлов", "Оплата", "Payment"},
    {"receipt_remaining", "Qoldi (chek)", "Қолди (чек)", "Осталось (чек)", "Remaining (receipt)"},
    {"refundable_amount", "Qaytariladigan summa", "Қайтариладиган сумма", "Сумма к возврату", "Refundable amount"},
    {"refunding", "Qaytarilmoqda…", "Қайтарилмоқда…", "Оформляется возврат…", "Refunding…"},
    {"receipt_fully_refunded", "Bu chek toʻliq qaytarilgan.", "Бу чек тўлиқ қайтарилган.", "Этот чек полностью возвращён.", "This receipt is fully refunded."},
    {"refunded_word", "Qaytarilgan", "Қайтарилган", "Возвращено", "Refunded"},
    {"fully_refunded_short", "toʻliq qaytarilgan", "тўлиқ қайтарилган", "полностью возвращён", "fully refunded"},
    {"remaining_label", "Qoldi", "Қолди", "Осталось", "Remaining"},
    {"restored_stock", "Qoldiq tiklanadi", "Қолдиқ тикланади", "Остаток будет восстановлен", "Stock will be restored"},
    {"kinds", "tur", "тур", "видов", "kinds"},
    {"will_refund", "qaytariladi", "қайтарилади", "будет возвращено", "will be refunded"},
    {"total_sales", "Jami sotuvlar", "Жами сотувлар", "Всего продаж", "Total sales"},
    {"payment_types", "Toʻlov turlari", "Тўлов турлари", "Виды оплаты", "Payment types"},
    {"cash_net", "Naqd tushum (sof)", "Нақд тушум (соф)", "Наличный доход (чистый)", "Cash income (net)"},
    {"close", "Yopish", "Ёпиш", "Закрыть", "Close"},
    {"pin_min", "PIN kamida 4 raqam", "PIN камида 4 рақам", "PIN — минимум 4 цифры", "PIN must be at least 4 digits"},
    {"screen_locked", "Ekran qulflangan", "Экран қулфланган", "Экран заблокирован", "Screen locked"},
    {"choose_terminal", "Kassani tanlang", "Кассани танланг", "Выберите кассу", "Choose terminal"},
    {"system_login", "Tizimga kirish", "Тизимга кириш", "Вход в систему", "Sign in"},
    {"login_subtitle", "Kassir kodi va parolingizni kiriting", "Кассир коди ва паролингизни киритинг", "Введите код кассира и пароль", "Enter your cashier code and password"},
    {"login_code_label", "Kassir kodi", "Кассир коди", "Код кассира", "Cashier code"},
    {"pos_system", "POS tizimi", "POS тизими", "POS-система", "POS system"},
    // The keys sheet, after the shared table so that its order stays as it is.
    {"keys_title", "Tezkor tugmalar", "Тезкор тугмалар", "Горячие клавиши", "Keyboard shortcuts"},
    {"keys_on_screen", "Kassa ekranida", "Касса экранида", "На экране кассы", "On the cashier screen"},
    {"keys_in_payment", "Toʻlov oynasida", "Тўлов ойнасида", "В окне оплаты", "In the payment sheet"},
    {"key_help", "Shu tugmalar roʻyxati", "Шу тугмалар рўйхати", "Этот список клавиш", "This list of keys"},
    {"key_search", "Qidiruv maydoni", "Қидирув майдони", "Поле поиска", "Search field"},
    {"key_quantity", "Yuqoridagi mahsulot miqdori", "Юқоридаги маҳсулот миқдори", "Количество верхней позиции", "Quantity of the top line"},
    {"key_park", "Savatni kutishga qoʻyish", "Саватни кутишга қўйиш", "Отложить корзину", "Hold the cart"},
    {"key_held", "Kutib turgan savatlar", "Кутиб турган саватлар", "Отложенные корзины", "Held carts"},
    {"key_pay", "Toʻlash", "Тўлаш", "Оплатить", "Pay"},
    {"key_plus", "Yuqoridagi mahsulot +1 (qidiruv boʻsh boʻlsa)", "Юқоридаги маҳсулот +1 (қидирув бўш бўлса)", "Верхняя позиция +1 (если поиск пуст)", "Top line +1 (when the search is empty)"},
    {"key_delete", "Yuqoridagi mahsulotni olib tashlash (qidiruv boʻsh boʻlsa)", "Юқоридаги маҳсулотни олиб ташлаш (қидирув бўш бўлса)", "Удалить верхнюю позицию (если поиск пуст)", "Remove the top line (when the search is empty)"},
    {"key_enter", "Shtrix-kodni topish; oynada — tasdiqlash", "Штрих-кодни топиш; ойнада — тасдиқлаш", "Найти штрихкод; в окне — подтвердить", "Look up the barcode; in a window, confirm"},
    {"key_escape", "Oynani yopish", "Ойнани ёпиш", "Закрыть окно", "Close the window"},
    {"key_tendered", "Olingan summa", "Олинган сумма", "Полученная сумма", "Amount tendered"},
    {"key_customer", "Mijozni tanlash", "Мижозни танлаш", "Выбрать клиента", "Choose a customer"},
    {"key_confirm_payment", "Toʻlovni tasdiqlash", "Тўловни тасдиқлаш", "Подтвердить оплату", "Confirm the payment"},
};

// The number of text fields in Row and of columns in each built array. A language whose position
// in appLanguages() is this number or more gets the column 0 text.
constexpr std::size_t languageCount = 4;

// The table in the form lookups use. Texts and keys keep the order of rows, so the position the
// index gives for a key addresses both of them.
struct Table {
    // One array per row, with columns in the order of Row's fields; a row's position here is its
    // position in rows.
    std::vector<std::array<QString, languageCount>> texts;
    // Key to row position. It is filled by insert, so when two rows share a key, the later row
    // wins.
    QHash<QString, std::size_t> index;
    // Every key in table order, duplicates included, as L::keys() hands them out.
    QStringList keys;
};

// Built once, on first lookup; the texts become QStrings so that a lookup only copies a handle.
const Table& table() {
    // C++ initialises a function-local static once, on the first call, and makes any thread
    // calling meanwhile wait for it. So this lambda runs once per process, and later calls return
    // the same object.
    static const Table built = [] {
        Table t;
        // Reserves room for all rows at once, since a push_back follows for each of them.
        t.texts.reserve(std::size(rows));
        for (const Row& row : rows) {
            const QString key = QString::fromUtf8(row.key);
            // Before the push_back below, t.texts.size() is the position the row about to be added
            // will take: 0 for "save", 1 for "cancel".
            t.index.insert(key, t.texts.size());
            t.keys.append(key);
            // Each text is converted from UTF-8, so the U+02BB letters of the Uzbek Latin texts
            // and the Cyrillic texts come through intact.
            t.texts.push_back({QString::fromUtf8(row.uz), QString::fromUtf8(row.uzCyrl),
                               QString::fromUtf8(row.ru), QString::fromUtf8(row.en)});
        }
        return t;
    }();
    return built;
}

// Produces one of three outcomes, checked in this order. A key with no row comes back unchanged,
// so an unknown "foo" shows as "foo". A language whose column lies inside the table and whose text
// there is not empty gets that text. Otherwise the Uzbek Latin text is returned, or the key when
// that text is empty too. With the rows as given, "yes" for the language at position 3 gives
// "Yes", and at position 0 it gives "Ha".
QString lookup(const LangDef& lang, const QString& key) {
    const Table& t = table();
    // constFind leaves the hash untouched; for a missing key, found equals cend().
    const auto found = t.index.constFind(key);
    if (found == t.index.cend()) {
        return key;
    }
    const auto& texts = t.texts[*found];
    // The language's position in appLanguages(), taken as a pointer difference. For this to hold,
    // lang has to refer to an element of that list, just as the column order is tied to it.
    const std::size_t column = static_cast<std::size_t>(&lang - appLanguages().data());
    // Both checks are needed: a position past the four columns would index outside the array, and
    // an empty text would show a blank label.
    if (column < languageCount && !texts[column].isEmpty()) {
        return texts[column];
    }
    // Column 0 serves as the fallback for any language, including one whose position is outside
    // the table's columns.
    return texts[0].isEmpty() ? key : texts[0];
}

}  // namespace

// Asks currentLanguage() on each call. After a language change, only texts looked up again follow
// the new language; texts taken earlier stay as they were.
QString L::t(const QString& key) { return lookup(currentLanguage(), key); }

// Runs the same lookup for whatever language langByCode returns for the code, regardless of the
// current language.
QString L::in(const QString& code, const QString& key) { return lookup(langByCode(code), key); }

// The key list built along with the table, in the order of rows. Calling this builds the table if
// no lookup has done so yet.
QStringList L::keys() { return table().keys; }

}  // namespace savdix
