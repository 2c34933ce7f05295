#include "engine/render/GlBackend.h"

#include "engine/core/Log.h"
#include "engine/core/StableSort.h"
#include "engine/core/StartTrace.h"
#include "engine/render/GlHeaders.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlShaderSources.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fmt/format.h>
#include <functional>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>
#include <numbers>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace tq {
namespace {

constexpr GLuint kFrameBinding = 0;
constexpr int kShadowUnit = 1;
constexpr int kOverlayUnit = 0;
// Locations shared by the mesh programs (see GlShaderSources.h).
constexpr GLuint kPosition = 0, kNormal = 1, kUv = 2, kColor = 3, kSmoothNormal = 4, kModel = 5, kSkinBones = 9,
                 kSkinWeights = 10;

// Packed vertex attributes, read back as normalised floats by the programs.
struct PackedColor {
  uint8_t r, g, b, a;
};
struct PackedSkin {
  std::array<uint16_t, 4> bones;
  std::array<uint16_t, 4> weights;
};

// Signed 10:10:10:2, the layout of GL_INT_2_10_10_10_REV.
uint32_t PackNormal(glm::vec3 n) {
  const auto component = [](float c) {
    const int v = static_cast<int>(std::lround(std::clamp(c, -1.0f, 1.0f) * 511.0f));
    return static_cast<uint32_t>(v) & 0x3ffu;
  };
  return component(n.x) | component(n.y) << 10 | component(n.z) << 20;
}

uint8_t Unorm8(float c) { return static_cast<uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); }

PackedColor PackColor(const Color& c) { return {Unorm8(c.r), Unorm8(c.g), Unorm8(c.b), Unorm8(c.a)}; }

PackedSkin PackSkin(const SkinWeight& w) {
  PackedSkin packed{w.bones, {}};
  for (size_t i = 0; i < 4; ++i)
    packed.weights[i] = static_cast<uint16_t>(std::lround(std::clamp(w.weights[i], 0.0f, 1.0f) * 65535.0f));
  return packed;
}

// Mirrors the std140 "Frame" block.
struct FrameBlock {
  glm::mat4 viewProjection;
  glm::mat4 view;
  glm::mat4 shadowViewProjection;
  glm::vec4 cameraPosition;
  glm::vec4 lightDirection;
  glm::vec4 lightColor;
  glm::vec4 ambientSky;
  glm::vec4 ambientGround;
  glm::vec4 shadowParams;
  glm::vec4 viewport;
};

struct GpuMesh {
  std::weak_ptr<const Mesh> owner;
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLuint smoothVbo = 0;       // outline normals, made when the mesh is first outlined
  bool smoothCurrent = false; // made from the positions uploaded now
  uint64_t revision = 0;
  int uploads = 0;
  GLenum indexType = GL_UNSIGNED_INT; // 16-bit where the vertices allow
  Bounds bounds;                      // of the uploaded positions
};

struct Batch {
  const Mesh* mesh = nullptr;
  const SkinPose* skin = nullptr;
  uint32_t indexStart = 0;
  uint32_t indexCount = 0;
  const Material* material = nullptr;
  bool receiveShadows = true;
  Color outlineColor;
  float outlineWidth = 0.0f;
  uint32_t firstInstance = 0;
  uint32_t instanceCount = 0;
  float sortDepth = 0.0f;  // metres to the far side of the nearest instance
  unsigned litVariant = 0; // of lit batches, once their view has chosen it
};

struct BatchRange {
  size_t begin = 0, end = 0;
};

struct OverlayVertex {
  glm::vec2 position;
  glm::vec2 uv;
  glm::vec4 color;
};

struct ParticleInstance {
  glm::vec4 centreSize;
  glm::vec4 color;
  float rotation;
};

// Normals averaged over vertices that share a position, so an outline hull pushed along them has
// no cracks at hard edges.
std::vector<glm::vec3> SmoothNormals(const Mesh& mesh) {
  const auto& positions = mesh.Positions();
  const auto& normals = mesh.Normals();
  struct KeyHash {
    size_t operator()(const glm::ivec3& k) const {
      return static_cast<size_t>(k.x) * 73856093u ^ static_cast<size_t>(k.y) * 19349663u ^
             static_cast<size_t>(k.z) * 83492791u;
    }
  };
  std::unordered_map<glm::ivec3, glm::vec3, KeyHash> sums;
  sums.reserve(positions.size());
  std::vector<glm::ivec3> keys(positions.size());
  for (size_t i = 0; i < positions.size(); ++i) {
    keys[i] = glm::ivec3(glm::round(positions[i] * 10000.0f));
    sums[keys[i]] += normals[i];
  }
  std::vector<glm::vec3> out(positions.size());
  for (size_t i = 0; i < positions.size(); ++i) {
    const glm::vec3 s = sums[keys[i]];
    const float len = glm::length(s);
    out[i] = len > 1e-6f ? s / len : normals[i];
  }
  return out;
}

glm::vec4 Vec(const Color& c) { return {c.r, c.g, c.b, c.a}; }

} // namespace

// Variant bits of the lit program (see the defines in GlShaderSources.h).
enum LitVariant : unsigned { kReceiveShadows = 1, kGlossy = 2, kSkinned = 4, kLitVariants = 8 };

// The defines of a skinned program.
std::string SkinDefines() {
  return fmt::format("#define SKINNED\n#define MAX_BONE_ROWS {}\n", SkinPose::kMaxBones * 3);
}

// Below this glossiness the specular lobe is wide enough to be lit per vertex.
constexpr float kGlossyFrom = 0.3f;
// A software renderer shades a frame's pixels only once the frame is handed over, on its own
// threads, while the thread that drew waits at the swap. Handing the draws over in parts lets it
// shade the nearest ones while the rest are still being set up, and keeps what it holds for a
// part small (a redraw of the whole still shadow map is tens of thousands of triangles); a GPU
// barely notices a flush.
constexpr size_t kFlushAfterIndices = 12000;

// Built when a draw first needs it (or by the warm-up): programs no scene uses cost nothing.
struct LitProgram {
  GlProgram program;
  bool tried = false;
  int color = -1, emission = -1, highlight = -1, surface = -1, specular = -1, bones = -1;
};

// The depth and outline programs, each plain and skinned.
struct BoundProgram {
  GlProgram program;
  bool tried = false;
  int bones = -1, width = -1, color = -1;
};

// The shadow maps of one view: the still casters' map, kept while their revision holds, and the
// frame's map (the still map plus the moving casters), drawn only while something moves. The
// frame's map is brought back to the still map only where the moving casters were drawn last
// time, not copied whole each frame.
struct ShadowTarget {
  GLuint stillTexture = 0, stillFbo = 0;
  GLuint frameTexture = 0, frameFbo = 0;
  bool stillDrawn = false;
  uint64_t stillRevision = 0;
  bool frameDrawn = false;
  uint64_t frameRevision = 0;                               // still map revision the frame's map was made from
  glm::ivec4 frameExtra{0};                                 // texels x0, y0, x1, y1 the moving casters covered in it
  GLint stillFilter = GL_NEAREST, frameFilter = GL_NEAREST; // as last set on each texture
};

struct GlBackend::Impl {
  int width = 1, height = 1;
  LitProgram lit[kLitVariants];
  BoundProgram depth[2], outline[2]; // [1]: skinned
  GlProgram sky, particle;
  // Programs few scenes use, built on first use (false: it failed, and was logged).
  bool skyTried = false, particleTried = false;
  // Text is drawn as an image: its R8 coverage pages read as (1, 1, 1, coverage) (swizzled).
  enum OverlayKind { kSolid, kImage, kOverlayKinds };
  GlProgram overlay[kOverlayKinds];
  int overlayScreen[kOverlayKinds] = {-1, -1};
  float highlightPulse = 1.0f; // of this frame's highlighted objects
  int skyInverse = -1, skyZenith = -1, skyHorizon = -1;

  GLuint frameUbo = 0, instanceVbo = 0, emptyVao = 0;
  GLuint particleVao = 0, particleQuadVbo = 0, particleInstanceVbo = 0;
  GLuint overlayVao = 0, overlayVbo = 0;
  std::vector<ShadowTarget> shadowTargets;
  GLuint whiteTexture = 0;

