#pragma once
// Where each engine system runs inside every frame phase. The world sorts its systems by this
// rank, so the order is written here once and no caller can get it wrong: a system added later
// in code still runs at its rank. Read it beside World::RunFrame, which gives the phases.

namespace tq {

enum class SystemRank {
  ScriptedInput, ///< replayed input, injected before the input system reads the frame's events
  Input,         ///< devices, touches, axes and buttons of this frame
  Scenes,        ///< asynchronous scene loads advance; a finished load switches at frame end
  Physics,       ///< fixed step: bodies, triggers and collisions
  Animation,     ///< controllers evaluated, root motion handed over, state behaviours
  Ik,            ///< solvers after the animated pose
  Timeline,      ///< timelines drive objects after animation
  Tween,         ///< configured tweens
  Cameras,       ///< camera brain: picks and blends the live virtual camera
  Ui,            ///< pointer routing in the input phase; layout and quads before rendering
  Render,        ///< draws the frame and the UI overlay
  Audio,         ///< mixes sources of this frame
  Net,           ///< web requests polled
  Services,      ///< ad network and analytics callbacks brought to the main thread
  Preferences,   ///< the preference store written last, once per changed frame
};

} // namespace tq
