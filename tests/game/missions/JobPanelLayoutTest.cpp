// The job panels laid out over the workshop HUD at 1280x720: no part of a panel sits on the
// corner buttons a player keeps reaching for (pause, skip, give up).

#include "engine/app/App.h"
#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/io/SceneManager.h"
#include "engine/ui/Rect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/GameTypes.h"
#include "tests/game/ShippedSceneFixtures.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace game_test {
namespace {

// Both axes must overlap, and the comparisons are strict, so rects that only touch do not count:
// with a from x = 0 to 10 and b starting at x = 10, 10 < 10 is false.
bool Overlap(const tq::Rect& a, const tq::Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The parameter comes in through WithParamInterface because the shipped-game fixture is already a
// gtest fixture; TestWithParam would add a second Test base.
class JobPanelLayoutTest : public ShippedGameFixture, public ::testing::WithParamInterface<std::string> {
protected:
  JobPanelLayoutTest() {
    Start("Garage", 1);
    engine->Run(2);
  }
  // Shows `path` and every object above it, as the job's own step would.
  void Show(const std::string& path) {
    // For "JobPanels/SpeedPanel/Timer" the loop switches on "JobPanels" and then
    // "JobPanels/SpeedPanel"; the line after it does the whole path.
    for (size_t end = path.find('/'); end != std::string::npos; end = path.find('/', end + 1))
      Object(path.substr(0, end)).SetActive(true);
    Object(path).SetActive(true);
  }
  tq::Rect On(const std::string& path) { return Object(path).GetComponent<tq::RectTransform>()->ScreenRect(); }
};

TEST_P(JobPanelLayoutTest, ThePanelPartKeepsClearOfTheCornerButtons) {
  const std::string part = GetParam();
  Show("HUD/MissionBar/Skip");
  Show("HUD/MissionBar/GiveUp");
  Show("HUD/PauseButton");
  Show(part);
  auto* ui = engine->GetWorld().TryGet<tq::UiSystem>();
  ASSERT_NE(ui, nullptr);
  // No frame runs after the objects are shown, so the layout is asked for directly; the rects read
  // below depend on it.
  ui->Layout(engine->GetWorld());
  const tq::Rect mine = On(part);
  // A rect without size could miss every corner button and pass without proving anything.
  ASSERT_FALSE(mine.Empty()) << part << " has no size on screen";
  for (const std::string corner : {"HUD/PauseButton", "HUD/MissionBar/Skip", "HUD/MissionBar/GiveUp"})
    EXPECT_FALSE(Overlap(mine, On(corner))) << part << " covers " << corner;
}

INSTANTIATE_TEST_SUITE_P(Garage, JobPanelLayoutTest,
                         ::testing::Values("JobPanels/SpeedPanel/Timer", "JobPanels/SpeedPanel/Accelerator",
                                           "JobPanels/SpeedPanel/GearButton", "JobPanels/SpeedPanel/Hint",
                                           "JobPanels/DentPanel/DentSlider", "JobPanels/DentPanel/PullButton",
                                           "JobPanels/HailPanel/PullButton", "JobPanels/CranePanel/CraneStick"),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so
                           // "JobPanels/SpeedPanel/Timer" becomes "SpeedPanel_Timer". The panel's
                           // name has to stay in: PullButton exists in two panels, and names must
                           // be unique.
                           std::string name = info.param.substr(info.param.find('/') + 1);
                           for (char& c : name)
                             if (c == '/') c = '_';
                           return name;
                         });

} // namespace
} // namespace game_test
