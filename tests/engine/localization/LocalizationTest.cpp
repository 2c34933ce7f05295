#include "engine/core/World.h"
#include "engine/localization/Localization.h"

#include "engine/core/Log.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/io/PreferenceStore.h"
#include "engine/io/Resources.h"
#include "tests/support/WorldFixture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tq {
namespace {

class LocalizationTest : public ::testing::Test {
protected:
  World world; // first: the facades below reach this world
  LocalizationTest() : prefs(folder.Path() / "prefs.json") {
    Log::SetConsoleEnabled(false);
    PlayerPrefs::SetStore(&prefs);
    Localization::Reset();
  }
  ~LocalizationTest() override {
    Localization::Reset();
    PlayerPrefs::SetStore(nullptr);
    Log::SetConsoleEnabled(true);
  }

  void WriteFile(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(folder.Path() / "languages");
    std::ofstream(folder.Path() / "languages" / name) << text;
  }
  void WriteLanguage(const std::string& code, const std::string& name, const nlohmann::json& terms) {
    WriteFile(code + ".json", nlohmann::json{{"language", name}, {"terms", terms}}.dump());
  }
  void WriteStandardTables() {
    WriteLanguage("en", "English", {{"Brief_FirstDay", "Change the tyre"}, {"Owned", "Owned"}, {"Only_English", "E"}});
    WriteLanguage("de", "German", {{"Brief_FirstDay", "Wechsle den Reifen"}, {"Owned", ""}});
    WriteLanguage("fr", "French", {{"Brief_FirstDay", "Change le pneu"}});
  }
  std::filesystem::path Languages() const { return folder.Path() / "languages"; }

  test::TempFolder folder;
  PreferenceStore prefs;
  LogCapture log;
};

TEST_F(LocalizationTest, TranslatesIntoCurrentLanguageThenEnglishThenTheTermItself) {
  WriteStandardTables();
  ASSERT_TRUE(Localization::LoadFolder(Languages()));
  ASSERT_TRUE(Localization::SetCurrentLanguage("de"));

  struct Case {
    const char* term;
    const char* expected;
  };
  const Case cases[] = {
      {"Brief_FirstDay", "Wechsle den Reifen"}, // own translation
      {"Only_English", "E"},                    // missing in German: English
      {"Owned", "Owned"},                       // empty German text counts as missing
      {"No_Such_Term", "No_Such_Term"},         // nowhere: the term itself
  };
  for (const Case& c : cases) EXPECT_EQ(Localization::Translate(c.term), c.expected) << c.term;
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "No_Such_Term"));
  EXPECT_FALSE(log.Contains(LogLevel::Warning, "Only_English"));
}

TEST_F(LocalizationTest, WarnsOncePerMissingTerm) {
  WriteStandardTables();
  ASSERT_TRUE(Localization::LoadFolder(Languages()));
  for (int i = 0; i < 3; ++i) Localization::Translate("Missing_A");
  Localization::Translate("Missing_B");
  int warnings = 0;
  for (const auto& line : log.Lines())
    if (line.level == LogLevel::Warning) ++warnings;
  EXPECT_EQ(warnings, 2);
  EXPECT_FALSE(Localization::TryTranslate("Missing_A").has_value());
}

TEST_F(LocalizationTest, StartsInEnglishAndOrdersLanguagesByCode) {
  WriteStandardTables();
  ASSERT_TRUE(Localization::LoadFolder(Languages()));
  ASSERT_EQ(Localization::LanguageCount(), 3);
  EXPECT_EQ(Localization::LanguageAt(0)->code, "de");
  EXPECT_EQ(Localization::LanguageAt(1)->code, "en");
  EXPECT_EQ(Localization::LanguageAt(2)->code, "fr");
  EXPECT_EQ(Localization::LanguageAt(3), nullptr);
  EXPECT_EQ(Localization::CurrentCode(), "en");
  EXPECT_EQ(Localization::Translate("Brief_FirstDay"), "Change the tyre");
}

