#pragma once
// What GoogleAnalytics and its store variants share: the six fields of a measurement-protocol
// hit and the sending. Each hit is one GET of a URL whose query string is built piece by piece;
// the request runs in the engine's web-request system and a routine on this component disposes
// of it once done. The answer is never looked at: no queue, no retry, and a frame never waits.
//
// The collection endpoint is the setting "AnalyticsEndpoint" (TORQWAY_ANALYTICS_ENDPOINT).

#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"

#include <memory>
#include <string>

namespace tq {
class WebRequest;
}

class MeasurementSender : public tq::Behaviour {
public:
  std::string propertyID; ///< tracking id, sent as "tid"
  std::string bundleID;   ///< application id, sent as "aid"
  std::string appName;    ///< application name, sent as "an"
  std::string appVersion; ///< application version, sent as "av"
  std::string screenRes;  ///< "<width>x<height>" in pixels, sent as "sr"
  std::string clientID;   ///< this installation's id, sent as "cid"

  /// Sends one screen hit for `title`.
  void LogScreen(const std::string& title);
  /// Sends one event hit with category `titleCat` and action `titleAction`.
  void LogEvent(const std::string& titleCat, const std::string& titleAction);

  /// The screen hit's URL for `title` at `endpoint`.
  std::string ScreenHitUrl(const std::string& endpoint, const std::string& title) const;
  /// The event hit's URL at `endpoint`.
  std::string EventHitUrl(const std::string& endpoint, const std::string& titleCat,
                          const std::string& titleAction) const;

protected:
  /// Start steps every sender takes: the screen size and the client id.
  void TakeScreenAndClient();
  /// Makes this the survivor of the run: moved out of scene loads (a root only).
  void SurviveSceneLoads();

private:
  /// Pieces 2 to 12 of both hits: from the screen size to the version.
  std::string CommonPieces() const;
  void Send(const std::string& url);
  tq::Routine Process(std::shared_ptr<tq::WebRequest> request);

  bool m_warnedNoNet = false;
};