  std::unordered_map<const Mesh*, GpuMesh> meshes;
  int meshUploads = 0;
  struct TextureEntry {
    std::weak_ptr<void> lease;
    GLuint handle = 0;
    // What the storage was last specified as; same again is written in place.
    int width = 0, height = 0;
    TextureFormat format = TextureFormat::Rgba8;
  };
  std::unordered_map<const void*, TextureEntry> textures;

  std::vector<Batch> batches;
  std::vector<Batch> batchScratch;      // sorting room, kept so frames do not allocate
  std::vector<std::byte> uploadScratch; // interleaved vertices on their way to the driver
  std::vector<uint16_t> indexScratch;   // 16-bit indices on their way there
  std::vector<glm::mat4> instances;
  std::vector<ParticleInstance> particles;
  std::vector<OverlayVertex> overlayVertices;
  std::vector<const Quad2D*> overlayQuads; // this frame's quads that show
  uint64_t framesDrawn = 0;
  bool drawnAtThisSize = false;
  int drawCalls = 0;
  int programChanges = 0;
  // Draws name their first instance (GL 4.2) instead of pointing the instance attributes at it:
  // an attribute's offset is part of the vertex layout a software renderer builds its fetch for.
  bool baseInstance = false;
  // The GLSL compiler's own tables (megabytes of built-in functions) stay in memory until released;
  // they are released once the programs are built and come back only for a late one.
  bool canReleaseCompiler = false;
  bool compilerHeld = false;
  int programBuilds = 0;
  size_t indicesUnflushed = 0; // see kFlushAfterIndices
  bool reportedError = false;

  std::thread warmUp;            // WarmUpInBackground's, until FinishWarmUp
  std::function<bool()> acquire; // makes the context current on the calling thread

  ~Impl();
  Result<void> Init();
  GpuMesh* Ensure(const std::shared_ptr<const Mesh>& mesh);
  void EnsureSmoothNormals(GpuMesh& gpu, const Mesh& mesh);
  void Upload(GpuMesh& gpu, const Mesh& mesh);
  GLuint EnsureTexture(const Texture& texture);
  void Sweep();

  // Depth-only batches join items of any material.
  BatchRange AddBatches(const std::vector<DrawItem>& items, bool depthOnly = false);
  BatchRange AddOutlineBatches(const std::vector<OutlineItem>& items);
  // Bound: the caller's program draws every batch; Lit*: each batch picks its lit variant.
  enum class BatchShading { Depth, Outline, Lit, LitShadowed };
  void DrawBatches(BatchRange range, BatchShading shading);
  unsigned LitVariantOf(const Batch& batch, bool viewShadows) const;
  const LitProgram* LitFor(unsigned variant);
  Result<void> BuildLit(LitProgram& out, unsigned variant);
  void ApplyMaterial(const LitProgram& program, const Material& material);
  void BindInstances(const Batch& batch);
  ShadowTarget& ShadowTargetFor(size_t viewIndex);
  bool CreateShadowMap(GLuint& texture, GLuint& fbo);
  GLuint DrawShadowMaps(const RenderView& view, ShadowTarget& target, bool stillDue, BatchRange still,
                        BatchRange moving);
  enum class ShadowCasters { Still, Moving };
  void DrawShadowPass(GLuint fbo, BatchRange range, ShadowCasters casters);
  glm::ivec4 ShadowFootprint(const glm::mat4& shadowViewProjection, BatchRange range) const;
  void DrawView(const RenderView& view, size_t viewIndex, float time, bool clearsWholeFrame);
  void DrawSky(const RenderView& view);
  void DrawParticles(const RenderView& view);
  void DrawOverlay(const DrawList2D& list);
  Result<GlProgram> Build(std::string_view name, std::string_view vertex, std::string_view fragment);
  void ReleaseCompiler();
  bool OnDemand(GlProgram& program, bool& tried, const char* name, std::string vertex, std::string_view fragment);
  const BoundProgram* DepthFor(bool skinned);
  const BoundProgram* OutlineFor(bool skinned);
  Result<void> BuildBound(BoundProgram& out, const char* name, bool skinned, std::string_view vertex,
                          std::string_view fragment);
  void SetBones(int location, const SkinPose& skin);
  bool SkyReady();
  bool ParticleReady();
  void CheckErrors();
};

GlBackend::Impl::~Impl() {
  for (auto& [mesh, gpu] : meshes) {
    glDeleteVertexArrays(1, &gpu.vao);
    const GLuint buffers[] = {gpu.vbo, gpu.ibo, gpu.smoothVbo};
    glDeleteBuffers(3, buffers);
  }
  for (auto& [lease, entry] : textures) glDeleteTextures(1, &entry.handle);
  const GLuint buffers[] = {frameUbo, instanceVbo, particleQuadVbo, particleInstanceVbo, overlayVbo};
  glDeleteBuffers(5, buffers);
  const GLuint arrays[] = {emptyVao, particleVao, overlayVao};
  glDeleteVertexArrays(3, arrays);
  for (const ShadowTarget& t : shadowTargets) {
    const GLuint fbos[] = {t.stillFbo, t.frameFbo};
    glDeleteFramebuffers(2, fbos);
    const GLuint maps[] = {t.stillTexture, t.frameTexture};
    glDeleteTextures(2, maps);
  }
  glDeleteTextures(1, &whiteTexture);
}

