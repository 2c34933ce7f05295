/*
 * Applies the stored sound setting when the menu starts and handles its buttons. mute and sound
 * keep the stored value, the toggle and the global volume in step, and both Start and SetSound go
 * through them. PlayBtn and LoadAsyncronously share m_loading, which is set before a load begins
 * and cleared only when the load comes back without having switched scenes.
 */
#include "game/frontend/MainMenu.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/platform/Application.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/ads/AddsCalling.h"
#include "game/core/Guarded.h"
#include "game/frontend/LoadingProgress.h"
#include "game/frontend/ScreenReport.h"

namespace {
// An empty address only logs a warning, so a field left unset in the scene never reaches OpenURL.
void OpenLink(std::string_view what, const std::string& url) {
  if (url.empty()) {
    tq::Log::Warning("MainMenu: no {} address is set in the scene", what);
    return;
  }
  Guarded("MainMenu", [&] { tq::Application::OpenURL(url); });
}
} // namespace

void MainMenu::Start() {
  tq::Time::SetTimeScale(1.0f);
  // A first run has no stored value, so it gets 2 and the read below leads to sound().
  if (!tq::PlayerPrefs::HasKey(kMuteKey)) tq::PlayerPrefs::SetInt(kMuteKey, kSoundOn);
  const int state = tq::PlayerPrefs::GetInt(kMuteKey, 0);
  // Any other stored value, such as 0, matches neither case and leaves the switch and the volume
  // as they are.
  if (state == kMuted)
    mute();
  else if (state == kSoundOn)
    sound();
  ScreenReport::Send(kScreenName);
}

void MainMenu::mute() {
  tq::PlayerPrefs::SetInt(kMuteKey, kMuted);
  // Set without notifying, because the switch's change event leads to SetSound, which would call
  // back in here.
  if (Switchs) Switchs->SetIsOnWithoutNotify(false);
  tq::AudioListener::SetVolume(0.0f);
}

void MainMenu::sound() {
  tq::PlayerPrefs::SetInt(kMuteKey, kSoundOn);
  if (Switchs) Switchs->SetIsOnWithoutNotify(true);
  tq::AudioListener::SetVolume(1.0f);
}

void MainMenu::SetSound(bool on) {
  if (on)
    sound();
  else
    mute();
}

void MainMenu::PlayBtn() {
  if (m_loading) return; // a second press must not start a second load
  tq::Time::SetTimeScale(1.0f);
  if (Loading) Loading->SetActive(true);
  // Set before the routine starts, so a load that fails at once can still clear it afterwards.
  m_loading = true;
  StartRoutine(LoadAsyncronously(std::string(kNextScene)));
  AddsCalling::Show_Ads();
}

// The name is taken by value so that the coroutine owns it while it is suspended.
tq::Routine MainMenu::LoadAsyncronously(std::string a) {
  co_await LoadingProgress::Run(std::move(a), slider, ProgressText);
  // Still here: the load did not happen. Give the menu back.
  m_loading = false;
  if (Loading) Loading->SetActive(false);
}

void MainMenu::ExitBtn() { tq::Application::Quit(); }

void MainMenu::More() { OpenLink("more-games", MoreGamesUrl); }

void MainMenu::RateUs() { AddsCalling::Show_Rating(); }

void MainMenu::PP() { OpenLink("privacy-policy", PrivacyPolicyUrl); }

void MainMenu::DltPlayerPref() { tq::PlayerPrefs::DeleteAll(); }

void MainMenu::Reflect(tq::TypeRegistry& r) {
  r.Register<MainMenu, tq::Behaviour>("MainMenu")
      .Field("Loading", &MainMenu::Loading)
      .Field("ProgressText", &MainMenu::ProgressText)
      .Field("slider", &MainMenu::slider)
      .Field("Switchs", &MainMenu::Switchs)
      .Field("PrivacyPolicyUrl", &MainMenu::PrivacyPolicyUrl)
      .Field("MoreGamesUrl", &MainMenu::MoreGamesUrl)
      .Op("PlayBtn", &MainMenu::PlayBtn)
      .Op("ExitBtn", &MainMenu::ExitBtn)
      .Op("More", &MainMenu::More)
      .Op("RateUs", &MainMenu::RateUs)
      .Op("PP", &MainMenu::PP)
      .Op("mute", &MainMenu::mute)
      .Op("sound", &MainMenu::sound)
      .Op("SetSound", &MainMenu::SetSound)
      .Op("DltPlayerPref", &MainMenu::DltPlayerPref);
}
