#include "core/catalog/live_search.h"
#include "core/catalog/product_repository.h"
#include "support/catalog_generator.h"
#include "testkit/await.h"
#include "testkit/test_environment.h"

#include <gtest/gtest.h>

#include <QCoroTask>

#include <atomic>
#include <memory>
#include <semaphore>

namespace savdix {
namespace {

using testkit::await;
using testkit::waitUntil;

// Holds the search thread just before a statement until the test lets it go.
struct Gate {
    std::binary_semaphore entered{0};
    std::binary_semaphore release{0};
    std::atomic<int> statements{0};
    std::atomic<bool> closed{true};

    std::function<void()> hook() {
        return [this] {
            ++statements;
            if (closed.load()) {
                entered.release();
                release.acquire();
            }
        };
    }
    void open() {
        closed = false;
        release.release();
    }
};

// Collects what a request completes with, whenever it does.
struct Answer {
    bool done = false;
    std::optional<std::vector<Product>> list;
};

QCoro::Task<void> collect(QCoro::Task<std::optional<std::vector<Product>>> task,
                          std::shared_ptr<Answer> answer) {
    answer->list = co_await std::move(task);
    answer->done = true;
}

class LiveSearchTest : public ::testing::Test {
protected:
    LiveSearchTest()
        : db(std::make_shared<AppDatabase>(env.dir.file(QString::fromLatin1(AppDatabase::fileName)))),
          repo(std::make_shared<ProductRepository>(db, env.clock)),
          search(std::make_shared<LiveSearch>(db, nullptr)) {
        // Enough rows that a search takes many steps of SQLite's machine.
        const bench::CatalogGenerator generator(7);
        await(db->run([&generator](SQLite::Database& connection) {
            bench::writeCatalog(connection, generator, 5000);
        }));
        milkBarcode = *generator.product(10).barcode;
        search->setBeforeStatement(gate.hook());
    }

    // A failed test must not leave the search thread held: its end waits for that thread.
    ~LiveSearchTest() override { gate.open(); }

    // Until the search thread is held in front of a statement; the event loop runs meanwhile,
    // since a request resumes on this thread between its steps.
    bool inStatement() {
        bool entered = false;
        waitUntil([&] { return entered = entered || gate.entered.try_acquire(); });
        return entered;
    }

    std::shared_ptr<Answer> ask(const QString& text) {
        auto answer = std::make_shared<Answer>();
        collect(search->query(std::nullopt, QStringLiteral("all"), text), answer);
        return answer;
    }

    // First, so that it outlives the search thread that may be waiting on it.
    Gate gate;
    testkit::TestEnvironment env;
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<ProductRepository> repo;
    std::shared_ptr<LiveSearch> search;
    QString milkBarcode;
};

TEST_F(LiveSearchTest, OnlyTheNewestRequestIsAnsweredAndQueuedOnesNeverRun) {
    const auto s = ask(QStringLiteral("s"));
    ASSERT_TRUE(inStatement());  // "s" is in its statement
    const auto su = ask(QStringLiteral("su"));
    const auto sut = ask(QStringLiteral("sut"));
    gate.open();

    ASSERT_TRUE(waitUntil([&] { return s->done && su->done && sut->done; }));
    EXPECT_FALSE(s->list.has_value());
    EXPECT_FALSE(su->list.has_value());
    ASSERT_TRUE(sut->list.has_value());
    const auto expected = await(repo->query(std::nullopt, QStringLiteral("all"), QStringLiteral("sut")));
    EXPECT_EQ(*sut->list, expected);
    // "s" was stopped inside its statement; "su" was dropped before it reached one.
    EXPECT_EQ(search->interruptedCount(), 1);
    EXPECT_EQ(gate.statements.load(), 2);
}

TEST_F(LiveSearchTest, AScanLookupDoesNotWaitForARunningSearch) {
    const auto s = ask(QStringLiteral("s"));
    ASSERT_TRUE(inStatement());
    // The search thread is held inside the search; the database worker answers anyway.
    const std::optional<Product> found = await(repo->findByBarcode(milkBarcode), std::chrono::seconds(5));
    EXPECT_TRUE(found.has_value());
    EXPECT_FALSE(s->done);
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return s->done; }));
    EXPECT_TRUE(s->list.has_value());
}

TEST_F(LiveSearchTest, SupersedeDropsTheRequestsMadeSoFar) {
    const auto s = ask(QStringLiteral("s"));
    ASSERT_TRUE(inStatement());
    search->supersede();
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return s->done; }));
    EXPECT_FALSE(s->list.has_value());
    // The next request is answered as usual, filters included.
    const auto listed = await(search->query(std::nullopt, QStringLiteral("out"), QString()));
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(*listed, await(repo->query(std::nullopt, QStringLiteral("out"), QString())));
}

TEST_F(LiveSearchTest, CategoriesAreTheRepositorysListReadBesideTheWorker) {
    gate.open();
    const auto listed = await(search->categories());
    EXPECT_EQ(listed, await(repo->categories()));
    ASSERT_GT(listed.size(), 2u);
    EXPECT_EQ(listed.front().count, await(repo->count()));
}

}  // namespace
}  // namespace savdix
