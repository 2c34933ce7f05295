/*
 * Checks that a label keeps the Text on its object in step with the current language. The fixture
 * loads three small languages into the static Localization state, and the tests then switch
 * language, through a SetLanguage component or directly, and read back what the Text shows. An
 * active label has to change as part of the switch itself: no frame is stepped between a switch
 * and the check after it.
 */
#include "engine/localization/LocalizedLabel.h"

#include "engine/localization/Localization.h"
#include "engine/localization/SetLanguage.h"
#include "engine/ui/Text.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

class LocalizedLabelTest : public test::WorldFixture {
protected:
  LocalizedLabelTest() {
    Localization::Reset();
    Localization::AddLanguage({"en", "English", false, {{"Hello", "Hello"}, {"Coins", "{[N]} coins"}}});
    Localization::AddLanguage({"fr", "French", false, {{"Hello", "Bonjour"}, {"Coins", "{[N]} pièces"}}});
    Localization::AddLanguage({"ar", "Arabic", true, {{"Hello", "كتاب"}, {"Coins", "كتاب {[N]}"}}});
    Localization::SetCurrentLanguage("en");
  }
  // Objects are destroyed while the languages are still loaded; the reset then keeps these shared
  // tables from leaking into the next test.
  ~LocalizedLabelTest() override {
    world.DestroyAll();
    Localization::Reset();
  }

  GameObject& MakeLabel(const std::string& term) {
    GameObject& go = ActiveScene().CreateObject("Label");
    go.AddComponent<Text>();
    go.AddComponent<LocalizedLabel>().Term = term;
    return go;
  }
  static std::string Shown(GameObject& go) { return go.GetComponent<Text>()->GetText(); }
};

TEST_F(LocalizedLabelTest, FollowsEveryLanguageChangeAndFixesRightToLeft) {
  GameObject& label = MakeLabel("Hello");
  Step();
  EXPECT_EQ(Shown(label), "Hello");

  GameObject& button = ActiveScene().CreateObject("FrenchButton");
  button.AddComponent<SetLanguage>().Language = "French";
  button.GetComponent<SetLanguage>()->ApplyLanguage();
  EXPECT_EQ(Shown(label), "Bonjour");

  ASSERT_TRUE(Localization::SetCurrentLanguage("Arabic"));
  // The expected string holds joined letter forms in visual order, so the last letter read, beh,
  // is stored first.
  EXPECT_EQ(Shown(label), "\uFE8F\uFE8E\uFE98\uFEDB");
  label.GetComponent<LocalizedLabel>()->FixRightToLeft = false;
  label.GetComponent<LocalizedLabel>()->Refresh();
  EXPECT_EQ(Shown(label), "كتاب");
}

TEST_F(LocalizedLabelTest, AnUnknownLanguageChangesNothing) {
  GameObject& label = MakeLabel("Hello");
  GameObject& button = ActiveScene().CreateObject("Button");
  auto& set = button.AddComponent<SetLanguage>();
  Step();
  // The third entry differs from a known name by its case and a trailing space, and it must still
  // be refused.
  for (const char* unknown : {"Klingon", "", "english "}) {
    set.Language = unknown;
    EXPECT_FALSE(set.Apply()) << unknown;
    EXPECT_EQ(Localization::CurrentCode(), "en");
    EXPECT_EQ(Shown(label), "Hello");
  }
}

TEST_F(LocalizedLabelTest, ADisabledLabelCatchesUpWhenEnabledAgain) {
  GameObject& label = MakeLabel("Hello");
  Step();
  label.SetActive(false);
  ASSERT_TRUE(Localization::SetCurrentLanguage("French"));
  EXPECT_EQ(Shown(label), "Hello"); // not listening while inactive
  label.SetActive(true);
  EXPECT_EQ(Shown(label), "Bonjour");
}

TEST_F(LocalizedLabelTest, ParametersFillInBeforeRightToLeftFixing) {
  GameObject& label = MakeLabel("Coins");
  auto& localized = *label.GetComponent<LocalizedLabel>();
  localized.ApplyParameters = true;
  localized.Parameters = {{"N", "40"}};
  Step();
  EXPECT_EQ(Shown(label), "40 coins");
  localized.SetParameter("N", "41");
  EXPECT_EQ(Shown(label), "41 coins");
  ASSERT_TRUE(Localization::SetCurrentLanguage("ar"));
  // The number replaces its placeholder behind the Arabic word first; fixing then moves it to the
  // left end, with its digits still reading 41.
  EXPECT_EQ(Shown(label), "41 \uFE8F\uFE8E\uFE98\uFEDB");
}

TEST_F(LocalizedLabelTest, DestroyedLabelsStopListening) {
  GameObject& label = MakeLabel("Hello");
  Step();
  world.DestroyImmediate(label);
  EXPECT_TRUE(Localization::SetCurrentLanguage("French")); // must not reach the destroyed label
}

} // namespace
} // namespace tq
