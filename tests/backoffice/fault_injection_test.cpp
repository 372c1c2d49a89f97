/*
 * Drives the server's fault injector through server->faults() to see what failed, dropped,
 * truncated, malformed and delayed answers do to the data. It also checks the rule parser and
 * inspects TCP options on a server-side socket. The fixture logs in and finds a terminal once per
 * test. pushCustomer sends a one-event customer push whose event_uid is the given uid, so pushing
 * the same uid again offers the same event a second time.
 */
#include "backoffice_fixture.h"
#include "connection_dropper.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace savdix::backoffice::test {
namespace {

class FaultInjectionTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        token = login("K001");
        terminal = terminalOf(token);
    }

    // The customer id is fault- plus uid, which tests then look up through customer().
    httplib::Result pushCustomer(const std::string& uid) {
        const json body = {
            {"terminal_id", terminal},
            {"events",
             json::array({event(uid, "customer", {{"id", "fault-" + uid}, {"name", "Sinov"}})})}};
        return client->Post("/api/v1/sync/push", auth(token), body.dump(), "application/json");
    }

    std::string token;
    std::string terminal;
};

// failRate 1.0 fails every push. After clearAll the same uid is applied, which shows the failed
// attempt stored neither the customer nor the event.
TEST_F(FaultInjectionTest, FailureAnswersTheChosenStatusAndChangesNothing) {
    FaultRule rule;
    rule.failRate = 1.0;
    rule.failStatus = 503;
    server->faults().set("/sync/push", rule);
    const Answer failed = answerOf(pushCustomer("f1"));
    EXPECT_EQ(failed.status, 503);
    EXPECT_TRUE(failed.body["message"].is_string());
    EXPECT_TRUE(customer(token, "fault-f1").is_null());
    EXPECT_EQ(get("/customers", token).status, 200) << "other routes are untouched";

    server->faults().clearAll();
    EXPECT_EQ(answerOf(pushCustomer("f1")).body["results"][0]["status"], "applied");
}

// A dropped answer gives the client no reply at all, yet the customer exists afterwards and
// resending the event is a conflict.
TEST_F(FaultInjectionTest, DroppedAnswerLeavesTheWorkDoneSoARepeatIsAConflict) {
    FaultRule rule;
    rule.dropRate = 1.0;
    server->faults().set("/sync/push", rule);
    const auto dropped = pushCustomer("d1");
    EXPECT_FALSE(dropped) << "status " << (dropped ? dropped->status : 0);

    server->faults().clear("/sync/push");
    EXPECT_EQ(customer(token, "fault-d1")["name"], "Sinov");
    EXPECT_EQ(answerOf(pushCustomer("d1")).body["results"][0]["status"], "conflict");
}

// Three events are sent and one is reported: all three are stored, and repeating an unreported one
// is a conflict.
TEST_F(FaultInjectionTest, APartialAnswerAppliesTheWholeBatchButReportsOnlyItsFirstHalf) {
    FaultRule rule;
    rule.partialRate = 1.0;
    server->faults().set("/sync/push", rule);
    const json batch = {{"terminal_id", terminal},
                        {"events", json::array({event("p1", "customer", {{"id", "fault-p1"}, {"name", "Bir"}}),
                                                event("p2", "customer", {{"id", "fault-p2"}, {"name", "Ikki"}}),
                                                event("p3", "customer", {{"id", "fault-p3"}, {"name", "Uch"}})})}};
    const Answer cut = answerOf(client->Post("/api/v1/sync/push", auth(token), batch.dump(), "application/json"));
    EXPECT_EQ(cut.status, 200);
    ASSERT_EQ(cut.body["results"].size(), 1u);
    EXPECT_EQ(cut.body["results"][0]["event_uid"], "p1");
    EXPECT_EQ(customer(token, "fault-p3")["name"], "Uch") << "the unreported events were applied too";

    // The till offers the unreported events again: they are held already.
    server->faults().clearAll();
    EXPECT_EQ(answerOf(pushCustomer("p3")).body["results"][0]["status"], "conflict");
}

