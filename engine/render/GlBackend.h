#pragma once
// The OpenGL 3.3 core backend. It draws each frame straight into the window's back buffer (a copy
// through a framebuffer of our own cost a software renderer a full-screen pass per frame), so the
// frame can be read back until the window host presents it.
//
// The first frame's pipeline states are built ahead (WarmUp, on a thread of its own while the
// first scene loads): a software renderer builds code per state at its first draw.
//
// Per view: shadow maps (one directional light; the still casters' map is kept while their
// revision holds, the moving casters are added on a copy), sky, opaque objects instanced by mesh
// and material, nearest first, each with the lit shader variant it needs, outline hulls,
// transparent objects back to front, smoke billboards; then the 2D overlay with alpha blending
// and scissor clipping.

#include "engine/core/Result.h"
#include "engine/render/RenderBackend.h"

#include <functional>
#include <memory>

namespace tq {

class GlBackend final : public RenderBackend {
public:
  /// Compiles the overlay's shaders and makes the GPU objects for a `width` x `height` target
  /// (the mesh programs are built at first use, see WarmUp). Needs a current OpenGL 3.3 core
  /// context whose window has a depth buffer; the error names the failing shader and the driver's
  /// log.
  static Result<std::unique_ptr<GlBackend>> Create(int width, int height);
  /// Frees every GPU object; the context must still be current.
  ~GlBackend() override;
  GlBackend(const GlBackend&) = delete;
  GlBackend& operator=(const GlBackend&) = delete;

  bool Draws() const override { return true; }
  glm::ivec2 TargetSize() const override;
  /// New target size in pixels (the window host calls it when the drawable size changes).
  void Resize(int width, int height);
  void Render(const RenderFrame& frame) override;
  /// The frame just drawn, top row first, alpha 255; only until the window shows it (after a
  /// buffer swap the back buffer's content is undefined).
  Result<Image> ReadPixels() override;

  /// Draws a pixel in each pipeline state a lit scene's first frames use (shadow passes, the common
  /// lit variants, transparency, every overlay kind), so a driver that builds code per state at its
  /// first draw (a software renderer) builds it here rather than in the first frame. Also builds,
  /// without drawing, the programs scenes need later (outlines, smoke), then lets the driver free
  /// its GLSL compiler (megabytes of tables): a program first built after that starts the compiler
  /// again for the frame that needs it. Leaves nothing behind but its programs: no mesh, texture,
  /// shadow map or frame statistic of it remains. May run on another thread while the context is
  /// current there and nothing else uses this backend.
  void WarmUp();
  /// Runs WarmUp on a thread of its own, so it overlaps whatever this thread does next (loading
  /// the first scene). `release` gives up the context on the calling thread; `acquire` takes it
  /// on the calling thread (false: it could not). Every call that draws or reads waits for the
  /// warm-up first and takes the context back, so callers need not; a window host also calls
  /// FinishWarmUp before its own use of the context (swapping, events).
  void WarmUpInBackground(std::function<bool()> acquire, std::function<void()> release);
  /// Waits for a background warm-up, if one runs, and takes the context back on this thread.
  void FinishWarmUp();

  /// Draw calls of the last frame (statistics).
  int DrawCalls() const;
  /// Mesh program changes between the last frame's draws (statistics and tests).
  int ProgramChanges() const;
  /// Meshes currently on the GPU (statistics and tests).
  int UploadedMeshCount() const;
  /// Mesh uploads since creation (a mesh re-uploads when its revision changes).
  int MeshUploads() const;
  /// Shader programs built since creation (each one a compile; tests).
  int ProgramBuilds() const;

private:
  void Draw(const RenderFrame& frame);

  struct Impl;
  explicit GlBackend(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

} // namespace tq
