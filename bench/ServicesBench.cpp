// What the network and ad layers cost a frame: polling web requests that are waiting on a server,
// escaping a hit's text, and the test-ad network's frame with a banner and a full-screen ad up.

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/net/Url.h"
#include "engine/net/WebRequestSystem.h"
#include "engine/services/MainThreadExecutor.h"
#include "engine/services/TestAdNetwork.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A loopback port that takes connections into its backlog and never answers them.
class SilentServer {
public:
  SilentServer() {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroing the address leaves sin_port at 0, which asks the kernel for a free port, so runs
    // side by side do not collide on a fixed number.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_fd, 128);
    // getsockname overwrites the address with the port the kernel chose. It needs the buffer size
    // going in, and the port comes back in network byte order, hence ntohs.
    socklen_t length = sizeof address;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
  }
  ~SilentServer() { ::close(m_fd); }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/collect"; }

private:
  int m_fd = -1;
  int m_port = 0;
};

void BM_PollWaitingRequests(benchmark::State& state) {
  tq::Log::SetConsoleEnabled(false);
  // Declared before the request system, the server is destroyed after it, so the port stays open
  // for as long as the system exists.
  SilentServer server;
  tq::WebRequestSystem system;
  std::vector<std::shared_ptr<tq::WebRequest>> requests;
  // Holding the returned pointers keeps the request objects alive through the timed loop, whatever
  // the system does with its own.
  for (int i = 0; i < state.range(0); ++i) requests.push_back(system.Get(server.Url()));
  for (int i = 0; i < 50; ++i) system.Poll(); // connected and waiting
  for (auto _ : state) system.Poll();
  // Read after the loop, this shows whether the requests were still pending while polling was
  // timed; for the argument 64 it should read 64.
  state.counters["in_flight"] = static_cast<double>(system.InFlight());
  system.AbandonAll();
  tq::Log::SetConsoleEnabled(true);
}
BENCHMARK(BM_PollWaitingRequests)->Arg(0)->Arg(8)->Arg(64);

void BM_EscapeScreenTitle(benchmark::State& state) {
  // The title mixes plain letters, spaces, reserved signs such as & and #, and two-byte UTF-8
  // characters from two scripts, so both copied and percent-escaped bytes are measured.
  const std::string title = "Activity 3 Completed & paid: 200 $ (Straße / ملف) #1";
  for (auto _ : state) benchmark::DoNotOptimize(tq::Url::Escape(title));
}
BENCHMARK(BM_EscapeScreenTitle);

void BM_TestAdFrameWithAdsOnScreen(benchmark::State& state) {
  tq::Log::SetConsoleEnabled(false);
  tq::World world;
  tq::MainThreadExecutor executor;
  tq::TestAdConfig config;
  config.loadSeconds = 0.0;
  tq::TestAdNetwork network(world, executor, config);
  world.AddSystem(executor, tq::SystemRank::Services);
  world.AddSystem(network, tq::SystemRank::Services);
  auto banner = network.CreateBannerView("ca-app-pub-3940256099942544/6300978111", tq::AdSize::SmartBanner(),
                                         tq::AdPosition::Top);
  auto interstitial = network.CreateInterstitialAd("ca-app-pub-3940256099942544/1033173712");
  banner->LoadAd({});
  interstitial->LoadAd({});
  // Waits for both ads to be ready, giving up after ten frames. The short sleep lets real time
  // pass between frames, at least 50 ms over a full wait.
  for (int i = 0; i < 10 && !(banner->IsVisible() && interstitial->IsLoaded()); ++i) {
    world.RunFrame(1.0f / 60.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  interstitial->Show();
  for (auto _ : state) world.RunFrame(1.0f / 60.0f);
  // Taken after the timed frames, the count tells a reader of the results whether the banner was
  // really up in them.
  state.counters["visible_banners"] = static_cast<double>(network.VisibleBanners());
  // Both systems leave the world before the locals are destroyed, in the reverse of the order they
  // were added.
  world.RemoveSystem(network);
  world.RemoveSystem(executor);
  tq::Log::SetConsoleEnabled(true);
}
BENCHMARK(BM_TestAdFrameWithAdsOnScreen);

} // namespace
