/*
 * Downloads a JSON descriptor of apps and shows one of them at a time in the list on the same
 * object. Start calls checkForUpdates, whose Download routine passes the text to
 * updateMoreAppsPage; that parses it, refreshes the cache file and keeps the result in
 * _currentDesc. updateUI then picks an app, fetches its icon and fills the list, and a tap opens
 * the store and asks for the next app. Network waits suspend the routines, so _currentDesc can
 * change between their steps. BundleIdList remembers what was shown.
 */
#include "game/ads/MoreAppsHandler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/io/JsonFile.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/net/WebRequestSystem.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/PlatformBridge.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/ads/AddIds.h"
#include "game/ads/BundleIdList.h"
#include "game/ads/MoreAppsScrollController.h"
#include "game/ads/Utilswl.h"
#include "game/analytics/GoogleAnalytics_Amazon.h"
#include "game/analytics/GoogleAnalytics_Android.h"

#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>

const WorldSlot<MoreAppsHandler> MoreAppsHandler::instance;

namespace {
bool AmazonBuild() { return tq::PlayerPrefs::GetInt("AmazonAds", 0) == 1; }

// The descriptor is small; an icon is checked again before decoding.
tq::WebRequestOptions DescriptorOptions() {
  tq::WebRequestOptions options;
  options.maxBodyBytes = 1u << 20;
  return options;
}
tq::WebRequestOptions IconOptions() {
  tq::WebRequestOptions options;
  options.maxBodyBytes = Utilswl::kMaxIconBytes;
  return options;
}
} // namespace

void MoreAppsHandler::Awake() {
  if (tq::World* world = GetWorld()) WorldSlot<MoreAppsHandler>::Set(*world, this);
}

void MoreAppsHandler::Start() {
  checkForUpdates();
  if (logOn) tq::Log::Info("MoreAppsPage: data path: {}", Utilswl::GetSettingsFilePath().string());
}

std::string MoreAppsHandler::DescriptorUrl() const {
  std::string url = AddIds::MoreAppsUrl();
  // The address from AddIds wins; the reflected configFileUrl is the fallback.
  return url.empty() ? configFileUrl : url;
}

void MoreAppsHandler::Progress(const std::string& text) const {
  if (logOn) tq::Log::Info(text);
}

void MoreAppsHandler::ReportScreen(const std::string& text) const {
  // The two senders are different classes, so both branches are cast to their common base to give
  // the conditional one type.
  MeasurementSender* sender = AmazonBuild() ? static_cast<MeasurementSender*>(GoogleAnalytics_Amazon::instance.Get())
                                            : static_cast<MeasurementSender*>(GoogleAnalytics_Android::instance.Get());
  if (sender) sender->LogScreen(text);
}

void MoreAppsHandler::StartUpdateUI(bool forceReplace) {
  // updateUI is a coroutine, so callers that cannot await it come through here; on an inactive
  // object the request is dropped.
  if (IsActiveAndEnabled()) StartRoutine(updateUI(forceReplace));
}

void MoreAppsHandler::checkForUpdates() {
  // Set before the download starts, so the updateUI(false) that follows a first load does not
  // begin a second download.
  UpdatesChecked::Set(true);
  if (DescriptorUrl().empty()) {
    tq::Log::Warning("MoreAppsPage: no descriptor address (set TORQWAY_MOREAPPS_URL); nothing is shown");
    return;
  }
  if (IsActiveAndEnabled()) StartRoutine(Download());
}

tq::Routine MoreAppsHandler::Download() {
  tq::WebRequestSystem* net = tq::WebRequestSystem::Of(*this);
  if (!net) {
    tq::Log::Error("MoreAppsPage: WWW error: this world makes no web requests");
    co_return;
  }
  auto request = net->Get(DescriptorUrl(), DescriptorOptions());
  co_await tq::WaitForOperation{request};
  if (request->Failed()) {
    tq::Log::Error("MoreAppsPage: WWW error: {}", request->Error());
    request->Dispose();
    co_return;
  }
  Progress("MoreAppsPage: Descriptor downloaded");
  std::string body = request->Text();
  request->Dispose();
  co_await updateMoreAppsPage(std::move(body));
}

