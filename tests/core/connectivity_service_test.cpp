/*
 * Checks that ConnectivityService forwards its source's online reports through the changes signal,
 * dropping consecutive repeats but always passing the first report. It also checks that isOnline
 * resolves true whatever the source says. NetworkInformationSource must treat only Disconnected as
 * offline. The provider container must build the service from the environment's source factory and
 * hand back the same instance on every read.
 */
#include "core/net/connectivity_service.h"
#include "core/net/net_providers.h"
#include "platform/net/network_information_source.h"
#include "testkit/await.h"
#include "testkit/test_environment.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <vector>

namespace savdix {
namespace {

// Collects the first argument of each recorded emission as a bool, in emission order.
std::vector<bool> received(const QSignalSpy& spy) {
    std::vector<bool> values;
    for (const auto& arguments : spy) {
        values.push_back(arguments.at(0).toBool());
    }
    return values;
}

struct ChangesCase {
    const char* name;
    std::vector<bool> reported;
    std::vector<bool> expected;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const ChangesCase& c, std::ostream* os) { *os << c.name; }

class ConnectivityChangesTest : public ::testing::TestWithParam<ChangesCase> {};

TEST_P(ConnectivityChangesTest, PassesEachChangeOnce) {
    auto source = std::make_unique<ConnectivitySource>();
    // The raw pointer is taken before ownership moves into the service and stays valid while the
    // service lives.
    ConnectivitySource* feed = source.get();
    ConnectivityService service(std::move(source));
    QSignalSpy spy(&service, &ConnectivityService::changes);

    // Emits on the source the service owns, as a platform report would.
    for (const bool online : GetParam().reported) {
        Q_EMIT feed->changed(online);
    }

    EXPECT_EQ(received(spy), GetParam().expected);
    EXPECT_TRUE(testkit::await(service.isOnline())) << "always yes, whatever the platform says";
}

// For example, true, true, false, false, false, true collapses to true, false, true; each run of
// equal reports passes once.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectivityChangesTest,
    ::testing::Values(ChangesCase{"nothing_reported", {}, {}},
                      ChangesCase{"unplugged_and_back", {false, true}, {false, true}},
                      ChangesCase{"repeats_dropped", {true, true, false, false, false, true}, {true, false, true}},
                      ChangesCase{"first_report_passes_even_when_online", {true}, {true}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NetworkInformationSourceTest, OnlyDisconnectedCountsAsOffline) {
    using R = QNetworkInformation::Reachability;
    // Every reachability level other than Disconnected, Unknown included, counts as online.
    const std::vector<std::pair<R, bool>> table{
        {R::Disconnected, false}, {R::Unknown, true}, {R::Local, true}, {R::Site, true}, {R::Online, true}};
    for (const auto& [reachability, online] : table) {
        EXPECT_EQ(NetworkInformationSource::isOnline(reachability), online) << static_cast<int>(reachability);
    }
}

TEST(NetProvidersTest, ConnectivityFollowsTheEnvironmentsSource) {
    testkit::TestEnvironment environment;
    ConnectivitySource* feed = nullptr;
    AppEnvironment env = environment.environment();
    // The factory records the source it creates, so the test can emit on the instance the
    // container's service actually holds.
    env.makeConnectivitySource = [&feed] {
        auto source = std::make_unique<ConnectivitySource>();
        feed = source.get();
        return source;
    };
    ProviderContainer container(env);

    auto service = container.read(connectivityProvider);
    QSignalSpy spy(service.get(), &ConnectivityService::changes);
    // Reading the provider once is enough to have called the factory.
    ASSERT_NE(feed, nullptr);
    Q_EMIT feed->changed(false);

    EXPECT_EQ(received(spy), std::vector<bool>{false});
    // A second read returns the same shared instance, not a new service.
    EXPECT_EQ(container.read(connectivityProvider), service);
}

}  // namespace
}  // namespace savdix
