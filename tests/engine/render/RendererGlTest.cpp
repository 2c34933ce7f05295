// Pixel checks of the OpenGL backend. Without a display the test runs itself again under a
// virtual one (xvfb-run), so it never silently skips.

#include "RenderTestScene.h"
#include "engine/app/WindowHost.h"
#include "engine/render/GlBackend.h"
#include "engine/render/Light.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/OutlineEffect.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ShadowCasterCache.h"
#include "engine/render/SkinnedMeshRenderer.h"

#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tq::test {
namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

// Runs this test program, filtered to the running test, under xvfb-run; returns its exit status.
int RunUnderVirtualDisplay() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  // Arguments are passed as a list, never through a shell.
  // Parallel test runs start their search for a free display at different numbers.
  const std::string firstDisplay = std::to_string(100 + getpid() % 5000);
  std::vector<std::string> args = {"xvfb-run", "-a", "-n", firstDisplay, "-s", "-screen 0 640x480x24", self, filter};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Mesa's software GL driver keeps allocations to the end of the process; a sanitizer build would
  // report them as our leaks.
  setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xvfb-run", nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class RendererGl : public RenderFixture {
protected:
  // True when the test body should run here; otherwise it ran (and was judged) under xvfb-run.
  bool HaveDisplay() {
    const char* display = std::getenv("DISPLAY");
    if (display && *display) return true;
    const int status = RunUnderVirtualDisplay();
    EXPECT_EQ(status, 0) << "the test failed under xvfb-run (or xvfb-run is missing: install xvfb)";
    return false;
  }

  // The game's own hidden window with its GL 3.3 core context, which the backend draws into.
  void OpenWindow() {
    auto host = WindowHost::Create(kWidth, kHeight, "torqway test", {}, /*hidden=*/true);
    ASSERT_TRUE(host) << host.ErrorMessage();
    m_host = std::move(host.Value());
    m_backend = &m_host->Backend();
    Screen::Set(kWidth, kHeight, 96.0f);
    m_gl = std::make_unique<RenderSystem>(*m_backend);
    world.RemoveSystem(render);
    world.AddSystem(*m_gl, SystemRank::Render);
  }
  void TearDown() override {
    if (m_gl) world.RemoveSystem(*m_gl);
    world.DestroyAll();
    m_gl.reset();
    m_host.reset();
  }

  // A camera 5 m in front of the origin against black, and a light from behind it.
  Camera& StandardStage() {
    Camera& camera = AddCamera({0, 0, -5}, {0, 0, 0});
    camera.clearFlags = CameraClearFlags::SolidColor;
    camera.backgroundColor = Color::Black();
    GameObject& sun = ActiveScene().CreateObject("Sun");
    sun.GetTransform().LookAt({0.2f, -0.3f, 1.0f});
    sun.AddComponent<Light>().shadows = LightShadows::None;
    return camera;
  }

  // A camera 6 m above the origin looking down on a white 20 m floor (which casts no shadow),
  // lit straight from above with full-strength shadows.
  Camera& FloorUnderTheSun() {
    Camera& camera = AddCamera({0, 6, -0.01f}, {0, 0, 0});
    camera.clearFlags = CameraClearFlags::SolidColor;
    GameObject& sun = ActiveScene().CreateObject("Sun");
    sun.GetTransform().LookAt({0, -1, 0});
    sun.AddComponent<Light>().shadowStrength = 1.0f;
    GameObject& floor = ActiveScene().CreateObject("Floor");
    ShapeRecipe plane;
    plane.shape = ShapeKind::Plane;
    plane.size = {20, 1, 20};
    floor.AddComponent<MeshFilter>().shapes = {plane};
    auto& renderer = floor.AddComponent<MeshRenderer>();
    renderer.SetSharedMaterial(0, Paint(Color::White()));
    renderer.castShadows = false;
    return camera;
  }
  // Brightness of the floor at (x, 0, 0) as `camera` shows it in `image`.
  static int FloorAt(const Image& image, const Camera& camera, float x) {
    const glm::vec3 p = camera.WorldToScreenPoint({x, 0, 0});
    return Brightness(At(image, static_cast<int>(p.x), static_cast<int>(p.y)));
  }

  Image Frame() {
    Step();
    auto pixels = m_gl->ReadPixels();
    EXPECT_TRUE(pixels) << pixels.ErrorMessage();
    return pixels ? pixels.Value() : Image(kWidth, kHeight);
  }
  // Pixel at (x, y) with the origin at the bottom-left, as screen points are.
  static Rgba8 At(const Image& image, int x, int y) { return image.GetPixel(x, image.Height() - 1 - y); }
  static int Brightness(Rgba8 p) { return p.r + p.g + p.b; }

  // A 2 m arm standing on the origin (a round rod along Y, a ring of vertices every 10 cm),
  // skinned to a shoulder bone at its foot and an elbow bone at its middle, blended over 0.4 m
  // round the elbow.
  SkinnedMeshRenderer& AddArm(std::shared_ptr<Material> material) {
    GameObject& arm = ActiveScene().CreateObject("Arm");
    shoulder = &Scene::CreateChild(arm, "Shoulder").GetTransform();
    elbow = &Scene::CreateChild(shoulder->GetGameObject(), "Elbow").GetTransform();
    elbow->SetLocalPosition({0, 1, 0});
    std::vector<glm::vec2> profile = {{0.0f, 0.0f}};
    for (int i = 0; i <= 20; ++i) profile.push_back({0.15f, 0.1f * static_cast<float>(i)});
    profile.push_back({0.0f, 2.0f});
    Mesh mesh = MeshBuilder::Lathe(profile, 12);
    std::vector<SkinWeight> weights;
    for (const glm::vec3& p : mesh.Positions()) {
      const float lower = std::clamp((p.y - 0.8f) / 0.4f, 0.0f, 1.0f);
      SkinWeight w;
      w.bones = {0, 1, 0, 0};
      w.weights = {1.0f - lower, lower, 0, 0};
      weights.push_back(w);
    }
    GameObject& body = Scene::CreateChild(arm, "Body");
    auto& skinned = body.AddComponent<SkinnedMeshRenderer>();
    skinned.SetSharedMesh(std::make_shared<Mesh>(std::move(mesh)));
    skinned.SetSkin({shoulder, elbow}, std::move(weights));
    skinned.SetSharedMaterial(0, std::move(material));
    return skinned;
  }
  // Raises the arm sideways and bends the elbow.
  void PoseArm() {
    shoulder->SetLocalRotation(QuatFromEuler({0, 0, 25}));
    elbow->SetLocalRotation(QuatFromEuler({0, 0, 80}));
  }
  // Pixels covered (not black) in one image and not in the other.
  static int CoverageDifference(const Image& a, const Image& b) {
    int differ = 0;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        differ += (Brightness(a.GetPixel(x, y)) > 0) != (Brightness(b.GetPixel(x, y)) > 0);
    return differ;
  }
  static int Covered(const Image& a) {
    int covered = 0;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x) covered += Brightness(a.GetPixel(x, y)) > 0;
    return covered;
  }

  Transform* shoulder = nullptr;
  Transform* elbow = nullptr;
  std::unique_ptr<WindowHost> m_host;
  GlBackend* m_backend = nullptr;
  std::unique_ptr<RenderSystem> m_gl;
};

