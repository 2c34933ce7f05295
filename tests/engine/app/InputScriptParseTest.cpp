/*
 * Checks how input scripts are read: which faults are reported and where, which events may share
 * frames, and which frame counts as the last. Bad scripts run through one parameterised test, and
 * each must fail with a message that gives the file, the JSON path and the reason. The tests after
 * it cover scripts that must be accepted and scripts loaded from disk.
 */
#include "engine/app/InputScript.h"
#include "tests/support/WorldFixture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tq;

namespace {

// One bad script and the start of the message it must give. The json has to be well formed, since
// it is parsed before InputScript sees it; only its content is at fault.
struct BadScript {
  const char* json;
  const char* error; // a fragment of the message, after "script.json: "
};

class InputScriptErrors : public ::testing::TestWithParam<BadScript> {};

TEST_P(InputScriptErrors, NameTheFileAndTheJsonPath) {
  const auto r = InputScript::Parse(nlohmann::json::parse(GetParam().json), "script.json");
  ASSERT_FALSE(r) << GetParam().json;
  // The file name and the fragment are searched for as one string, so the JSON path must follow
  // the file name directly. The end of the message is left open.
  EXPECT_NE(r.ErrorMessage().find(std::string("script.json: ") + GetParam().error), std::string::npos)
      << r.ErrorMessage();
}

// The first cases break the shape of a single event, the last ones the timing between events. A
// hold ends on its frame plus its length: a tap on 5 for 3 frames is held until 8, so a tap on 7
// clashes, and W on 5 for 10 frames is held until 15. A drag needs one frame more, so one on 1 for
// 4 frames lasts until 6. Paths count events in file order even when a later entry has the earlier
// frame.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputScriptErrors,
    ::testing::Values(
        BadScript{R"({"events": []})", "/: an input script is a JSON list of events"},
        BadScript{R"([3])", "/0: an event must be an object"},
        BadScript{R"([{"click": "A"}])", "/0: an event needs a \"frame\""},
        BadScript{R"([{"frame": 0, "tap": [1, 2]}])", "/0/frame: must be a whole number from 1"},
        BadScript{R"([{"frame": 1.5, "tap": [1, 2]}])", "/0/frame: must be a whole number from 1"},
        BadScript{R"([{"frame": "7", "tap": [1, 2]}])", "/0/frame: must be a whole number from 1"},
        BadScript{R"([{"frame": 1}])", "/0: an event needs one action"},
        BadScript{R"([{"frame": 1, "tap": [1, 2], "key": "W"}])", "/0: one action per event, found key and tap"},
        BadScript{R"([{"frame": 1, "tap": [1, 2], "hold": 3}])", "/0/hold: unknown key 'hold'"},
        BadScript{R"([{"frame": 1, "tap": [1]}])", "/0/tap: must be a screen point [x, y]"},
        BadScript{R"([{"frame": 1, "tap": [1, 2], "frames": 0}])", "/0/frames: must be a whole number from 1"},
        BadScript{R"([{"frame": 1, "click": ""}])", "/0/click: must be the scene path of a UI object"},
        BadScript{R"([{"frame": 1, "answer": "maybe"}])", "/0/answer: 'maybe' is not one of rate, later, decline"},
        BadScript{R"([{"frame": 1, "answer": 1}])", "/0/answer: must be one of rate, later, decline, yes, no, ok"},
        BadScript{R"([{"frame": 1, "press": "A", "frames": 2}])", "/0/frames: a press has no \"frames\""},
        BadScript{R"([{"frame": 1, "drag": {"from": [0, 0], "to": [1, 1]}}])", "/0/drag: a drag needs \"frames\""},
        BadScript{R"([{"frame": 1, "drag": {"from": [0, 0], "to": [1, "x"], "frames": 2}}])",
                  "/0/drag/to: must be a screen point"},
        BadScript{R"([{"frame": 1, "drag": {"from": [0, 0], "to": [1, 1], "frames": 2, "speed": 1}}])",
                  "/0/drag/speed: unknown key"},
        BadScript{R"([{"frame": 1, "drag": [0, 0]}])", "/0/drag: must be {\"from\""},
        BadScript{R"([{"frame": 1, "key": "space"}])", "/0/key: 'space' is not a key"},
        BadScript{R"([{"frame": 1, "key": 32}])", "/0/key: must be a key name"},
        BadScript{R"([{"frame": 1, "axis": "Horizontal"}])", "/0: an axis event needs a \"value\""},
        BadScript{R"([{"frame": 1, "axis": "Horizontal", "value": 2, "frames": 3}])",
                  "/0/value: must be a number from -1 to 1"},
        BadScript{R"([{"frame": 1, "button": "Jump", "value": 1}])",
                  "/0/value: \"value\" belongs to axis events, not button"},
        BadScript{R"([{"frame": 5, "release": "A"}])", "/0: release on frame 5 with no press before it"},
        BadScript{R"([{"frame": 5, "press": "A"}, {"frame": 5, "release": "A"}])",
                  "/1/frame: a release needs a later frame than its press at /0"},
        BadScript{R"([{"frame": 5, "press": "A"}, {"frame": 7, "press": "B"}])",
                  "/1: press on frame 7 while the press at /0 (frame 5) is not released"},
        BadScript{R"([{"frame": 5, "tap": [1, 1], "frames": 3}, {"frame": 7, "tap": [2, 2]}])",
                  "/1/frame: the pointer is still held by /0 until frame 8"},
        BadScript{R"([{"frame": 9, "tap": [1, 1]}, {"frame": 5, "press": "A"}])",
                  "/0/frame: the pointer is held by /1 from frame 5 and never released"},
        BadScript{R"([{"frame": 1, "drag": {"from": [0, 0], "to": [9, 9], "frames": 4}}, {"frame": 5, "click": "A"}])",
                  "/1/frame: the pointer is still held by /0 until frame 6"},
        BadScript{R"([{"frame": 5, "key": "W", "frames": 10}, {"frame": 8, "key": "W"}])",
                  "/1/frame: the key W is still held by /0 until frame 15"}));

