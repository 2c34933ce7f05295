/*
 * Exercises HTTP requests against a server on loopback. Get returns a shared request at once, and
 * the transfer moves on as the system is polled, once per simulated frame, until the request
 * reports that it is done, with either a body or an error. The tests cover replies, failures,
 * parallel transfers, disposal and shutdown by polling directly. The last one registers the system
 * with a world instead, so that stepping the world drives it and a routine can await the result.
 */
#include "engine/net/WebRequestSystem.h"

#include "engine/core/AsyncOperation.h"
#include "engine/core/Routine.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/WorldFixture.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>

namespace tq {
namespace {

using test::HttpReply;
using test::LoopbackHttpServer;

// Frames of about a millisecond each, until `done` or the frame budget runs out.
template <typename Done> int PollFrames(WebRequestSystem& system, Done done, int budget = 10'000) {
  int frames = 0;
  // The condition is tested before each poll, so a finished request costs zero frames. Running out
  // of budget is not reported here, which is why callers check the request themselves afterwards.
  while (!done() && frames < budget) {
    system.Poll();
    ++frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return frames;
}

class WebRequestSystemTest : public ::testing::Test {
protected:
  // Console logging is a global switch, so the destructor turns it back on for the tests that
  // follow.
  WebRequestSystemTest() { Log::SetConsoleEnabled(false); }
  ~WebRequestSystemTest() override { Log::SetConsoleEnabled(true); }

  std::shared_ptr<WebRequest> Fetch(const std::string& url, const WebRequestOptions& options = {}) {
    auto request = system.Get(url, options);
    PollFrames(system, [&] { return request->IsDone(); });
    EXPECT_TRUE(request->IsDone()) << url;
    return request;
  }

  // Members are destroyed in reverse order, so the system goes first and drops its open requests
  // while the server still exists.
  LoopbackHttpServer server;
  WebRequestSystem system;
};

TEST_F(WebRequestSystemTest, ReadsStatusHeadersTextAndBytes) {
  // The explicit length keeps the bytes after the embedded NUL. That NUL is at index 4 and the
  // 0xff at index 6, the two positions checked below.
  const std::string bytes("\x89PNG\0\x01\xff", 7);
  server.Route("/hello", {200, "OK", {{"X-Torqway", "yes"}, {"Content-Type", "text/plain"}}, "hello world"});
  server.Route("/icon.png", {200, "OK", {{"Content-Type", "image/png"}}, bytes});

  auto text = Fetch(server.Url("/hello?x=1"));
  EXPECT_FALSE(text->Failed()) << text->Error();
  EXPECT_EQ(text->Status(), 200);
  EXPECT_EQ(text->Text(), "hello world");
  // Header names match whatever their case, and a missing header gives an empty optional rather
  // than an empty string.
  EXPECT_EQ(text->Header("x-torqway"), "yes");
  EXPECT_EQ(text->Header("CONTENT-TYPE"), "text/plain");
  EXPECT_FALSE(text->Header("X-Missing").has_value());
  EXPECT_FLOAT_EQ(text->Progress(), 1.0f);

  auto binary = Fetch(server.Url("/icon.png"));
  ASSERT_EQ(binary->Bytes().size(), bytes.size());
  EXPECT_EQ(binary->Bytes()[4], 0u);
  EXPECT_EQ(binary->Bytes()[6], 0xffu);
  // The route was registered without a query, yet the server must see the query the client sent.
  EXPECT_EQ(server.Received().front(), "/hello?x=1");
}

TEST_F(WebRequestSystemTest, FailuresSayWhy) {
  struct Case {
    std::string name;
    std::string url;
    WebRequestOptions options;
    long status;
    std::string errorFragment;
  };
  server.Route("/hang", HttpReply::Hang());
  server.Route("/big", {200, "OK", {}, std::string(5000, 'x')});
  WebRequestOptions quick;
  quick.totalTimeoutSeconds = 0.3f;
  WebRequestOptions small;
  small.maxBodyBytes = 1000;
  // Status and failure are separate: a 404 and an oversized body keep the status the server sent,
  // while requests that never got a reply report 0. Two fragments leave out their first letter, so
  // either capitalisation of the message matches.
  const Case cases[] = {
      {"missing page", server.Url("/nowhere"), {}, 404, "404 Not Found"},
      {"refused", "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::ClosedPort()) + "/", {}, 0, "onnect"},
      {"timeout", server.Url("/hang"), quick, 0, "timed out"},
      {"body over the cap", server.Url("/big"), small, 200, "larger than 1000 bytes"},
      {"other scheme", "file:///etc/passwd", {}, 0, "rotocol"},
  };
  for (const Case& c : cases) {
    auto request = Fetch(c.url, c.options);
    EXPECT_TRUE(request->Failed()) << c.name;
    EXPECT_EQ(request->Status(), c.status) << c.name;
    EXPECT_NE(request->Error().find(c.errorFragment), std::string::npos) << c.name << ": " << request->Error();
  }
  // Failed requests must leave the system's list too, not just the successful ones.
  EXPECT_EQ(system.InFlight(), 0u);
}

TEST_F(WebRequestSystemTest, ASlowBodyArrivesOverManyFramesWhileOthersFinish) {
  server.Route("/slow", {200, "OK", {}, "0123456789abcdefghij", 5, 60});
  server.Route("/fast", {200, "OK", {}, "quick"});
  auto slow = system.Get(server.Url("/slow"));
  auto fast = system.Get(server.Url("/fast"));
  // A request counts as in flight from the moment Get returns, before the first poll.
  EXPECT_EQ(system.InFlight(), 2u);
  const int framesForFast = PollFrames(system, [&] { return fast->IsDone(); });
  EXPECT_TRUE(fast->IsDone());
  EXPECT_FALSE(slow->IsDone()) << "the fast reply does not wait behind the slow one";
  const int framesForSlow = PollFrames(system, [&] { return slow->IsDone(); });
  EXPECT_EQ(slow->Text(), "0123456789abcdefghij");
  EXPECT_GT(framesForFast + framesForSlow, 20) << "frames kept running while the body trickled in";
}

TEST_F(WebRequestSystemTest, SeveralInFlightAllComplete) {
  for (int i = 0; i < 6; ++i)
    server.Route("/n" + std::to_string(i), {200, "OK", {}, "body " + std::to_string(i), 2, 20});
  std::vector<std::shared_ptr<WebRequest>> requests;
  for (int i = 0; i < 6; ++i) requests.push_back(system.Get(server.Url("/n" + std::to_string(i))));
  EXPECT_EQ(system.InFlight(), 6u);
  // The system lets go of finished requests, but the shared pointers in the vector keep their
  // bodies readable.
  PollFrames(system, [&] { return system.InFlight() == 0; });
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(requests[i]->IsDone());
    EXPECT_EQ(requests[i]->Text(), "body " + std::to_string(i));
  }
}

TEST_F(WebRequestSystemTest, DisposeWhileInFlightStopsIt) {
  server.Route("/hang", HttpReply::Hang());
  auto request = system.Get(server.Url("/hang"));
  // Waiting until the server has seen the request makes sure the disposal interrupts an exchange
  // that has really begun.
  PollFrames(system, [&] { return !server.Received().empty(); });
  ASSERT_FALSE(request->IsDone());
  request->Dispose();
  EXPECT_TRUE(request->IsDone());
  EXPECT_TRUE(request->Disposed());
  EXPECT_EQ(request->Error(), "the request was disposed");
  EXPECT_EQ(system.InFlight(), 0u);
  request->Dispose(); // twice is harmless
  // One more poll checks that the system copes with a request that was removed between frames.
  system.Poll();
}

TEST_F(WebRequestSystemTest, QuitAbandonsRequestsAndARequestOutlivesItsSystem) {
  server.Route("/hang", HttpReply::Hang());
  std::shared_ptr<WebRequest> request;
  {
    // The inner scope destroys the system while the request is still held outside, so the later
    // Dispose runs on a request without an owner.
    WebRequestSystem shortLived;
    request = shortLived.Get(server.Url("/hang"));
    for (int i = 0; i < 20; ++i) shortLived.Poll();
    World world;
    shortLived.OnQuit(world);
    EXPECT_EQ(shortLived.InFlight(), 0u);
  }
  EXPECT_TRUE(request->IsDone());
  EXPECT_EQ(request->Error(), "abandoned: the game is quitting");
  request->Dispose(); // its system is gone: nothing to reach
}

// A routine waits for the request like for a scene load and resumes in the frame it finished.
class Downloader : public Behaviour {
public:
  WebRequestSystem* system = nullptr;
  std::string url;
  std::string result;
  std::uint64_t doneFrame = 0;
  void Start() override { StartRoutine(Fetch()); }

private:
  // The routine suspends until the request is done. It copies the outcome into result before
  // disposing of the request, and sets doneFrame without suspending again, so the test loop sees
  // both values together.
  Routine Fetch() {
    auto request = system->Get(url);
    co_await WaitForOperation{request};
    result = request->Failed() ? "error: " + request->Error() : request->Text();
    doneFrame = GetWorld()->GetClock().frameCount;
    request->Dispose();
  }
};

class WebRequestRoutineTest : public test::WorldFixture {};

TEST_F(WebRequestRoutineTest, RoutinesAwaitRequestsAndComponentsFindTheSystem) {
  LoopbackHttpServer server;
  server.Route("/descriptor.json", {200, "OK", {}, R"({"Version": 3})", 3, 30});
  WebRequestSystem system;
  // Once registered, the system is polled by Step, so this test has no Poll call of its own.
  // Registration also lets Of find the system from a component.
  world.AddSystem(system, SystemRank::Net);
  GameObject& object = ActiveScene().CreateObject("Page");
  auto& downloader = object.AddComponent<Downloader>();
  EXPECT_EQ(WebRequestSystem::Of(downloader), &system);
  downloader.system = &system;
  downloader.url = server.Url("/descriptor.json");
  for (int i = 0; i < 5000 && downloader.result.empty(); ++i) {
    Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(downloader.result, R"({"Version": 3})");
  // The body is sent slowly, so a finish within the first frames would mean the routine had not
  // waited for it.
  EXPECT_GT(downloader.doneFrame, 3u);
}

} // namespace
} // namespace tq
