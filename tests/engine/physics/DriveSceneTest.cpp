// The Drive scene end to end: the program replays an input script that drives the car down the
// yard into the lamp's volume, and its world dump shows the car there with the lamp on.

#include "tests/support/Programs.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace tq::test {
namespace {

using Objects = std::map<std::string, nlohmann::json>;

// Runs the Drive scene headless for `frames` frames, with the script when given; returns the
// dump's objects by path.
Objects RunDrive(const TempFolder& folder, int frames, const std::string& script) {
  const auto dump = folder.Path() / "dump.json";
  std::vector<std::string> argv = {
      TORQWAY_BINARY, "--headless",           "--scene",    "Drive",
      "--frames",     std::to_string(frames), "--data-dir", (folder.Path() / "data").string(),
      "--dump",       dump.string()};
  if (!script.empty()) argv.insert(argv.end(), {"--input", script});
  const Finished run = RunProgram(argv, folder.Path());
  EXPECT_EQ(run.exitCode, 0) << run.output << run.errors;
  Objects objects;
  const auto doc = nlohmann::json::parse(Slurp(dump), nullptr, false);
  if (doc.is_discarded()) {
    ADD_FAILURE() << "no readable dump at " << dump;
    return objects;
  }
  EXPECT_EQ(doc["frame"], frames);
  for (const auto& o : doc["scenes"][0]["objects"]) objects[o["path"].get<std::string>()] = o;
  return objects;
}

TEST(DriveScene, TheScriptedDriveParksTheCarUnderTheLitLamp) {
  TempFolder folder;
  Objects o = RunDrive(folder, 420, std::string(TORQWAY_TEST_DATA) + "/DriveToLamp.json");
  ASSERT_TRUE(o.count("Car") && o.count("Lamp") && o.count("Lamp/Post/Glow"));
  const auto& car = o["Car"]["position"];
  const auto& lamp = o["Lamp"]["position"];
  // The lamp's volume is 6 m square around its origin; the car's centre is well inside it.
  EXPECT_NEAR(car[0].get<float>(), lamp[0].get<float>(), 2.0f);
  EXPECT_NEAR(car[2].get<float>(), lamp[2].get<float>(), 2.5f);
  EXPECT_LT(std::abs(car[1].get<float>()), 0.3f); // on its wheels, on the ground
  EXPECT_LT(o["Car"]["rotation"][0].get<float>() + 0.0f, 5.0f);
  EXPECT_TRUE(o["Lamp/Post/Glow"]["activeInHierarchy"]);
  EXPECT_TRUE(o["Lamp/Pad/Lit"]["activeInHierarchy"]);
  // The dump lists components by type with their enabled flags.
  bool hasController = false;
  for (const auto& c : o["Car"]["components"]) hasController |= c["type"] == "CarController" && c["enabled"] == true;
  EXPECT_TRUE(hasController);
}

TEST(DriveScene, WithoutInputTheCarStaysAtTheStartAndTheLampIsOff) {
  TempFolder folder;
  Objects o = RunDrive(folder, 120, "");
  ASSERT_TRUE(o.count("Car") && o.count("Lamp/Post/Glow"));
  EXPECT_NEAR(o["Car"]["position"][2].get<float>(), -22.0f, 0.2f);
  EXPECT_FALSE(o["Lamp/Post/Glow"]["activeInHierarchy"]);
  // Stacked crates and barrels settled where they were put, none fell through the ground.
  for (const char* prop : {"Props/Crate1", "Props/Crate2", "Props/Barrel1", "Props/Barrel3"})
    EXPECT_GT(o[prop]["position"][1].get<float>(), 0.3f) << prop;
}

} // namespace
} // namespace tq::test
