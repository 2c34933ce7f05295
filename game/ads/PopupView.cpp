/*
 * Runs three separate strands. Start sets a timer for ShowRNow, which checks the settings and
 * hands over to OnRatePopUp. Update polls the network until the notice has been handled once.
 * OnEnable and OnDisable hold the dialog listener for as long as the component is enabled.
 */
#include "game/ads/PopupView.h"

#include "engine/core/Log.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/platform/NativeDialogs.h"
#include "engine/platform/Reachability.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/ads/AddIds.h"
#include "game/analytics/GoogleAnalytics.h"

using tq::PlayerPrefs;

void PopupView::Start() { Invoke("ShowRNow", 2.0f); }

// The settings are read when the delay ends, not when it starts, so a change made during those 2
// seconds still counts.
void PopupView::ShowRNow() {
  if (PlayerPrefs::GetInt("POP", 0) == 1 && PlayerPrefs::GetInt("MGRU", 0) == 0) OnRatePopUp();
}

void PopupView::OnRatePopUp() {
  tq::NativeDialogs* dialogs = tq::NativeDialogs::Of(*this);
  if (!dialogs) {
    tq::Log::Warning("PopupView: this world has no native dialogs, the rating prompt is skipped");
    return;
  }
  dialogs->ShowRateDialog(kRateTitle, kRateMessage, AddIds::OwnStoreLink(PlayerPrefs::GetInt("AmazonAds", 0) == 1));
  // Reached only after the dialog was requested, so a world without dialogs sends no hit.
  if (GoogleAnalytics* sender = GoogleAnalytics::instance.Get()) sender->LogScreen("RUR");
}

void PopupView::OnMessagePopUp() {
  if (tq::NativeDialogs* dialogs = tq::NativeDialogs::Of(*this))
    dialogs->ShowMessageBox("No Internet!", "Please connect to internet and try again.");
}

void PopupView::Update() {
  // The run's flag is tested first, so once it is cleared the network is no longer queried. A
  // missing reachability service counts as no reason to show the notice.
  if (!Internet::Get()) return;
  tq::Reachability* reachability = tq::Reachability::Of(*this);
  if (!reachability || reachability->Current() != tq::NetworkReachability::NotReachable) return;
  OnMessagePopUp();
  Internet::Set(false);
}

void PopupView::OnEnable() {
  tq::NativeDialogs* dialogs = tq::NativeDialogs::Of(*this);
  if (!dialogs) return;
  tq::NativeDialogs::Listener listener;
  // The callbacks capture nothing, so they do not depend on this object's lifetime.
  listener.onRateCompleted = [](tq::RateResult result) {
    switch (result) {
    case tq::RateResult::Rated:
      tq::Log::Info("Rate Button pressed");
      break;
    case tq::RateResult::RemindLater:
      tq::Log::Info("Remind Button pressed");
      break;
    case tq::RateResult::Declined:
      tq::Log::Info("Declined Button pressed");
      break;
    }
  };
  listener.onDialogCompleted = [](bool yes) { tq::Log::Info(yes ? "Yes button pressed" : "No button pressed"); };
  listener.onMessageCompleted = [] { tq::Log::Info("Ok button Clicked"); };
  m_listener = dialogs->Subscribe(std::move(listener));
}

void PopupView::OnDisable() {
  if (tq::NativeDialogs* dialogs = tq::NativeDialogs::Of(*this); dialogs && m_listener)
    dialogs->Unsubscribe(m_listener);
  // Zero stands for no subscription. It is restored even when the dialogs are gone, so an old id
  // is not used again.
  m_listener = 0;
}

void PopupView::Reflect(tq::TypeRegistry& r) {
  r.Register<PopupView, tq::Behaviour>("PopupView")
      .Op("ShowRNow", &PopupView::ShowRNow)
      .Op("OnRatePopUp", &PopupView::OnRatePopUp)
      .Op("OnMessagePopUp", &PopupView::OnMessagePopUp);
}
