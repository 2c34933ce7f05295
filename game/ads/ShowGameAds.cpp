/*
 * Draws the buttons anew on each GUI pass; a Button call also reports the press, so the action
 * runs inside OnGUI. The rows are 70 high and 75 apart, from 150 down to 375.
 */
#include "game/ads/ShowGameAds.h"

#include "engine/core/World.h"
#include "engine/io/SceneManager.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Gui.h"
#include "game/ads/AddsCalling.h"
#include "game/analytics/GoogleAnalytics.h"

void ShowGameAds::OnGUI() {
  if (tq::Gui::Button({700, 150, 500, 70}, "Show_Ads")) AddsCalling::Show_Ads();
  if (tq::Gui::Button({700, 225, 500, 70}, "Show_Rewarded_Ads")) AddsCalling::Show_Rewarded_Ads();
  if (tq::Gui::Button({700, 300, 500, 70}, "Show_Amazon_Ads")) AddsCalling::Amazon_Show_Ads();
  if (tq::Gui::Button({700, 375, 500, 70}, "Load_FB_Native_Scene")) LoadNativeScene();
}

void ShowGameAds::LoadNativeScene() {
  tq::SceneManager::LoadScene("NativeAdScene");
  // The name is read after the load request, so reporting the pressed scene relies on that scene
  // still being active here.
  if (GoogleAnalytics* sender = GoogleAnalytics::instance.Get())
    sender->LogScreen(tq::SceneManager::GetActiveScene().Name());
}

void ShowGameAds::Reflect(tq::TypeRegistry& r) { r.Register<ShowGameAds, tq::Behaviour>("ShowGameAds"); }
