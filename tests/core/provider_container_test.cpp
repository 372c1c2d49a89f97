/*
 * Tests a container that builds provider values lazily on first read, caches them, records which
 * providers a build watches, and on a change disposes the dependants so they are rebuilt on their
 * next read. The providers below share the file-level counters `builds`, `futureRuns` and
 * `disposed`, which SetUp resets so every test starts from zero with a fresh container. Value,
 * state, flag, future and stream providers are covered, along with overrides, listeners,
 * invalidation, a dependency cycle and the disposals that run when the container is destroyed.
 */
#include "core/providers/provider_container.h"
#include "testkit/await.h"
#include "testkit/test_environment.h"

#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QTimer>

#include <string>
#include <vector>

using namespace savdix;

namespace {

// Small stand-ins: a counter of builds, a state holder and a disposable object.
struct Built {
    // Takes the value of the shared build counter at build time, so two objects with different
    // generations came from different builds.
    int generation;
    QString session;
};

// A state holder whose only state is the signed-in user; signIn replaces that state, and the
// container reacts to the change in its watchers.
class SessionHolder : public StateNotifier<QString> {
public:
    using StateNotifier::StateNotifier;
    void signIn(const QString& user) { setState(user); }
};

// Incremented by every value and reader build below; the tests compare it to see whether a read
// built something or reused the cached object.
int builds = 0;
// Disposal log in the order the dispose callbacks ran; tests compare it whole, so the order
// matters.
std::vector<std::string> disposed;

// The session starts as an empty QString, which is why the first greeting is "salom " and why
// tearing down the container logs "engine of " with nothing after it.
const StateProvider<SessionHolder> sessionProvider{
    "sessionProvider", [](Ref&) { return std::make_shared<SessionHolder>(QString()); }};

const ValueProvider<Built> plainProvider{"plainProvider", [](Ref&) {
    return std::make_shared<Built>(Built{++builds, {}});
}};

// Like the sync engine: rebuilt for every session, the old one disposed first.
const ValueProvider<Built> perSessionProvider{"perSessionProvider", [](Ref& ref) {
    // Watching the session makes this provider its dependant, so a sign-in with a new user
    // disposes this build and leaves it unbuilt until the next read.
    const QString session = ref.watch(sessionProvider)->state();
    auto built = std::make_shared<Built>(Built{++builds, session});
    // The session is captured by value, so the log names the session this build was made for, for
    // example "engine of ali" after a sign-in as "ali".
    ref.onDispose([session] { disposed.push_back("engine of " + session.toStdString()); });
    return built;
}};

// Reads the session once, without depending on it.
const ValueProvider<Built> readerProvider{"readerProvider", [](Ref& ref) {
    // A read instead of a watch: the test shows this object stays the same after the session
    // changes.
    return std::make_shared<Built>(Built{++builds, ref.read(sessionProvider)->state()});
}};

// Depends on a dependant: changes travel through the chain.
const ValueProvider<Built> downstreamProvider{"downstreamProvider", [](Ref& ref) {
    // Sits two steps from the session (session, perSessionProvider, this), so a sign-in has to
    // pass through perSessionProvider to reach it.
    return std::make_shared<Built>(Built{++builds, ref.watch(perSessionProvider)->session});
}};

// Starts false; the flag test sets false first to show that an unchanged value notifies no one.
const FlagProvider<bool> lockedProvider{"lockedProvider", false};

int futureRuns = 0;
// Ref is taken by value, so the coroutine frame keeps its own copy across the suspension at the
// co_await.
const FutureProvider<QString> greetingProvider{"greetingProvider", [](Ref ref) -> QCoro::Task<QString> {
    // The session is watched before the first suspension, and the user is copied into a local that
    // the result uses after the timer.
    const QString user = ref.watch(sessionProvider)->state();
    // Counts started runs; the future test expects three, one for each of the users "", "broken"
    // and "ali".
    ++futureRuns;
    QTimer timer;
    timer.setSingleShot(true);
    // The 5 ms delay keeps the result pending, so tests can see the loading state and can start a
    // second run while the first still waits.
    timer.start(5);
    co_await timer;
    // A user named "broken" makes the run throw; the test expects the holder to end in an error
    // carrying this message.
    if (user == "broken") {
        throw std::runtime_error("no such user");
    }
    co_return "salom " + user;
}};

class Ticker : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void tick(int value);
};

// Watching the session gives every session a new Ticker object, so the stream test can swap
// sources with a sign-in.
const ValueProvider<Ticker> tickerProvider{"tickerProvider", [](Ref& ref) {
    ref.watch(sessionProvider);  // a new source for every session
    return std::make_shared<Ticker>();
}};