TEST_F(RendererGl, ALitRedBoxIsRedInTheMiddle) {
  if (!HaveDisplay()) return;
  OpenWindow();
  StandardStage();
  AddBox("Box", {0, 0, 0}, Paint(Color(0.8f, 0.1f, 0.1f)));
  const Image image = Frame();
  const Rgba8 centre = At(image, kWidth / 2, kHeight / 2);
  EXPECT_GT(centre.r, 90) << "lit red";
  EXPECT_GT(centre.r, 2 * centre.g);
  EXPECT_GT(centre.r, 2 * centre.b);
  EXPECT_EQ(Brightness(At(image, 2, 2)), 0) << "the background stays black";
}

// Vertices go to the driver one record each, and copies of a mesh are drawn as instances of one
// draw: each part keeps its own colour, and every copy stands where its object is.
TEST_F(RendererGl, PartsKeepTheirVertexColoursAndCopiesOfAMeshEachShowWhereTheyStand) {
  if (!HaveDisplay()) return;
  OpenWindow();
  Camera& camera = StandardStage();
  ShapeRecipe left, right;
  left.size = right.size = {0.5f, 1.0f, 0.5f};
  left.position = {-0.3f, 0, 0};
  right.position = {0.3f, 0, 0};
  left.color = Color(0.9f, 0.1f, 0.1f);
  right.color = Color(0.1f, 0.1f, 0.9f);
  const float xs[] = {-1.5f, 1.5f};
  for (float x : xs) {
    GameObject& go = ActiveScene().CreateObject("Pair");
    go.GetTransform().SetPosition({x, 0, 0});
    go.AddComponent<MeshFilter>().shapes = {left, right};
    go.AddComponent<MeshRenderer>().SetSharedMaterial(0, Paint(Color::White()));
  }
  const Image image = Frame();
  for (float x : xs) {
    SCOPED_TRACE(x);
    const glm::vec3 red = camera.WorldToScreenPoint({x - 0.3f, 0, -0.25f});
    const glm::vec3 blue = camera.WorldToScreenPoint({x + 0.3f, 0, -0.25f});
    const Rgba8 r = At(image, static_cast<int>(red.x), static_cast<int>(red.y));
    const Rgba8 b = At(image, static_cast<int>(blue.x), static_cast<int>(blue.y));
    EXPECT_GT(r.r, 2 * r.b) << "the left part is red";
    EXPECT_GT(b.b, 2 * b.r) << "the right part is blue";
  }
  const glm::vec3 between = camera.WorldToScreenPoint({0, 0, 0});
  EXPECT_EQ(Brightness(At(image, static_cast<int>(between.x), static_cast<int>(between.y))), 0)
      << "nothing stands between the two copies";
}

