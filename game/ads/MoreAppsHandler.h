#pragma once
// The more-apps page: downloads the cross-promotion descriptor (the setting "MoreAppsUrl",
// TORQWAY_MOREAPPS_URL, else the configured `configFileUrl`), caches it and the icons in the data
// folder and shows one app at a time in the MoreAppsScrollController on the same object: one
// picked at random among those not installed and not shown before in this scene. A tap opens the
// app's store page and shows the next app.
//
// A cached descriptor that no longer parses is set aside (AtomicFile::SetAside) and the download
// is taken as the first one. Store links escape the app id, so a downloaded id cannot change the
// address opened.

#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"
#include "game/ads/MoreAppsDescriptor.h"
#include "game/core/WorldSlot.h"
#include "game/core/WorldValue.h"

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace tq {
class TypeRegistry;
}

class MoreAppsScrollController;

class MoreAppsHandler final : public tq::Behaviour {
public:
  static void Reflect(tq::TypeRegistry& registry);

  static constexpr const char* KEY_VERSION = "Version";
  static constexpr const char* KEY_APPLIST = "AppsList";
  static constexpr const char* KEY_ANDROID = "-Android";
  static constexpr const char* KEY_IOS = "-iOS";

  std::string btnclick;                             ///< the tap sound's resource name (configured; not played by code)
  static const WorldSlot<MoreAppsHandler> instance; ///< the page of the current scene (last created)
  std::string link;                                 ///< store address of the last tapped item
  bool timeCheck = false;                           ///< time-scale bookkeeping of the tap action
  bool logOn = false;                               ///< write the page's progress to the console
  std::string configFileUrl;                        ///< descriptor address when the setting is empty
  std::optional<MoreAppsDescriptor> _currentDesc;
  /// A descriptor download was started in this run (one per world).
  static bool _updatesChecked() { return UpdatesChecked::Get(); }

  void Awake() override;
  void Start() override;

  /// Shows one app (a timed routine).
  tq::Routine updateUI(bool forceReplace = false);
  /// Starts updateUI as a routine of this page.
  void StartUpdateUI(bool forceReplace);
  void checkForUpdates();
  std::function<void()> getBtnAction(const std::string& id);
  bool isAppInstalled(const std::string& bundleID);
  /// Downloads icon `index` into the cache; its last value is true when that worked.
  tq::Routine downloadImage(int index);
  static std::optional<MoreAppsDescriptor> parseResponse(const std::string& json);
  static AppItem parseItem(const nlohmann::json& node);

  /// The descriptor address in use.
  std::string DescriptorUrl() const;

private:
  struct UpdatesCheckedTag;
  using UpdatesChecked = WorldValue<UpdatesCheckedTag, bool>;

  tq::Routine Download();
  tq::Routine updateMoreAppsPage(std::string responseJson);
  /// True when a usable cache file exists; a damaged one is set aside first.
  bool CacheUsable();
  /// The index the two passes end on, from `start`.
  int Pick(int start);
  void Progress(const std::string& text) const;
  void ReportScreen(const std::string& text) const;
};
