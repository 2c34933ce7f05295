// The built program on the shipped level, driven by the committed input script: the intro is
// skipped with its button, and the boss's and the customer's conversations are read through
// with Space, the continue button, a tap on the box and Return. The dumps show where it all ended.

#include "tests/support/Programs.h"
#include "tests/support/WorldFixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace game_test {
namespace {

namespace fs = std::filesystem;

struct Seen {
  bool active = false;
  float scaleY = 0.0f;
  nlohmann::json position;
};

class StoryPlaythroughTest : public ::testing::Test {
protected:
  // Runs the level for `frames` with the script and returns the dumped objects by path.
  std::map<std::string, Seen> Play(int frames) {
    const fs::path dump = scratch.Path() / ("dump" + std::to_string(frames) + ".json");
    const auto run = tq::test::RunProgram(
        {TORQWAY_BINARY, "--headless", "--scene", "Garage", "--frames", std::to_string(frames), "--seed", "7",
         "--data-dir", data.Path().string(), "--input",
         (fs::path(TORQWAY_TEST_DATA) / "intro_and_first_talk.json").string(), "--dump", dump.string()},
        scratch.Path());
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors.find("error"), std::string::npos) << run.errors;
    std::map<std::string, Seen> seen;
    const auto doc = nlohmann::json::parse(tq::test::Slurp(dump), nullptr, false);
    if (doc.is_discarded()) return seen;
    for (const auto& scene : doc["scenes"])
      for (const auto& o : scene["objects"])
        seen[o["path"].get<std::string>()] = {o["activeSelf"].get<bool>(), o["scale"][1].get<float>(), o["position"]};
    return seen;
  }
  // Within `tolerance` metres on each axis (a car settles a little on its springs).
  static bool Near(const Seen& s, float x, float y, float z, float tolerance) {
    return std::abs(s.position[0].get<float>() - x) < tolerance &&
           std::abs(s.position[1].get<float>() - y) < tolerance && std::abs(s.position[2].get<float>() - z) < tolerance;
  }
  static bool At(const Seen& s, float x, float y, float z) {
    return std::abs(s.position[0].get<float>() - x) < 1e-3f && std::abs(s.position[1].get<float>() - y) < 1e-3f &&
           std::abs(s.position[2].get<float>() - z) < 1e-3f;
  }

  tq::test::TempFolder data;
  tq::test::TempFolder scratch;
};

TEST_F(StoryPlaythroughTest, TheScriptSkipsTheIntroAndReadsThroughBothConversations) {
  const struct {
    int frames;
    const char* closeUp; // the close-up that is live, or nullptr
    bool boxOpen;
  } rows[] = {{130, nullptr, false},
              {270, "Story/BossCloseUp", true},
              {460, "Story/CustomerCloseUp", true},
              {700, nullptr, false}};
  for (const auto& row : rows) {
    auto seen = Play(row.frames);
    ASSERT_FALSE(seen.empty()) << row.frames;
    EXPECT_EQ(seen["Story/IntroEvents"].active, row.frames < 160) << row.frames << ": the intro runs until skipped";
    EXPECT_EQ(seen["StoryHUD/Skip"].active, row.frames < 160) << row.frames;
    EXPECT_EQ(seen["Story/BossCloseUp"].active, row.closeUp && std::string(row.closeUp) == "Story/BossCloseUp")
        << row.frames;
    EXPECT_EQ(seen["Story/CustomerCloseUp"].active, row.closeUp && std::string(row.closeUp) == "Story/CustomerCloseUp")
        << row.frames;
    EXPECT_NEAR(seen["StoryHUD/DialogueBox/Panel"].scaleY, row.boxOpen ? 1.0f : 0.0f, 1e-3f) << row.frames;
    EXPECT_EQ(seen["HUD/BriefPanel"].active, row.frames < 140) << row.frames << ": the brief's own button closed it";
    if (row.frames < 160) {
      EXPECT_LT(seen["CustomerCar"].position[2].get<float>(), -3.0f) << "still rolling in";
    } else {
      EXPECT_TRUE(Near(seen["CustomerCar"], 0.0f, -0.07f, 1.0f, 0.05f))
          << row.frames << ": parked where the intro ends";
      EXPECT_TRUE(At(seen["Story/Boss"], 1.9f, 0.0f, 0.4f)) << row.frames << ": the boss walked up to it";
      EXPECT_TRUE(seen["Story/Customer"].active);
    }
  }
}

} // namespace
} // namespace game_test