Result<void> GlBackend::Impl::Init() {
  const auto build = [this](GlProgram& out, std::string_view name, std::string vs,
                            std::string_view fs) -> Result<void> {
    auto r = Build(name, vs, fs);
    if (!r) return Error{r.ErrorMessage()};
    out = std::move(r.Value());
    return {};
  };
  const std::string block(glsl::kFrameBlock), instance(glsl::kInstanceInputs);
  struct Source {
    GlProgram* program;
    const char* name;
    std::string vertex;
    std::string fragment;
  };
  const Source sources[] = {
      {&overlay[kSolid], "overlay", std::string(glsl::kOverlayVertex), std::string(glsl::kOverlaySolidFragment)},
      {&overlay[kImage], "overlay image", std::string(glsl::kOverlayVertex), std::string(glsl::kOverlayImageFragment)},
  };
  for (const Source& s : sources) {
    if (auto r = build(*s.program, s.name, s.vertex, s.fragment); !r) return r;
    s.program->BindBlock("Frame", kFrameBinding);
  }
  // The mesh programs are built at their first use (WarmUp builds the common ones while the first
  // scene loads); one that fails is logged and what needs it is not drawn.
  StartTrace::Mark("programs");
  for (int kind = 0; kind < kOverlayKinds; ++kind) {
    overlayScreen[kind] = overlay[kind].Uniform("u_screen");
    overlay[kind].BindSampler("u_texture", kOverlayUnit);
  }

  glGenBuffers(1, &frameUbo);
  glBindBuffer(GL_UNIFORM_BUFFER, frameUbo);
  glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameBlock), nullptr, GL_DYNAMIC_DRAW);
  glBindBufferBase(GL_UNIFORM_BUFFER, kFrameBinding, frameUbo);
  glGenBuffers(1, &instanceVbo);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof(glm::mat4), nullptr, GL_STREAM_DRAW);
  glGenVertexArrays(1, &emptyVao);

  // Smoke: one quad, instanced.
  glGenVertexArrays(1, &particleVao);
  glBindVertexArray(particleVao);
  glGenBuffers(1, &particleQuadVbo);
  const float quad[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
  glBindBuffer(GL_ARRAY_BUFFER, particleQuadVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glGenBuffers(1, &particleInstanceVbo);
  glBindBuffer(GL_ARRAY_BUFFER, particleInstanceVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof(ParticleInstance), nullptr, GL_STREAM_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(ParticleInstance));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(ParticleInstance, centreSize)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ParticleInstance, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(ParticleInstance, rotation)));
  for (GLuint a = 1; a <= 3; ++a) glVertexAttribDivisor(a, 1);

  // Overlay quads.
  glGenVertexArrays(1, &overlayVao);
  glBindVertexArray(overlayVao);
  glGenBuffers(1, &overlayVbo);
  glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
  const auto ostride = static_cast<GLsizei>(sizeof(OverlayVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, ostride, reinterpret_cast<void*>(offsetof(OverlayVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, ostride, reinterpret_cast<void*>(offsetof(OverlayVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, ostride, reinterpret_cast<void*>(offsetof(OverlayVertex, color)));
  glBindVertexArray(0);

  // Attributes a mesh lacks read these constants.
  glVertexAttrib3f(kNormal, 0.0f, 1.0f, 0.0f);
  glVertexAttrib2f(kUv, 0.0f, 0.0f);
  glVertexAttrib4f(kColor, 1.0f, 1.0f, 1.0f, 1.0f);
  glVertexAttrib3f(kSmoothNormal, 0.0f, 0.0f, 0.0f);

  // The first view's still map is made now, so a driver that cannot draw one fails here.
  if (!CreateShadowMap(ShadowTargetFor(0).stillTexture, ShadowTargetFor(0).stillFbo))
    return Error{"the shadow-map framebuffer is incomplete on this GL driver"};

  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  GLint depthBits = 0;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
  if (depthBits <= 0) return Error{"the window has no depth buffer"};
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  baseInstance = major > 4 || (major == 4 && minor >= 2);
  canReleaseCompiler = major > 4 || (major == 4 && minor >= 1);
  CheckErrors();
  return {};
}

void GlBackend::Impl::Upload(GpuMesh& gpu, const Mesh& mesh) {
  const size_t n = mesh.VertexCount();
  const bool normals = mesh.HasNormals(), colors = mesh.HasColors(), skin = mesh.HasSkinWeights();
  // One record per vertex, laid out by which attributes the mesh has and by nothing else: a
  // software renderer builds its vertex fetch for each layout it sees, so meshes alike share one
  // (attributes in blocks of their own would sit at offsets that grow with the mesh, a build per
  // mesh). No mesh program reads texture coordinates, so they are left out. Normals, colours and
  // weights are packed: the driver keeps its own copy of every mesh, and fetches it per vertex.
  const size_t normalAt = sizeof(glm::vec3);
  const size_t colorAt = normalAt + (normals ? sizeof(uint32_t) : 0);
  const size_t skinAt = colorAt + (colors ? sizeof(PackedColor) : 0);
  const size_t stride = skinAt + (skin ? sizeof(PackedSkin) : 0);
  uploadScratch.resize(n * stride);
  std::byte* out = uploadScratch.data();
  for (size_t v = 0; v < n; ++v, out += stride) {
    std::memcpy(out, &mesh.Positions()[v], sizeof(glm::vec3));
    if (normals) {
      const uint32_t packed = PackNormal(mesh.Normals()[v]);
      std::memcpy(out + normalAt, &packed, sizeof packed);
    }
    if (colors) {
      const PackedColor packed = PackColor(mesh.Colors()[v]);
      std::memcpy(out + colorAt, &packed, sizeof packed);
    }
    if (skin) {
      const PackedSkin packed = PackSkin(mesh.SkinWeights()[v]);
      std::memcpy(out + skinAt, &packed, sizeof packed);
    }
  }
  // Meshes that change again and again (blend shapes) are marked as such for the driver.
  const GLenum usage = gpu.uploads > 1 ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;

  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uploadScratch.size()), uploadScratch.data(), usage);
  const auto attribute = [&](GLuint location, int components, GLenum type, bool present, size_t at) {
    if (!present) {
      glDisableVertexAttribArray(location);
      return;
    }
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, components, type, type == GL_FLOAT ? GL_FALSE : GL_TRUE,
                          static_cast<GLsizei>(stride), reinterpret_cast<void*>(at));
  };
  attribute(kPosition, 3, GL_FLOAT, true, 0);
  attribute(kNormal, 4, GL_INT_2_10_10_10_REV, normals, normalAt);
  attribute(kUv, 2, GL_FLOAT, false, 0);
  attribute(kColor, 4, GL_UNSIGNED_BYTE, colors, colorAt);
  if (skin) {
    // Read by the skinned programs only.
    glEnableVertexAttribArray(kSkinBones);
    glVertexAttribIPointer(kSkinBones, 4, GL_UNSIGNED_SHORT, static_cast<GLsizei>(stride),
                           reinterpret_cast<void*>(skinAt + offsetof(PackedSkin, bones)));
    attribute(kSkinWeights, 4, GL_UNSIGNED_SHORT, true, skinAt + offsetof(PackedSkin, weights));
  } else {
    glDisableVertexAttribArray(kSkinBones);
    glDisableVertexAttribArray(kSkinWeights);
  }
  // Outline normals only for meshes drawn with an outline (EnsureSmoothNormals), not per upload.
  glDisableVertexAttribArray(kSmoothNormal);
  gpu.smoothCurrent = false;

  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  for (GLuint i = 0; i < 4; ++i) {
    glEnableVertexAttribArray(kModel + i);
    glVertexAttribPointer(kModel + i, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                          reinterpret_cast<void*>(i * sizeof(glm::vec4)));
    glVertexAttribDivisor(kModel + i, 1);
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
  if (n <= 0x10000) {
    gpu.indexType = GL_UNSIGNED_SHORT;
    indexScratch.assign(mesh.Indices().begin(), mesh.Indices().end());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexScratch.size() * sizeof(uint16_t)),
                 indexScratch.data(), usage);
  } else {
    gpu.indexType = GL_UNSIGNED_INT;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.IndexCount() * sizeof(uint32_t)),
                 mesh.Indices().data(), usage);
  }
  glBindVertexArray(0);
  gpu.bounds = mesh.ComputeBounds();
  gpu.revision = mesh.Revision();
  ++gpu.uploads;
  ++meshUploads;
}

GpuMesh* GlBackend::Impl::Ensure(const std::shared_ptr<const Mesh>& mesh) {
  auto [it, added] = meshes.try_emplace(mesh.get());
  GpuMesh& gpu = it->second;
  // A freed mesh's address may come back for a new one; the weak owner tells them apart.
  if (!added && gpu.owner.lock() != mesh) {
    gpu.owner = mesh;
    gpu.revision = 0;
    gpu.uploads = 0;
  }
  if (added) {
    gpu.owner = mesh;
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vbo);
    glGenBuffers(1, &gpu.ibo);
  }
  if (gpu.uploads == 0 || gpu.revision != mesh->Revision()) Upload(gpu, *mesh);
  return &gpu;
}

