#pragma once
// Turns raw pointer input into one callback per tap at a screen point (pixels, origin
// bottom-left, z = 0). On phones (and with --touch) each touch that lands this frame outside the
// HUD counts; on the desktop a press of the left mouse button counts, HUD buttons included. The
// input kind is chosen once, at Init. The workshop's tap router polls it once per frame.
//
// A scene manager: find-on-demand Instance, Init from the init broadcast unless
// InitFromGameManager is false. No frame callback of its own.

#include "game/core/Manager.h"

#include <functional>
#include <glm/vec3.hpp>

namespace tq {
class TypeRegistry;
} // namespace tq

enum class Device { DeskTop = 0, Mobile = 1 };

class TapManager final : public Manager<TapManager> {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  bool InitFromGameManager = true;

  /// The scene's tap input, found on demand.
  static TapManager* Instance();

  /// The device check: phones and tablets read touches; elsewhere the kind stays as it is.
  void Init();
  /// Calls `callback` once per tap that began this frame, in touch order. Once per frame.
  void Tap(const std::function<void(const glm::vec3&)>& callback) const;

  Device CurrentDevice() const { return CurrentDevices; }

  void Awake() override;
  void Start() override;

private:
  Device CurrentDevices = Device::DeskTop;
};
