#include "game/ads/AdsTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "game/ads/Adds.h"
#include "game/ads/AdmobNative.h"
#include "game/ads/AdmobScript.h"

void RegisterAdsTypes() {
  auto& r = tq::TypeRegistry::Get();
  AdmobScript::Reflect(r);
  AdmobNative::Reflect(r);
  Adds::Reflect(r);
}
