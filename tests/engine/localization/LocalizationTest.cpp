/*
 * Tests the static Localization facade with tables written to a temporary folder, tables added
 * from code and the shipped ones. The language state and the preference store sit behind static
 * calls, so the fixture resets the one and redirects the other before each test and undoes both
 * afterwards. A lookup goes from the current language to English and then to the term itself, and
 * the captured log shows which lookups gave a warning. Tests that read a folder write its files
 * first and then call LoadFolder, or let the first lookup load it.
 */
#include "engine/localization/Localization.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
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
    // PlayerPrefs was given a pointer to the prefs member, so it is detached before that member is
    // destroyed.
    PlayerPrefs::SetStore(nullptr);
    Log::SetConsoleEnabled(true);
  }

  // The stream is a temporary, so the file is closed and complete when the statement ends. A name
  // with a subfolder, such as "oil/en.json", needs that folder created beforehand, as the stream
  // won't create it.
  void WriteFile(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(folder.Path() / "languages");
    std::ofstream(folder.Path() / "languages" / name) << text;
  }
  // The code goes only into the file name; the JSON holds the display name and the terms.
  void WriteLanguage(const std::string& code, const std::string& name, const nlohmann::json& terms) {
    WriteFile(code + ".json", nlohmann::json{{"language", name}, {"terms", terms}}.dump());
  }
  // Brief_FirstDay is in all three tables, Only_English in one, and Owned is empty in German and
  // absent in French. The fallback tests depend on these gaps, so don't fill them.
  void WriteStandardTables() {
    WriteLanguage("en", "English", {{"Brief_FirstDay", "Change the tyre"}, {"Owned", "Owned"}, {"Only_English", "E"}});
    WriteLanguage("de", "German", {{"Brief_FirstDay", "Wechsle den Reifen"}, {"Owned", ""}});
    WriteLanguage("fr", "French", {{"Brief_FirstDay", "Change le pneu"}});
  }
  std::filesystem::path Languages() const { return folder.Path() / "languages"; }

  // Declared before prefs because the path of prefs is built from it, and members are initialised
  // in order of declaration.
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
  // Falling back to English is silent; only a term found nowhere gives a warning.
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
  // Four lookups but two terms: the three for Missing_A give one warning, and Missing_B gives the
  // other.
  EXPECT_EQ(warnings, 2);
  // TryTranslate returns nothing for a missing term, so a caller can tell it from a text that
  // happens to equal the term.
  EXPECT_FALSE(Localization::TryTranslate("Missing_A").has_value());
}

TEST_F(LocalizationTest, StartsInEnglishAndOrdersLanguagesByCode) {
  WriteStandardTables();
  ASSERT_TRUE(Localization::LoadFolder(Languages()));
  ASSERT_EQ(Localization::LanguageCount(), 3);
  // The order follows the code, not the name, by which English would come before German.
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
  // Index 0 is German, since de sorts before en and fr.
  EXPECT_TRUE(Localization::SetCurrentIndex(0));
  EXPECT_EQ(Localization::CurrentName(), "German");
}

TEST_F(LocalizationTest, RemembersTheChosenLanguageAcrossLoads) {
  WriteStandardTables();
  ASSERT_TRUE(Localization::LoadFolder(Languages()));
  ASSERT_TRUE(Localization::SetCurrentLanguage("French"));
  // The code is stored even though the language was chosen by name.
  EXPECT_EQ(PlayerPrefs::GetString(Localization::kPreferenceKey), "fr");

  // Reset clears the language state but not the stored preference, which the next load picks up.
  Localization::Reset();
  ASSERT_TRUE(Localization::LoadFolder(Languages()));
  EXPECT_EQ(Localization::CurrentCode(), "fr");

  // A remembered language that is no longer shipped falls back to English.
  PlayerPrefs::SetString(Localization::kPreferenceKey, "xx");
  // No Reset this time: loading again reads the preference afresh, although French was current
  // until now.
  ASSERT_TRUE(Localization::LoadFolder(Languages()));
  EXPECT_EQ(Localization::CurrentCode(), "en");
}

