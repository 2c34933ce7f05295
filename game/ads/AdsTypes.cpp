/*
 * Hands the module's components to the shared type registry, one Reflect call per class, and then
 * registers the loader for AddData. The list is written by hand: a new component of this module
 * needs both its header and its own line in RegisterAdsTypes, because nothing here discovers types
 * by itself.
 */
#include "game/ads/AdsTypes.h"

#include "engine/io/Resources.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/ads/AddData.h"
#include "game/ads/Adds.h"
#include "game/ads/AdmobNative.h"
#include "game/ads/AdmobScript.h"
#include "game/ads/BigImageController.h"
#include "game/ads/BundleIdList.h"
#include "game/ads/DOYU.h"
#include "game/ads/DOYU1.h"
#include "game/ads/DailyReminder.h"
#include "game/ads/GoAwayAtEscapeKey.h"
#include "game/ads/Hbanner.h"
#include "game/ads/HideBanner.h"
#include "game/ads/HideBanner1.h"
#include "game/ads/InHousePromo.h"
#include "game/ads/LevelAdSet.h"
#include "game/ads/LevelsAdsHandler.h"
#include "game/ads/MainMenuIH.h"
#include "game/ads/MoreAppsHandler.h"
#include "game/ads/MoreAppsScrollController.h"
#include "game/ads/MoreGamesLink.h"
#include "game/ads/NativeAdsController.h"
#include "game/ads/NutralBuild.h"
#include "game/ads/PopupView.h"
#include "game/ads/ScrollViewAdd.h"
#include "game/ads/ShowGameAds.h"
#include "game/ads/ShowIndieAds.h"
#include "game/ads/admobdemo.h"
#include "game/ads/cu.h"
#include "game/ads/disable_em.h"
#include "game/ads/disapleit.h"

void RegisterAdsTypes() {
  // Bound by reference so that the registrations land in the shared registry and not in a local
  // copy.
  auto& r = tq::TypeRegistry::Get();
  AdmobScript::Reflect(r);
  AdmobNative::Reflect(r);
  Adds::Reflect(r);
  MainMenuIH::Reflect(r);
  DOYU::Reflect(r);
  NativeAdsController::Reflect(r);
  HideBanner::Reflect(r);
  Hbanner::Reflect(r);
  HideBanner1::Reflect(r);
  disapleit::Reflect(r);
  disable_em::Reflect(r);
  GoAwayAtEscapeKey::Reflect(r);
  NutralBuild::Reflect(r);
  PopupView::Reflect(r);
  admobdemo::Reflect(r);
  ShowGameAds::Reflect(r);
  ShowIndieAds::Reflect(r);
  cu::Reflect(r);
  MoreAppsHandler::Reflect(r);
  MoreAppsScrollController::Reflect(r);
  BundleIdList::Reflect(r);
  DOYU1::Reflect(r);
  LevelsAdsHandler::Reflect(r);
  ScrollViewAdd::Reflect(r);
  LevelAdSet::Reflect(r);
  BigImageController::Reflect(r);
  InHousePromo::Reflect(r);
  MoreGamesLink::Reflect(r);
  DailyReminder::Reflect(r);
  // AddData goes to Resources and not to the type registry: it is obtained through its own load
  // function, so it has no Reflect line above.
  tq::Resources::RegisterLoader<AddData>(&AddData::Load);
}
