/*
 * Builds a table of named text values in layers and answers lookups from it. The constructor makes
 * one entry per row of kKnown; Load then lays the committed file, the user file and the
 * environment over those entries, and a layer that sets a value also records itself as the source.
 * Values stay text, and GetInt and GetFloat parse them when called, so a malformed number shows up
 * at the reader and not at load time.
 */
#include "engine/services/Settings.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <cassert>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace tq {

namespace {

// clang-format off
const std::vector<SettingInfo> kKnown = {
  {"AdmobAOId", "TORQWAY_ADMOB_AO_ID", "", false, "ad unit of the app-open ad"},
  {"AdmobBannerId", "TORQWAY_ADMOB_BANNER_ID", "", false, "ad unit of the top banner"},
  {"AdmobInterstitialId", "TORQWAY_ADMOB_INTERSTITIAL_ID", "", false, "ad unit of the interstitial"},
  {"AdmobNativeBannerId", "TORQWAY_ADMOB_NATIVE_BANNER_ID", "", false, "ad unit of the panel banner"},
  {"AdmobRewardedId", "TORQWAY_ADMOB_REWARDED_ID", "", false, "ad unit of the rewarded ad"},
  {"AdmobAppId", "TORQWAY_ADMOB_APP_ID", "", false, "the app's id on the ad network"},
  {"propertyID", "TORQWAY_PROPERTY_ID", "", false, "analytics tracking id of the Google Play build"},
  {"AmazonPropertyID", "TORQWAY_AMAZON_PROPERTY_ID", "", false, "analytics tracking id of the Amazon store build"},
  {"MoreGamesURL", "TORQWAY_MORE_GAMES_URL", "", false, "the maker's developer page on the Google Play store"},
  {"StoreDetailsUrl", "TORQWAY_STORE_DETAILS_URL", "https://play.google.com/store/apps/details?id=", false,
   "Google Play details page; the package id is appended"},
  {"AmazonStoreUrl", "TORQWAY_AMAZON_STORE_URL", "amzn://apps/android?p=", false,
   "Amazon store page; the package id is appended"},
  {"AppName", "TORQWAY_APP_NAME", "Torqway", false, "the game's display name"},
  {"Package", "TORQWAY_PACKAGE", "", false, "the app's package identifier"},
  {"Version", "TORQWAY_VERSION", "", false, "version name"},
  {"Bundle", "TORQWAY_BUNDLE", "1", false, "version code of the Google Play build"},
  {"AAppName", "TORQWAY_AMAZON_APP_NAME", "", false, "app name of the Amazon store build"},
  {"APackage", "TORQWAY_AMAZON_PACKAGE", "", false, "package identifier of the Amazon store build"},
  {"AVersion", "TORQWAY_AMAZON_VERSION", "", false, "version name of the Amazon store build"},
  {"ABundle", "TORQWAY_AMAZON_BUNDLE", "1", false, "version code of the Amazon store build"},
  {"AdmobBannerId_Amazon", "TORQWAY_ADMOB_BANNER_ID_AMAZON", "", false, "banner ad unit of the Amazon store build"},
  {"AdmobInterstitialId_Amazon", "TORQWAY_ADMOB_INTERSTITIAL_ID_AMAZON", "", false,
   "interstitial ad unit of the Amazon store build"},
  {"AppID", "TORQWAY_SECOND_NETWORK_APP_ID", "", false, "app id on the second ad network"},
  {"InterstitialZoneID", "TORQWAY_SECOND_NETWORK_ZONE_ID", "", false, "interstitial zone on the second ad network"},
  {"ChartbostApp", "TORQWAY_CHARTBOOST_APP", "", false, "app id on the Chartboost network"},
  {"ChartboostSig", "TORQWAY_CHARTBOOST_SIG", "", true, "app signature on the Chartboost network (secret)"},
  {"nutralbuild", "TORQWAY_NEUTRAL_BUILD", "", false, "identifier kept for the neutral build"},
  {"KeyPass", "TORQWAY_KEY_PASS", "", true, "password of the signing keystore (secret)"},
  {"KeyPath", "TORQWAY_KEY_PATH", "", true, "path of the signing keystore (secret)"},
  {"AKeyPass", "TORQWAY_AMAZON_KEY_PASS", "", true, "keystore password of the Amazon store build (secret)"},
  {"AKeyPath", "TORQWAY_AMAZON_KEY_PATH", "", true, "keystore path of the Amazon store build (secret)"},
  {"AnalyticsEndpoint", "TORQWAY_ANALYTICS_ENDPOINT", "https://www.google-analytics.com", false,
   "Measurement Protocol collection endpoint; \"/collect?...\" is appended"},
  {"MoreAppsUrl", "TORQWAY_MOREAPPS_URL", "", false, "address of the cross-promotion descriptor (empty: none)"},
  {"PrivacyPolicyUrl", "TORQWAY_PRIVACY_POLICY_URL", "", false, "privacy-policy page opened from the main menu"},
  {"TestAdsLoadSeconds", "TORQWAY_TEST_ADS_LOAD_SECONDS", "1.0", false, "test-ad network: seconds a load takes"},
  {"TestAdsFillRate", "TORQWAY_TEST_ADS_FILL_RATE", "1.0", false, "test-ad network: share of loads that fill, 0..1"},
  {"TestAdsSeed", "TORQWAY_TEST_ADS_SEED", "0", false, "test-ad network: seed of the fill draw (0: random)"},
  {"TestAdsHeadlessCloseSeconds", "TORQWAY_TEST_ADS_HEADLESS_CLOSE_SECONDS", "3.0", false,
   "test-ad network: seconds after which a shown ad closes itself when nobody can click it"},
  {"TestAdsCountdownSeconds", "TORQWAY_TEST_ADS_COUNTDOWN_SECONDS", "5.0", false,
   "test-ad network: seconds before a full-screen ad can be closed (a rewarded one grants its reward then)"},
  {"EventLogMaxBytes", "TORQWAY_EVENT_LOG_MAX_BYTES", "1048576", false,
   "analytics event log: size at which events.log is rotated to events.1.log"},
};
// clang-format on

std::string ReadWhole(const std::filesystem::path& file, bool& opened) {
  // Binary mode keeps the bytes as they are on disk. `opened` is reported apart from the text
  // because an empty file and one that cannot be opened both give an empty string.
  std::ifstream in(file, std::ios::binary);
  opened = static_cast<bool>(in);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

} // namespace

const std::vector<SettingInfo>& Settings::Known() { return kKnown; }

// The name is copied into a std::string because getenv needs a terminating zero, which a
// string_view does not promise. A variable that is set but empty gives an empty string, not
// nullopt, so Load lets it blank out a value from the files.
Settings::Environment Settings::ProcessEnvironment() {
  return [](std::string_view name) -> std::optional<std::string> {
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
  };
}

// Gives nullptr both for a component outside a world and for a world without a Settings service,
// so callers have one case to test.
const Settings* Settings::Of(const Component& component) {
  World* world = component.GetWorld();
  return world ? world->TryGet<Settings>() : nullptr;
}

// Entries point into kKnown, which is constant, so the pointers stay good when a Settings is
// copied or moved. Later layers fill entries in place and never add or remove one.
Settings::Settings() {
  for (const SettingInfo& info : kKnown) m_entries.push_back({&info, std::string(info.defaultValue), "default"});
}

// A bad committed file fails the whole load, whereas a bad user file costs a warning and leaves
// the values gathered so far. The order of the three steps is the precedence, since each
// overwrites what the one before it set.
Result<Settings> Settings::Load(const std::filesystem::path& committedFile, const std::filesystem::path& userFile,
                                const Environment& environment) {
  Settings settings;
  // A content folder may do without the file (a test's few scenes); the defaults then stand.
  if (!std::filesystem::exists(committedFile))
    Log::Debug("{}: no settings file, defaults are used", committedFile.string());
  else if (auto r = settings.ApplyFile(committedFile, true); !r)
    return Error{r.ErrorMessage()};
  if (std::filesystem::exists(userFile)) {
    if (auto r = settings.ApplyFile(userFile, false); !r)
      Log::Warning("{} (the file is skipped and left as it is)", r.ErrorMessage());
  }
  // Environment text is taken without a check of its form. With TORQWAY_BUNDLE=7, Bundle reads "7"
  // and its source becomes "TORQWAY_BUNDLE".
  for (Entry& entry : settings.m_entries) {
    if (auto value = environment(entry.info->variable)) {
      entry.value = *value;
      entry.source = std::string(entry.info->variable);
    }
  }
  return settings;
}

// `committed` marks the file from which secrets are refused. Unknown names and refused secrets are
// skipped with a warning; an unreadable file, bad JSON or a value of the wrong type returns an
// error.
Result<void> Settings::ApplyFile(const std::filesystem::path& file, bool committed) {
  bool opened = false;
  const std::string text = ReadWhole(file, opened);
  // Opening a directory as a stream can succeed on some platforms, so the regular-file test is
  // needed as well.
  if (!opened || !std::filesystem::is_regular_file(file))
    return Error{file.string() + ": the settings file cannot be read"};
  // The last argument turns exceptions off: malformed text, an empty file included, comes back as
  // a discarded value.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) return Error{file.string() + ": not valid JSON"};
  if (!doc.is_object()) return Error{file.string() + ": the settings must be a JSON object of names and values"};

  // Check everything first, so a file with one bad value changes nothing.
  std::vector<std::pair<Entry*, std::string>> accepted;
  for (const auto& [name, value] : doc.items()) {
    const std::string path = file.string() + " at /" + name;
    Entry* entry = nullptr;
    for (Entry& e : m_entries)
      if (e.info->name == name) entry = &e;
    if (!entry) {
      Log::Warning("{}: unknown setting, ignored", path);
      continue;
    }
    std::string text;
    // A number is kept as its JSON text: 5 becomes "5", but 5.0 becomes "5.0", which GetInt later
    // refuses. A boolean, null, array or object fails the file.
    if (value.is_string())
      text = value.get<std::string>();
    else if (value.is_number())
      text = value.dump();
    else
      return Error{path + ": a setting must be a text or a number"};
    if (committed && entry->info->secret) {
      Log::Warning("{}: \"{}\" is a secret and is never read from the committed file; set {} or the user settings "
                   "file instead",
                   path, name, entry->info->variable);
      continue;
    }
    accepted.emplace_back(entry, std::move(text));
  }
  for (auto& [entry, value] : accepted) {
    entry->value = std::move(value);
    entry->source = file.string();
  }
  return {};
}

Settings::Entry& Settings::Find(std::string_view name) {
  return const_cast<Entry&>(static_cast<const Settings&>(*this).Find(name));
}

const Settings::Entry& Settings::Find(std::string_view name) const {
  for (const Entry& e : m_entries)
    if (e.info->name == name) return e;
  assert(false && "unknown setting name");
  // With assertions compiled out, an unknown name reads this empty entry. It is static because the
  // function returns a reference.
  static const Entry kNone{};
  return kNone;
}

const std::string& Settings::Get(std::string_view name) const { return Find(name).value; }

// from_chars takes no leading space or plus sign and reports a value outside int's range, and the
// whole text must be used up: "12" gives 12, while "12px" and "3000000000" give the fallback.
// Empty text gives the fallback without a warning.
int Settings::GetInt(std::string_view name, int fallback) const {
  const std::string& text = Get(name);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) {
    if (!text.empty()) Log::Warning("setting {} ({}) is not a whole number; {} is used", name, Source(name), fallback);
    return fallback;
  }
  return value;
}

