/*
 * Steps a scene's view through a list of cameras, and a brain's default blend through the blend
 * styles. Start picks the list position to continue from and announces the current style's term.
 * Next changes nothing but priorities and leaves the switch itself to the brain, while
 * NextBlendStyle edits a copy of the brain's blend, hands it back and then announces the new term.
 */
#include "engine/camera/CameraSwitcher.h"

#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"

#include <limits>

namespace tq {
namespace {

// The cycle NextBlendStyle walks; a style's place here decides what follows it.
constexpr CameraBlendStyle kOrder[] = {
    CameraBlendStyle::EaseInOut, CameraBlendStyle::EaseIn, CameraBlendStyle::EaseOut, CameraBlendStyle::HardIn,
    CameraBlendStyle::HardOut,   CameraBlendStyle::Linear, CameraBlendStyle::Custom,  CameraBlendStyle::Cut};

} // namespace

std::string CameraSwitcher::StyleTerm(CameraBlendStyle style) {
  switch (style) {
  case CameraBlendStyle::Cut:
    return "Blend_Cut";
  case CameraBlendStyle::EaseInOut:
    return "Blend_EaseInOut";
  case CameraBlendStyle::EaseIn:
    return "Blend_EaseIn";
  case CameraBlendStyle::EaseOut:
    return "Blend_EaseOut";
  case CameraBlendStyle::HardIn:
    return "Blend_HardIn";
  case CameraBlendStyle::HardOut:
    return "Blend_HardOut";
  case CameraBlendStyle::Linear:
    return "Blend_Linear";
  case CameraBlendStyle::Custom:
    return "Blend_Custom";
  }
  // Reached only by a value outside the listed styles, such as one cast from a number.
  return "Blend_Cut";
}

void CameraSwitcher::Start() {
  // The first Next() moves on from whichever camera is live now.
  int best = std::numeric_limits<int>::min();
  // The strict comparison lets the earliest camera win a tie. Empty references are skipped, and if
  // no camera is found m_current stays -1, so Next starts at index 0.
  for (int i = 0; i < static_cast<int>(Cameras.size()); ++i)
    if (const VirtualCamera* camera = Cameras[static_cast<size_t>(i)].Get(); camera && camera->Priority > best) {
      best = camera->Priority;
      m_current = i;
    }
  if (CameraBrain* brain = Brain.Get()) OnBlendStyleChanged.Invoke(Arg(StyleTerm(brain->DefaultBlend.style)));
}

void CameraSwitcher::Next() {
  if (Cameras.empty()) return;
  // With three cameras, index 2 wraps to (2 + 1) % 3 = 0.
  m_current = (m_current + 1) % static_cast<int>(Cameras.size());
  for (int i = 0; i < static_cast<int>(Cameras.size()); ++i)
    if (VirtualCamera* camera = Cameras[static_cast<size_t>(i)].Get())
      camera->Priority = i == m_current ? LivePriority : IdlePriority;
}

void CameraSwitcher::NextBlendStyle() {
  CameraBrain* brain = Brain.Get();
  if (!brain) return;
  CameraBlendDefinition blend = brain->DefaultBlend;
  size_t i = 0;
  while (i < std::size(kOrder) && kOrder[i] != blend.style) ++i;
  // Cut sits at index 7, so (7 + 1) % 8 = 0 brings the cycle back to EaseInOut.
  blend.style = kOrder[(i + 1) % std::size(kOrder)];
  // The time is set on each step, because the 0 given to a cut would otherwise carry over to the
  // style after it.
  blend.time = blend.style == CameraBlendStyle::Cut ? 0.0f : BlendTime;
  // An S-curve with a pause in the middle, so the custom style looks unlike the others.
  if (blend.style == CameraBlendStyle::Custom && blend.customCurve.empty())
    blend.customCurve = {{0.0f, 0.0f}, {0.3f, 0.45f}, {0.6f, 0.55f}, {1.0f, 1.0f}};
  brain->SetDefaultBlend(blend);
  OnBlendStyleChanged.Invoke(Arg(StyleTerm(blend.style)));
}

} // namespace tq