// Parses and validates without touching the page's state; a failure in either stage is logged and
// becomes nullopt, so the caller keeps its present descriptor and cache.
std::optional<MoreAppsDescriptor> MoreAppsHandler::parseResponse(const std::string& json) {
  constexpr std::string_view kSource = "the more-apps descriptor";
  const auto parsed = tq::JsonFile::Parse(json, kSource);
  const auto decode = [&](const nlohmann::json& root) {
    return tq::JsonFile::Decode(kSource, [&]() -> tq::Result<MoreAppsDescriptor> {
      MoreAppsDescriptor d;
      const nlohmann::json& version = root.at(KEY_VERSION);
      if (version.is_string()) {
        const std::string text = version.get<std::string>();
        int value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // from_chars stops at the first character it cannot use, so the end is tested as well:
        // "12" gives 12, while "12a" and an empty string are refused.
        if (ec != std::errc() || end != text.data() + text.size())
          return tq::Error{std::string(kSource) + ": /Version: not a whole number"};
        d.Version = value;
      } else {
        // A downloaded number may be a fraction or far beyond an int: converting it blindly is undefined.
        const bool whole = version.is_number_integer() &&
                           (version.is_number_unsigned()
                                ? version.get<std::uint64_t>() <= INT32_MAX
                                : version.get<std::int64_t>() >= INT32_MIN && version.get<std::int64_t>() <= INT32_MAX);
        // A fraction such as 1.5 and a value such as 3000000000, above 2147483647, are both
        // refused here.
        if (!whole) return tq::Error{std::string(kSource) + ": /Version: not a whole number"};
        d.Version = version.get<std::int32_t>();
      }
      const nlohmann::json& list = root.at(std::string(KEY_APPLIST) + KEY_ANDROID);
      if (!list.is_array()) return tq::Error{std::string(kSource) + ": /AppsList-Android: not an array"};
      for (const nlohmann::json& node : list) d.Items.push_back(parseItem(node));
      d.AppsCount = static_cast<std::int32_t>(d.Items.size());
      return d;
    });
  };
  tq::Result<MoreAppsDescriptor> desc =
      parsed ? decode(parsed.Value()) : tq::Result<MoreAppsDescriptor>(tq::Error{parsed.ErrorMessage()});
  if (!desc) {
    tq::Log::Error("MoreAppsPage: Json parse error");
    tq::Log::Warning("MoreAppsPage: {}", desc.ErrorMessage());
    return std::nullopt;
  }
  return std::move(desc.Value());
}

AppItem MoreAppsHandler::parseItem(const nlohmann::json& node) {
  // The values fill AppItem by position, so their order must match its fields; one missing key
  // throws, which refuses the whole descriptor and not just this entry.
  return {node.at("AppTitle").get<std::string>(), node.at("IconUrl").get<std::string>(),
          node.at("Id").get<std::string>()};
}

// Tells updateMoreAppsPage whether an earlier descriptor is in place. Only the outer shape is
// checked, not the version's value or the entries; a file that fails is set aside so that the next
// write does not replace it.
bool MoreAppsHandler::CacheUsable() {
  if (!Utilswl::ConfigFileExists()) return false;
  auto cached = tq::JsonFile::Read(Utilswl::GetSettingsFilePath(), 1u << 20);
  const std::string listKey = std::string(KEY_APPLIST) + KEY_ANDROID;
  if (cached && cached->is_object() && cached->contains(KEY_VERSION) && cached->contains(listKey) &&
      (*cached)[listKey].is_array())
    return true;
  auto aside = tq::AtomicFile::SetAside(Utilswl::GetSettingsFilePath());
  if (aside)
    tq::Log::Warning("MoreAppsPage: {} is damaged; set aside as {} and fetched again",
                     Utilswl::GetSettingsFilePath().string(), aside.Value().string());
  else
    tq::Log::Warning("MoreAppsPage: {} is damaged and cannot be set aside ({})",
                     Utilswl::GetSettingsFilePath().string(), aside.ErrorMessage());
  return !aside; // a damaged file still in place counts as a cache
}

