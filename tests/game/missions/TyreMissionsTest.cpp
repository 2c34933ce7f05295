// The two tyre missions of the shipped workshop, played by the built program's automatic player
// from a data folder stored at that mission: the rear tyres one after the other, and the wheel
// jobs switched on only while their mission's step asks for them.

#include "tests/support/GameRuns.h"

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

  tq::test::GameRuns runs;
};

TEST_F(TyreMissionsTest, RearTyresIsPlayedThroughTalkWrenchAndBothWheelsAndPaysItsReward) {
  runs.StoreMission(7);
  // The shipped playthrough cut down to this mission, so the run ends with it.
  const tq::test::ContentCopy content;
  content.CutPlanTo({"RearTyres.json"});
  const Finished run = runs.AutoplayGarage(content.Path());
  EXPECT_EQ(run.exitCode, 0) << run.output << run.errors;
  EXPECT_NE(run.output.find("autoplay: mission 7 (RearTyres): complete\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("RearTyres Activity Completed"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("autoplay: summary: missions completed 1, coins 300, "), std::string::npos) << run.output;
  EXPECT_EQ(runs.PrefInt("Unlock_level"), 8);
  EXPECT_EQ(runs.PrefInt("Activity"), 8);
  EXPECT_EQ(runs.PrefInt("coins"), 300);
}

TEST_F(TyreMissionsTest, TheRearRightIsOfferedOnlyOnceTheRearLeftIsDoneUp) {
  // The shipped stage cut short after the rear-left's last screw: the run stops there and dumps.
  const tq::test::ContentCopy content;
  nlohmann::json plan = content.ReadAutoplay("RearTyres.json");
  auto& steps = plan["steps"];
  const auto last = std::find_if(steps.rbegin(), steps.rend(), [](const nlohmann::json& s) {
    return s.value("tap", "") == "CustomerCar/WheelRL/Model/Face/Screw4";
  });
  ASSERT_NE(last, steps.rend());
  steps.erase(last.base(), steps.end());
  steps.push_back({{"wait", 1.5}});
  plan["playable"] = false;
  content.WriteAutoplay("RearTyres.json", plan.dump());
  runs.StoreMission(7);
  const fs::path dump = runs.Scratch() / "dump.json";
  const Finished run = runs.AutoplayGarage(content.Path(), {"--dump", dump.string()});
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
  runs.StoreMission(1); // the oil change: the wheels are not part of it
  const fs::path dump = runs.Scratch() / "dump.json";
  const Finished run = runs.Run({"--scene", "Garage", "--frames", "240", "--dump", dump.string()});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const auto doc = ReadDump(dump);
  for (const char* wheel : {"FL", "FR", "RL", "RR"})
    EXPECT_FALSE(Active(doc, std::string("CustomerCar/TyreJob") + wheel)) << wheel;
  EXPECT_FALSE(Dumped(doc, "Activities/FirstDay/Steps")["activeInHierarchy"].get<bool>());
  EXPECT_FALSE(Dumped(doc, "Activities/RearTyres/Steps")["activeInHierarchy"].get<bool>());
}

} // namespace
