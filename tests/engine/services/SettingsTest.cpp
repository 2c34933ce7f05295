/*
 * Loads Settings from a committed file, a user file and an environment, and checks which source
 * supplies each value. The fixture points both paths into a temporary folder and replaces the real
 * environment with a map; a test writes the files, fills the map and calls Load, which reads
 * everything afresh. The cases then follow precedence, the handling of secrets, damaged or absent
 * files and number parsing. The last one checks the repository's own settings file and README
 * against the list of known settings.
 */
#include "engine/services/Settings.h"

#include "tests/support/Programs.h"
#include "tests/support/WorldFixture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>

namespace tq {
namespace {

namespace fs = std::filesystem;

class SettingsTest : public ::testing::Test {
protected:
  SettingsTest() { Log::SetConsoleEnabled(false); }
  ~SettingsTest() override { Log::SetConsoleEnabled(true); }

  // The temporary stream closes at the end of the statement, so the text is on disk before a
  // following Load reads it.
  void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
  // The lambda looks in `env` at the time of each lookup, so a test may change the map between
  // loads. It holds `this` and must not outlive the fixture.
  Settings::Environment Env() const {
    return [this](std::string_view name) -> std::optional<std::string> {
      auto found = env.find(std::string(name));
      if (found == env.end()) return std::nullopt;
      return found->second;
    };
  }
  Result<Settings> Load() { return Settings::Load(committed, user, Env()); }

