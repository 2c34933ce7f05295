/*
 * Runs the level list: Start enables the buttons of unlocked levels, the arrow handlers page
 * through Levels and Footer, and PlayLevel and BackButton leave for another scene. Both exits go
 * through Load, which shows the panel, sets m_loading and starts the routine; while that flag is
 * set, further exits are ignored. `index` is the page state the arrow handlers share, and the
 * scene's initial visibility must match it, as Start shows no page itself.
 */
#include "game/frontend/LevelSelection.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/ads/AddsCalling.h"
#include "game/frontend/LoadingProgress.h"
#include "game/frontend/ScreenReport.h"

#include <algorithm>

namespace {
void SetShown(const tq::Ref<tq::GameObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}
} // namespace

void LevelSelection::Start() {
  unlockLevelNum = tq::PlayerPrefs::GetInt(kUnlockKey, 0);
  tq::Log::Info("Unlocked Level : {}", unlockLevelNum);
  if (!levels) {
    tq::Log::Error("LevelSelection: levels is not set in the scene");
  } else {
    // After the last level is won the key is one past the last button: every level stays open.
    const auto& children = levels->GetGameObject().Children();
    // With 10 children, a key of 10 gives last = 9 and a key of 2 opens levels 0, 1 and 2. With no
    // children last is -1 and the loop does not run. Buttons past `last` are not touched, so they
    // keep the state set in the scene.
    const int last = std::min(unlockLevelNum, static_cast<int>(children.size()) - 1);
    for (int i = 0; i <= last; ++i) {
      if (auto* button = children[static_cast<size_t>(i)]->GetComponent<tq::Button>())
        button->SetInteractable(true);
      else
        tq::Log::Error("LevelSelection: level {} ('{}') has no Button", i, children[static_cast<size_t>(i)]->Name());
      tq::Log::Info("Value : {}", i);
    }
  }
  ScreenReport::Send(kScreenName);
}

void LevelSelection::PlayLevel(int lvl) {
  if (m_loading) return; // the first choice stands
  // Stored before the load starts, so the choice is already in the preferences when the next scene
  // comes up.
  tq::PlayerPrefs::SetInt(kActivityKey, lvl);
  Load(kNextScene);
}

void LevelSelection::BackButton() {
  if (m_loading) return;
  Load(kBackScene);
}

void LevelSelection::rateUs() { AddsCalling::Show_Rating(); }

void LevelSelection::Load(std::string_view scene) {
  SetShown(loading, true);
  m_loading = true;
  // The name is copied into a string because the routine outlives this call, and a view could
  // refer to text that is gone by then.
  StartRoutine(LoadAsyncronously(std::string(scene)));
}

tq::Routine LevelSelection::LoadAsyncronously(std::string a) {
  co_await LoadingProgress::Run(std::move(a), slider, LoadingText);
  m_loading = false; // the load did not happen: the list is usable again
  SetShown(loading, false);
}

// The two lists are bounded separately, so a page without a footer entry, or the reverse, still
// works. A negative page returns before the converted value is used.
void LevelSelection::ShowPage(int page, bool shown) {
  const auto at = static_cast<size_t>(page);
  if (page < 0) return;
  if (at < Levels.size()) SetShown(Levels[at], shown);
  if (at < Footer.size()) SetShown(Footer[at], shown);
}

// Runs to the longer of the two lists and hides everything before showing one page, which also
// clears pages left active in the scene.
void LevelSelection::ShowOnly(int page) {
  for (int i = 0; i < static_cast<int>(std::max(Levels.size(), Footer.size())); ++i) ShowPage(i, false);
  ShowPage(page, true);
}

void LevelSelection::NextBtnF() {
  // With 3 pages last is 2: a step from 1 to 2 hides the next arrow, and another call returns
  // early. With no pages last is -1, so index 0 returns as well.
  const int last = static_cast<int>(Levels.size()) - 1;
  if (index >= last) return; // already on the last page (a key press with the arrow hidden)
  ShowPage(index, false);
  index += 1;
  ShowOnly(index);
  if (index >= 1) SetShown(PreviousBtn, true);
  if (index == last) SetShown(NextBtn, false);
}

void LevelSelection::PreviousBtnF() {
  if (index <= 0) return;
  ShowPage(index, false);
  index -= 1;
  ShowOnly(index);
  if (index == 0) SetShown(PreviousBtn, false);
  SetShown(NextBtn, true); // there is a page after this one again
}

void LevelSelection::Reflect(tq::TypeRegistry& r) {
  r.Register<LevelSelection, tq::Behaviour>("LevelSelection")
      .Field("loading", &LevelSelection::loading)
      .Field("LoadingText", &LevelSelection::LoadingText)
      .Field("slider", &LevelSelection::slider)
      .Field("levels", &LevelSelection::levels)
      .Field("index", &LevelSelection::index)
      .Field("NextBtn", &LevelSelection::NextBtn)
      .Field("PreviousBtn", &LevelSelection::PreviousBtn)
      .Field("Levels", &LevelSelection::Levels)
      .Field("Footer", &LevelSelection::Footer)
      .Op("PlayLevel", &LevelSelection::PlayLevel)
      .Op("NextBtnF", &LevelSelection::NextBtnF)
      .Op("PreviousBtnF", &LevelSelection::PreviousBtnF)
      .Op("BackButton", &LevelSelection::BackButton)
      .Op("rateUs", &LevelSelection::rateUs);
}