// The first camera usually covers the screen and clears it with the frame; one that covers part
// of it leaves the rest black, and a second camera clears only its own rectangle.
// Opaque draws are grouped by program before they go nearest first: boxes that alternate between
// a dull and a glossy material in depth are drawn with one change of program, not one per box.
TEST_F(RendererGl, OpaqueDrawsChangeProgramOncePerKindNotPerObjectInDepth) {
  if (!HaveDisplay()) return;
  OpenWindow();
  StandardStage();
  auto glossy = Paint(Color(0.2f, 0.2f, 0.8f));
  glossy->SetFloat("_Glossiness", 0.8f);
  const auto dull = Paint(Color(0.8f, 0.2f, 0.2f));
  for (int i = 0; i < 6; ++i) {
    // Boxes of different sizes are different meshes, so no two of them share a draw.
    GameObject& go = ActiveScene().CreateObject("Box" + std::to_string(i));
    go.GetTransform().SetPosition({i * 0.4f - 1.0f, 0, i * 1.5f});
    ShapeRecipe box;
    box.size = glm::vec3(1.0f + 0.1f * static_cast<float>(i));
    go.AddComponent<MeshFilter>().shapes = {box};
    go.AddComponent<MeshRenderer>().SetSharedMaterial(0, i % 2 ? glossy : dull);
  }
  const Image image = Frame();
  EXPECT_EQ(m_backend->ProgramChanges(), 2) << "the dull program once, then the glossy one";
  EXPECT_GT(At(image, kWidth / 2, kHeight / 2).r, 90)
      << "a dull box in front of a glossy one drawn after it still shows";
}

