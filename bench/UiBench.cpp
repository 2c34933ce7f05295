// A UI frame of a few overlapping canvases of solid panels: layout, sorting and quads, headless.

#include "bench/AllocationCounter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace {

using namespace tq;

// The scene holds 4 canvases of 20 panels, 80 images in all. Setup and thirty warm-up frames stay
// outside the timed loop.
void BM_UiFrame(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Screen::Set(1280, 720, 96.0f);
  World world;
  UiSystem ui;
  world.AddSystem(ui, SystemRank::Ui);
  auto scene = std::make_unique<Scene>("Hud");
  // Canvases given out of order, so each frame sorts them.
  for (int c = 0; c < 4; ++c) {
    GameObject& canvas = scene->CreateObject("Canvas" + std::to_string(c));
    RectTransform::Ensure(canvas);
    // Canvases 0, 1, 2, 3 get orders 3, 2, 1, 0, the exact reverse of their creation order.
    canvas.AddComponent<Canvas>().sortingOrder = 3 - c;
    for (int i = 0; i < 20; ++i) {
      GameObject& panel = Scene::CreateChild(canvas, "Panel");
      RectTransform& rt = RectTransform::Ensure(panel);
      // Panels sit 30 units apart but are 120 wide, so each overlaps the next three in its row.
      // Rows are 60 apart and 40 high.
      rt.anchoredPosition = {static_cast<float>(i * 30 - 300), static_cast<float>(c * 60 - 120)};
      rt.sizeDelta = {120.0f, 40.0f};
      // Even panels are translucent and odd ones opaque, so the two kinds alternate within a row.
      panel.AddComponent<UiImage>().color = Color(0.2f, 0.3f, 0.4f, i % 2 ? 1.0f : 0.8f);
    }
  }
  world.RunScene(std::move(scene));
  for (int i = 0; i < 30; ++i) world.RunFrame(1.0f / 60.0f);
  const auto allocations = bench::AllocationCount();
  for (auto _ : state) world.RunFrame(1.0f / 60.0f);
  state.counters["allocs/frame"] = static_cast<double>(bench::AllocationCount() - allocations) /
                                   static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  // Describes the last frame's draw list; one quad per panel would make it 80.
  state.counters["quads"] = static_cast<double>(ui.DrawList().Quads().size());
  // The UI system is destroyed before the world, being declared later, so it is detached first.
  world.RemoveSystem(ui);
  world.DestroyAll();
}
BENCHMARK(BM_UiFrame)->Unit(benchmark::kMicrosecond);

} // namespace