void GlBackend::Impl::EnsureSmoothNormals(GpuMesh& gpu, const Mesh& mesh) {
  if (gpu.smoothCurrent || !mesh.HasNormals()) return;
  const std::vector<glm::vec3> smooth = SmoothNormals(mesh);
  if (!gpu.smoothVbo) glGenBuffers(1, &gpu.smoothVbo);
  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.smoothVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(smooth.size() * sizeof(glm::vec3)), smooth.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(kSmoothNormal);
  glVertexAttribPointer(kSmoothNormal, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  glBindVertexArray(0);
  gpu.smoothCurrent = true;
}

GLuint GlBackend::Impl::EnsureTexture(const Texture& texture) {
  auto known = texture.gpuLease ? textures.find(texture.gpuLease.get()) : textures.end();
  // A handle from another backend (or a dead context) is not ours to use.
  if (known == textures.end()) {
    texture.gpuHandle = 0;
    texture.gpuLease.reset();
  }
  if (texture.gpuHandle && texture.gpuRevision == texture.revision) return texture.gpuHandle;
  // A copy that changed its pixels gets a texture of its own instead of overwriting the shared one.
  if (texture.gpuHandle && texture.gpuLease.use_count() > 1) {
    texture.gpuHandle = 0;
    texture.gpuLease.reset();
  }
  if (!texture.gpuHandle) {
    GLuint handle = 0;
    glGenTextures(1, &handle);
    auto lease = std::make_shared<int>(0);
    texture.gpuLease = lease;
    texture.gpuHandle = handle;
    known = textures.insert_or_assign(lease.get(), TextureEntry{lease, handle}).first;
  }
  glActiveTexture(GL_TEXTURE0 + kOverlayUnit);
  glBindTexture(GL_TEXTURE_2D, texture.gpuHandle);
  const bool r8 = texture.format == TextureFormat::R8;
  const size_t expected =
      static_cast<size_t>(std::max(texture.width, 0)) * static_cast<size_t>(std::max(texture.height, 0)) * (r8 ? 1 : 4);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  TextureEntry& entry = known->second;
  if (texture.width > 0 && texture.height > 0 && texture.pixels.size() >= expected) {
    // A glyph page that gained glyphs keeps its storage: specifying it anew would have the driver
    // allocate a whole page again while the frames in flight still hold the old one.
    if (entry.width == texture.width && entry.height == texture.height && entry.format == texture.format) {
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture.width, texture.height, r8 ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE,
                      texture.pixels.data());
    } else {
      glTexImage2D(GL_TEXTURE_2D, 0, r8 ? GL_R8 : GL_RGBA8, texture.width, texture.height, 0, r8 ? GL_RED : GL_RGBA,
                   GL_UNSIGNED_BYTE, texture.pixels.data());
      entry.width = texture.width;
      entry.height = texture.height;
      entry.format = texture.format;
    }
  } else {
    Log::Warning("texture of {}x{} has {} bytes of pixels, {} expected; drawn white", texture.width, texture.height,
                 texture.pixels.size(), expected);
    const uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, r8 ? GL_R8 : GL_RGBA8, 1, 1, 0, r8 ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, white);
    entry.width = entry.height = 1;
    entry.format = texture.format;
  }
  // Coverage (text) tints the quad's colour as an image of white with that alpha would, so text
  // and images share one program.
  const GLint swizzle[4] = {r8 ? GL_ONE : GL_RED, r8 ? GL_ONE : GL_GREEN, r8 ? GL_ONE : GL_BLUE,
                            r8 ? GL_RED : GL_ALPHA};
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  const GLint filter = texture.linearFilter ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  texture.gpuRevision = texture.revision;
  return texture.gpuHandle;
}

void GlBackend::Impl::Sweep() {
  for (auto it = meshes.begin(); it != meshes.end();) {
    if (!it->second.owner.expired()) {
      ++it;
      continue;
    }
    glDeleteVertexArrays(1, &it->second.vao);
    const GLuint buffers[] = {it->second.vbo, it->second.ibo, it->second.smoothVbo};
    glDeleteBuffers(3, buffers);
    it = meshes.erase(it);
  }
  for (auto it = textures.begin(); it != textures.end();) {
    if (!it->second.lease.expired()) {
      ++it;
      continue;
    }
    glDeleteTextures(1, &it->second.handle);
    it = textures.erase(it);
  }
}

BatchRange GlBackend::Impl::AddBatches(const std::vector<DrawItem>& items, bool depthOnly) {
  BatchRange range{batches.size(), batches.size()};
  for (const DrawItem& item : items) {
    Batch* last = batches.size() > range.begin ? &batches.back() : nullptr;
    if (!last || last->mesh != item.mesh || last->skin != item.skin || last->indexStart != item.indexStart ||
        last->indexCount != item.indexCount ||
        (!depthOnly && (last->material != item.material || last->receiveShadows != item.receiveShadows))) {
      Batch b;
      b.mesh = item.mesh;
      b.skin = item.skin;
      b.indexStart = item.indexStart;
      b.indexCount = item.indexCount;
      b.material = item.material;
      b.receiveShadows = item.receiveShadows;
      b.firstInstance = static_cast<uint32_t>(instances.size());
      b.sortDepth = item.farDepth;
      batches.push_back(b);
      last = &batches.back();
    }
    last->sortDepth = std::min(last->sortDepth, item.farDepth);
    instances.push_back(item.model);
    ++last->instanceCount;
  }
  range.end = batches.size();
  return range;
}

BatchRange GlBackend::Impl::AddOutlineBatches(const std::vector<OutlineItem>& items) {
  BatchRange range{batches.size(), batches.size()};
  for (const OutlineItem& item : items) {
    Batch b;
    b.mesh = item.mesh;
    b.skin = item.skin;
    b.indexCount = static_cast<uint32_t>(item.mesh->IndexCount());
    b.outlineColor = item.color;
    b.outlineWidth = item.width;
    b.firstInstance = static_cast<uint32_t>(instances.size());
    b.instanceCount = 1;
    instances.push_back(item.model);
    batches.push_back(b);
  }
  range.end = batches.size();
  return range;
}

void GlBackend::Impl::BindInstances(const Batch& batch) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  const size_t base = static_cast<size_t>(batch.firstInstance) * sizeof(glm::mat4);
  for (GLuint i = 0; i < 4; ++i)
    glVertexAttribPointer(kModel + i, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                          reinterpret_cast<void*>(base + i * sizeof(glm::vec4)));
}

unsigned GlBackend::Impl::LitVariantOf(const Batch& batch, bool viewShadows) const {
  const Material& material = *batch.material;
  unsigned variant = batch.skin ? kSkinned : 0u;
  if (material.Kind() != ShaderKind::Lit && material.Kind() != ShaderKind::LitTransparent) return variant;
  if (viewShadows && batch.receiveShadows) variant |= kReceiveShadows;
  if (material.GetFloat("_Glossiness") >= kGlossyFrom) variant |= kGlossy;
  return variant;
}

Result<GlProgram> GlBackend::Impl::Build(std::string_view name, std::string_view vertex, std::string_view fragment) {
  compilerHeld = true;
  ++programBuilds;
  return GlProgram::Build(name, vertex, fragment);
}

void GlBackend::Impl::ReleaseCompiler() {
  if (compilerHeld && canReleaseCompiler) glReleaseShaderCompiler();
  compilerHeld = false;
}

bool GlBackend::Impl::OnDemand(GlProgram& program, bool& tried, const char* name, std::string vertex,
                               std::string_view fragment) {
  if (tried) return program.Id() != 0;
  tried = true;
  auto built = Build(name, vertex, fragment);
  if (!built) {
    Log::Error("OpenGL renderer: {}; what needs it is not drawn", built.ErrorMessage());
    return false;
  }
  program = std::move(built.Value());
  program.BindBlock("Frame", kFrameBinding);
  return true;
}

Result<void> GlBackend::Impl::BuildBound(BoundProgram& out, const char* name, bool skinned, std::string_view vertex,
                                         std::string_view fragment) {
  const std::string defines = skinned ? SkinDefines() : std::string();
  auto built =
      Build(skinned ? fmt::format("{} skinned", name) : std::string(name),
            defines + std::string(glsl::kFrameBlock) + std::string(glsl::kInstanceInputs) + std::string(vertex),
            defines + std::string(fragment));
  if (!built) return Error{built.ErrorMessage()};
  out.program = std::move(built.Value());
  out.program.BindBlock("Frame", kFrameBinding);
  out.bones = out.program.Uniform("u_bones");
  out.width = out.program.Uniform("u_width");
  out.color = out.program.Uniform("u_outlineColor");
  return {};
}

const BoundProgram* GlBackend::Impl::DepthFor(bool skinned) {
  BoundProgram& p = depth[skinned ? 1 : 0];
  if (!p.tried) {
    p.tried = true;
    if (auto r = BuildBound(p, "shadow depth", skinned, glsl::kDepthVertex, glsl::kDepthFragment); !r)
      Log::Error("OpenGL renderer: {}; what needs it casts no shadow", r.ErrorMessage());
  }
  return p.program.Id() ? &p : nullptr;
}

const BoundProgram* GlBackend::Impl::OutlineFor(bool skinned) {
  BoundProgram& p = outline[skinned ? 1 : 0];
  if (!p.tried) {
    p.tried = true;
    if (auto r = BuildBound(p, "outline", skinned, glsl::kOutlineVertex, glsl::kOutlineFragment); !r)
      Log::Error("OpenGL renderer: {}; what needs it is not drawn", r.ErrorMessage());
  }
  return p.program.Id() ? &p : nullptr;
}

