/*
 * Writes small content folders to disk and compares what CheckContent reports with the exact
 * messages expected, covering language tables, labels, language buttons, timelines and autoplay
 * stages. Each test plants its mistakes among correct entries, so the error count also shows that
 * the correct ones raise nothing. The fixture gives each test a temporary folder and puts the
 * shared language, content root and console settings back afterwards.
 */
#include "engine/app/App.h"
#include "engine/app/ContentCheck.h"
#include "engine/core/World.h"
#include "engine/io/Resources.h"
#include "engine/localization/Localization.h"
#include "tests/support/WorldFixture.h"

#include <fstream>
#include <gtest/gtest.h>

namespace tq::test {
namespace {

// Puts all errors in one text, to search and to print on failure. The newline after each keeps an
// expected message from matching across two neighbouring errors.
std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  return all;
}

// A content folder of its own for each test; the language tables it loads are forgotten after.
class ContentCheckLanguageTest : public ::testing::Test {
protected:
  ContentCheckLanguageTest() {
    // Scene files name their components by type, such as LocalizedLabel, so the types have to be
    // registered before a scene is checked.
    RegisterEngineTypes();
    Log::SetConsoleEnabled(false);
  }
  ~ContentCheckLanguageTest() override {
    Localization::Reset();
    Resources::SetContentRoot(previous);
    Log::SetConsoleEnabled(true);
  }
  World world;
  TempFolder temp;
  // Members are initialised in the order they are declared, so temp must stay above root. The
  // content root is likewise read here before a test body runs, and so holds the value from before
  // the check.
  const std::filesystem::path root = temp.Path();
  const std::filesystem::path previous = Resources::ContentRoot();
};

TEST_F(ContentCheckLanguageTest, ReportsMissingTermsUnknownLabelsLanguageButtonsAndBadTimelines) {
  // An ofstream does not create missing folders, so they are made first. Each temporary stream
  // below closes at the end of its statement, which leaves the files complete when CheckContent
  // reads them.
  for (const char* folder : {"scenes", "languages", "timelines"}) std::filesystem::create_directories(root / folder);
  std::ofstream(root / "build.json") << R"({ "scenes": ["Menu"] })";
  std::ofstream(root / "languages/en.json")
      << R"({ "language": "English", "terms": { "Play": "Play", "Quit": "Quit" } })";
  // Arabic lacks Quit, which the English table has, and that is the first planted mistake.
  std::ofstream(root / "languages/ar.json")
      << R"({ "language": "Arabic", "rightToLeft": true, "terms": { "Play": "العب" } })";
  // The span starts at 3 and ends at 1, so it runs backwards.
  std::ofstream(root / "timelines/Intro.json") << R"({ "tracks": [ { "type": "activation", "spans": [[3, 1]] } ] })";
  // Two mistakes are planted here, the term Titel and the language Klingon. The Play label uses a
  // term that exists and must not be reported.
  std::ofstream(root / "scenes/Menu.json") << R"({ "name": "Menu", "objects": [
    { "name": "Canvas", "children": [
      { "name": "Title", "components": [ { "type": "Text" }, { "type": "LocalizedLabel", "Term": "Titel" } ] },
      { "name": "Klingon", "components": [ { "type": "SetLanguage", "Language": "Klingon" } ] },
      { "name": "Play", "components": [ { "type": "Text" }, { "type": "LocalizedLabel", "Term": "Play" } ] } ] } ] })";

  const ContentCheckReport report = CheckContent(root);
  const std::string all = Joined(report.errors);
  // Four mistakes must give exactly four errors. The loop below only searches for each message, so
  // the order of the errors is left open.
  EXPECT_EQ(report.errors.size(), 4u) << all;
  for (const std::string& expected :
       {(root / "languages/ar.json").string() + ": /terms/Quit: the term is missing in Arabic (it is in en.json)",
        (root / "scenes/Menu.json").string() +
            ": Canvas/Title#LocalizedLabel: the term 'Titel' is in no language table",
        (root / "scenes/Menu.json").string() +
            ": Canvas/Klingon#SetLanguage: 'Klingon' is not one of the game's languages",
        (root / "timelines/Intro.json").string() + ": /tracks/0/spans/0: a span must end after it starts"})
    EXPECT_NE(all.find(expected), std::string::npos) << expected << "\n" << all;
}

TEST_F(ContentCheckLanguageTest, TheLevelCardStepIsCheckedThroughEveryMissionsCard) {
  for (const char* folder : {"scenes", "languages", "autoplay"}) std::filesystem::create_directories(root / folder);
  std::ofstream(root / "build.json") << R"({ "scenes": ["Menu"] })";
  std::ofstream(root / "languages/en.json")
      << R"({ "language": "English", "terms": { "Play": "Play", "Mission_One": "One" } })";
  std::ofstream(root / "scenes/Menu.json") << R"({ "name": "Menu", "objects": [] })";
  std::ofstream(root / "autoplay/Playthrough.json") << R"({ "stages": ["FrontEnd.json", "One.json", "Two.json"] })";
  // The second step presses {card}, which stands for the card named by each mission stage. One
  // step in this file is therefore checked once per mission, against the cards in One.json and
  // Two.json.
  std::ofstream(root / "autoplay/FrontEnd.json")
      << R"({ "name": "front end", "steps": [ {"press": "Play"}, {"press": "{card}"} ] })";
  std::ofstream(root / "autoplay/One.json")
      << R"({ "name": "One", "mission": 0, "card": "Mission_One", "steps": [ {"wait": 1} ] })";
  // Mission_Too is not in the English table, while Mission_One is, so only stage Two may fail.
  std::ofstream(root / "autoplay/Two.json")
      << R"({ "name": "Two", "mission": 1, "card": "Mission_Too", "steps": [ {"wait": 1} ] })";

  const ContentCheckReport report = CheckContent(root);
  const std::string all = Joined(report.errors);
  // This has to be an ASSERT, because the next check reads errors[0]. The error is placed at
  // Playthrough.json, which lists the stages, and names the stage and its card.
  ASSERT_EQ(report.errors.size(), 1u) << all;
  EXPECT_EQ(report.errors[0], (root / "autoplay/Playthrough.json").string() +
                                  ": stage 'Two': card \"Mission_Too\": the term is in no language table");
}

} // namespace
} // namespace tq::test
