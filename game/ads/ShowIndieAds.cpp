/*
 * Draws its buttons in the same column as ShowGameAds and runs a pressed one's action at once.
 * Both panels have a button at 700, 375, so they would overlap if shown together.
 */
#include "game/ads/ShowIndieAds.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Gui.h"
#include "game/ads/AddsCalling.h"
#include "game/ads/ShowGameAds.h"

void ShowIndieAds::OnGUI() {
  tq::Gui::Button({700, 75, 500, 70}, "Show_Admob");
  if (tq::Gui::Button({700, 375, 500, 70}, "Show_Banners")) AddsCalling::Pannels_Banner();
  if (tq::Gui::Button({700, 600, 500, 70}, "Show_AdC_Amazon")) AddsCalling::Amazon_Show_Ads();
  if (tq::Gui::Button({700, 675, 500, 70}, "Load_FB_Native_Scene")) ShowGameAds::LoadNativeScene();
}

void ShowIndieAds::Reflect(tq::TypeRegistry& r) { r.Register<ShowIndieAds, tq::Behaviour>("ShowIndieAds"); }
