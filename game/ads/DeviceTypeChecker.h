#pragma once
// Classifies the screen as a phone or a tablet (never `other`): a screen at least twice as long
// as wide, or one of at most 6.5 inches across, is a phone.

#include "game/ads/ENUM_Device_Type.h"

class DeviceTypeChecker {
public:
  static constexpr float kMaxPhoneDiagonalInches = 6.5f;

  /// The running screen's class (engine/platform/Screen).
  static ENUM_Device_Type GetDeviceType();
  /// The class of a `width` x `height` pixel screen at `dpi` dots per inch.
  static ENUM_Device_Type Classify(int width, int height, float dpi);
};
