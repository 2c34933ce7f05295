#pragma once
// Buttons for looking around a scene: Next() hands the view to the next of `Cameras` by raising
// its priority above the others, NextBlendStyle() moves the brain's default blend on to the
// next style. `OnBlendStyleChanged` gets the style's term ("Blend_EaseInOut", ...) for a label.

#include "engine/camera/CameraBlendDefinition.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/reflect/EventList.h"

#include <string>
#include <vector>

namespace tq {

class CameraBrain;
class VirtualCamera;

class CameraSwitcher final : public Behaviour {
public:
  std::vector<Ref<VirtualCamera>> Cameras; ///< taken in turn
  Ref<CameraBrain> Brain;                  ///< whose default blend NextBlendStyle changes
  int LivePriority = 20;                   ///< given to the chosen camera
  int IdlePriority = 1;                    ///< given to the others
  float BlendTime = 2.0f;                  ///< seconds, for every style but the cut
  EventList OnBlendStyleChanged;           ///< called with the new style's term

  /// Shows the next camera of the list (the first one after the last).
  void Next();
  /// Cycles the brain's default blend: ease in and out, ease in, ease out, hard in, hard out,
  /// linear, custom curve, cut.
  void NextBlendStyle();
  /// The term naming a blend style, "Blend_" + its name.
  static std::string StyleTerm(CameraBlendStyle style);
  /// Index of the camera shown last by Next (-1 before the first call).
  int Current() const { return m_current; }

  void Start() override;

private:
  int m_current = -1;
};

} // namespace tq
