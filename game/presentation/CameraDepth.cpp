/*
 * Looks the camera up anew each frame, so one added later is picked up and an object without a
 * camera is simply skipped.
 */
#include "game/presentation/CameraDepth.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"

void CameraDepth::Update() {
  if (auto* camera = GetGameObject().GetComponent<tq::Camera>()) camera->depthTextureMode = m_Depth;
}

void CameraDepth::Reflect(tq::TypeRegistry& r) {
  r.Register<CameraDepth, tq::Behaviour>("CameraDepth").Field("m_Depth", &CameraDepth::m_Depth);
}