tq::Routine MoreAppsHandler::updateMoreAppsPage(std::string responseJson) {
  std::optional<MoreAppsDescriptor> desc = parseResponse(responseJson);
  if (!desc) {
    tq::Log::Error("MoreAppsPage: Error parsing downloaded descriptor file");
    co_return;
  }
  // With no cache the version is not compared: a first descriptor of version 0 is stored and
  // shown, whereas with a cache in place it would be ignored.
  if (!CacheUsable()) {
    Progress("MoreAppsPage: First time file load");
    if (auto written = tq::AtomicFile::Write(Utilswl::GetSettingsFilePath(), responseJson); !written)
      tq::Log::Error("MoreAppsPage: {}", written.ErrorMessage());
    _currentDesc = std::move(desc);
    co_await updateUI(false);
    co_return;
  }
  if (desc->Version >= 1) {
    std::error_code ec;
    // Icons are cached by index, and a new list may have another app at the same index, so the old
    // images go first. The error code overload keeps a failed removal from throwing.
    for (int i = 0; i < desc->AppsCount; ++i) std::filesystem::remove(Utilswl::GetImagePath(i), ec);
    if (auto written = tq::AtomicFile::Write(Utilswl::GetSettingsFilePath(), responseJson); !written)
      tq::Log::Error("MoreAppsPage: {}", written.ErrorMessage());
    _currentDesc = std::move(desc);
    StartUpdateUI(true);
    co_return;
  }
  Progress("MoreAppsPage: Downloaded version is not new.");
}

// Starts at the given index and makes two passes, each of at most count + 1 tries: the first skips
// ids in urls, the second ids in onlyOnDisplay, and both skip installed apps. If every try fails,
// the last index reached is returned anyway. The list must not be empty, since the steps are taken
// modulo count; updateUI checks that.
int MoreAppsHandler::Pick(int i) {
  const MoreAppsDescriptor& desc = *_currentDesc;
  const int count = desc.AppsCount;
  BundleIdList* shown = BundleIdList::instance.Get();
  const auto seen = [&](const std::vector<std::string> BundleIdList::*list, const std::string& id) {
    return shown && BundleIdList::Contains(shown->*list, id);
  };
  for (int k = 1; k - 1 <= count; ++k) {
    const std::string& id = desc.Items[i].Id;
    if (!seen(&BundleIdList::urls, id) && !isAppInstalled(id)) break;
    // The step grows by one on each try: with 5 apps, a start at 3 goes to (3 + 1) % 5 = 4 and
    // then to (4 + 2) % 5 = 1.
    i = (i + k) % count;
    tq::Log::Info("b1 =>{} {}", i, desc.Items[i].Id);
  }
  for (int k = 1; k - 1 <= count; ++k) {
    const std::string& id = desc.Items[i].Id;
    if (!seen(&BundleIdList::onlyOnDisplay, id) && !isAppInstalled(id)) break;
    i = (i + k) % count;
    tq::Log::Info("b2 =>{}", i);
  }
  return i;
}

tq::Routine MoreAppsHandler::updateUI(bool forceReplace) {
  if (!_currentDesc) {
    tq::Log::Error("MoreAppsPage: desciptor is NULL");
    co_return;
  }
  MoreAppsScrollController* list = GetGameObject().GetComponent<MoreAppsScrollController>();
  if (_currentDesc->AppsCount <= 0) {
    if (list) list->ClearList();
  } else {
    const int count = _currentDesc->AppsCount;
    int i = tq::Random::Range(0, count);
    tq::Log::Info("count {}", count);
    tq::Log::Info("up =>{} {}", i, _currentDesc->Items[i].Id);
    i = Pick(i);
    // A copy, because _currentDesc may be replaced while the icon downloads and a reference would
    // then dangle.
    const AppItem item = _currentDesc->Items[i];
    if (BundleIdList* shown = BundleIdList::instance.Get()) {
      shown->urls.push_back(item.Id);
      shown->onlyOnDisplay.push_back(item.Id);
    }
    tq::Log::Info("Finalized {} {}", i, item.Id);
    const std::any downloaded = co_await downloadImage(i);
    // The item is added even when its icon failed; ItemContainer allows an empty sprite.
    if (!downloaded.has_value() || !std::any_cast<bool>(downloaded))
      tq::Log::Error("MoreAppsPage: Failded to load image");
    if (list) {
      list->ClearList();
      list->AddItem({Utilswl::GetSprite(i), item.AppTitle, getBtnAction(item.Id)});
    }
    ReportScreen(item.AppTitle);
  }
  if (!forceReplace && !UpdatesChecked::Get()) checkForUpdates();
}