TEST_F(LocalizationTest, BrokenFilesAreReportedByNameAndTheGoodOnesStay) {
  WriteLanguage("en", "English", {{"Owned", "Owned"}});
  // Three different faults follow: a term whose value isn't a string, a text that isn't JSON, and
  // a file without its language name.
  WriteFile("de.json", "{ \"language\": \"German\", \"terms\": { \"Owned\": 3 } }");
  WriteFile("fr.json", "{ not json");
  WriteFile("es.json", "{ \"terms\": {} }");
  WriteFile("notes.txt", "ignored");

  // A failed result doesn't mean that nothing was loaded. It collects the faults of all the files
  // in one message, while English remains usable.
  auto r = Localization::LoadFolder(Languages());
  ASSERT_FALSE(r);
  EXPECT_NE(r.ErrorMessage().find("de.json: /terms/Owned"), std::string::npos) << r.ErrorMessage();
  EXPECT_NE(r.ErrorMessage().find("fr.json"), std::string::npos) << r.ErrorMessage();
  EXPECT_NE(r.ErrorMessage().find("es.json: /language"), std::string::npos) << r.ErrorMessage();
  ASSERT_EQ(Localization::LanguageCount(), 1);
  EXPECT_EQ(Localization::Translate("Owned"), "Owned");
}

TEST_F(LocalizationTest, AreaFoldersAddTheirTermsAndRefuseATermGivenTwice) {
  WriteStandardTables();
  std::filesystem::create_directories(Languages() / "oil");
  std::filesystem::create_directories(Languages() / "tyres");
  // Files in an area folder give no language name. Their file name says which of the main tables
  // they add to.
  WriteFile("oil/en.json", R"({"terms": {"Hint_Cap": "Take the cap off"}})");
  WriteFile("oil/de.json", R"({"terms": {"Hint_Cap": "Nimm den Deckel ab"}})");
  // Each file in tyres is refused for its own reason: Owned is already in the main English table,
  // xx has no main table, and 5 isn't a string.
  WriteFile("tyres/en.json", R"({"terms": {"Hint_Screws": "Undo the screws", "Owned": "again"}})");
  WriteFile("tyres/xx.json", R"({"terms": {"Hint_Screws": "?"}})");
  WriteFile("tyres/fr.json", R"({"terms": {"Hint_Screws": 5}})");

  auto r = Localization::LoadFolder(Languages());
  ASSERT_FALSE(r);
  const std::string& errors = r.ErrorMessage();
  EXPECT_NE(errors.find("tyres/en.json: /terms/Owned: the term is already given"), std::string::npos) << errors;
  EXPECT_NE(errors.find("tyres/xx.json: there is no language 'xx'"), std::string::npos) << errors;
  EXPECT_NE(errors.find("tyres/fr.json: /terms/Hint_Screws"), std::string::npos) << errors;
  EXPECT_EQ(Localization::LanguageCount(), 3) << "an area file is no language of its own";
  ASSERT_TRUE(Localization::SetCurrentLanguage("de"));
  EXPECT_EQ(Localization::Translate("Hint_Cap"), "Nimm den Deckel ab");
  // The German text is empty, so this reads the English one, which must still be "Owned" and not
  // "again".
  EXPECT_EQ(Localization::Translate("Owned"), "Owned") << "a refused file adds none of its terms";
  EXPECT_EQ(Localization::Translate("Hint_Screws"), "Hint_Screws");
}

TEST_F(LocalizationTest, MissingFolderLeavesNoLanguageAndTermsPassThrough) {
  auto r = Localization::LoadFolder(folder.Path() / "nowhere");
  ASSERT_FALSE(r);
  EXPECT_NE(r.ErrorMessage().find("nowhere"), std::string::npos);
  EXPECT_EQ(Localization::LanguageCount(), 0);
  // With no language loaded there is no current one, and the index is -1.
  EXPECT_EQ(Localization::CurrentIndex(), -1);
  EXPECT_EQ(Localization::Translate("Brief_FirstDay"), "Brief_FirstDay");
}

