/*
 * Checks that answers in an input script are used up by the next dialogs in order, and that a
 * dialog reaches the backend once they run out. The script, input and dialog systems share one
 * world, and a recording backend counts what was really shown.
 */
#include "engine/app/InputScript.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/NativeDialogs.h"
#include "engine/platform/RecordingDialogBackend.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tq {
namespace {

class InputScriptAnswerTest : public test::WorldFixture {};

TEST_F(InputScriptAnswerTest, ScriptedAnswersGoToTheNextDialogsWithoutShowingThem) {
  auto script = InputScript::Parse(nlohmann::json::parse(R"([{"frame": 1, "answer": "later"},
                                                               {"frame": 1, "answer": "yes"}])"),
                                   "answers.json");
  ASSERT_TRUE(script) << script.ErrorMessage();
  InputSystem input;
  RecordingDialogBackend backend;
  NativeDialogs dialogs(backend);
  world.AddSystem(*script, SystemRank::ScriptedInput);
  world.AddSystem(input, SystemRank::Input);
  world.AddSystem(dialogs, SystemRank::Services);
  std::vector<std::string> heard;
  dialogs.Subscribe({[&](RateResult r) { heard.push_back(r == RateResult::RemindLater ? "later" : "other"); },
                     [&](bool yes) { heard.push_back(yes ? "yes" : "no"); },
                     {}});
  // This runs frame 1, on which both answers fall due, so they are already waiting when the
  // dialogs below are opened.
  Step();
  dialogs.ShowRateDialog("Like this game?", "Please rate it", "https://play.google.com/store/apps/details?id=x");
  dialogs.ShowDialog("Quit?", "Sure?");
  dialogs.ShowDialog("Quit?", "Really?"); // the script has no answer left: the backend answers
  Step();
  EXPECT_EQ(heard, (std::vector<std::string>{"later", "yes", "no"}));
  // Only the third dialog was shown, and its answer is the "no" at the end of the list.
  EXPECT_EQ(backend.Shown().size(), 1u);
  world.RemoveSystem(dialogs);
  world.RemoveSystem(input);
  world.RemoveSystem(*script);
}

} // namespace
} // namespace tq
