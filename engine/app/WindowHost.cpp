/*
 * Runs the window side of the main loop: opens an SDL window with its GL context and backend,
 * turns SDL events into close, resize and pause handling, paces frames and shows them. Create
 * returns a complete host or an error, and the destructor also copes with a half-built one. The
 * context may be in use by the warm-up thread after Create, so PumpEvents, Present,
 * ToggleFullscreen and the destructor call FinishWarmUp before going on. Size changes pass through
 * UpdateScreen, which keeps Screen and the backend in step.
 */
#include "engine/app/WindowHost.h"

#include "engine/core/Log.h"
#include "engine/core/StartTrace.h"
#include "engine/platform/Screen.h"
#include "engine/render/GlBackend.h"

#include <SDL.h>
#include <cstdlib>
#include <fmt/format.h>
#include <string_view>
#include <thread>

namespace tq {
namespace {

// A variable that exists but is empty counts as not set.
bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

// Without a window system SDL falls back to drawing off screen; that is not a display to show a
// game on, unless someone asked for that driver by name.
Result<void> CheckDisplay() {
  if (IsSet("SDL_VIDEODRIVER")) return {};
#if defined(__linux__) && !defined(__ANDROID__)
  if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY"))
    return Error{"no display: neither DISPLAY nor WAYLAND_DISPLAY is set"};
#endif
  return {};
}

} // namespace

Result<std::unique_ptr<WindowHost>> WindowHost::Create(int width, int height, std::string title, EventHandler onEvent,
                                                       bool hidden) {
  if (auto display = CheckDisplay(); !display) return Error{display.ErrorMessage()};
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Error{fmt::format("no display: {}", SDL_GetError())};
  const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  // The check before SDL started cannot tell which driver SDL would pick, so the choice is
  // examined again here.
  if (!IsSet("SDL_VIDEODRIVER") && (driver == "offscreen" || driver == "dummy")) {
    // No host exists yet whose destructor would do this, so the subsystem is released by hand.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return Error{fmt::format("no display: only SDL's {} video driver is available", driver)};
  }
  StartTrace::Mark("video");
  // From here on an early error return destroys the host, which releases whatever has been created
  // so far and shuts the video subsystem down. The constructor is private, hence no make_unique.
  std::unique_ptr<WindowHost> host(new WindowHost());
  host->m_onEvent = std::move(onEvent);

  // SDL reads these attributes when it creates the window and the context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The backend draws straight into the window's buffers.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  // A lambda because the window may be opened twice, the second time with a smaller depth buffer.
  // Sizes below 1 are raised to 1.
  const auto open = [&] {
    return SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(width, 1),
                            std::max(height, 1), flags);
  };
  host->m_window = open();
  if (!host->m_window) {
    // Some displays offer no 24-bit depth buffer; 16 bits still draw the workshop.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    host->m_window = open();
  }
  if (!host->m_window) return Error{fmt::format("no window could be opened: {}", SDL_GetError())};
  host->m_context = SDL_GL_CreateContext(host->m_window);
  if (!host->m_context) return Error{fmt::format("no OpenGL 3.3 core context: {}", SDL_GetError())};
  // The swap interval below applies to the current context, and the backend's GL calls need one
  // too.
  SDL_GL_MakeCurrent(host->m_window, host->m_context);
  // Pacing is ours (NextFrameDelta), so the game's target frame rate holds on any monitor.
  SDL_GL_SetSwapInterval(0);
  StartTrace::Mark("context");

  // The backend is sized in drawable pixels, which can exceed the requested window size on
  // high-density displays.
  const glm::ivec2 size = host->DrawableSize();
  auto backend = GlBackend::Create(size.x, size.y);
  if (!backend) return Error{backend.ErrorMessage()};
  host->m_backend = std::move(backend.Value());
  host->UpdateScreen();
  // The first frame's pipeline states are built on another thread while the caller loads its
  // scene; whatever touches the context here first waits for it.
  SDL_Window* window = host->m_window;
  SDL_GLContext context = host->m_context;
  // A GL context can be current on one thread at a time, so the first callback takes it for the
  // warm-up thread and the second lets it go. They capture plain handles, which stay valid because
  // the destructor finishes the warm-up before destroying them.
  host->m_backend->WarmUpInBackground([window, context] { return SDL_GL_MakeCurrent(window, context) == 0; },
                                      [window] { SDL_GL_MakeCurrent(window, nullptr); });
  return host;
}

// The order matters: the warm-up has to end before this thread can take the context, the backend
// is destroyed while the context is current, and the context goes before its window. The null
// checks serve hosts that Create abandoned halfway.
WindowHost::~WindowHost() {
  if (m_backend) m_backend->FinishWarmUp();
  if (m_context) SDL_GL_MakeCurrent(m_window, m_context);
  m_backend.reset();
  if (m_context) SDL_GL_DeleteContext(m_context);
  if (m_window) SDL_DestroyWindow(m_window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 WindowHost::DrawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(m_window, &w, &h);
  // At least 1 by 1, so users of the size never get a zero dimension.
  return {std::max(w, 1), std::max(h, 1)};
}

void WindowHost::UpdateScreen() {
  const glm::ivec2 size = DrawableSize();
  float dpi = 0.0f;
  const int display = SDL_GetWindowDisplayIndex(m_window);
  // Falls back to 96 dpi when the display is unknown, the query fails or the value is not
  // positive; the negated comparison also catches NaN.
  if (display < 0 || SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) != 0 || !(dpi > 0.0f)) dpi = 96.0f;
  Screen::Set(size.x, size.y, dpi);
  if (m_backend) m_backend->Resize(size.x, size.y);
}