// Hands its result to the awaiting updateUI as one yielded bool: true when the checked icon was
// written to the cache.
tq::Routine MoreAppsHandler::downloadImage(int index) {
  tq::WebRequestSystem* net = tq::WebRequestSystem::Of(*this);
  if (!net || !_currentDesc || index < 0 || index >= _currentDesc->AppsCount) {
    co_yield false;
    co_return;
  }
  auto request = net->Get(_currentDesc->Items[index].IconUrl, IconOptions());
  co_await tq::WaitForOperation{request};
  if (request->Failed()) {
    tq::Log::Error("MoreAppsPage: WWW error: {}", request->Error());
    request->Dispose();
    co_yield false;
    co_return;
  }
  const std::string path = Utilswl::GetImagePath(index).string();
  // A refused icon is not cached, so a good one from an earlier run stays.
  if (auto checked = Utilswl::CheckIcon(request->Bytes(), request->Url()); !checked) {
    tq::Log::Error("MoreAppsPage: {}", checked.ErrorMessage());
    request->Dispose();
    co_yield false;
    co_return;
  }
  auto written = tq::AtomicFile::Write(path, request->Text());
  request->Dispose();
  if (!written) tq::Log::Error("MoreAppsPage: {}", written.ErrorMessage());
  co_yield static_cast<bool>(written);
}

std::function<void()> MoreAppsHandler::getBtnAction(const std::string& id) {
  // The list may keep this action longer than the page lives, so it holds a Ref that is tested on
  // each tap and its own copy of the id.
  return [self = tq::Ref<MoreAppsHandler>(this), id] {
    MoreAppsHandler* page = self.Get();
    if (!page) return;
    if (AmazonBuild()) {
      page->link = AddIds::AmazonStoreLink(id);
      if (auto* sender = GoogleAnalytics_Amazon::instance.Get()) sender->LogScreen(id);
    } else {
      page->link = AddIds::StoreDetailsLink(id);
      const std::string root = page->GetTransform().Root().GetGameObject().Name();
      if (auto* sender = GoogleAnalytics_Android::instance.Get()) {
        sender->LogScreen(id);
        sender->LogScreen(root);
      }
      tq::Log::Info(root);
    }
    tq::Application::OpenURL(page->link);
    // A tap while time is slowed raises the scale to 1 for the refresh call; timeCheck carries
    // that to the block below, which sets 0.01.
    if (!page->timeCheck && tq::Time::TimeScale() < 1.0f) {
      tq::Time::SetTimeScale(1.0f);
      page->timeCheck = true;
    }
    // The tapped app leaves onlyOnDisplay but stays in urls, so Pick's first pass still steps past
    // it.
    if (BundleIdList* shown = BundleIdList::instance.Get()) std::erase(shown->onlyOnDisplay, id);
    page->StartUpdateUI(false);
    if (page->timeCheck) {
      tq::Time::SetTimeScale(0.01f);
      page->timeCheck = false;
    }
  };
}

// Asks Android's package manager for the app's launch intent, which is null when the app is absent
// or cannot be launched. Every failed step, and a platform with no bridge, answers false, so Pick
// treats the app as not installed.
bool MoreAppsHandler::isAppInstalled(const std::string& bundleID) {
  tq::PlatformBridge* bridge = tq::PlatformBridge::Of(*this);
  if (!bridge) return false;
  auto activity = bridge->GetStatic(std::string(tq::PlatformBridge::kPlayerClass),
                                    std::string(tq::PlatformBridge::kCurrentActivity));
  if (!activity) {
    tq::Log::Info("exception{}", activity.ErrorMessage());
    return false;
  }
  auto manager = bridge->Call(activity.Value(), "getPackageManager", {});
  if (!manager) {
    tq::Log::Info("exception{}", manager.ErrorMessage());
    return false;
  }
  tq::Log::Info(" ********LaunchOtherApp {}", bundleID);
  auto intent = bridge->Call(manager.Value(), "getLaunchIntentForPackage", {bundleID});
  if (!intent) {
    tq::Log::Info("exception{}", intent.ErrorMessage());
    return false;
  }
  return !intent.Value().IsNull();
}

void MoreAppsHandler::Reflect(tq::TypeRegistry& r) {
  // The operation named "updateUI" is bound to StartUpdateUI, which starts the routine, rather
  // than to the coroutine itself.
  r.Register<MoreAppsHandler, tq::Behaviour>("MoreAppsHandler")
      .Field("btnclick", &MoreAppsHandler::btnclick)
      .Field("timeCheck", &MoreAppsHandler::timeCheck)
      .Field("logOn", &MoreAppsHandler::logOn)
      .Field("configFileUrl", &MoreAppsHandler::configFileUrl)
      .Op("checkForUpdates", &MoreAppsHandler::checkForUpdates)
      .Op<void(bool)>("updateUI", &MoreAppsHandler::StartUpdateUI);
}