TEST_F(RendererGl, CamerasClearTheirOwnRectanglesAndTheRestStaysBlack) {
  if (!HaveDisplay()) return;
  OpenWindow();
  struct Case {
    const char* name;
    glm::vec4 firstRect;
    Rgba8 left, right;
  };
  const Case cases[] = {
      {"whole screen", {0, 0, 1, 1}, {255, 0, 0, 255}, {255, 0, 0, 255}},
      {"left half", {0, 0, 0.5f, 1}, {255, 0, 0, 255}, {0, 0, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world.DestroyAll();
    Camera& camera = AddCamera({0, 0, -5}, {0, 0, 0});
    camera.clearFlags = CameraClearFlags::SolidColor;
    camera.backgroundColor = Color(1, 0, 0);
    camera.rect = c.firstRect;
    const Image image = Frame();
    EXPECT_EQ(At(image, 10, kHeight / 2), c.left);
    EXPECT_EQ(At(image, kWidth - 10, kHeight / 2), c.right);
  }
  // A second camera over the top-right quarter, drawn after the first, clears only its corner.
  Camera& corner = AddCamera({0, 0, -5}, {0, 0, 0}, "Corner");
  corner.depth = 1;
  corner.clearFlags = CameraClearFlags::SolidColor;
  corner.backgroundColor = Color(0, 0, 1);
  corner.rect = {0.5f, 0.5f, 0.5f, 0.5f};
  const Image image = Frame();
  EXPECT_EQ(At(image, 10, 10), (Rgba8{255, 0, 0, 255})) << "the first camera's half";
  EXPECT_EQ(At(image, kWidth - 10, kHeight - 10), (Rgba8{0, 0, 255, 255})) << "the corner camera";
  EXPECT_EQ(At(image, kWidth - 10, 10), (Rgba8{0, 0, 0, 255})) << "no camera";
}

TEST_F(RendererGl, AHighlightedBoxIsBrighterThanTheSameBoxPlain) {
  if (!HaveDisplay()) return;
  OpenWindow();
  StandardStage();
  MeshRenderer& box = AddBox("Box", {0, 0, 0}, Paint(Color(0.5f, 0.1f, 0.1f)));
  const int plain = Brightness(At(Frame(), kWidth / 2, kHeight / 2));
  box.GetMaterial()->SetFloat("_Highlighted", 1.0f);
  const int glowing = Brightness(At(Frame(), kWidth / 2, kHeight / 2));
  EXPECT_GT(glowing, plain + 40) << "plain " << plain << ", highlighted " << glowing;
  box.GetMaterial()->SetFloat("_Highlighted", 0.0f);
  EXPECT_NEAR(Brightness(At(Frame(), kWidth / 2, kHeight / 2)), plain, 3);
}

TEST_F(RendererGl, OverlayQuadsShowTheirColourInTheirRectangle) {
  if (!HaveDisplay()) return;
  OpenWindow();
  StandardStage();
  DrawList2D overlay;
  Quad2D quad;
  quad.min = {10, 20};
  quad.max = {50, 40};
  quad.color = Color(0, 1, 0);
  overlay.Add(quad);
  // A clipped quad: only its part inside the clip rectangle shows.
  Quad2D clipped;
  clipped.min = {80, 10};
  clipped.max = {150, 50};
  clipped.color = Color(0, 0, 1);
  clipped.clip = {100, 0, 120, 100};
  overlay.Add(clipped);
  m_gl->SetOverlay(&overlay);
  const Image image = Frame();
  EXPECT_EQ(At(image, 30, 30), (Rgba8{0, 255, 0, 255}));
  EXPECT_EQ(At(image, 11, 21), (Rgba8{0, 255, 0, 255}));
  EXPECT_EQ(Brightness(At(image, 55, 30)), 0);
  EXPECT_EQ(Brightness(At(image, 30, 45)), 0);
  EXPECT_EQ(At(image, 110, 30), (Rgba8{0, 0, 255, 255}));
  EXPECT_EQ(Brightness(At(image, 90, 30)), 0) << "outside the clip rectangle";
  m_gl->SetOverlay(nullptr);
}

TEST_F(RendererGl, CoverageTexturesTintByTheQuadColourAndBlend) {
  if (!HaveDisplay()) return;
  OpenWindow();
  StandardStage();
  Texture glyph;
  glyph.width = 2;
  glyph.height = 1;
  glyph.format = TextureFormat::R8;
  glyph.pixels = {0, 255};
  glyph.linearFilter = false;
  DrawList2D overlay;
  Quad2D quad;
  quad.min = {0, 0};
  quad.max = {100, 40};
  quad.color = Color(1, 1, 0);
  quad.texture = &glyph;
  overlay.Add(quad);
  Quad2D veil;
  veil.min = {0, 60};
  veil.max = {100, 100};
  veil.color = Color(1, 1, 1, 0.5f);
  overlay.Add(veil);
  m_gl->SetOverlay(&overlay);
  const Image image = Frame();
  EXPECT_EQ(Brightness(At(image, 20, 20)), 0) << "no coverage, nothing drawn";
  EXPECT_EQ(At(image, 80, 20), (Rgba8{255, 255, 0, 255})) << "full coverage in the quad's colour";
  const Rgba8 half = At(image, 50, 80);
  EXPECT_NEAR(half.r, 128, 2) << "half-transparent white over black";
  glyph.pixels = {255, 255};
  ++glyph.revision;
  EXPECT_EQ(At(Frame(), 20, 20), (Rgba8{255, 255, 0, 255})) << "a new revision is uploaded again";
  m_gl->SetOverlay(nullptr);
}

// Each kind of quad has its own program: images multiply by the quad colour and blend by their
// alpha, opaque quads overwrite, and a fully transparent quad (a fader at rest) is not drawn.
TEST_F(RendererGl, ImageQuadsBlendOpaqueQuadsCoverAndInvisibleQuadsCostNoDraw) {
  if (!HaveDisplay()) return;
  OpenWindow();
  StandardStage();
  Texture image;
  image.width = 2;
  image.height = 1;
  image.pixels = {255, 0, 0, 255, 0, 0, 255, 128};
  image.linearFilter = false;
  DrawList2D overlay;
  Quad2D picture;
  picture.min = {0, 0};
  picture.max = {100, 40};
  picture.texture = &image;
  overlay.Add(picture);
  Quad2D veil;
  veil.min = {0, 60};
  veil.max = {100, 100};
  veil.color = Color(1, 1, 1, 0.5f);
  overlay.Add(veil);
  Quad2D cover;
  cover.min = {60, 70};
  cover.max = {90, 90};
  cover.color = Color(0, 1, 0);
  overlay.Add(cover);
  m_gl->SetOverlay(&overlay);
  const Image shown = Frame();
  const int draws = m_backend->DrawCalls();
  EXPECT_EQ(At(shown, 20, 20), (Rgba8{255, 0, 0, 255})) << "opaque texel";
  EXPECT_NEAR(At(shown, 80, 20).b, 128, 2) << "half-transparent texel over black";
  EXPECT_NEAR(At(shown, 20, 80).r, 128, 2) << "half-transparent white over black";
  EXPECT_EQ(At(shown, 75, 80), (Rgba8{0, 255, 0, 255})) << "an opaque quad covers the veil under it";

  Quad2D fader;
  fader.min = {0, 0};
  fader.max = {static_cast<float>(kWidth), static_cast<float>(kHeight)};
  fader.color = Color(0, 0, 0, 0);
  overlay.Add(fader);
  const Image faded = Frame();
  EXPECT_EQ(m_backend->DrawCalls(), draws) << "a fully transparent quad adds no draw";
  EXPECT_EQ(At(faded, 20, 20), At(shown, 20, 20));
  EXPECT_EQ(At(faded, 75, 80), At(shown, 75, 80));
  m_gl->SetOverlay(nullptr);
}

TEST_F(RendererGl, ABoxCastsAShadowOnTheFloor) {
  if (!HaveDisplay()) return;
  OpenWindow();
  const Camera& camera = FloorUnderTheSun();
  // A small box hovering over the floor right of the centre, seen from above.
  AddBox("Box", {1.5f, 2.0f, 0}, Paint(Color::White())).GetTransform().SetLocalScale(glm::vec3(0.6f));
  const Image image = Frame();
  const int shaded = FloorAt(image, camera, 1.5f);
  const int lit = FloorAt(image, camera, -1.5f);
  EXPECT_LT(shaded + 100, lit) << "floor under the box " << shaded << ", open floor " << lit;
}

// The shadow map of things standing still is kept from frame to frame: a box that moves, stops
// and goes away must take its shadow along every time.
TEST_F(RendererGl, AShadowFollowsItsBoxAsItMovesStopsAndGoesAway) {
  if (!HaveDisplay()) return;
  OpenWindow();
  const Camera& camera = FloorUnderTheSun();
  Transform& box = AddBox("Box", {1.5f, 2.0f, 0}, Paint(Color::White())).GetTransform();
  box.SetLocalScale(glm::vec3(0.6f));
  const auto floorAt = [&](const Image& image, float x) { return FloorAt(image, camera, x); };
  const int lit = floorAt(Frame(), -3.0f);
  ASSERT_LT(floorAt(Frame(), 1.5f) + 100, lit) << "the box starts casting at x = 1.5";

  box.SetPosition({-1.5f, 2.0f, 0});
  Image image = Frame();
  EXPECT_LT(floorAt(image, -1.5f) + 100, lit) << "moving: the shadow came along";
  EXPECT_NEAR(floorAt(image, 1.5f), lit, 10) << "moving: nothing stayed behind";
  box.SetPosition({-3.0f, 2.0f, 0});
  image = Frame();
  EXPECT_LT(floorAt(image, -3.0f) + 100, lit) << "moving on";
  EXPECT_NEAR(floorAt(image, -1.5f), lit, 10) << "moving on: the last frame's shadow is gone";

  Step(ShadowCasterCache::kLateJoinFrames + 2);
  image = Frame();
  EXPECT_LT(floorAt(image, -3.0f) + 100, lit) << "settled: the kept map has it at its new place";
  EXPECT_NEAR(floorAt(image, -1.5f), lit, 10);
  EXPECT_NEAR(floorAt(image, 1.5f), lit, 10);

  box.GetGameObject().SetActive(false);
  EXPECT_NEAR(floorAt(Frame(), -3.0f), lit, 10) << "gone: no shadow is left";
}

TEST_F(RendererGl, OutlinesShowAroundTheObjectWhileEnabled) {
  if (!HaveDisplay()) return;
  OpenWindow();
  Camera& camera = StandardStage();
  MeshRenderer& box = AddBox("Box", {0, 0, 0}, Paint(Color(0.5f, 0.5f, 0.5f)));
  auto& outline = box.GetGameObject().AddComponent<OutlineEffect>();
  outline.outlineColor = Color(0, 0, 1);
  outline.outlineWidth = 4.0f;
  const glm::vec3 edge = camera.WorldToScreenPoint({0.5f, 0, -0.5f});
  const int x = static_cast<int>(edge.x) + 2, y = kHeight / 2;
  const Rgba8 ring = At(Frame(), x, y);
  EXPECT_GT(ring.b, 200) << "just outside the silhouette";
  EXPECT_LT(ring.r, 30);
  outline.SetEnabled(false);
  EXPECT_EQ(Brightness(At(Frame(), x, y)), 0);
}

TEST_F(RendererGl, SmokePuffsShowAsSoftBillboards) {
  if (!HaveDisplay()) return;
  OpenWindow();
  StandardStage();
  GameObject& go = ActiveScene().CreateObject("Smoke");
  auto& smoke = go.AddComponent<ParticleSystem>();
  smoke.startSpeed = 0.0f;
  smoke.gravityModifier = 0.0f;
  smoke.shapeRadius = 0.0f;
  smoke.startSize = 1.5f;
  smoke.endSize = 1.5f;
  smoke.startColor = Color(1, 1, 1, 1);
  smoke.startLifetime = 10.0f;
  smoke.Stop();
  smoke.Emit(1);
  Step(80); // past the puff's fade-in
  const Image image = Frame();
  const int middle = Brightness(At(image, kWidth / 2, kHeight / 2));
  const int rim = Brightness(At(image, kWidth / 2 + 14, kHeight / 2));
  EXPECT_GT(middle, 150) << "the puff shows in the middle";
  EXPECT_GT(middle, rim) << "and fades towards its edge";
  EXPECT_EQ(Brightness(At(image, 3, 3)), 0);
}

// The warm-up also builds what scenes only need later (outlines, smoke), then lets the driver free
// its shader compiler: those draw without a build, and a program first needed after that (the
// sky here) starts the compiler again and draws.
TEST_F(RendererGl, AfterTheWarmUpOutlinesAndSmokeNeedNoBuildAndALaterProgramStillDraws) {
  if (!HaveDisplay()) return;
  OpenWindow();
  Camera& camera = StandardStage();
  MeshRenderer& box = AddBox("Box", {0, 0, 0}, Paint(Color(0.5f, 0.5f, 0.5f)));
  Frame();
  const int builds = m_backend->ProgramBuilds();

  auto& outline = box.GetGameObject().AddComponent<OutlineEffect>();
  outline.outlineColor = Color(0, 0, 1);
  outline.outlineWidth = 4.0f;
  auto& smoke = ActiveScene().CreateObject("Smoke").AddComponent<ParticleSystem>();
  smoke.startSpeed = 0.0f;
  smoke.gravityModifier = 0.0f;
  smoke.startLifetime = 10.0f;
  smoke.Stop();
  smoke.Emit(1);
  const glm::vec3 edge = camera.WorldToScreenPoint({0.5f, 0, -0.5f});
  EXPECT_GT(At(Frame(), static_cast<int>(edge.x) + 2, kHeight / 2).b, 200) << "the outline shows";
  EXPECT_EQ(m_backend->ProgramBuilds(), builds) << "nothing was compiled for it";

  camera.clearFlags = CameraClearFlags::Skybox;
  const Image sky = Frame();
  EXPECT_EQ(m_backend->ProgramBuilds(), builds + 1);
  EXPECT_GT(Brightness(At(sky, 2, 2)), 0) << "the sky is drawn behind the box";
  EXPECT_GT(Brightness(At(Frame(), 2, 2)), 0) << "and again once the compiler is freed again";
}

TEST_F(RendererGl, MeshesUploadOnceAndAgainOnlyWhenTheyChange) {
  if (!HaveDisplay()) return;
  OpenWindow();
  StandardStage();
  MeshRenderer& a = AddBox("A", {-1, 0, 0}, Paint(Color(0.5f, 0.5f, 0.5f)));
  AddBox("B", {1, 0, 0}, Paint(Color(0.5f, 0.5f, 0.5f)));
  Frame();
  Frame();
  EXPECT_EQ(m_backend->UploadedMeshCount(), 1) << "equal part lists share one mesh";
  EXPECT_EQ(m_backend->MeshUploads(), 1);
  Mesh& own = a.GetGameObject().GetComponent<MeshFilter>()->GetMesh();
  Frame();
  EXPECT_EQ(m_backend->MeshUploads(), 2) << "the own copy is a new mesh";
  std::vector<glm::vec3> moved = own.Positions();
  for (glm::vec3& p : moved) p *= 0.5f;
  own.SetPositions(std::move(moved));
  Frame();
  Frame();
  EXPECT_EQ(m_backend->MeshUploads(), 3) << "a changed revision uploads once more";
}

// The warm-up draws into the shadow maps, the back buffer and the mesh table; the frame after it
// must be drawn as if it had never run (its kept shadow map of still casters drawn again, its
// meshes and counts gone), here with a warm-up in the middle of a running scene.
TEST_F(RendererGl, AWarmUpLeavesNoTraceInTheFramesAfterIt) {
  if (!HaveDisplay()) return;
  OpenWindow();
  const Camera& camera = FloorUnderTheSun();
  AddBox("Box", {1.5f, 2.0f, 0}, Paint(Color::White())).GetTransform().SetLocalScale(glm::vec3(0.6f));
  const Image before = Frame();
  const int uploads = m_backend->MeshUploads(), meshes = m_backend->UploadedMeshCount();

  m_backend->WarmUp();
  EXPECT_EQ(m_backend->MeshUploads(), uploads);
  EXPECT_EQ(m_backend->UploadedMeshCount(), meshes);
  EXPECT_FALSE(m_backend->ReadPixels()) << "what the warm-up drew is not a frame to read back";

  const Image after = Frame();
  EXPECT_LT(FloorAt(after, camera, 1.5f) + 100, FloorAt(after, camera, -1.5f)) << "the box's shadow is back";
  int differ = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) differ += Brightness(before.GetPixel(x, y)) != Brightness(after.GetPixel(x, y));
  EXPECT_EQ(differ, 0);
}

// The vertex shader skins the arm where the CPU reference (BakeMesh) puts it: the posed arm drawn
// by the GPU covers the same pixels as the CPU-skinned copy drawn as a plain mesh, and not those
// of the arm at rest.
TEST_F(RendererGl, ASkinnedArmPosedInTheShaderCoversThePixelsOfTheCpuReference) {
  if (!HaveDisplay()) return;
  OpenWindow();
  Camera& camera = StandardStage();
  camera.GetTransform().SetPosition({0, 1, -3.5f});
  camera.GetTransform().LookAt({0, 1, 0});
  SkinnedMeshRenderer& arm = AddArm(Paint(Color(0.9f, 0.6f, 0.4f), "Unlit"));
  const Image rest = Frame();
  PoseArm();
  const Image gpu = Frame();
  ASSERT_TRUE(arm.SkinsOnGpu());
  EXPECT_EQ(m_backend->MeshUploads(), 1) << "posing uploads no vertices";

  GameObject& reference = ActiveScene().CreateObject("Reference");
  reference.GetTransform().SetParent(&arm.GetTransform(), false);
  reference.AddComponent<MeshFilter>().SetSharedMesh(std::make_shared<Mesh>(*arm.BakeMesh()));
  reference.AddComponent<MeshRenderer>().SetSharedMaterial(0, Paint(Color(0.9f, 0.6f, 0.4f), "Unlit"));
  arm.SetEnabled(false);
  const Image cpu = Frame();

  const int covered = Covered(cpu);
  ASSERT_GT(covered, 300) << "the arm shows";
  EXPECT_LE(CoverageDifference(gpu, cpu), covered / 100) << "GPU and CPU skinning agree but for edge pixels";
  EXPECT_GT(CoverageDifference(rest, cpu), covered / 4) << "the pose moved the arm";
}

// The shadow pass skins too: the folded arm's shadow leaves where its forearm was at rest.
TEST_F(RendererGl, ASkinnedArmCastsTheShadowOfItsPose) {
  if (!HaveDisplay()) return;
  OpenWindow();
  const Camera& camera = FloorUnderTheSun();
  // Light slanting towards +X: a point 1 m up shades the floor 1 m further along X, clear of where
  // the camera above sees the arm itself.
  ActiveScene().Find("Sun")->GetTransform().LookAt({1, -1, 0});
  SkinnedMeshRenderer& arm = AddArm(Paint(Color::White()));
  // Lying along +Z a metre above the floor: at rest the forearm spans z 1..2 and shades x = 1.
  Transform& root = *arm.GetTransform().Parent();
  root.SetPosition({0, 1.0f, 0});
  root.SetRotation(QuatFromEuler({90, 0, 0}));
  const auto floorAt = [&](const Image& image, glm::vec3 p) {
    const glm::vec3 screen = camera.WorldToScreenPoint(p);
    return Brightness(At(image, static_cast<int>(screen.x), static_cast<int>(screen.y)));
  };
  const glm::vec3 forearmShadow{1.0f, 0, 1.6f}, upperArmShadow{1.0f, 0, 0.5f}, open{-1.5f, 0, 1.0f};
  Image image = Frame();
  const int lit = floorAt(image, open);
  ASSERT_LT(floorAt(image, forearmShadow) + 100, lit) << "at rest the forearm shades the floor";
  ASSERT_LT(floorAt(image, upperArmShadow) + 100, lit);
  // Folded back at the elbow, the forearm lies beside the upper arm.
  elbow->SetLocalRotation(QuatFromEuler({0, 0, 170}));
  image = Frame();
  EXPECT_NEAR(floorAt(image, forearmShadow), lit, 10) << "the forearm's old shadow is gone";
  EXPECT_LT(floorAt(image, upperArmShadow) + 100, lit) << "the upper arm still shades";
}

TEST_F(RendererGl, ReadBackFramesSaveAsPngTopRowFirst) {
  if (!HaveDisplay()) return;
  OpenWindow();
  StandardStage();
  DrawList2D overlay;
  Quad2D top;
  top.min = {0, kHeight - 10};
  top.max = {kWidth, kHeight};
  top.color = Color(1, 0, 0);
  overlay.Add(top);
  m_gl->SetOverlay(&overlay);
  Frame();
  TempFolder folder;
  const auto file = folder.Path() / "shot.png";
  auto pixels = m_gl->ReadPixels();
  ASSERT_TRUE(pixels) << pixels.ErrorMessage();
  ASSERT_TRUE(pixels.Value().SavePng(file));
  auto image = Image::LoadPng(file);
  ASSERT_TRUE(image) << image.ErrorMessage();
  EXPECT_EQ(image.Value().Width(), kWidth);
  EXPECT_EQ(image.Value().Height(), kHeight);
  EXPECT_EQ(image.Value().GetPixel(5, 2), (Rgba8{255, 0, 0, 255})) << "the top band is in the file's first rows";
  EXPECT_EQ(Brightness(image.Value().GetPixel(5, kHeight - 3)), 0);
  m_gl->SetOverlay(nullptr);
}

} // namespace
} // namespace tq::test