void WindowHost::ToggleFullscreen() {
  m_backend->FinishWarmUp();
  // The desktop full-screen flag includes the plain full-screen bit, so either mode counts as full
  // screen here.
  const bool full = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (SDL_SetWindowFullscreen(m_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
    Log::Warning("The window cannot switch to {}: {}", full ? "a window" : "full screen", SDL_GetError());
  UpdateScreen(); // the UI lays itself out for the new size this frame
}

bool WindowHost::PumpEvents() {
  m_backend->FinishWarmUp();
  SDL_Event event;
  const Uint32 ourWindow = SDL_GetWindowID(m_window);
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) m_closed = true;
    // Events of other windows do not close, resize or pause this host, but they are still passed
    // on below.
    if (event.type == SDL_WINDOWEVENT && event.window.windowID == ourWindow) {
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) m_closed = true;
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_RESIZED ||
          event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED)
        UpdateScreen();
      // Minimising often brings a focus loss as well, and the tracker merges the two. Focus lost
      // gives true, minimised then gives nothing, restored without focus gives nothing, and focus
      // gained gives false, so the handler runs twice, not four times.
      std::optional<bool> paused;
      switch (event.window.event) {
      case SDL_WINDOWEVENT_MINIMIZED:
        paused = m_pause.SetMinimized(true);
        break;
      case SDL_WINDOWEVENT_RESTORED:
        paused = m_pause.SetMinimized(false);
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        paused = m_pause.SetFocused(false);
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        paused = m_pause.SetFocused(true);
        break;
      default:
        break;
      }
      if (paused && m_onPause) m_onPause(*paused);
    }
    // Key repeats are skipped, otherwise holding F11 would flip the mode back and forth.
    if (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_F11 && !event.key.repeat &&
        event.key.windowID == ourWindow)
      ToggleFullscreen();
    // The handler runs after the host's own work, so on a resize it already finds the new size in
    // Screen.
    if (m_onEvent) m_onEvent(event);
  }
  return !m_closed;
}

float WindowHost::NextFrameDelta(int targetFrameRate) {
  using Clock = std::chrono::steady_clock;
  const double period = targetFrameRate > 0 ? 1.0 / targetFrameRate : 0.0;
  Clock::time_point now = Clock::now();
  // There is no earlier frame to measure from, so the first delta is the target period, or 1/60 s
  // without a target.
  if (m_firstFrame) {
    m_firstFrame = false;
    m_lastFrame = now;
    return period > 0.0 ? static_cast<float>(period) : 1.0f / 60.0f;
  }
  if (period > 0.0) {
    const auto due = m_lastFrame + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(period));
    // Sleep most of the wait; the scheduler's wake-up slack is taken up by yielding.
    if (due - now > std::chrono::milliseconds(2)) std::this_thread::sleep_for(due - now - std::chrono::milliseconds(1));
    while ((now = Clock::now()) < due) std::this_thread::yield();
  }
  const float delta = std::chrono::duration<float>(now - m_lastFrame).count();
  // Scheduling from the due time rather than from the wake-up keeps the average rate on target;
  // after a long frame the schedule restarts from now instead of rushing to catch up.
  const auto periodTicks = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(period));
  const auto due = m_lastFrame + periodTicks;
  // With a 20 ms period and the last frame at 0, waking at 20.3 stores 20, so the next frame is
  // due at 40. Waking at 45 is 25 ms late, a full period or more, so 45 itself is stored.
  m_lastFrame = period > 0.0 && now - due < periodTicks ? due : now;
  return delta;
}

void WindowHost::Present() {
  m_backend->FinishWarmUp();
  // The pixels are read before the swap, because the back buffer's contents are undefined after
  // it.
  if (m_keepShownFrames) {
    auto pixels = m_backend->ReadPixels();
    if (pixels)
      m_shownFrame = std::move(pixels.Value());
    else
      m_shownFrameError = pixels.ErrorMessage();
  }
  SDL_GL_SwapWindow(m_window);
}

Result<void> WindowHost::SaveScreenshot(const std::filesystem::path& file) {
  if (!m_shownFrame) {
    // A failed read while keeping frames is reported here instead of reading again, since the
    // frame it belonged to has already been swapped.
    if (!m_shownFrameError.empty()) return Error{fmt::format("screenshot {}: {}", file.string(), m_shownFrameError)};
    auto pixels = m_backend->ReadPixels();
    if (!pixels) return Error{fmt::format("screenshot {}: {}", file.string(), pixels.ErrorMessage())};
    m_shownFrame = std::move(pixels.Value());
  }
  if (auto r = m_shownFrame->SavePng(file); !r) return Error{r.ErrorMessage()};
  return {};
}

} // namespace tq
