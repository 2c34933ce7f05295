#pragma once
// The host of runs with a screen: an SDL2 window with an OpenGL 3.3 core context, resizable.
//
// It owns the GL backend the render system draws through (WindowHost::Backend()), so the
// backend lives exactly as long as the context. Frames are paced by sleeping to the target frame
// rate (vsync is off); the backend draws into the window's back buffer and Present swaps it in.
// Right after Create the backend warms up on a thread of its own (GlBackend::WarmUpInBackground)
// while the caller loads its scene; the host's own calls take the context back first.
//
//   auto host = WindowHost::Create(1280, 720, "Torqway", [&](const SDL_Event& e) { input.Feed(e); });
//   if (!host) { Log::Info("No display found: running headless"); ... }
//   RenderSystem render(host.Value()->Backend());

#include "engine/app/Host.h"
#include "engine/app/PauseTracker.h"
#include "engine/core/Result.h"
#include "engine/render/Image.h"

#include <chrono>
#include <functional>
#include <glm/vec2.hpp>
#include <memory>
#include <optional>
#include <string>

union SDL_Event;
struct SDL_Window;

namespace tq {

class GlBackend;

class WindowHost final : public Host {
public:
  using EventHandler = std::function<void(const SDL_Event&)>;

  /// Opens a `width` x `height` window (pixels) titled `title` with a GL 3.3 core context and its
  /// GL backend. Every SDL event PumpEvents sees goes to `onEvent` (may be empty). `hidden` keeps
  /// the window off screen (tests); it still draws. Returns an error, not a crash, when there is
  /// no display or no suitable GL: the caller says so and runs headless.
  static Result<std::unique_ptr<WindowHost>> Create(int width, int height, std::string title, EventHandler onEvent,
                                                    bool hidden = false);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  /// Handles window events (close, resize, F11 for full screen) and passes every event on;
  /// false once closed.
  bool PumpEvents() override;
  /// Sleeps until 1/targetFrameRate s after the previous frame (no wait for -1 or 0); returns the
  /// real seconds since the previous frame.
  float NextFrameDelta(int targetFrameRate) override;
  /// Shows the frame just drawn (swaps buffers), keeping a copy first when asked to.
  void Present() override;
  void KeepShownFrames() override { m_keepShownFrames = true; }
  /// Writes the last kept frame, or else the frame just drawn, as a PNG.
  Result<void> SaveScreenshot(const std::filesystem::path& file) override;
  bool Draws() const override { return true; }

  /// Called from PumpEvents with true when the window is minimised or loses the focus, and with
  /// false when it is back (the application pause and resume).
  void SetPauseHandler(std::function<void(bool paused)> onPause) { m_onPause = std::move(onPause); }

  /// The GL backend drawing into this window; valid while the host lives.
  GlBackend& Backend() { return *m_backend; }
  /// Drawable size in pixels (may differ from the window size on high-density screens).
  glm::ivec2 DrawableSize() const;
  /// Switches between the window and full screen on the window's display (F11).
  void ToggleFullscreen();

private:
  WindowHost() = default;
  void UpdateScreen();

  SDL_Window* m_window = nullptr;
  void* m_context = nullptr;
  std::unique_ptr<GlBackend> m_backend;
  EventHandler m_onEvent;
  std::function<void(bool)> m_onPause;
  PauseTracker m_pause;
  bool m_closed = false;
  bool m_keepShownFrames = false;
  std::optional<Image> m_shownFrame;
  std::string m_shownFrameError;
  bool m_firstFrame = true;
  std::chrono::steady_clock::time_point m_lastFrame{};
};

} // namespace tq