const StreamProvider<int> tickProvider{"tickProvider", [](Ref& ref, AsyncHolder<int>& sink) {
    auto ticker = ref.watch(tickerProvider);
    // The sink is the connection's context object, so Qt drops the connection when that sink is
    // destroyed; each tick value is pushed into the sink as data.
    QObject::connect(ticker.get(), &Ticker::tick, &sink, [&sink](int v) { sink.setData(v); });
}};

// The forward-declared accessor lets cycleA name cycleB before cycleB is defined; cycleA watches
// cycleB and cycleB watches cycleA, a loop that a read must reject.
const ValueProvider<Built>& cycleBProvider();
const ValueProvider<Built> cycleA{"cycleA", [](Ref& ref) { return ref.watch(cycleBProvider()); }};
const ValueProvider<Built> cycleB{"cycleB", [](Ref& ref) { return ref.watch(cycleA); }};
const ValueProvider<Built>& cycleBProvider() { return cycleB; }

class ProviderContainerTest : public ::testing::Test {
protected:
    // The counters live at file scope and outlive each fixture, so they are cleared here before
    // each test body runs.
    void SetUp() override {
        builds = 0;
        futureRuns = 0;
        disposed.clear();
    }
    testkit::TestEnvironment env;
    // Declared after env, so by member order the environment exists before it makes the container.
    std::unique_ptr<ProviderContainer> container = env.makeContainer();
};

TEST_F(ProviderContainerTest, NothingIsBuiltBeforeItsFirstReadAndThenItIsShared) {
    // Listening alone must not build the provider; the session holder is read here only to serve
    // as the listener's context object.
    container->listen(plainProvider, container->read(sessionProvider).get(), [] {});
    EXPECT_FALSE(container->isBuilt(plainProvider));
    EXPECT_EQ(builds, 0);
    auto first = container->read(plainProvider);
    auto second = container->read(plainProvider);
    // Both reads return the same shared object, and the counter shows one build.
    EXPECT_EQ(first, second);
    EXPECT_EQ(builds, 1);
}

TEST_F(ProviderContainerTest, AWatcherIsRebuiltOnChangeAndItsDisposalRunsFirst) {
    auto session = container->read(sessionProvider);
    session->signIn("ali");
    auto before = container->read(perSessionProvider);
    EXPECT_EQ(before->session, "ali");
    auto reader = container->read(readerProvider);

    // The old build is disposed during the sign-in itself, before any new read.
    session->signIn("vali");
    EXPECT_EQ(disposed, std::vector<std::string>{"engine of ali"});
    EXPECT_FALSE(container->isBuilt(perSessionProvider));  // rebuilt on the next read only
    auto after = container->read(perSessionProvider);
    EXPECT_NE(before, after);
    EXPECT_EQ(after->session, "vali");
    // A plain read made no dependency.
    EXPECT_EQ(container->read(readerProvider), reader);

    session->signIn("vali");  // the same state again changes nothing
    EXPECT_EQ(container->read(perSessionProvider), after);
    EXPECT_EQ(disposed.size(), 1u);
}

TEST_F(ProviderContainerTest, ChangesTravelThroughChainsAndReachListeners) {
    auto session = container->read(sessionProvider);
    // downstream is read first so that the chain of dependants exists before the session changes;
    // the listener then hears the change once, not once per level.
    auto down = container->read(downstreamProvider);
    QObject context;
    int heard = 0;
    container->listen(downstreamProvider, &context, [&] { ++heard; });
    session->signIn("ali");
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(container->read(downstreamProvider)->session, "ali");
}

TEST_F(ProviderContainerTest, InvalidationDisposesAndRebuildsOnTheNextRead) {
    auto first = container->read(perSessionProvider);
    // Disposal runs at once; the rebuild waits for the read on the next line.
    container->invalidate(perSessionProvider);
    EXPECT_EQ(disposed.size(), 1u);
    EXPECT_NE(container->read(perSessionProvider), first);
    container->invalidate(plainProvider);  // never built: nothing happens
    // Two builds: the first read and the rebuild after invalidation; invalidating plainProvider
    // added none.
    EXPECT_EQ(builds, 2);
}

TEST_F(ProviderContainerTest, FlagsNotifyOnlyOnARealChange) {
    auto flag = container->read(lockedProvider);
    QObject context;
    int heard = 0;
    container->listen(lockedProvider, &context, [&] { ++heard; });
    // Setting the value it already holds (false) notifies no listener.
    flag->set(false);
    EXPECT_EQ(heard, 0);
    flag->set(true);
    EXPECT_TRUE(container->read(lockedProvider)->state());
    EXPECT_EQ(heard, 1);
}

