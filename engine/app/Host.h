#pragma once
// Where frames come from and go to: a window with a GL context, or nothing (headless).

#include "engine/core/Result.h"

#include <filesystem>

namespace tq {

class Host {
public:
  virtual ~Host() = default;
  /// Feeds platform events (window, keys, mouse, touch) to the input layer. Returns false once the
  /// user asked to close the window.
  virtual bool PumpEvents() = 0;
  /// Waits as needed to hold `targetFrameRate` (-1 = no wait) and returns the real seconds since
  /// the previous frame. Headless hosts return their fixed delta without waiting.
  virtual float NextFrameDelta(int targetFrameRate) = 0;
  /// Shows the frame that was just drawn.
  virtual void Present() = 0;
  /// From now on every shown frame is kept for SaveScreenshot (a window's back buffer is gone once
  /// it is shown, and keeping costs a read-back per frame).
  virtual void KeepShownFrames() {}
  /// Writes the last shown frame (or the frame just drawn, when none was kept) as a PNG of the
  /// drawable's size.
  virtual Result<void> SaveScreenshot(const std::filesystem::path& file) = 0;
  /// True when frames are really drawn (a window and a GL context exist).
  virtual bool Draws() const = 0;
};

} // namespace tq