  // Declared before the two paths, whose initialisers call folder.Path().
  test::TempFolder folder;
  fs::path committed = folder.Path() / "content-settings.json";
  fs::path user = folder.Path() / "settings.json";
  std::map<std::string, std::string> env;
  LogCapture log;
};

TEST_F(SettingsTest, LaterSourcesWin) {
  struct Case {
    const char* name;
    bool inFile, inUser, inEnv;
    const char* expected;
  };
  const Case cases[] = {
      {"default only", false, false, false, "https://www.google-analytics.com"},
      {"committed file", true, false, false, "http://file"},
      {"user file over committed", true, true, false, "http://user"},
      {"environment over both", true, true, true, "http://127.0.0.1:9/env"},
      {"environment over default", false, false, true, "http://127.0.0.1:9/env"},
  };
  for (const Case& c : cases) {
    // Rewritten for each row, so nothing carries over from the one before; "{}" is a valid file
    // that sets nothing and lets the default through.
    Write(committed, c.inFile ? R"({"AnalyticsEndpoint": "http://file", "AppName": "Torqway"})" : "{}");
    if (c.inUser)
      Write(user, R"({"AnalyticsEndpoint": "http://user"})");
    else
      fs::remove(user);
    // Without this the variable set by the fourth row would still be there for later ones.
    env.clear();
    if (c.inEnv) env["TORQWAY_ANALYTICS_ENDPOINT"] = "http://127.0.0.1:9/env";
    auto settings = Load();
    ASSERT_TRUE(settings) << settings.ErrorMessage();
    EXPECT_EQ(settings->Get("AnalyticsEndpoint"), c.expected) << c.name;
  }
  // The committed file is still the "{}" of the last row, so each value here has one possible
  // origin. Source gives the variable's name for a value from the environment and the file's path
  // for one from a file.
  env = {{"TORQWAY_MOREAPPS_URL", "http://127.0.0.1:8/apps.json"}};
  Write(user, R"({"AnalyticsEndpoint": "http://user"})");
  auto settings = Load();
  EXPECT_EQ(settings->Get("MoreAppsUrl"), "http://127.0.0.1:8/apps.json");
  EXPECT_EQ(settings->Source("MoreAppsUrl"), "TORQWAY_MOREAPPS_URL");
  EXPECT_EQ(settings->Source("AnalyticsEndpoint"), user.string());
}

TEST_F(SettingsTest, SecretsComeOnlyFromUserFileOrEnvironmentAndAreNeverLogged) {
  // Two secrets sit in the committed file, where they are refused with a warning, while AppName
  // beside them does not make the load fail. The user file and the environment then supply one
  // secret each.
  Write(committed, R"({"KeyPass": "111111", "ChartboostSig": "committedsig", "AppName": "Torqway"})");
  Write(user, R"({"KeyPath": "/home/me/1Keystore/user.keystore"})");
  env["TORQWAY_AMAZON_KEY_PASS"] = "424242";
  auto settings = Load();
  ASSERT_TRUE(settings) << settings.ErrorMessage();
  EXPECT_EQ(settings->Get("KeyPass"), "") << "a secret in the committed file reads as empty";
  EXPECT_EQ(settings->Get("ChartboostSig"), "");
  EXPECT_EQ(settings->Get("KeyPath"), "/home/me/1Keystore/user.keystore");
  EXPECT_EQ(settings->Get("AKeyPass"), "424242");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"KeyPass\" is a secret"));

  // Describe's lines go into the same captured log as the warnings from Load, so the search below
  // covers both for any secret value.
  for (const std::string& line : settings->Describe()) Log::Info(line);
  for (const LogLine& line : log.Lines()) {
    for (const char* secret : {"111111", "committedsig", "user.keystore", "424242"})
      EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
  }
  EXPECT_TRUE(log.Contains("AKeyPass = (secret, set) (TORQWAY_AMAZON_KEY_PASS)"));
  EXPECT_TRUE(log.Contains("KeyPass = (secret, not set) (default)"));
}

TEST_F(SettingsTest, BadFilesNameFileAndPathAndChangeNothing) {
  // A nested object is not a setting's value; the error must carry the file's path and the JSON
  // pointer to the bad entry.
  Write(committed, R"({"AppName": "Torqway", "Bundle": {"nested": 1}})");
  auto broken = Load();
  ASSERT_FALSE(broken);
  EXPECT_NE(broken.ErrorMessage().find(committed.string() + " at /Bundle"), std::string::npos) << broken.ErrorMessage();

  Write(committed, "[1, 2");
  EXPECT_NE(Load().ErrorMessage().find("not valid JSON"), std::string::npos);
  // A folder in the file's place exists but cannot be read as a file, which is an error; a path
  // with nothing there, tested next, is not.
  fs::create_directory(committed.string() + ".d");
  EXPECT_NE(Settings::Load(committed.string() + ".d", user, Env()).ErrorMessage().find("cannot be read"),
            std::string::npos);
  fs::remove(committed);
  ASSERT_TRUE(Load()) << "a content folder without the file keeps the defaults";
  EXPECT_EQ(Load()->Get("AnalyticsEndpoint"), "https://www.google-analytics.com");

  // A damaged user file is skipped whole and left for the player to mend.
  Write(committed, R"({"AppName": "Torqway", "Bundle": 7, "Unheard": "x"})");
  // AppName is valid here but is dropped along with the bad Bundle, so the committed "Torqway" and
  // 7 remain.
  const std::string damaged = R"({"AppName": "Mine", "Bundle": [1]})";
  Write(user, damaged);
  auto settings = Load();
  ASSERT_TRUE(settings) << settings.ErrorMessage();
  EXPECT_EQ(settings->Get("AppName"), "Torqway");
  EXPECT_EQ(settings->GetInt("Bundle"), 7);
  EXPECT_EQ(test::Slurp(user), damaged);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, user.string() + " at /Bundle"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "at /Unheard: unknown setting"));
}

TEST_F(SettingsTest, NumbersReadWithFallback) {
  Settings settings;
  settings.Override("TestAdsFillRate", "0.25");
  EXPECT_FLOAT_EQ(settings.GetFloat("TestAdsFillRate", 1.0f), 0.25f);
  // Text that is not a number gives the caller's fallback, and the warning names the setting and
  // its source.
  settings.Override("TestAdsFillRate", "lots");
  EXPECT_FLOAT_EQ(settings.GetFloat("TestAdsFillRate", 1.0f), 1.0f);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "TestAdsFillRate (override) is not a number"));
  // Leading digits are not enough: "12x" gives the fallback 3, not 12.
  settings.Override("Bundle", "12x");
  EXPECT_EQ(settings.GetInt("Bundle", 3), 3);
}

TEST_F(SettingsTest, TheCommittedFileLoadsCleanlyAndTheReadmeListsEverySetting) {
  const fs::path source = TORQWAY_SOURCE_DIR;
  // The user path does not exist and the environment answers nothing, so settings on the machine
  // running the test cannot change the result.
  auto settings = Settings::Load(source / "content" / Settings::kFileName, folder.Path() / "none.json",
                                 [](std::string_view) { return std::nullopt; });
  ASSERT_TRUE(settings) << settings.ErrorMessage();
  // gtest evaluates the streamed message only on failure, so front() is not called on an empty
  // list.
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
  const std::string readme = test::Slurp(source / "README.md");
  for (const SettingInfo& info : Settings::Known()) {
    // The README must hold a table row that starts with exactly this text, backticks and spacing
    // included; changing the table's layout fails the test.
    EXPECT_NE(readme.find(fmt::format("| `{}` | `{}` |", info.name, info.variable)), std::string::npos) << info.name;
    // The committed file spells out every setting it may hold, so a deployer sees them all.
    if (!info.secret) {
      EXPECT_EQ(settings->Source(info.name), (source / "content" / Settings::kFileName).string()) << info.name;
    }
  }
}

} // namespace
} // namespace tq
