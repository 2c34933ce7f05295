/*
 * Checks that a scene's dialogue terms and speaker names are looked up in the language tables and
 * that each miss is reported with its place. One scene is built in memory and checked twice, with
 * only the speaker's name changing.
 */
#include "game/presentation/StoryContentCheck.h"

#include "game/presentation/DialogueActor.h"
#include "game/presentation/DialogueTrigger.h"
#include "tests/game/LevelFixture.h"

#include <gtest/gtest.h>

namespace game_test {
namespace {

class StoryContentCheckTest : public LevelFixture {};

TEST_F(StoryContentCheckTest, NamesEachLineAndSpeakerWhoseTermNoTableHas) {
  tq::Scene& scene = NewScene();
  auto& boss = NewSceneObject<DialogueActor>("Boss");
  auto& trigger = NewSceneObject<DialogueTrigger>("Talk");
  trigger.GetGameObject().SetActive(false); // hidden steps are checked too
  trigger.dialogues.Human = &boss;
  // The missing term sits between two known ones, so the reported index 1 shows that the right
  // line was found.
  for (const char* term : {"Brief_0", "Dlg_Missing", "Brief_1"}) {
    Dialogue line;
    line.sentences = term;
    trigger.dialogues.dialogue.push_back(line);
  }
  // The first name is a term the tables have, leaving just the line's error; the second adds one
  // of its own.
  const struct {
    std::string name;
    size_t errors;
  } rows[] = {{"Brief_1", 1}, {"Name_Nobody", 2}};
  for (const auto& row : rows) {
    boss.CharacterName = row.name;
    // A fresh list for each row keeps the first row's error out of the second count.
    std::vector<std::string> errors;
    StoryContentCheck::CheckScene(scene, "Garage.json", errors);
    ASSERT_EQ(errors.size(), row.errors) << row.name;
    EXPECT_EQ(errors[0],
              "Garage.json: Talk#DialogueTrigger: dialogues/dialogue/1/sentences: the term 'Dlg_Missing' is in no "
              "language table");
    if (row.errors == 2) {
      EXPECT_NE(errors[1].find("'Name_Nobody'"), std::string::npos) << errors[1];
    }
  }
}

} // namespace
} // namespace game_test
