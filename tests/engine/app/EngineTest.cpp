// The engine object: a run created from a content folder and a data folder, started on a scene of
// the build, run for frames and shut down with the preferences written.

#include "engine/app/Engine.h"

#include "engine/core/Behaviour.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/io/PreferenceStore.h"
#include "engine/io/SceneManager.h"
#include "tests/support/WorldFixture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tq {
namespace {

// Gives each test a content folder with a build of two scenes and an empty data folder. Each scene
// holds one object named after it, so finding SecondMarker proves that Second was the scene
// loaded.
class EngineTest : public ::testing::Test {
protected:
  EngineTest() {
    Log::SetConsoleEnabled(false);
    std::filesystem::create_directories(content() / "scenes");
    std::filesystem::create_directories(data());
    std::ofstream(content() / "build.json") << R"({ "scenes": ["First", "Second"] })";
    // The nested braces make objects a list with one object in it, so the file for First holds a
    // single object named FirstMarker.
    for (const char* name : {"First", "Second"})
      std::ofstream(content() / "scenes" / (std::string(name) + ".json"))
          << nlohmann::json{{"name", name}, {"objects", {{{"name", std::string(name) + "Marker"}}}}}.dump();
  }
  ~EngineTest() override { Log::SetConsoleEnabled(true); }

  std::filesystem::path content() const { return folder.Path() / "content"; }
  std::filesystem::path data() const { return folder.Path() / "data"; }
  EngineSetup Setup() const {
    EngineSetup setup;
    setup.content = content();
    setup.dataFolder = data();
    setup.seed = 7;
    return setup;
  }

  test::TempFolder folder;
  LogCapture log;
};

TEST_F(EngineTest, RunsTheChosenSceneForTheGivenFramesAndWritesPreferencesAtShutdown) {
  // The result keeps the engine, and the reference below stays good only as long as created does.
  auto created = Engine::Create(Setup());
  ASSERT_TRUE(created) << created.ErrorMessage();
  Engine& engine = *created.Value();
  EXPECT_FALSE(engine.HasWindow());
  // Start takes an index into the build list, not a name; Second is at index 1.
  ASSERT_TRUE(engine.Start(engine.Scenes().Build().IndexOf("Second")));
  EXPECT_NE(engine.GetWorld().Find("SecondMarker"), nullptr);
  // Run returns the number of frames it ran. The clock agrees at 5, so Start itself counted no
  // frame.
  EXPECT_EQ(engine.Run(5), 5);
  EXPECT_EQ(engine.GetWorld().GetClock().frameCount, 5u);
  EXPECT_EQ(engine.GetWorld().TryGet<InputSystem>(), &engine.Input());
  PlayerPrefs::SetInt("coins", 12);
  engine.Shutdown();
  engine.Shutdown(); // a second shutdown changes nothing
  // A fresh store reads the file from disk, so the 12 can only have come from what was written by
  // the time Shutdown returned.
  PreferenceStore reread(data() / "prefs.json");
  ASSERT_TRUE(reread.Load());
  EXPECT_EQ(reread.GetInt("coins"), 12);
}

TEST_F(EngineTest, StopsWhenTheGameQuitsOrTheStopQuestionSaysSo) {
  auto created = Engine::Create(Setup());
  ASSERT_TRUE(created) << created.ErrorMessage();
  Engine& engine = *created.Value();
  ASSERT_TRUE(engine.Start(0));
  int asked = 0;
  // The question is asked before each frame. It answers no three times and yes on the fourth, so
  // three frames run.
  EXPECT_EQ(engine.Run(std::nullopt, [&] { return ++asked > 3; }), 3);
  // The request is made before Run is called, so not even the first of the 100 frames runs.
  engine.GetWorld().RequestQuit();
  EXPECT_EQ(engine.Run(100), 0);
}

TEST_F(EngineTest, ABrokenOrEmptyBuildIsAnErrorNamingTheFile) {
  // Opening the stream empties the file, so this replaces the build list the fixture wrote.
  std::ofstream(content() / "build.json") << R"({ "scenes": [] })";
  auto empty = Engine::Create(Setup());
  ASSERT_FALSE(empty);
  EXPECT_NE(empty.ErrorMessage().find("build.json: /scenes: the build lists no scenes"), std::string::npos)
      << empty.ErrorMessage();
  std::filesystem::remove(content() / "build.json");
  auto missing = Engine::Create(Setup());
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.ErrorMessage().find("build.json"), std::string::npos) << missing.ErrorMessage();
}

TEST_F(EngineTest, ASceneOutsideTheBuildDoesNotStart) {
  auto created = Engine::Create(Setup());
  ASSERT_TRUE(created) << created.ErrorMessage();
  // The build has indexes 0 and 1 only. An index past the end makes Start return false and leaves
  // the caller to deal with it.
  EXPECT_FALSE(created.Value()->Start(7));
}

} // namespace
} // namespace tq