// strtof stops at the first character it cannot use, so "1.5s" ends one short of the text and
// gives the fallback.
float Settings::GetFloat(std::string_view name, float fallback) const {
  const std::string& text = Get(name);
  char* end = nullptr;
  const float value = std::strtof(text.c_str(), &end);
  // Empty text needs its own test: strtof would consume nothing, `end` would equal the end of the
  // text, and the result would pass as 0.
  if (text.empty() || end != text.c_str() + text.size()) {
    Log::Warning("setting {} ({}) is not a number; {} is used", name, Source(name), fallback);
    return fallback;
  }
  return value;
}

const std::string& Settings::Source(std::string_view name) const { return Find(name).source; }

// The source is listed for secrets too, so it can be seen where one came from without its value.
std::vector<std::string> Settings::Describe() const {
  std::vector<std::string> lines;
  for (const Entry& e : m_entries) {
    const std::string shown =
        e.info->secret ? (e.value.empty() ? "(secret, not set)" : "(secret, set)") : "\"" + e.value + "\"";
    lines.push_back(fmt::format("{} = {} ({})", e.info->name, shown, e.source));
  }
  return lines;
}

void Settings::Override(std::string_view name, std::string value) {
  Entry& entry = Find(name);
  entry.value = std::move(value);
  entry.source = "override";
}

} // namespace tq
