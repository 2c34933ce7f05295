#pragma once
// HTTP GET requests on libcurl's multi interface, advanced once per frame without waiting.
//
// Get starts a request and returns at once; OnInput (SystemRank::Net) moves every request along
// by what the network has ready and completes the finished ones, so routines waiting on them
// resume in the same frame. Nothing here ever waits for the network: at quit the requests still
// running are abandoned (read as failed) and their connections closed without a goodbye.
//
// Only http and https are spoken, redirects included; https checks the server's certificate and
// host name against the system's trust store.

#include "engine/core/FrameSystem.h"
#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestOptions.h"

#include <cstddef>
#include <memory>
#include <string>

namespace tq {

class Component;

class WebRequestSystem final : public FrameSystem {
public:
  WebRequestSystem();
  ~WebRequestSystem() override;
  WebRequestSystem(const WebRequestSystem&) = delete;
  WebRequestSystem& operator=(const WebRequestSystem&) = delete;

  /// The system of the world `component` runs in; nullptr when it has none (log and skip).
  static WebRequestSystem* Of(const Component& component);

  /// Starts a GET of `url`. A URL curl cannot start (another scheme, malformed) gives a request
  /// that is already done with the reason in Error(). Main thread.
  std::shared_ptr<WebRequest> Get(const std::string& url, const WebRequestOptions& options = {});
  /// Requests started and not yet finished.
  std::size_t InFlight() const;
  /// Advances every request and completes the finished ones; never waits.
  void Poll();
  /// Abandons every running request now (each reads as failed, "abandoned: the game is quitting").
  void AbandonAll();

  void OnInput(World&) override { Poll(); }
  void OnQuit(World&) override { AbandonAll(); }

private:
  std::shared_ptr<WebRequest::Owner> m_owner;
};

} // namespace tq
