/*
 * Classifies by the whole-number side ratio first, then by the diagonal in inches.
 */
#include "game/ads/DeviceTypeChecker.h"

#include "engine/platform/Screen.h"

#include <algorithm>
#include <cmath>

ENUM_Device_Type DeviceTypeChecker::GetDeviceType() {
  return Classify(tq::Screen::Width(), tq::Screen::Height(), tq::Screen::Dpi());
}

ENUM_Device_Type DeviceTypeChecker::Classify(int width, int height, float dpi) {
  const int larger = std::max(width, height);
  const int smaller = std::min(width, height);
  // Integer division drops the fraction: 2400 x 1080 gives 2, a phone at any density, while 1920 x
  // 1080 gives 1 and is left to the diagonal.
  const int ratio = smaller > 0 ? larger / smaller : 0;
  // A density of 0 would make every screen infinitely large; take it as the desktop's 96.
  const float density = dpi > 0.0f ? dpi : 96.0f;
  const float diagonal = std::hypot(static_cast<float>(width) / density, static_cast<float>(height) / density);
  return ratio > 1 || diagonal <= kMaxPhoneDiagonalInches ? ENUM_Device_Type::Phone : ENUM_Device_Type::Tablet;
}