void GlBackend::Impl::SetBones(int location, const SkinPose& skin) {
  const size_t bones = std::min(skin.BoneCount(), SkinPose::kMaxBones);
  glUniform4fv(location, static_cast<GLsizei>(bones * 3), glm::value_ptr(skin.rows[0]));
}

bool GlBackend::Impl::SkyReady() {
  // Once tried, no sources are put together again: that would allocate every frame.
  if (skyTried) return sky.Id() != 0;
  if (!OnDemand(sky, skyTried, "sky", std::string(glsl::kSkyVertex), glsl::kSkyFragment)) return false;
  skyInverse = sky.Uniform("u_inverseViewProjection");
  skyZenith = sky.Uniform("u_zenith");
  skyHorizon = sky.Uniform("u_horizon");
  return true;
}

bool GlBackend::Impl::ParticleReady() {
  if (particleTried) return particle.Id() != 0;
  const std::string vertex = std::string(glsl::kFrameBlock) + std::string(glsl::kParticleVertex);
  return OnDemand(particle, particleTried, "smoke", vertex, glsl::kParticleFragment);
}

const LitProgram* GlBackend::Impl::LitFor(unsigned variant) {
  LitProgram& l = lit[variant];
  if (!l.tried) {
    l.tried = true;
    if (auto r = BuildLit(l, variant); !r)
      Log::Error("OpenGL renderer: {}; what needs it is not drawn", r.ErrorMessage());
  }
  return l.program.Id() ? &l : nullptr;
}

Result<void> GlBackend::Impl::BuildLit(LitProgram& l, unsigned variant) {
  std::string defines;
  if (variant & kReceiveShadows) defines += "#define RECEIVE_SHADOWS\n";
  if (variant & kGlossy) defines += "#define GLOSSY\n";
  if (variant & kSkinned) defines += SkinDefines();
  const std::string block(glsl::kFrameBlock);
  const std::string name = fmt::format("lit{}{}{}", variant & kReceiveShadows ? " shadowed" : "",
                                       variant & kGlossy ? " glossy" : "", variant & kSkinned ? " skinned" : "");
  auto built = Build(name, defines + block + std::string(glsl::kInstanceInputs) + std::string(glsl::kLitVertex),
                     defines + block + std::string(glsl::kLitFragment));
  if (!built) return Error{built.ErrorMessage()};
  l.program = std::move(built.Value());
  l.program.BindBlock("Frame", kFrameBinding);
  l.program.BindSampler("u_shadowMap", kShadowUnit);
  l.color = l.program.Uniform("u_color");
  l.emission = l.program.Uniform("u_emission");
  l.highlight = l.program.Uniform("u_highlight");
  l.surface = l.program.Uniform("u_surface");
  l.specular = l.program.Uniform("u_specular");
  l.bones = l.program.Uniform("u_bones");
  return {};
}

void GlBackend::Impl::ApplyMaterial(const LitProgram& program, const Material& material) {
  const Color color = material.GetColor("_Color");
  const Color emission = material.HasProperty("_EmissionColor") ? material.GetColor("_EmissionColor") : Color::Black();
  const Color glow =
      material.HasProperty("_HighlightColor") ? material.GetColor("_HighlightColor") : Color(1.0f, 0.82f, 0.35f);
  const float highlighted = std::clamp(material.GetFloat("_Highlighted"), 0.0f, 1.0f);
  const bool unlit = material.Kind() != ShaderKind::Lit && material.Kind() != ShaderKind::LitTransparent;
  const float gloss = std::clamp(material.GetFloat("_Glossiness"), 0.0f, 1.0f);
  const float metallic = std::clamp(material.GetFloat("_Metallic"), 0.0f, 1.0f);
  const float power = std::exp2(gloss * 10.0f + 1.0f);
  // Worked out once per material here rather than at every vertex or pixel.
  const float glowScale = highlighted * highlightPulse;
  glUniform4f(program.color, color.r, color.g, color.b, color.a);
  glUniform4f(program.emission, emission.r, emission.g, emission.b, 0.0f);
  glUniform4f(program.highlight, glow.r * glowScale, glow.g * glowScale, glow.b * glowScale, 1.0f + 0.3f * highlighted);
  glUniform4f(program.surface, 1.0f - 0.75f * metallic, metallic, unlit ? 1.0f : 0.0f, 0.3f + 0.7f * gloss);
  glUniform4f(program.specular, power, (power + 8.0f) / 25.0f, power / std::numbers::ln2_v<float>, 0.0f);
}

void GlBackend::Impl::DrawBatches(BatchRange range, BatchShading shading) {
  const Material* currentMaterial = nullptr;
  const LitProgram* currentProgram = nullptr;
  const BoundProgram* currentBound = nullptr;
  GLuint boundVao = 0;
  const bool lit = shading == BatchShading::Lit || shading == BatchShading::LitShadowed;
  for (size_t i = range.begin; i < range.end; ++i) {
    const Batch& b = batches[i];
    auto found = meshes.find(b.mesh);
    if (found == meshes.end()) continue;
    const GLuint vao = found->second.vao;
    if (vao != boundVao) {
      glBindVertexArray(vao);
      boundVao = vao;
    }
    int bonesLocation = -1;
    if (lit) {
      const LitProgram* program = LitFor(b.litVariant);
      if (!program) continue;
      if (program != currentProgram) {
        glUseProgram(program->program.Id());
        ++programChanges;
        currentProgram = program;
        currentMaterial = nullptr;
      }
      if (b.material != currentMaterial) {
        ApplyMaterial(*program, *b.material);
        currentMaterial = b.material;
      }
      bonesLocation = program->bones;
    } else {
      const bool skinned = b.skin != nullptr;
      const BoundProgram* program = shading == BatchShading::Depth ? DepthFor(skinned) : OutlineFor(skinned);
      if (!program) continue;
      if (program != currentBound) {
        glUseProgram(program->program.Id());
        ++programChanges;
        currentBound = program;
      }
      if (b.outlineWidth > 0.0f) {
        glUniform1f(program->width, b.outlineWidth);
        glUniform4f(program->color, b.outlineColor.r, b.outlineColor.g, b.outlineColor.b, b.outlineColor.a);
      }
      bonesLocation = program->bones;
    }
    if (b.skin && !b.skin->rows.empty()) SetBones(bonesLocation, *b.skin);
    const GLenum indexType = found->second.indexType;
    const size_t indexSize = indexType == GL_UNSIGNED_SHORT ? sizeof(uint16_t) : sizeof(uint32_t);
    const auto indices = reinterpret_cast<void*>(static_cast<size_t>(b.indexStart) * indexSize);
    if (baseInstance) {
      glDrawElementsInstancedBaseInstance(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), indexType, indices,
                                          static_cast<GLsizei>(b.instanceCount), b.firstInstance);
    } else {
      BindInstances(b);
      glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), indexType, indices,
                              static_cast<GLsizei>(b.instanceCount));
    }
    ++drawCalls;
    indicesUnflushed += static_cast<size_t>(b.indexCount) * b.instanceCount;
    if (indicesUnflushed >= kFlushAfterIndices) {
      glFlush();
      indicesUnflushed = 0;
    }
  }
}

void GlBackend::Impl::DrawSky(const RenderView& view) {
  if (!SkyReady()) return;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glUseProgram(sky.Id());
  const glm::mat4 inverse = glm::inverse(view.projection * view.view);
  glUniformMatrix4fv(skyInverse, 1, GL_FALSE, glm::value_ptr(inverse));
  glUniform4fv(skyZenith, 1, glm::value_ptr(Vec(view.skyZenith)));
  glUniform4fv(skyHorizon, 1, glm::value_ptr(Vec(view.skyHorizon)));
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++drawCalls;
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}

void GlBackend::Impl::DrawParticles(const RenderView& view) {
  if (view.particles.empty() || !ParticleReady()) return;
  particles.clear();
  for (const ParticleLook& p : view.particles)
    particles.push_back({glm::vec4(p.worldPosition, p.size), Vec(p.color), p.rotation});
  glBindBuffer(GL_ARRAY_BUFFER, particleInstanceVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particles.size() * sizeof(ParticleInstance)), particles.data(),
               GL_STREAM_DRAW);
  glUseProgram(particle.Id());
  glBindVertexArray(particleVao);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(particles.size()));
  ++drawCalls;
}