TEST_F(ProviderContainerTest, FutureProvidersGoFromLoadingToDataOrErrorAndRerunOnChange) {
    auto holder = container->read(greetingProvider);
    // Loading right after the read, because the run is still waiting on its 5 ms timer.
    EXPECT_TRUE(holder->state().isLoading());
    ASSERT_TRUE(testkit::waitUntil([&] { return !holder->state().isLoading(); }));
    // The session is still the initial empty string, so the greeting ends in a blank.
    EXPECT_EQ(holder->state().value, QString("salom "));

    container->read(sessionProvider)->signIn("broken");
    auto rerun = container->read(greetingProvider);
    // A new holder object, since the session change disposed the old one.
    EXPECT_NE(rerun, holder);
    ASSERT_TRUE(testkit::waitUntil([&] { return !rerun->state().isLoading(); }));
    EXPECT_TRUE(rerun->state().hasError());
    EXPECT_EQ(rerun->state().error, "no such user");

    container->invalidate(greetingProvider);
    container->read(sessionProvider)->signIn("ali");
    auto third = container->read(greetingProvider);
    ASSERT_TRUE(testkit::waitUntil([&] { return third->state().hasValue(); }));
    EXPECT_EQ(third->state().value, QString("salom ali"));
    // Three runs in total: the invalidation plus the sign-in before the read at 184 started one
    // run, not two.
    EXPECT_EQ(futureRuns, 3);
}

TEST_F(ProviderContainerTest, AStaleFutureResultNeverOverwritesTheNewOne) {
    auto session = container->read(sessionProvider);
    session->signIn("first");
    auto stale = container->read(greetingProvider);
    session->signIn("second");  // the first run is still waiting on its timer
    auto fresh = container->read(greetingProvider);
    ASSERT_TRUE(testkit::waitUntil([&] { return fresh->state().hasValue(); }));
    // Let the first run finish too.
    testkit::waitUntil([&] { return stale->state().hasValue(); });
    // The stale run has finished by now, yet the fresh holder still shows the second user's
    // greeting.
    EXPECT_EQ(fresh->state().value, QString("salom second"));
}

TEST_F(ProviderContainerTest, StreamProvidersFollowTheCurrentSource) {
    auto holder = container->read(tickProvider);
    EXPECT_TRUE(holder->state().isLoading());
    auto oldTicker = container->read(tickerProvider);
    // The emit delivers at once through the direct connection, so the value is already set when it
    // is checked.
    Q_EMIT oldTicker->tick(1);
    EXPECT_EQ(holder->state().value, 1);

    container->read(sessionProvider)->signIn("vali");
    auto newHolder = container->read(tickProvider);
    auto newTicker = container->read(tickerProvider);
    ASSERT_NE(oldTicker, newTicker);
    Q_EMIT oldTicker->tick(99);  // the old source is no longer heard
    Q_EMIT newTicker->tick(2);
    EXPECT_EQ(newHolder->state().value, 2);
}

TEST_F(ProviderContainerTest, OverridesReplaceWhatIsBuilt) {
    auto fixed = std::make_shared<Built>(Built{42, "fixed"});
    // The override is set before any read, so the read returns this exact object and nothing is
    // built.
    container->overrideWith(plainProvider, fixed);
    EXPECT_EQ(container->read(plainProvider), fixed);
    EXPECT_EQ(builds, 0);
    // Overriding the same provider a second time throws.
    EXPECT_THROW(container->overrideWith(plainProvider, fixed), std::logic_error);

    // A replacement state holder is followed like a built one: once.
    auto session = std::make_shared<SessionHolder>(QString());
    // The overriding holder replaces the built session; perSessionProvider, read next, watches it.
    container->overrideWith(sessionProvider, session);
    auto before = container->read(perSessionProvider);
    QObject context;
    int heard = 0;
    container->listen(sessionProvider, &context, [&] { ++heard; });
    session->signIn("ali");
    // One notification for one sign-in, even though the holder was not built by the container.
    EXPECT_EQ(heard, 1);
    EXPECT_NE(container->read(perSessionProvider), before);
}

TEST_F(ProviderContainerTest, ACycleIsAClearErrorAndDisposalsRunWhenTheContainerGoes) {
    // The cycle is reported as a logic_error, not as endless recursion.
    EXPECT_THROW(container->read(cycleA), std::logic_error);
    container->read(perSessionProvider);
    // Destroying the container runs the dispose callback of the still-built engine; the session
    // was never set, so its log entry has an empty name.
    container.reset();
    EXPECT_EQ(disposed, std::vector<std::string>{"engine of "});
}

}  // namespace

#include "provider_container_test.moc"
