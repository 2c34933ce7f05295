#pragma once
// What GoogleAnalytics and its store variants share: the six fields of a measurement-protocol
// hit and the sending. Each hit is one GET of a URL whose query string is built piece by piece;
// the request runs in the engine's web-request system and a routine on this component disposes
// of it once done. The answer is never looked at: no queue, no retry, and a frame never waits.
//
// The collection endpoint is the setting "AnalyticsEndpoint" (TORQWAY_ANALYTICS_ENDPOINT).

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/core/WorldSlot.h"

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
  /// What a store's sender reports as, where its scene object leaves a field empty.
  struct StoreIds {
    std::string propertyID, bundleID, appName, appVersion;
  };

  /// Creation step of a sender of type T: the first in its world keeps `slot`, survives scene
  /// loads and fills its empty fields from `ids` (at creation, so no hit of the level's start
  /// steps goes out empty); a later one destroys itself.
  template <typename T> void ClaimAsStoreSender(const WorldSlot<T>& slot, const StoreIds& ids) {
    tq::World* world = GetWorld();
    if (!world) return;
    if (slot.Get()) {
      world->DestroyImmediate(GetGameObject());
      return;
    }
    SurviveSceneLoads();
    WorldSlot<T>::Set(*world, static_cast<T*>(this));
    if (propertyID.empty()) propertyID = ids.propertyID;
    if (bundleID.empty()) bundleID = ids.bundleID;
    if (appName.empty()) appName = ids.appName;
    if (appVersion.empty()) appVersion = ids.appVersion;
    TakeScreenAndClient();
  }

  /// Registers a store sender of type T under `name`: its four configurable fields and LogScreen.
  template <typename T> static void ReflectStoreSender(tq::TypeRegistry& r, const char* name) {
    r.Register<T, tq::Behaviour>(name)
        .Field("propertyID", &T::propertyID)
        .Field("bundleID", &T::bundleID)
        .Field("appName", &T::appName)
        .Field("appVersion", &T::appVersion)
        .Op("LogScreen", &T::LogScreen);
  }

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