TEST_F(LocalizationTest, LoadsFromTheContentRootOnFirstUse) {
  WriteStandardTables();
  // The content root is shared by the whole process, so it is put back at the end for the tests
  // that follow.
  const auto previous = Resources::ContentRoot();
  Resources::SetContentRoot(folder.Path());
  // There is no LoadFolder call here: after the fixture's Reset, this first lookup makes the
  // facade read the languages folder under the content root.
  EXPECT_EQ(Localization::Translate("Brief_FirstDay"), "Change the tyre");
  EXPECT_EQ(Localization::LanguageCount(), 3);
  Resources::SetContentRoot(previous);
}

TEST_F(LocalizationTest, AddedLanguageReplacesOneWithTheSameCodeAndKeepsTheCurrentOne) {
  // The values are the code, the name, the right-to-left flag and the terms, in that order.
  Localization::AddLanguage({"en", "English", false, {{"Owned", "Owned"}}});
  Localization::AddLanguage({"ar", "Arabic", true, {{"Owned", "مملوك"}}});
  ASSERT_TRUE(Localization::SetCurrentLanguage("ar"));
  EXPECT_TRUE(Localization::IsRightToLeft());
  // The same code again swaps the entry: the count stays at 2 and Arabic stays current, but
  // lookups now read the new table.
  Localization::AddLanguage({"ar", "Arabic", true, {{"Owned", "ملك"}}});
  EXPECT_EQ(Localization::LanguageCount(), 2);
  EXPECT_EQ(Localization::CurrentCode(), "ar");
  EXPECT_EQ(Localization::Translate("Owned"), "ملك");
}

TEST_F(LocalizationTest, TranslateWithOptionsFixesRightToLeftFillsParametersAndMayLeaveNumbers) {
  Localization::AddLanguage({"en", "English", false, {{"Reward", "You earned {[COINS]} $"}, {"Book", "Book"}}});
  Localization::AddLanguage({"ar", "Arabic", true, {{"Reward", "ربحت {[COINS]} $"}, {"Book", "كتاب 12"}}});
  ASSERT_TRUE(Localization::SetCurrentLanguage("Arabic"));
  Localization::SetParameterValue("COINS", "150");

  Localization::TranslateOptions off;
  off.fixRightToLeft = false;
  EXPECT_EQ(Localization::Translate("Book", off), "كتاب 12"); // logical order, as written

  struct Case {
    const char* name;
    bool fix, numbers, parameters;
    const char* expected;
  };
  // The result is in visual order. The word's four letters become presentation forms and come out
  // reversed, from U+FE8F for the last letter to U+FEDB for the first. The number moves to the
  // front, but its digits keep their order: 12, not 21.
  const Case cases[] = {
      {"fixed, digits left alone", true, true, false, "12 \uFE8F\uFE8E\uFE98\uFEDB"},
      {"fixed, Arabic-Indic digits", true, false, false, "\u0661\u0662 \uFE8F\uFE8E\uFE98\uFEDB"},
  };
  for (const Case& c : cases) {
    Localization::TranslateOptions o;
    o.fixRightToLeft = c.fix;
    o.leaveNumbers = c.numbers;
    o.applyParameters = c.parameters;
    EXPECT_EQ(Localization::Translate("Book", o), c.expected) << c.name;
  }

  Localization::TranslateOptions params;
  // Switched off so that the expected texts below can be written in logical order.
  params.fixRightToLeft = false;
  params.applyParameters = true;
  EXPECT_EQ(Localization::Translate("Reward", params), "ربحت 150 $");
  params.applyParameters = false;
  EXPECT_EQ(Localization::Translate("Reward", params), "ربحت {[COINS]} $");

  // A label's own value wins over the global one; an unknown name stays as written.
  const Localization::ParameterMap local{{"COINS", "7"}};
  EXPECT_EQ(Localization::ApplyParameters("{[COINS]} and {[OTHER]}", &local), "7 and {[OTHER]}");
  // Without the closing "]}" this is no parameter, and the text is left as it is.
  EXPECT_EQ(Localization::ApplyParameters("{[COINS]", nullptr), "{[COINS]");

  ASSERT_TRUE(Localization::SetCurrentLanguage("en"));
  // COINS was set while Arabic was current and still applies, so parameter values don't belong to
  // a language.
  EXPECT_EQ(Localization::Translate("Reward", Localization::TranslateOptions{.applyParameters = true}),
            "You earned 150 $");
}