// Under the wildcard rule the route answers 200 with a body that does not parse as JSON. The 600
// ms delay on /app/version then outlasts a client with a 100 ms read timeout, so that request
// yields no result.
TEST_F(FaultInjectionTest, MalformedBodiesAndWildcardRulesAndDelays) {
    FaultRule malformed;
    malformed.malformedRate = 1.0;
    server->faults().set("*", malformed);
    const auto answer = client->Get("/api/v1/app/version");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_TRUE(json::parse(answer->body, nullptr, false).is_discarded()) << answer->body;

    FaultRule slow;
    slow.delay = std::chrono::milliseconds(600);
    server->faults().set("/app/version", slow);  // the route's own rule wins over "*"
    httplib::Client impatient("127.0.0.1", server->port());
    // Zero seconds plus 100000 microseconds, that is 100 ms.
    impatient.set_read_timeout(0, 100'000);
    EXPECT_FALSE(impatient.Get("/api/v1/app/version"));
}

TEST(FaultOptionTest, ParsesRulesAndRefusesNonsense) {
    // The text is a route, a colon, then comma-separated key=value pairs; delay is in
    // milliseconds.
    const auto [route, rule] =
        parseFaultOption("/shifts/{id}/close:delay=250,fail=0.5,status=502,drop=0.1,malformed=1,partial=0.25");
    EXPECT_EQ(route, "/shifts/{id}/close");
    EXPECT_EQ(rule.delay.count(), 250);
    EXPECT_DOUBLE_EQ(rule.failRate, 0.5);
    EXPECT_EQ(rule.failStatus, 502);
    EXPECT_DOUBLE_EQ(rule.dropRate, 0.1);
    EXPECT_DOUBLE_EQ(rule.malformedRate, 1.0);
    EXPECT_DOUBLE_EQ(rule.partialRate, 0.25);
    // Refused inputs: no rules, an empty route, a rate above 1, a non-failure status, an unknown
    // key, a key without a value, and trailing text after a number.
    for (const std::string bad :
         {"/sync/push", ":fail=1", "/sync/push:fail=2", "/sync/push:status=200",
          "/sync/push:speed=1", "/sync/push:delay", "/sync/push:fail=0.5x"}) {
        EXPECT_THROW(parseFaultOption(bad), std::invalid_argument) << bad;
    }
}

// Both ends of the Nagle / delayed-acknowledgement stall: the server sends small answers at
// once, and after an answer it acknowledges the next request at once instead of waiting for
// its own next answer (a client with Nagle on would hold the rest of its body back meanwhile).
TEST_F(FaultInjectionTest, AcceptedSocketsNeitherHoldAnswersNorDelayAcknowledgements) {
    // A raw socket is used because its local port is needed to find the matching accepted socket
    // on the server side.
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(client, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(server->port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    sockaddr_in local{};
    socklen_t size = sizeof local;
    ::getsockname(client, reinterpret_cast<sockaddr*>(&local), &size);

    // The server accepts on its own thread; the socket shows up among this process's descriptors.
    int accepted = -1;
    // Polls up to 200 times at 10 ms, about 2 seconds, until the server has accepted the
    // connection.
    for (int i = 0; i < 200 && accepted < 0; ++i) {
        accepted =
            findAcceptedSocket("127.0.0.1", server->port(), "127.0.0.1", ntohs(local.sin_port));
        if (accepted < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ASSERT_GE(accepted, 0);
    // The accepted descriptor lives in this process, so getsockopt reads the server's own setting.
    auto option = [accepted](int name) {
        int value = 0;
        socklen_t length = sizeof value;
        EXPECT_EQ(::getsockopt(accepted, IPPROTO_TCP, name, &value, &length), 0);
        return value;
    };
    EXPECT_NE(option(TCP_NODELAY), 0);

    // Any complete request will do; an unknown route still produces a reply.
    const std::string request = "GET /api/v1/unknown HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ASSERT_EQ(::send(client, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
    char answer[512] = {};
    ASSERT_GT(::recv(client, answer, sizeof answer, 0), 0);
    // Answering puts Linux into delayed-acknowledgement mode; the server switches it back right
    // after the answer is written, which may be a moment after the client has read it.
    bool acknowledgesAtOnce = false;
    // Polls up to 100 times at 10 ms for TCP_QUICKACK to be set again.
    for (int i = 0; i < 100 && !acknowledgesAtOnce; ++i) {
        acknowledgesAtOnce = option(TCP_QUICKACK) != 0;
        if (!acknowledgesAtOnce) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    EXPECT_TRUE(acknowledgesAtOnce);
    ::close(client);
}

}  // namespace
}  // namespace savdix::backoffice::test