ShadowTarget& GlBackend::Impl::ShadowTargetFor(size_t viewIndex) {
  if (shadowTargets.size() <= viewIndex) shadowTargets.resize(viewIndex + 1);
  return shadowTargets[viewIndex];
}

bool GlBackend::Impl::CreateShadowMap(GLuint& texture, GLuint& fbo) {
  if (fbo) return true;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // 16 bits resolve a millimetre or two over the light's depth range (some 100 m), far finer than the
  // bias; a software renderer stores 24 bits in 32, so the two maps would take 8 MB instead of 4.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, RenderFrame::kShadowMapSize, RenderFrame::kShadowMapSize, 0,
               GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
  // Read with hardware depth comparison: nearest for hard shadows; linear for soft ones, which
  // compares 2x2 texels and blends them in one lookup (each further lookup per pixel costs a
  // software renderer about a tenth of its frame).
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // Outside the map is outside the lit slice's casters: the border reads as the far plane, lit.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  const float farDepth[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, farDepth);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void GlBackend::Impl::DrawShadowPass(GLuint fbo, BatchRange range, ShadowCasters casters) {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, RenderFrame::kShadowMapSize, RenderFrame::kShadowMapSize);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  if (casters == ShadowCasters::Still) glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  if (casters == ShadowCasters::Still) {
    // Thin parts of the scenery (planes, panels) must cast from both sides.
    glDisable(GL_CULL_FACE);
  } else {
    // What moves is people and cars: closed bodies, whose outline one side of their faces draws
    // whole. Drawn every frame, half the triangles is worth it; only how such a body shadows
    // itself can change, by less than it is thick.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
  }
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  DrawBatches(range, BatchShading::Depth);
  glDisable(GL_POLYGON_OFFSET_FILL);
}

// Returns the texture the view's surfaces read their shadows from.
GLuint GlBackend::Impl::DrawShadowMaps(const RenderView& view, ShadowTarget& target, bool stillDue, BatchRange still,
                                       BatchRange moving) {
  CreateShadowMap(target.stillTexture, target.stillFbo);
  if (stillDue) {
    DrawShadowPass(target.stillFbo, still, ShadowCasters::Still);
    target.stillDrawn = true;
    target.stillRevision = view.light.stillCastersRevision;
  }
  if (moving.end == moving.begin) return target.stillTexture;
  CreateShadowMap(target.frameTexture, target.frameFbo);
  constexpr int size = RenderFrame::kShadowMapSize;
  const bool whole = !target.frameDrawn || target.frameRevision != target.stillRevision;
  const glm::ivec4 restore = whole ? glm::ivec4(0, 0, size, size) : target.frameExtra;
  if (restore.z > restore.x && restore.w > restore.y) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.stillFbo);
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, target.frameTexture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, restore.x, restore.y, restore.x, restore.y, restore.z - restore.x,
                        restore.w - restore.y);
  }
  DrawShadowPass(target.frameFbo, moving, ShadowCasters::Moving);
  target.frameDrawn = true;
  target.frameRevision = target.stillRevision;
  target.frameExtra = ShadowFootprint(view.light.shadowViewProjection, moving);
  return target.frameTexture;
}

// Texels of the shadow map the batches in `range` may cover (x0, y0, x1, y1, clamped to the map).
glm::ivec4 GlBackend::Impl::ShadowFootprint(const glm::mat4& shadowViewProjection, BatchRange range) const {
  constexpr int size = RenderFrame::kShadowMapSize;
  glm::vec2 lo(static_cast<float>(size)), hi(0.0f);
  for (size_t i = range.begin; i < range.end; ++i) {
    const Batch& b = batches[i];
    auto found = meshes.find(b.mesh);
    if (found == meshes.end()) continue;
    // A skinned mesh is where its pose puts it, not where it was uploaded.
    const Bounds& bounds = b.skin ? b.skin->bounds : found->second.bounds;
    for (uint32_t k = 0; k < b.instanceCount; ++k) {
      const glm::mat4 toMap = shadowViewProjection * instances[b.firstInstance + k];
      for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 p((corner & 1) ? bounds.max.x : bounds.min.x, (corner & 2) ? bounds.max.y : bounds.min.y,
                          (corner & 4) ? bounds.max.z : bounds.min.z);
        const glm::vec4 clip = toMap * glm::vec4(p, 1.0f);
        const glm::vec2 texel = (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * static_cast<float>(size);
        lo = glm::min(lo, texel);
        hi = glm::max(hi, texel);
      }
    }
  }
  // A texel of margin for rasterisation rounding.
  const glm::ivec2 a = glm::clamp(glm::ivec2(glm::floor(lo)) - 1, 0, size);
  const glm::ivec2 z = glm::clamp(glm::ivec2(glm::ceil(hi)) + 1, 0, size);
  return {a.x, a.y, z.x, z.y};
}

void GlBackend::Impl::DrawView(const RenderView& view, size_t viewIndex, float time, bool clearsWholeFrame) {
  batches.clear();
  instances.clear();
  const bool shadows =
      view.light.enabled && view.light.shadows && (!view.shadowCasters.empty() || !view.movingShadowCasters.empty());
  ShadowTarget* target = shadows ? &ShadowTargetFor(viewIndex) : nullptr;
  // The still casters are batched only when their map is drawn again.
  const bool stillDue = target && (!target->stillDrawn || target->stillRevision != view.light.stillCastersRevision);
  const BatchRange stillRange = stillDue ? AddBatches(view.shadowCasters, true) : BatchRange{};
  const BatchRange movingRange = shadows ? AddBatches(view.movingShadowCasters, true) : BatchRange{};
  const BatchRange opaqueRange = AddBatches(view.opaque);
  const BatchRange outlineRange = AddOutlineBatches(view.outlines);
  const BatchRange transparentRange = AddBatches(view.transparent);
  for (const BatchRange range : {opaqueRange, transparentRange})
    for (size_t i = range.begin; i < range.end; ++i) batches[i].litVariant = LitVariantOf(batches[i], shadows);
  // Opaque batches go by program, then nearest first (by the far side of their bounds, so the
  // floor, the walls and the roof come after what stands in the room, and the depth test spares the
  // shading of what the nearer ones hide). The plain programs, which draw the wide surfaces, go
  // first and the skinned ones (people: many small triangles, few pixels) last: a software renderer
  // shades the wide surfaces on its own threads while this thread sets up the rest, and the frame
  // does not end waiting on a wall. Depth order alone (programs alternating) cost 1.5-2 ms a frame.
  StableSort(batches.begin() + static_cast<std::ptrdiff_t>(opaqueRange.begin),
             batches.begin() + static_cast<std::ptrdiff_t>(opaqueRange.end), batchScratch,
             [](const Batch& a, const Batch& b) {
               if (a.litVariant != b.litVariant) return a.litVariant < b.litVariant;
               return a.sortDepth < b.sortDepth;
             });
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::max<size_t>(instances.size(), 1) * sizeof(glm::mat4)),
               instances.empty() ? nullptr : instances.data(), GL_STREAM_DRAW);

  highlightPulse = 0.85f + 0.15f * std::sin(time * 5.0f);
  FrameBlock block{};
  block.viewProjection = view.projection * view.view;
  block.view = view.view;
  block.shadowViewProjection = view.light.shadowViewProjection;
  block.cameraPosition = glm::vec4(view.cameraPosition, time);
  block.lightDirection = glm::vec4(view.light.direction, view.light.enabled ? 1.0f : 0.0f);
  block.lightColor =
      glm::vec4(view.light.color.r, view.light.color.g, view.light.color.b, shadows ? view.light.shadowStrength : 0.0f);
  if (!view.light.enabled) block.lightColor = glm::vec4(0.0f);
  block.ambientSky = Vec(view.ambientSky);
  block.ambientGround = Vec(view.ambientGround);
  block.shadowParams = glm::vec4(view.light.shadowDepthBias, view.light.shadowNormalOffset, 0.0f, 0.0f);
  block.viewport = glm::vec4(view.viewport);
  glBindBuffer(GL_UNIFORM_BUFFER, frameUbo);
  glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameBlock), &block, GL_DYNAMIC_DRAW);

  // Both our views flip Z (see Camera::ViewMatrix), which turns front faces clockwise.
  glFrontFace(GL_CW);
  const GLuint shadowMap = target ? DrawShadowMaps(view, *target, stillDue, stillRange, movingRange) : 0;

  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(view.viewport.x, view.viewport.y, view.viewport.z, view.viewport.w);
  glScissor(view.viewport.x, view.viewport.y, view.viewport.z, view.viewport.w);
  glEnable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (clearsWholeFrame) {
    // Colour and depth at once, after the shadow maps: a tiled renderer then starts the frame
    // from the clear instead of flushing a frame that holds nothing else.
    const Color c = view.clearFlags == CameraClearFlags::SolidColor ? view.backgroundColor : Color::Black();
    glClearColor(c.r, c.g, c.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  switch (clearsWholeFrame ? CameraClearFlags::Nothing : view.clearFlags) {
  case CameraClearFlags::Skybox:
    glClear(GL_DEPTH_BUFFER_BIT);
    break;
  case CameraClearFlags::SolidColor:
    glClearColor(view.backgroundColor.r, view.backgroundColor.g, view.backgroundColor.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    break;
  case CameraClearFlags::Depth:
    glClear(GL_DEPTH_BUFFER_BIT);
    break;
  case CameraClearFlags::Nothing:
    break;
  }

  glActiveTexture(GL_TEXTURE0 + kShadowUnit);
  glBindTexture(GL_TEXTURE_2D, shadowMap);
  if (target) {
    GLint& filter = shadowMap == target->frameTexture ? target->frameFilter : target->stillFilter;
    const GLint wanted = view.light.softShadows ? GL_LINEAR : GL_NEAREST;
    if (filter != wanted) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, wanted);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, wanted);
      filter = wanted;
    }
  }
  const BatchShading litShading = shadows ? BatchShading::LitShadowed : BatchShading::Lit;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  DrawBatches(opaqueRange, litShading);
  // The sky goes behind everything drawn so far and is shaded only where nothing covers it.
  if (view.clearFlags == CameraClearFlags::Skybox) DrawSky(view);

  if (outlineRange.end > outlineRange.begin) {
    for (size_t i = outlineRange.begin; i < outlineRange.end; ++i)
      if (auto found = meshes.find(batches[i].mesh); found != meshes.end())
        EnsureSmoothNormals(found->second, *batches[i].mesh);
    // Inverted hull: only the back faces of the pushed-out copy show, around the silhouette.
    glCullFace(GL_FRONT);
    DrawBatches(outlineRange, BatchShading::Outline);
    glCullFace(GL_BACK);
  }

  if (transparentRange.end > transparentRange.begin) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawBatches(transparentRange, litShading);
  }
  DrawParticles(view);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
}

