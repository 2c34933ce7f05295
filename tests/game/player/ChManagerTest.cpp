// The roster: the model stored under "PlayerBought" is shown and drives the player.

#include "game/player/ChManager.h"

#include "engine/animation/Avatar.h"
#include "engine/io/PlayerPrefs.h"
#include "tests/game/player/PlayerFixture.h"

#include <gtest/gtest.h>

namespace game_test {
namespace {

// Puts five models under one player, stores an index in the preferences and checks that the model
// at that index is the one left active. The index has to be stored before the level starts,
// because that is when the roster reads it. BuildRoster extends the base fixture's level and sets
// whether the pick waits for the init broadcast; ShownCount catches a second model left visible.
// The tests also follow the pick into the player's Animator and locomotion.
class ChManagerTest : public PlayerFixture {
protected:
  // The level with five models below the player, Model0..Model4.
  void BuildRoster(bool initFromGameManager = true) {
    tq::Scene& scene = NewScene();
    BuildLevel(scene);
    model->SetName("Model0");
    roster->Chrectors = {model};
    for (int i = 1; i < 5; ++i) {
      tq::GameObject& m = tq::Scene::CreateChild(*player, "Model" + std::to_string(i));
      m.AddComponent<tq::Animator>().SetEnabled(false);
      // Gives 1.65, 1.70, 1.75 and 1.80 m for i = 1 to 4, so the models differ in size.
      m.AddComponent<tq::CharacterModel>().Height = 1.6f + 0.05f * static_cast<float>(i);
      roster->Chrectors.emplace_back(&m);
    }
    roster->InitFromGameManager = initFromGameManager;
  }
  int ShownCount() const {
    int shown = 0;
    for (const auto& m : roster->Chrectors) shown += m->ActiveSelf() ? 1 : 0;
    return shown;
  }
};

TEST_F(ChManagerTest, FirstRunShowsCharacterZeroAndItDrivesThePlayer) {
  BuildRoster();
  Start();
  EXPECT_EQ(roster->index, 0);
  EXPECT_EQ(ShownCount(), 1);
  EXPECT_TRUE(roster->Chrectors[0]->ActiveSelf());
  ASSERT_NE(animator->GetAvatar(), nullptr);
  // The path starts at the player, so it includes the model's own name; the search below starts at
  // the model and leaves that name out.
  EXPECT_EQ(animator->GetAvatar()->PathOf(tq::HumanBone::Hips), "Model0/Armature/Hips");
  EXPECT_EQ(animator->GetBoneTransform(tq::HumanBone::Hips),
            roster->Chrectors[0]->GetTransform().Find("Armature/Hips"));
}

TEST_F(ChManagerTest, CharacterTwoIsShownWithItsAvatarBeforeTheFirstLocomotionStep) {
  tq::PlayerPrefs::SetInt(ChManager::kPlayerBoughtKey, 2);
  BuildRoster();
  RunLevel();
  world.RunFrame(0.02f); // start steps (init broadcast) and the first tick
  EXPECT_EQ(roster->index, 2);
  EXPECT_EQ(ShownCount(), 1);
  EXPECT_TRUE(roster->Chrectors[2]->ActiveSelf());
  const tq::GameObject& shown = *roster->Chrectors[2];
  const std::string& head = shown.GetComponent<tq::Animator>()->GetAvatar()->PathOf(tq::HumanBone::Head);
  ASSERT_FALSE(head.empty());
  EXPECT_EQ(animator->GetBoneTransform(tq::HumanBone::Head), shown.GetTransform().Find(head));
  EXPECT_TRUE(locomotion->Initialised());
}

TEST_F(ChManagerTest, AnIndexOutsideTheRosterShowsCharacterZero) {
  // The valid indices are 0 to 4: 5 is the first one past the end, -1 lies below the range and 99
  // far above it.
  for (int stored : {5, -1, 99}) {
    tq::PlayerPrefs::SetInt(ChManager::kPlayerBoughtKey, stored);
    BuildRoster();
    Start();
    EXPECT_EQ(roster->index, 0) << stored;
    EXPECT_TRUE(roster->Chrectors[0]->ActiveSelf()) << stored;
    EXPECT_EQ(ShownCount(), 1) << stored;
    // One fixture serves all three rounds, so the old level has to go before BuildRoster makes the
    // next.
    world.DestroyAll();
  }
}

TEST_F(ChManagerTest, WithoutTheInitBroadcastItRunsAtItsOwnStart) {
  tq::PlayerPrefs::SetInt(ChManager::kPlayerBoughtKey, 3);
  BuildRoster(false);
  Start();
  EXPECT_EQ(roster->index, 3);
  EXPECT_TRUE(roster->Chrectors[3]->ActiveSelf());
  EXPECT_EQ(ShownCount(), 1);
  EXPECT_TRUE(locomotion->Initialised());
}

} // namespace
} // namespace game_test
