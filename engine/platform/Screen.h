#pragma once
// The size and density of the screen the running world draws on. The host sets it; headless runs use the
// requested size.

namespace tq {

class Screen {
public:
  /// Pixels.
  static int Width();
  static int Height();
  /// Dots per inch (96 when the platform does not say).
  static float Dpi();
  /// Host side: the drawable size changed.
  static void Set(int width, int height, float dpi);
};

} // namespace tq
