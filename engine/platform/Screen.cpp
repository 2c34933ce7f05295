#include "engine/platform/Screen.h"

namespace tq {
namespace {
int g_width = 1280;
int g_height = 720;
float g_dpi = 96.0f;
} // namespace

int Screen::Width() { return g_width; }
int Screen::Height() { return g_height; }
float Screen::Dpi() { return g_dpi; }

void Screen::Set(int width, int height, float dpi) {
  g_width = width > 0 ? width : 1;
  g_height = height > 0 ? height : 1;
  g_dpi = dpi > 0 ? dpi : 96.0f;
}

} // namespace tq
