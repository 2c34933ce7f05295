// The two tyre missions of the shipped workshop, played by the built program's automatic player
// from a data folder stored at that mission: the rear tyres one after the other, and the wheel
// jobs switched on only while their mission's step asks for them.

#include "tests/support/Programs.h"
#include "tests/support/WorldFixture.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tq::test::Finished;

class TyreMissionsTest : public ::testing::Test {
protected:
  /// Stores `mission` as the one to play (and unlocked), as the level list leaves it.
  void StoreMission(int mission) {
    std::ofstream(data.Path() / "prefs.json")
        << R"({"format": "torqway-preferences", "version": 1, "values": {"Activity": {"int": )" << mission
        << R"(}, "Unlock_level": {"int": )" << mission << "}}}";
  }
  Finished Garage(const std::vector<std::string>& extra) {
    std::vector<std::string> argv{TORQWAY_BINARY, "--headless", "--scene",    "Garage",
                                  "--seed",       "7",          "--data-dir", data.Path().string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return tq::test::RunProgram(argv, scratch.Path());
  }
  int PrefInt(const std::string& key) {
    const Finished prefs =
        tq::test::RunProgram({TORQWAY_BINARY, "--print-prefs", "--data-dir", data.Path().string()}, scratch.Path());
    const auto doc = nlohmann::json::parse(prefs.output);
    if (!doc.contains("values") || !doc["values"].contains(key)) return 0;
    return doc["values"][key]["int"].get<int>();
  }
  static nlohmann::json ReadDump(const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in);
  }
  static const nlohmann::json& Dumped(const nlohmann::json& dump, const std::string& path) {
    for (const auto& scene : dump["scenes"])
      for (const auto& object : scene["objects"])
        if (object["path"] == path) return object;
    throw std::runtime_error("not in the dump: " + path);
  }
  static bool Active(const nlohmann::json& dump, const std::string& path) {
    return Dumped(dump, path)["activeSelf"].get<bool>();
  }

  tq::test::TempFolder data;
  tq::test::TempFolder scratch;
  tq::test::TempFolder content;
};

TEST_F(TyreMissionsTest, RearTyresIsPlayedThroughTalkWrenchAndBothWheelsAndPaysItsReward) {
  StoreMission(7);
  // The shipped playthrough cut down to this mission, so the run ends with it.
  fs::copy(fs::path(TORQWAY_SOURCE_DIR) / "content", content.Path(), fs::copy_options::recursive);
  const fs::path planFile = content.Path() / "autoplay" / "Playthrough.json";
  auto plan = nlohmann::json::parse(std::ifstream(planFile));
  plan["stages"] = {"RearTyres.json"};
  std::ofstream(planFile) << plan.dump();
  const Finished run = Garage({"--autoplay", "--content", content.Path().string()});
  EXPECT_EQ(run.exitCode, 0) << run.output << run.errors;
  EXPECT_NE(run.output.find("autoplay: mission 7 (RearTyres): complete\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("RearTyres Activity Completed"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("autoplay: summary: missions completed 1, coins 300, "), std::string::npos) << run.output;
  EXPECT_EQ(PrefInt("Unlock_level"), 8);
  EXPECT_EQ(PrefInt("Activity"), 8);
  EXPECT_EQ(PrefInt("coins"), 300);
}

TEST_F(TyreMissionsTest, TheRearRightIsOfferedOnlyOnceTheRearLeftIsDoneUp) {
  // The shipped stage cut short after the rear-left's last screw: the run stops there and dumps.
  fs::copy(fs::path(TORQWAY_SOURCE_DIR) / "content", content.Path(), fs::copy_options::recursive);
  const fs::path stage = content.Path() / "autoplay" / "RearTyres.json";
  nlohmann::json plan = nlohmann::json::parse(tq::test::Slurp(stage));
  auto& steps = plan["steps"];
  const auto last = std::find_if(steps.rbegin(), steps.rend(), [](const nlohmann::json& s) {
    return s.value("tap", "") == "CustomerCar/WheelRL/Model/Face/Screw4";
  });
  ASSERT_NE(last, steps.rend());
  steps.erase(last.base(), steps.end());
  steps.push_back({{"wait", 1.5}});
  plan["playable"] = false;
  std::ofstream(stage) << plan.dump();
  StoreMission(7);
  const fs::path dump = scratch.Path() / "dump.json";
  const Finished run = Garage({"--autoplay", "--content", content.Path().string(), "--dump", dump.string()});
  EXPECT_EQ(run.exitCode, 0) << run.output << run.errors;
  EXPECT_NE(run.output.find("autoplay: mission 7 (RearTyres): no playable steps yet"), std::string::npos) << run.output;
  const auto doc = ReadDump(dump);
  EXPECT_FALSE(Active(doc, "CustomerCar/TyreJobRL")) << "the done wheel offers nothing more";
  EXPECT_TRUE(Active(doc, "CustomerCar/TyreJobRR"));
  EXPECT_TRUE(Active(doc, "Activities/RearTyres/Steps/Right/Mark")) << "the marker shows the next wheel";
  EXPECT_TRUE(Active(doc, "CustomerCar/WheelRL/Model")) << "the new wheel is on";
  // The worn one lies on the floor beside the car.
  const auto& old = Dumped(doc, "Activities/RearTyres/Steps/Left/Swap/OldWheel");
  EXPECT_TRUE(old["activeSelf"].get<bool>());
  EXPECT_LT(old["position"][1].get<float>(), 0.2f);
  EXPECT_LT(old["position"][0].get<float>(), -1.2f);
  EXPECT_FALSE(Active(doc, "Activities/RearTyres/Steps/Left/Swap/NewWheel")) << "the fitted wheel is the car's own";
}

TEST_F(TyreMissionsTest, NoWheelJobIsOfferedInAMissionThatDoesNotAskForIt) {
  StoreMission(1); // the oil change: the wheels are not part of it
  const fs::path dump = scratch.Path() / "dump.json";
  const Finished run = Garage({"--frames", "240", "--dump", dump.string()});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const auto doc = ReadDump(dump);
  for (const char* wheel : {"FL", "FR", "RL", "RR"})
    EXPECT_FALSE(Active(doc, std::string("CustomerCar/TyreJob") + wheel)) << wheel;
  EXPECT_FALSE(Dumped(doc, "Activities/FirstDay/Steps")["activeInHierarchy"].get<bool>());
  EXPECT_FALSE(Dumped(doc, "Activities/RearTyres/Steps")["activeInHierarchy"].get<bool>());
}

} // namespace