TEST_F(LocalizationTest, LanguageChangeNotifiesListenersOnlyWhenTheLanguageReallyChanges) {
  Localization::AddLanguage({"en", "English", false, {{"Owned", "Owned"}}});
  Localization::AddLanguage({"ru", "Russian", false, {{"Owned", "Куплено"}}});
  int calls = 0;
  const auto id = Localization::AddLanguageChangedListener([&] { ++calls; });
  EXPECT_TRUE(Localization::SetCurrentLanguage("Russian"));
  EXPECT_TRUE(Localization::SetCurrentLanguage("ru")); // already current
  EXPECT_FALSE(Localization::SetCurrentLanguage("Klingon"));
  // Two of the three calls return true but only the first changes the language, so true doesn't
  // mean that the listeners ran.
  EXPECT_EQ(calls, 1);
  // The listener captures a local variable, so it must not stay registered after the test. The
  // next switch shows that it is gone.
  Localization::RemoveLanguageChangedListener(id);
  EXPECT_TRUE(Localization::SetCurrentLanguage("English"));
  EXPECT_EQ(calls, 1);
}

TEST_F(LocalizationTest, CheckReportsEveryTermMissingOrEmptyInALanguage) {
  WriteLanguage("en", "English", {{"Owned", "Owned"}, {"Brief_FirstDay", "Change the tyre"}});
  WriteLanguage("de", "German", {{"Owned", ""}, {"Brief_FirstDay", "Wechsle den Reifen"}, {"Only_German", "Nur"}});
  // The tables are compared both ways: English has Owned, which is empty in German, and German has
  // Only_German, which English lacks.
  const auto errors = Localization::CheckFolder(Languages());
  ASSERT_EQ(errors.size(), 2u) << ::testing::PrintToString(errors);
  EXPECT_NE(errors[0].find("de.json: /terms/Owned: the term is missing in German (it is in en.json)"),
            std::string::npos)
      << errors[0];
  EXPECT_NE(errors[1].find("en.json: /terms/Only_German: the term is missing in English (it is in de.json)"),
            std::string::npos)
      << errors[1];

  WriteFile("fr.json", "{ broken");
  // The broken file adds one error of its own to the two above. It doesn't count as a language in
  // which every term is missing.
  EXPECT_EQ(Localization::CheckFolder(Languages()).size(), 3u);
  EXPECT_EQ(Localization::CheckFolder(folder.Path() / "nowhere").size(), 1u);
}

TEST_F(LocalizationTest, ShippedTablesHaveTheSixLanguagesAndEveryTermInEach) {
  // This reads the source tree and not the temporary folder, so a term added to only one shipped
  // language makes the test fail.
  const auto shipped = std::filesystem::path(TORQWAY_SOURCE_DIR) / "content" / "languages";
  // Comparing with an empty list, instead of asking for the size, makes a failure print the
  // missing terms.
  EXPECT_EQ(Localization::CheckFolder(shipped), std::vector<std::string>{});
  ASSERT_TRUE(Localization::LoadFolder(shipped));
  for (const char* name : {"English", "Spanish", "French", "German", "Russian", "Arabic"})
    EXPECT_GE(Localization::IndexOf(name), 0) << name;
  EXPECT_TRUE(Localization::LanguageAt(Localization::IndexOf("Arabic"))->rightToLeft);
}

} // namespace
} // namespace tq