// The two faults sit in different events and are of different kinds, so a parser that stopped at
// the first would miss the key.
TEST(InputScriptParse, EveryErrorOfAFileIsReportedAtOnce) {
  const auto r = InputScript::Parse(
      nlohmann::json::parse(R"([{"frame": 0, "tap": [1, 2]}, {"frame": 2, "key": "Nope"}])"), "s.json");
  ASSERT_FALSE(r);
  EXPECT_NE(r.ErrorMessage().find("s.json: /0/frame:"), std::string::npos);
  EXPECT_NE(r.ErrorMessage().find("s.json: /1/key:"), std::string::npos);
}

// The first tap is let go on frame 8, just as the second begins, and W is let go on 15, just as it
// is pressed again. A is held during W without a clash because only holds of the same key are
// compared. The release names B although the press named A, which is allowed, and two events for
// one axis may start on the same frame.
TEST(InputScriptParse, HoldsThatMerelyTouchAndDifferentKeysMayShareFrames) {
  const auto r = InputScript::Parse(nlohmann::json::parse(R"([
      {"frame": 5, "tap": [1, 1], "frames": 3}, {"frame": 8, "tap": [2, 2]},
      {"frame": 5, "key": "W", "frames": 10}, {"frame": 6, "key": "A", "frames": 2}, {"frame": 15, "key": "W"},
      {"frame": 20, "press": "A"}, {"frame": 22, "release": "B", "comment": "slides off"},
      {"frame": 22, "axis": "Vertical", "value": -1, "frames": 9}, {"frame": 22, "axis": "Vertical", "value": 1}])"),
                                    "s.json");
  ASSERT_TRUE(r) << r.ErrorMessage();
  EXPECT_EQ(r.Value().EventCount(), 9u);
  // The axis event on 22 has 9 frames, yet the last frame is still 22, so the length of an axis
  // event does not count here.
  EXPECT_EQ(r.Value().LastFrame(), 22u);
}

// The drag begins on 60, lasts 10 frames and is released on the frame after, so the last frame is
// 60 + 10 + 1 = 71.
TEST(InputScriptParse, LastFrameCountsTheReleaseOfADrag) {
  const auto r = InputScript::Parse(
      nlohmann::json::parse(R"([{"frame": 60, "drag": {"from": [0, 0], "to": [1, 1], "frames": 10}}])"), "s.json");
  ASSERT_TRUE(r) << r.ErrorMessage();
  EXPECT_EQ(r.Value().LastFrame(), 71u);
  // Parsing plays nothing, so a script with events still ahead of it is not finished.
  EXPECT_FALSE(r.Value().Finished());
}

TEST(InputScriptLoad, FileErrorsNameTheFile) {
  tq::test::TempFolder folder;
  auto missing = InputScript::Load(folder.Path() / "none.json");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.ErrorMessage().find("none.json: cannot be opened"), std::string::npos) << missing.ErrorMessage();

  const auto broken = folder.Path() / "broken.json";
  // The closing bracket of the list is left out. The first event is complete, so the error is
  // placed at the next index, /1.
  std::ofstream(broken) << R"([{"frame": 1, "tap": [1, 2]})";
  auto bad = InputScript::Load(broken);
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.ErrorMessage().find("broken.json: /1: not valid JSON"), std::string::npos) << bad.ErrorMessage();

  const auto good = folder.Path() / "good.json";
  // A correct file goes the same way, which shows that the two failures above come from the files
  // and not from loading as such.
  std::ofstream(good) << R"([{"frame": 1, "key": "Escape"}])";
  auto ok = InputScript::Load(good);
  ASSERT_TRUE(ok) << ok.ErrorMessage();
  EXPECT_EQ(ok.Value().EventCount(), 1u);
}

} // namespace
