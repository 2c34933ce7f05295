/*
 * Builds hit URLs from the component's fields and sends each as a GET that a routine disposes of
 * when done. LogScreen and LogEvent take the endpoint from AddIds, build the URL and pass it to
 * Send. The screen size and client id come from TakeScreenAndClient, which must run before the
 * first hit for those pieces to be filled.
 */
#include "game/analytics/MeasurementSender.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/DataFolder.h"
#include "engine/net/Url.h"
#include "engine/net/WebRequestSystem.h"
#include "engine/platform/DeviceId.h"
#include "engine/platform/Screen.h"
#include "game/ads/AddIds.h"

#include <fmt/format.h>

// Starts with a bare value because both callers end their prefix with "&sr=". A 1080x1920 screen
// thus gives "&sr=1080x1920&an=..." once joined.
std::string MeasurementSender::CommonPieces() const {
  std::string url = screenRes;
  url += "&an=";
  url += tq::Url::Escape(appName);
  url += "&a=448166238&tid=";
  url += propertyID;
  url += "&aid=";
  url += bundleID;
  url += "&cid=";
  url += tq::Url::Escape(clientID);
  url += "&_u=.sB&av=";
  url += appVersion;
  return url;
}

std::string MeasurementSender::ScreenHitUrl(const std::string& endpoint, const std::string& title) const {
  std::string url = endpoint + "/collect?v=1&ul=6en-us&t=appview&sr=";
  url += CommonPieces();
  url += "&_v=ma1b3&cd=";
  url += tq::Url::Escape(title);
  url += "&qt=2500&z=185";
  return url;
}

std::string MeasurementSender::EventHitUrl(const std::string& endpoint, const std::string& titleCat,
                                           const std::string& titleAction) const {
  std::string url = endpoint + "/collect?v=1&ul=en-us&t=event&sr=";
  url += CommonPieces();
  url += "&_v=ma1b3&ec=";
  url += tq::Url::Escape(titleCat);
  url += "&ea=";
  url += tq::Url::Escape(titleAction);
  url += "&qt=2500&z=185";
  return url;
}

void MeasurementSender::LogScreen(const std::string& title) { Send(ScreenHitUrl(AddIds::AnalyticsEndpoint(), title)); }

void MeasurementSender::LogEvent(const std::string& titleCat, const std::string& titleAction) {
  Send(EventHitUrl(AddIds::AnalyticsEndpoint(), titleCat, titleAction));
}

void MeasurementSender::Send(const std::string& url) {
  tq::WebRequestSystem* net = tq::WebRequestSystem::Of(*this);
  // Without a web-request system the hit is dropped; the flag keeps a sender that logs often from
  // repeating the warning.
  if (!net) {
    if (!m_warnedNoNet)
      tq::Log::Warning("{}: this world makes no web requests, hits are dropped (said once)", GetGameObject().Name());
    m_warnedNoNet = true;
    return;
  }
  auto request = net->Get(url);
  if (!IsActiveAndEnabled()) {
    request->Dispose(); // nobody would wait for it; the hit is not worth a dangling transfer
    return;
  }
  StartRoutine(Process(std::move(request)));
}

// The request is taken by value so that the suspended routine owns a share of it after Send has
// returned.
tq::Routine MeasurementSender::Process(std::shared_ptr<tq::WebRequest> request) {
  co_await tq::WaitForOperation{request};
  request->Dispose();
}

void MeasurementSender::TakeScreenAndClient() {
  screenRes = fmt::format("{}x{}", tq::Screen::Width(), tq::Screen::Height());
  // On failure clientID keeps the value it had, and sending goes on.
  if (auto id = tq::DeviceId::LoadOrCreate(tq::DataFolder::Current()))
    clientID = id.Value();
  else
    tq::Log::Warning("{}: no device id ({}); hits go without one", GetGameObject().Name(), id.ErrorMessage());
}

void MeasurementSender::SurviveSceneLoads() {
  // A child object is left where it is, so it lasts only as long as its parent.
  if (tq::World* world = GetWorld(); world && !GetGameObject().Parent()) world->DontDestroyOnLoad(GetGameObject());
}
