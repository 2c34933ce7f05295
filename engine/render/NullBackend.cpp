/*
 * Gives the Screen size as its target size and answers each pixel read with an error that says how
 * to get a frame.
 */
#include "engine/render/NullBackend.h"

#include "engine/platform/Screen.h"

namespace tq {

glm::ivec2 NullBackend::TargetSize() const { return {Screen::Width(), Screen::Height()}; }

Result<Image> NullBackend::ReadPixels() {
  return Error{"the headless renderer draws no pixels, so there is no frame to save: run without --headless "
               "(under a virtual display such as xvfb-run if there is no screen)"};
}

} // namespace tq