TEST_F(LocalizationTest, SwitchesByNameOrCodeAndIgnoresUnknownLanguages) {
  WriteStandardTables();
  ASSERT_TRUE(Localization::LoadFolder(Languages()));
  EXPECT_TRUE(Localization::SetCurrentLanguage("French"));
  EXPECT_EQ(Localization::CurrentCode(), "fr");
  EXPECT_FALSE(Localization::SetCurrentLanguage("Klingon"));
  EXPECT_EQ(Localization::CurrentName(), "French");
  EXPECT_FALSE(Localization::SetCurrentIndex(7));
  EXPECT_FALSE(Localization::SetCurrentIndex(-1));
  EXPECT_TRUE(Localization::SetCurrentIndex(0));
  EXPECT_EQ(Localization::CurrentName(), "German");
}

TEST_F(LocalizationTest, RemembersTheChosenLanguageAcrossLoads) {
  WriteStandardTables();
  ASSERT_TRUE(Localization::LoadFolder(Languages()));
  ASSERT_TRUE(Localization::SetCurrentLanguage("French"));
  EXPECT_EQ(PlayerPrefs::GetString(Localization::kPreferenceKey), "fr");

  Localization::Reset();
  ASSERT_TRUE(Localization::LoadFolder(Languages()));
  EXPECT_EQ(Localization::CurrentCode(), "fr");

  // A remembered language that is no longer shipped falls back to English.
  PlayerPrefs::SetString(Localization::kPreferenceKey, "xx");
  ASSERT_TRUE(Localization::LoadFolder(Languages()));
  EXPECT_EQ(Localization::CurrentCode(), "en");
}

TEST_F(LocalizationTest, BrokenFilesAreReportedByNameAndTheGoodOnesStay) {
  WriteLanguage("en", "English", {{"Owned", "Owned"}});
  WriteFile("de.json", "{ \"language\": \"German\", \"terms\": { \"Owned\": 3 } }");
  WriteFile("fr.json", "{ not json");
  WriteFile("es.json", "{ \"terms\": {} }");
  WriteFile("notes.txt", "ignored");

  auto r = Localization::LoadFolder(Languages());
  ASSERT_FALSE(r);
  EXPECT_NE(r.ErrorMessage().find("de.json: /terms/Owned"), std::string::npos) << r.ErrorMessage();
  EXPECT_NE(r.ErrorMessage().find("fr.json"), std::string::npos) << r.ErrorMessage();
  EXPECT_NE(r.ErrorMessage().find("es.json: /language"), std::string::npos) << r.ErrorMessage();
  ASSERT_EQ(Localization::LanguageCount(), 1);
  EXPECT_EQ(Localization::Translate("Owned"), "Owned");
}

TEST_F(LocalizationTest, MissingFolderLeavesNoLanguageAndTermsPassThrough) {
  auto r = Localization::LoadFolder(folder.Path() / "nowhere");
  ASSERT_FALSE(r);
  EXPECT_NE(r.ErrorMessage().find("nowhere"), std::string::npos);
  EXPECT_EQ(Localization::LanguageCount(), 0);
  EXPECT_EQ(Localization::CurrentIndex(), -1);
  EXPECT_EQ(Localization::Translate("Brief_FirstDay"), "Brief_FirstDay");
}

TEST_F(LocalizationTest, LoadsFromTheContentRootOnFirstUse) {
  WriteStandardTables();
  const auto previous = Resources::ContentRoot();
  Resources::SetContentRoot(folder.Path());
  EXPECT_EQ(Localization::Translate("Brief_FirstDay"), "Change the tyre");
  EXPECT_EQ(Localization::LanguageCount(), 3);
  Resources::SetContentRoot(previous);
}

TEST_F(LocalizationTest, AddedLanguageReplacesOneWithTheSameCodeAndKeepsTheCurrentOne) {
  Localization::AddLanguage({"en", "English", false, {{"Owned", "Owned"}}});
  Localization::AddLanguage({"ar", "Arabic", true, {{"Owned", "مملوك"}}});
  ASSERT_TRUE(Localization::SetCurrentLanguage("ar"));
  EXPECT_TRUE(Localization::IsRightToLeft());
  Localization::AddLanguage({"ar", "Arabic", true, {{"Owned", "ملك"}}});
  EXPECT_EQ(Localization::LanguageCount(), 2);
  EXPECT_EQ(Localization::CurrentCode(), "ar");
  EXPECT_EQ(Localization::Translate("Owned"), "ملك");
}

} // namespace
} // namespace tq