namespace {

// Solid quads of full alpha are drawn without blending: reading back what lies under every pixel
// is a software renderer's dearest step.
bool IsOpaque(const Quad2D& q) { return !q.texture && q.color.a >= 1.0f; }

bool SameDraw(const Quad2D& a, const Quad2D& b) {
  return a.texture == b.texture && a.clip == b.clip && IsOpaque(a) == IsOpaque(b);
}

} // namespace

void GlBackend::Impl::DrawOverlay(const DrawList2D& list) {
  const auto& all = list.Quads();
  overlayQuads.clear();
  // A fully transparent quad (a fader at rest) shades nothing.
  for (const Quad2D& q : all)
    if (q.color.a > 0.0f) overlayQuads.push_back(&q);
  if (overlayQuads.empty()) return;
  overlayVertices.clear();
  for (const Quad2D* quad : overlayQuads) {
    const Quad2D& q = *quad;
    const glm::vec4 c = Vec(q.color);
    const OverlayVertex a{q.min, q.uvMin, c}, b{{q.max.x, q.min.y}, {q.uvMax.x, q.uvMin.y}, c}, d{q.max, q.uvMax, c},
        e{{q.min.x, q.max.y}, {q.uvMin.x, q.uvMax.y}, c};
    overlayVertices.insert(overlayVertices.end(), {a, b, d, a, d, e});
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(overlayVao);
  glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(overlayVertices.size() * sizeof(OverlayVertex)),
               overlayVertices.data(), GL_STREAM_DRAW);

  // Quads in a row that share a texture, a clip rectangle and blending go in one draw.
  int currentKind = -1;
  bool blending = false;
  glDisable(GL_BLEND);
  const size_t count = overlayQuads.size();
  size_t start = 0;
  while (start < count) {
    const Quad2D& q = *overlayQuads[start];
    size_t end = start + 1;
    while (end < count && SameDraw(*overlayQuads[end], q)) ++end;
    int kind = kSolid;
    if (q.texture) {
      kind = kImage;
      const GLuint handle = EnsureTexture(*q.texture);
      glActiveTexture(GL_TEXTURE0 + kOverlayUnit);
      glBindTexture(GL_TEXTURE_2D, handle);
    }
    if (kind != currentKind) {
      glUseProgram(overlay[kind].Id());
      glUniform2f(overlayScreen[kind], static_cast<float>(width), static_cast<float>(height));
      currentKind = kind;
    }
    const bool blend = !IsOpaque(q);
    if (blend != blending) {
      if (blend)
        glEnable(GL_BLEND);
      else
        glDisable(GL_BLEND);
      blending = blend;
    }
    const glm::vec4 clip = q.clip;
    if (clip.z > clip.x && clip.w > clip.y) {
      glEnable(GL_SCISSOR_TEST);
      const int x0 = static_cast<int>(std::floor(clip.x)), y0 = static_cast<int>(std::floor(clip.y));
      glScissor(x0, y0, static_cast<int>(std::ceil(clip.z)) - x0, static_cast<int>(std::ceil(clip.w)) - y0);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(start * 6), static_cast<GLsizei>((end - start) * 6));
    ++drawCalls;
    start = end;
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

void GlBackend::Impl::CheckErrors() {
  const GLenum error = glGetError();
  if (error == GL_NO_ERROR || reportedError) return;
  // One report is enough to point at the problem; a message per frame would drown the log.
  reportedError = true;
  Log::Error("OpenGL reported error 0x{:04x} while drawing a frame", static_cast<unsigned>(error));
}

GlBackend::GlBackend(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

GlBackend::~GlBackend() { FinishWarmUp(); }

Result<std::unique_ptr<GlBackend>> GlBackend::Create(int width, int height) {
  auto impl = std::make_unique<Impl>();
  impl->width = std::max(width, 1);
  impl->height = std::max(height, 1);
  if (auto r = impl->Init(); !r) return Error{"OpenGL renderer: " + r.ErrorMessage()};
  return std::unique_ptr<GlBackend>(new GlBackend(std::move(impl)));
}

glm::ivec2 GlBackend::TargetSize() const { return {m_impl->width, m_impl->height}; }

void GlBackend::Resize(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (width == m_impl->width && height == m_impl->height) return;
  m_impl->width = width;
  m_impl->height = height;
  m_impl->drawnAtThisSize = false;
}

void GlBackend::Render(const RenderFrame& frame) {
  FinishWarmUp();
  Draw(frame);
}

void GlBackend::WarmUpInBackground(std::function<bool()> acquire, std::function<void()> release) {
  FinishWarmUp();
  Impl& gl = *m_impl;
  release();
  gl.acquire = acquire;
  gl.warmUp = std::thread([this, acquire = std::move(acquire), release = std::move(release)] {
    // Without the context here nothing may be drawn; the first frame then builds what it needs.
    if (!acquire()) return;
    WarmUp();
    release();
    // The driver's compilers leave megabytes of freed memory in this thread's malloc arena, which
    // no other thread would reuse; handing it back keeps the game's resident size down.
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    StartTrace::Mark("warm-up (apart)");
  });
}

void GlBackend::FinishWarmUp() {
  Impl& gl = *m_impl;
  if (!gl.warmUp.joinable()) return;
  gl.warmUp.join();
  StartTrace::Mark("warm-up joined");
  if (!gl.acquire()) Log::Error("OpenGL renderer: the context could not be made current again after warming up");
  gl.acquire = nullptr;
}

void GlBackend::Draw(const RenderFrame& frame) {
  Impl& gl = *m_impl;
  gl.drawCalls = 0;
  gl.programChanges = 0;
  for (const auto& mesh : frame.meshes) gl.Ensure(mesh);
  const size_t views = std::min(frame.viewCount, frame.views.size());
  // A first view over the whole target clears the frame itself: one clear instead of two.
  const bool firstCoversAll = views > 0 && frame.views[0].viewport == glm::ivec4(0, 0, gl.width, gl.height);
  if (!firstCoversAll) {
    // Parts of the screen no camera covers stay black, as on a phone.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (size_t i = 0; i < views; ++i) gl.DrawView(frame.views[i], i, frame.time, i == 0 && firstCoversAll);
  if (frame.overlay) gl.DrawOverlay(*frame.overlay);
  glBindVertexArray(0);
  gl.drawnAtThisSize = true;
  // A program built this frame (one the warm-up did not) brought the compiler back.
  gl.ReleaseCompiler();
  if (++gl.framesDrawn % 120 == 0) gl.Sweep();
  gl.CheckErrors();
}

Result<Image> GlBackend::ReadPixels() {
  FinishWarmUp();
  Impl& gl = *m_impl;
  if (!gl.drawnAtThisSize) return Error{"no frame has been drawn yet at this size, so there is nothing to read"};
  Image image(gl.width, gl.height);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, gl.width, gl.height, GL_RGBA, GL_UNSIGNED_BYTE, image.MutableBytes().data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL rows start at the bottom; files start at the top. Alpha is the window's, not a cut-out.
  image.FlipVertical();
  auto bytes = image.MutableBytes();
  for (size_t i = 3; i < bytes.size(); i += 4) bytes[i] = 255;
  return image;
}

namespace {

// A triangle over the whole of a 1x1 viewport, facing the camera of an identity view.
std::shared_ptr<Mesh> WarmUpTriangle(bool colors, bool skinned) {
  auto mesh = std::make_shared<Mesh>("warm-up");
  mesh->SetPositions({{-1.0f, -1.0f, 0.5f}, {-1.0f, 3.0f, 0.5f}, {3.0f, -1.0f, 0.5f}});
  mesh->SetNormals(std::vector<glm::vec3>(3, glm::vec3(0.0f, 0.0f, -1.0f)));
  mesh->SetUvs(std::vector<glm::vec2>(3, glm::vec2(0.0f)));
  if (colors) mesh->SetColors(std::vector<Color>(3, Color::White()));
  if (skinned) {
    SkinWeight weight;
    weight.weights = {1.0f, 0.0f, 0.0f, 0.0f};
    mesh->SetSkinWeights(std::vector<SkinWeight>(3, weight));
  }
  mesh->SetIndices({0, 1, 2});
  return mesh;
}

Texture WarmUpTexture(TextureFormat format) {
  Texture texture;
  texture.width = texture.height = 4;
  texture.format = format;
  texture.pixels.assign(format == TextureFormat::R8 ? 16 : 64, 255);
  return texture;
}

} // namespace

void GlBackend::WarmUp() {
  Impl& gl = *m_impl;
  // What a lit scene's first frames draw: still and moving shadow casters, opaque surfaces dull
  // and glossy, with and without vertex colours (a driver builds its vertex fetch per layout),
  // skinned, scenery that takes no shadows, transparent ones lit, glossy (glass) and unlit
  // (markers), and the overlay's kinds. Each state a driver has not seen costs it milliseconds;
  // states few scenes use are left to their first use.
  const std::shared_ptr<Mesh> meshes[] = {WarmUpTriangle(true, false), WarmUpTriangle(false, false),
                                          WarmUpTriangle(true, true)};
  Material plain("Lit"), glossy("Lit"), transparent("Lit/Transparent"), glass("Lit/Transparent"),
      unlit("Unlit/Transparent");
  glossy.SetFloat("_Glossiness", 0.6f);
  transparent.SetColor("_Color", Color(1.0f, 1.0f, 1.0f, 0.5f));
  glass.SetColor("_Color", Color(1.0f, 1.0f, 1.0f, 0.5f));
  glass.SetFloat("_Glossiness", 0.6f);
  SkinPose pose;
  pose.rows = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

  RenderFrame frame;
  frame.width = gl.width;
  frame.height = gl.height;
  frame.meshes.assign(std::begin(meshes), std::end(meshes));
  RenderView& view = frame.views.emplace_back();
  frame.viewCount = 1;
  view.viewport = {0, 0, 1, 1};
  view.clearFlags = CameraClearFlags::SolidColor;
  view.light.enabled = true;
  view.light.shadows = true;
  view.light.shadowStrength = 1.0f;
  const auto item = [&](int mesh, const Material& material) {
    DrawItem d;
    d.mesh = meshes[mesh].get();
    d.indexCount = 3;
    d.material = &material;
    d.skin = mesh == 2 ? &pose : nullptr;
    return d;
  };
  view.shadowCasters = {item(0, plain), item(2, plain)};
  view.movingShadowCasters = {item(0, plain), item(2, plain)};
  DrawItem prop = item(0, plain); // scenery that takes no shadows
  prop.receiveShadows = false;
  view.opaque = {item(0, plain), item(1, plain), item(0, glossy), item(1, glossy), item(2, plain), prop};
  view.transparent = {item(0, transparent), item(1, transparent), item(0, glass), item(0, unlit)};

  const Texture image = WarmUpTexture(TextureFormat::Rgba8), glyphs = WarmUpTexture(TextureFormat::R8);
  DrawList2D overlay;
  const auto quad = [&](const Texture* texture, float alpha) {
    Quad2D q;
    q.max = glm::vec2(1.0f);
    q.color = Color(1.0f, 1.0f, 1.0f, alpha);
    q.texture = texture;
    overlay.Add(q);
  };
  quad(nullptr, 1.0f);
  quad(nullptr, 0.5f);
  quad(&image, 1.0f);
  quad(&glyphs, 1.0f);
  frame.overlay = &overlay;

  // Programs the game's scenes only need later (highlights, smoke) are built now as well, so the
  // compiler, released after this, is not started again in the middle of play.
  gl.OutlineFor(false);
  gl.ParticleReady();

  const int uploads = gl.meshUploads;
  const uint64_t framesDrawn = gl.framesDrawn;
  Draw(frame);
  glFinish();

  // Forget it all: the first real frame draws its shadow maps afresh and counts from zero.
  frame.meshes.clear();
  for (const auto& mesh : meshes) {
    auto found = gl.meshes.find(mesh.get());
    if (found == gl.meshes.end()) continue;
    glDeleteVertexArrays(1, &found->second.vao);
    const GLuint buffers[] = {found->second.vbo, found->second.ibo, found->second.smoothVbo};
    glDeleteBuffers(3, buffers);
    gl.meshes.erase(found);
  }
  for (const Texture* texture : {&image, &glyphs}) {
    if (auto found = gl.textures.find(texture->gpuLease.get()); found != gl.textures.end()) {
      glDeleteTextures(1, &found->second.handle);
      gl.textures.erase(found);
    }
  }
  for (ShadowTarget& target : gl.shadowTargets) target.stillDrawn = target.frameDrawn = false;
  gl.meshUploads = uploads;
  gl.framesDrawn = framesDrawn;
  gl.drawCalls = 0;
  gl.drawnAtThisSize = false;
}

int GlBackend::DrawCalls() const { return m_impl->drawCalls; }
int GlBackend::UploadedMeshCount() const { return static_cast<int>(m_impl->meshes.size()); }
int GlBackend::MeshUploads() const { return m_impl->meshUploads; }
int GlBackend::ProgramBuilds() const { return m_impl->programBuilds; }
int GlBackend::ProgramChanges() const { return m_impl->programChanges; }

} // namespace tq
