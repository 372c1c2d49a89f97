#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace savdix {

class ApiClient;
class AppDatabase;
class Clock;

// Copies the server's catalog into the till's database so it can sell offline. The server is
// authoritative for products: afterwards `products` holds exactly the active products it listed.
// Categories are replaced only when the server sends some; customers are added or overwritten,
// never removed here.
class CatalogSync {
public:
    using LanguageSource = std::function<QString()>;
    // Hears how long each product page's transaction held the database, for measurements.
    using PageObserver = std::function<void(std::chrono::nanoseconds)>;

    static constexpr int pageSize = 100;

    // `language` names the language whose category names are asked for at each pull.
    CatalogSync(std::shared_ptr<ApiClient> api, std::shared_ptr<AppDatabase> db,
                std::shared_ptr<Clock> clock, LanguageSource language);

    // Downloads everything and returns how many product entries the server sent (inactive ones
    // included). Fails when a product page or the pruning fails; pages already written stay
    // written and nothing is pruned then. Category and customer failures are swallowed.
    QCoro::Task<int> pull();

    void setPageObserver(PageObserver observer) { pageObserver_ = std::move(observer); }

private:
    QCoro::Task<int> pullProducts(QString origin, QString keptTable);
    void notePage(std::chrono::nanoseconds took) const;
    QCoro::Task<void> pullCategories();
    QCoro::Task<void> pullCustomers();

    std::shared_ptr<ApiClient> api_;
    std::shared_ptr<AppDatabase> db_;
    std::shared_ptr<Clock> clock_;
    LanguageSource language_;
    PageObserver pageObserver_;
};

}  // namespace savdix
