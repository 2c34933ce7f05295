/*
 * Tests that dialog answers reach subscribers on the next world step and not inside the call that
 * shows the dialog. A recording backend supplies queued answers and remembers what was shown,
 * while the fixture's listeners turn each answer into a string, so one list shows both content and
 * order. Opened store pages are caught by a launcher set on Application.
 */
#include "engine/platform/NativeDialogs.h"

#include "engine/platform/Application.h"
#include "engine/platform/RecordingDialogBackend.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

class NativeDialogsTest : public test::WorldFixture {
protected:
  NativeDialogsTest() : dialogs(backend) {
    world.AddSystem(dialogs, SystemRank::Services);
    Application::SetUrlLauncher([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    dialogs.Subscribe({[this](RateResult r) { results.push_back("rate " + std::to_string(static_cast<int>(r))); },
                       [this](bool yes) { results.push_back(yes ? "yes" : "no"); },
                       [this] { results.push_back("ok"); }});
  }
  // The launcher is set on Application itself and captures this fixture, so it must be cleared
  // before the fixture is gone.
  ~NativeDialogsTest() override { Application::SetUrlLauncher({}); }

  RecordingDialogBackend backend;
  NativeDialogs dialogs;
  std::vector<std::string> opened;
  std::vector<std::string> results;
};

TEST_F(NativeDialogsTest, AnswersReachListenersAtTheNextFrame) {
  DialogBackend::Answer rated;
  rated.rate = RateResult::Rated;
  DialogBackend::Answer later;
  later.rate = RateResult::RemindLater;
  DialogBackend::Answer yes;
  yes.yes = true;
  // Answers are used up in the order queued: the two rate dialogs take the first two and the
  // yes/no dialog takes the third. Everything shown after that gets the backend's default.
  backend.QueueAnswer(rated);
  backend.QueueAnswer(later);
  backend.QueueAnswer(yes);
  const std::string store = "https://play.google.com/store/apps/details?id=com.torqway.workshop";
  dialogs.ShowRateDialog("Like this game?", "Please take a moment to rate it. Thanks for your support!", store);
  dialogs.ShowRateDialog("Like this game?", "again", store);
  dialogs.ShowDialog("Quit?", "Leave the workshop?");
  dialogs.ShowMessageBox("No Internet!", "Please connect to internet and try again.");
  dialogs.ShowRateDialog("Like this game?", "and again", store); // no answer left: declined
  dialogs.ShowDialog("Quit?", "no answer left: no");
  EXPECT_TRUE(results.empty()) << "nobody is called back inside the call that showed the dialog";
  Step();
  // The rate numbers are the enum values: 0 for Rated, 1 for RemindLater, and 2 for the dialog
  // that found no answer queued.
  EXPECT_EQ(results, (std::vector<std::string>{"rate 0", "rate 1", "yes", "ok", "rate 2", "no"}));
  EXPECT_EQ(opened, std::vector<std::string>{store}) << "only rating opens the store page";
  ASSERT_EQ(backend.Shown().size(), 6u);
  EXPECT_EQ(backend.Shown()[3].kind, DialogKind::Message);
  EXPECT_EQ(backend.Shown()[3].title, "No Internet!");
  Step();
  EXPECT_EQ(results.size(), 6u) << "each answer is delivered once";
}

TEST_F(NativeDialogsTest, UnsubscribedListenersHearNothing) {
  std::vector<std::string> second;
  // Only the message box callback is set; the two empty ones stand for answers this listener
  // doesn't want.
  const int id = dialogs.Subscribe({{}, {}, [&] { second.push_back("ok"); }});
  dialogs.ShowMessageBox("a", "b");
  Step();
  dialogs.Unsubscribe(id);
  dialogs.ShowMessageBox("c", "d");
  Step();
  EXPECT_EQ(second, std::vector<std::string>{"ok"});
  // The fixture's own listener hears both boxes, so unsubscribing one id leaves the others in
  // place.
  EXPECT_EQ(results, (std::vector<std::string>{"ok", "ok"}));
}

} // namespace
} // namespace tq
