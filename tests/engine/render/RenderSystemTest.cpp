/*
 * Steps whole worlds frame by frame and inspects the view that the render system hands to its
 * backend, so sorting, culling and shadow fitting are checked on data and not on pixels. Tests
 * build a scene, call Step and read View(), and must step again after a change before they read
 * the result. Later tests run the null backend and load scene files, both valid and broken,
 * through SceneLoader.
 */
#include "RenderTestScene.h"
#include "engine/io/Resources.h"
#include "engine/io/SceneLoader.h"
#include "engine/render/Light.h"
#include "engine/render/NullBackend.h"
#include "engine/render/OutlineEffect.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SceneLighting.h"

#include <nlohmann/json.hpp>

namespace tq::test {
namespace {

class RenderSystemFrames : public RenderFixture {
protected:
  // A camera 8 m before the origin, a sun turned by `sunAngles` and a box standing on the origin,
  // after one frame.
  Camera& CameraSunAndCaster(glm::vec3 sunAngles) {
    Camera& camera = AddCamera({0, 2, -8}, {0, 0, 0});
    GameObject& sun = ActiveScene().CreateObject("Sun");
    sun.GetTransform().SetEulerAngles(sunAngles);
    sun.AddComponent<Light>();
    AddBox("Caster", {0, 0.5f, 0}, nullptr);
    Step();
    return camera;
  }
};

// Red and blue are added in turn, and the near glass before the far one, so creation order alone
// would fail. Which colour comes first is left open. Seen from z = -10, the far glass at z = 3 is
// 13 m deep and the near one at z = -3 is 7 m.
TEST_F(RenderSystemFrames, OpaqueItemsAreGroupedByMaterialAndTransparentOnesBackToFront) {
  AddCamera({0, 0, -10}, {0, 0, 0});
  auto red = Paint(Color(1, 0, 0)), blue = Paint(Color(0, 0, 1));
  auto glass = Paint(Color(1, 1, 1, 0.3f), "Lit/Transparent");
  AddBox("R1", {-2, 0, 0}, red);
  AddBox("B1", {-1, 0, 0}, blue);
  AddBox("R2", {0, 0, 0}, red);
  AddBox("B2", {1, 0, 0}, blue);
  AddBox("GlassNear", {0, 0, -3}, glass);
  AddBox("GlassFar", {0, 0, 3}, glass);
  Step();
  const auto& opaque = View().opaque;
  ASSERT_EQ(opaque.size(), 4u);
  EXPECT_EQ(opaque[0].material, opaque[1].material);
  EXPECT_EQ(opaque[2].material, opaque[3].material);
  EXPECT_NE(opaque[1].material, opaque[2].material);
  const auto& transparent = View().transparent;
  ASSERT_EQ(transparent.size(), 2u);
  EXPECT_GT(transparent[0].viewDepth, transparent[1].viewDepth);
  // Column 3 of a glm matrix holds the translation, so this is the world z of the far glass.
  EXPECT_EQ(transparent[0].model[3].z, 3.0f);
}

// Opaque draws go nearest first by the far side of their bounds: a floor reaching past a box
// standing on it sorts after the box, though the floor's centre is nearer.
TEST_F(RenderSystemFrames, OpaqueItemsSortByTheFarSideOfTheirBounds) {
  AddCamera({0, 2, -10}, {0, 0, 0});
  MeshRenderer& floor = AddBox("Floor", {0, -0.5f, -2}, nullptr);
  floor.GetTransform().SetLocalScale({20, 0.1f, 20});
  AddBox("Box", {0, 0.5f, 2}, nullptr);
  Step();
  const auto& opaque = View().opaque;
  ASSERT_EQ(opaque.size(), 2u);
  // The two items are told apart by the sign of their world z, the floor at -2 and the box at 2,
  // so the depth checks don't depend on their places in the list.
  const DrawItem& floorItem = opaque[0].model[3].z < 0 ? opaque[0] : opaque[1];
  const DrawItem& boxItem = opaque[0].model[3].z < 0 ? opaque[1] : opaque[0];
  EXPECT_LT(floorItem.viewDepth, boxItem.viewDepth) << "the floor's centre is nearer";
  EXPECT_GT(floorItem.farDepth, boxItem.farDepth) << "but it reaches past the box";
  EXPECT_GT(boxItem.farDepth, boxItem.viewDepth);
}

// Covers both ways to hide a box, switching off its renderer and deactivating its object. The x of
// the one left shows that it is the right one.
TEST_F(RenderSystemFrames, DisabledRenderersAndInactiveObjectsAreNotDrawn) {
  AddCamera({0, 0, -10}, {0, 0, 0});
  MeshRenderer& off = AddBox("Off", {0, 0, 0}, nullptr);
  MeshRenderer& hidden = AddBox("Hidden", {1, 0, 0}, nullptr);
  AddBox("Shown", {2, 0, 0}, nullptr);
  off.SetEnabled(false);
  hidden.GetGameObject().SetActive(false);
  Step();
  ASSERT_EQ(View().opaque.size(), 1u);
  EXPECT_EQ(View().opaque[0].model[3].x, 2.0f);
}

TEST_F(RenderSystemFrames, OutlinesAreDrawnWhileTheEffectIsEnabledForTheObjectAndItsChildren) {
  AddCamera({0, 0, -10}, {0, 0, 0});
  MeshRenderer& wheel = AddBox("Wheel", {0, 0, 0}, nullptr);
  // The nut has a renderer of its own but no effect, so its outline can only come from the effect
  // on its parent. With the wheel that makes two; "Other" must not add a third.
  GameObject& nut = Scene::CreateChild(wheel.GetGameObject(), "Nut");
  nut.AddComponent<MeshFilter>().shapes = {ShapeRecipe{}};
  nut.AddComponent<MeshRenderer>();
  AddBox("Other", {3, 0, 0}, nullptr);
  auto& outline = wheel.GetGameObject().AddComponent<OutlineEffect>();
  outline.outlineWidth = 3.0f;
  Step();
  ASSERT_EQ(View().outlines.size(), 2u);
  EXPECT_EQ(View().outlines[0].width, 3.0f);
  outline.SetEnabled(false);
  Step();
  EXPECT_TRUE(View().outlines.empty());
}

// Of the three boxes, the floor has its flag cleared and the far one stands 500 m off, so one
// caster is left, known by its height of 0.5. Dropping the shadows keeps the light on; disabling
// the light comes last, as it would hide the difference.
TEST_F(RenderSystemFrames, ShadowCastersFollowTheLightAndTheCastShadowsFlag) {
  AddCamera({0, 2, -8}, {0, 0, 0});
  GameObject& sun = ActiveScene().CreateObject("Sun");
  sun.GetTransform().SetEulerAngles({60, 20, 0});
  Light& light = sun.AddComponent<Light>();
  AddBox("Caster", {0, 0.5f, 0}, nullptr);
  MeshRenderer& floor = AddBox("Floor", {0, -0.5f, 0}, nullptr);
  floor.castShadows = false;
  AddBox("FarAway", {500, 0, 0}, nullptr);
  Step();
  EXPECT_TRUE(View().light.enabled);
  EXPECT_TRUE(View().light.shadows);
  ASSERT_EQ(View().shadowCasters.size(), 1u);
  EXPECT_EQ(View().shadowCasters[0].model[3].y, 0.5f);
  // The caster lies inside the shadow map's clip volume.
  const glm::vec4 clip = View().light.shadowViewProjection * glm::vec4(0, 0.5f, 0, 1);
  // After the division by w, the map covers -1 to 1 in x and y.
  EXPECT_LE(std::abs(clip.x / clip.w), 1.0f);
  EXPECT_LE(std::abs(clip.y / clip.w), 1.0f);
  light.shadows = LightShadows::None;
  Step();
  EXPECT_TRUE(View().shadowCasters.empty());
  light.SetEnabled(false);
  Step();
  EXPECT_FALSE(View().light.enabled);
}

// A scene's own lighting holds while it is enabled and leaves with it, so the next scene starts
// from the defaults instead of this one's ambient.
TEST_F(RenderSystemFrames, SceneLightingSetsTheAmbientAndSkyWhileEnabled) {
  // The settings are global, so they are reset before the defaults are noted; values left by an
  // earlier test would otherwise pass for defaults.
  RenderSettings::Reset();
  AddCamera({0, 2, -8}, {0, 0, 0});
  const Color defaultSky = RenderSettings::AmbientSky(), defaultZenith = RenderSettings::SkyZenith();
  GameObject& mood = ActiveScene().CreateObject("Mood");
  // Inactive while the fields are filled in, so that activation applies the finished values.
  mood.SetActive(false);
  auto& lighting = mood.AddComponent<SceneLighting>();
  lighting.ambientSky = Color(0.6f, 0.5f, 0.4f);
  lighting.ambientGround = Color(0.1f, 0.08f, 0.06f);
  lighting.skyZenith = Color(0.2f, 0.3f, 0.9f);
  mood.SetActive(true);
  Step();
  EXPECT_EQ(View().ambientSky, lighting.ambientSky);
  EXPECT_EQ(View().ambientGround, lighting.ambientGround);
  EXPECT_EQ(View().skyZenith, lighting.skyZenith);
  lighting.ambientSky = Color(0.3f, 0.3f, 0.3f);
  // The component is already enabled at this point, so the changed field is pushed by hand before
  // the next frame.
  lighting.Apply();
  Step();
  EXPECT_EQ(View().ambientSky, Color(0.3f, 0.3f, 0.3f)) << "changed at run time";
  mood.SetActive(false);
  Step();
  EXPECT_EQ(View().ambientSky, defaultSky);
  EXPECT_EQ(View().skyZenith, defaultZenith);
}

// The shadow map of still casters is kept while its projection holds: a camera that moves a
// little keeps it, one that moves far gets a new one, and what it sees stays covered.
TEST_F(RenderSystemFrames, TheShadowProjectionHoldsWhileTheCameraMovesALittle) {
  // The walk covers 40 * 0.02 = 0.8 m. The projection may be fitted anew on the way, but the
  // caster has to stay inside the map on every frame, whether the map was kept or replaced.
  Camera& camera = CameraSunAndCaster({60, 20, 0});
  const glm::mat4 start = View().light.shadowViewProjection;
  const uint64_t revision = View().light.stillCastersRevision;
  int held = 0;
  for (int i = 1; i <= 40; ++i) {
    // Walking pace: 2 cm a frame along x.
    camera.GetTransform().SetPosition({0.02f * static_cast<float>(i), 2, -8});
    Step();
    // Compared exactly and not within a tolerance: a kept map is usable only with the very matrix
    // it was drawn with.
    if (View().light.shadowViewProjection == start) ++held;
    // The caster in front of the camera stays inside the map.
    const glm::vec4 clip = View().light.shadowViewProjection * glm::vec4(0, 0.5f, 0, 1);
    ASSERT_LE(std::abs(clip.x / clip.w), 1.0f) << "frame " << i;
    ASSERT_LE(std::abs(clip.y / clip.w), 1.0f) << "frame " << i;
  }
  EXPECT_GE(held, 20) << "most small moves keep the kept map";
  // The revision and the projection have to agree: if the matrix is still the first one, so is the
  // revision, and a new matrix needs the casters drawn again.
  EXPECT_EQ(View().light.stillCastersRevision == revision, View().light.shadowViewProjection == start);
  camera.GetTransform().SetPosition({6, 2, -8});
  Step();
  EXPECT_NE(View().light.shadowViewProjection, start) << "a long way off, the box follows";
  EXPECT_NE(View().light.stillCastersRevision, revision);
}

// A camera looking around a room or zooming in a little keeps the still casters' map; one that
// zooms in a long way gets a tighter box, so its shadows are sharper.
TEST_F(RenderSystemFrames, TheShadowProjectionHoldsWhileTheCameraTurnsOrZoomsALittle) {
  // Stricter than the walk, as no new fit is allowed on any frame. By the end the camera has
  // turned 30 * 0.25 = 7.5 degrees and the view has narrowed by 30 * 0.2 = 6 degrees.
  Camera& camera = CameraSunAndCaster({50, 30, 0});
  const glm::mat4 start = View().light.shadowViewProjection;
  const uint64_t revision = View().light.stillCastersRevision;
  // The camera was already aimed at the origin, so the pan is added to these angles and does not
  // replace them.
  const glm::vec3 angles = camera.GetTransform().EulerAngles();
  for (int i = 1; i <= 30; ++i) {
    // A slow pan of a quarter degree a frame while the view narrows from 60 to 54 degrees.
    camera.GetTransform().SetEulerAngles(angles + glm::vec3(0, 0.25f * static_cast<float>(i), 0));
    camera.fieldOfView = 60.0f - 0.2f * static_cast<float>(i);
    Step();
    ASSERT_EQ(View().light.shadowViewProjection, start) << "frame " << i;
    ASSERT_EQ(View().light.stillCastersRevision, revision) << "frame " << i;
  }
  camera.fieldOfView = 25.0f;
  Step();
  const glm::mat4 tight = View().light.shadowViewProjection;
  EXPECT_NE(tight, start);
  // A narrower box spreads the same metre over more of the map.
  const glm::vec4 a = tight * glm::vec4(0, 0, 0, 1), b = tight * glm::vec4(1, 0, 0, 1);
  const glm::vec4 a0 = start * glm::vec4(0, 0, 0, 1), b0 = start * glm::vec4(1, 0, 0, 1);
  // Subtracting the two points cancels the translation, which leaves the length that one metre
  // along x takes up in the map. It must be longer with the tight matrix.
  EXPECT_GT(glm::length(glm::vec2(b - a)), glm::length(glm::vec2(b0 - a0)));
  const glm::vec4 clip = tight * glm::vec4(0, 0.5f, 0, 1);
  EXPECT_LE(std::abs(clip.x / clip.w), 1.0f);
  EXPECT_LE(std::abs(clip.y / clip.w), 1.0f);
}

// A camera is present, so a view count of zero comes from the backend and not from an empty scene.
// The refusal has to name the `--headless` switch, which tells the user why there are no pixels.
TEST(RenderSystemNull, DrawsNothingAndRefusesScreenshotsWithAReason) {
  World world;
  NullBackend null;
  RenderSystem render(null);
  world.AddSystem(render, SystemRank::Render);
  world.ActiveScene().CreateObject("Camera").AddComponent<Camera>();
  world.RunFrame(0.02f);
  EXPECT_EQ(render.LastFrame().viewCount, 0u);
  auto pixels = render.ReadPixels();
  ASSERT_FALSE(pixels);
  EXPECT_NE(pixels.ErrorMessage().find("--headless"), std::string::npos) << pixels.ErrorMessage();
  // Locals are destroyed in reverse order, so `render` goes before `world`; it is taken out first
  // so that the world is not left with a system that no longer exists.
  world.RemoveSystem(render);
}

class RenderSceneFile : public RenderFixture {};

TEST_F(RenderSceneFile, ConfiguresMeshesMaterialsCamerasAndSmoke) {
  auto paint = Paint(Color(0, 1, 0));
  // The scene refers to the material by this name, and an unknown name fails the load, so it is
  // registered before the document is loaded.
  Resources::Add<Material>("TestGreen", paint);
  const auto doc = nlohmann::json::parse(R"({"name": "Shop", "objects": [
    {"name": "Camera", "tag": "MainCamera", "position": [0, 1, -6], "components": [
      {"type": "Camera", "fieldOfView": 45, "farClipPlane": 80, "layerCullDistances": [0, 0, 0, 12],
       "clearFlags": "SolidColor", "cullingMask": [0, 3], "depthTextureMode": 1}]},
    {"name": "Shelf", "layer": 3, "components": [
      {"type": "MeshFilter", "shapes": [{"shape": "box", "size": [2, 0.1, 0.5]},
                                         {"shape": "cylinder", "radius": 0.05, "height": 1, "position": [0.9, -0.5, 0], "slot": 1}]},
      {"type": "MeshRenderer", "materials": ["TestGreen", "TestGreen"], "castShadows": false}]},
    {"name": "Exhaust", "components": [{"type": "ParticleSystem", "emissionRate": 4, "playOnAwake": false}]},
    {"name": "Sun", "rotation": [50, 0, 0], "components": [{"type": "Light", "intensity": 0.8, "shadows": "Hard"}]}]})");
  auto scene = SceneLoader::Load(doc, "Shop.json", "Shop", -1);
  ASSERT_TRUE(scene) << scene.ErrorMessage();
  world.RunScene(std::move(scene.Value()));
  Camera* camera = Camera::Main();
  ASSERT_NE(camera, nullptr);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 45.0f);
  // The list is indexed by layer: its fourth entry gives layer 3 a distance of 12. A zero entry,
  // as for layer 0, falls back to the far clip plane of 80.
  EXPECT_FLOAT_EQ(camera->CullDistance(3), 12.0f);
  EXPECT_FLOAT_EQ(camera->CullDistance(0), 80.0f);
  EXPECT_EQ(camera->depthTextureMode, DepthTextureMode::kDepth);
  EXPECT_TRUE(camera->cullingMask.Contains(3));
  EXPECT_FALSE(camera->cullingMask.Contains(1));
  Step();
  // The box uses slot 0 and the cylinder slot 1. Both slots hold the same material, yet they stay
  // separate items. The shelf is on layer 3, about 6 m from the camera and so within that layer's
  // 12 m.
  ASSERT_EQ(View().opaque.size(), 2u) << "one item per sub-mesh";
  EXPECT_EQ(View().opaque[0].material, paint.get());
  EXPECT_EQ(View().clearFlags, CameraClearFlags::SolidColor);
  EXPECT_FALSE(View().light.softShadows);
  // The cache is shared, so the test material is removed before other tests run.
  Resources::ClearCache();
}

// `component` is the JSON text of one component with a single mistake in it; `fragment` is what
// the error must contain, either the path of the field or the offending value.
struct BadField {
  const char* component;
  const char* fragment;
};

class RenderSceneFileErrors : public RenderFixture, public ::testing::WithParamInterface<BadField> {};

TEST_P(RenderSceneFileErrors, FailTheLoadWithTheirPath) {
  // The component is spliced into a scene that is otherwise valid, so the load can fail only
  // because of it. The file name passed to the loader serves the message, as the document is
  // already parsed.
  auto doc = nlohmann::json::parse(std::string(R"({"name": "Bad", "objects": [{"name": "Thing", "components": [)") +
                                   GetParam().component + "]}]}");
  auto scene = SceneLoader::Load(doc, "Bad.json", "Bad", -1);
  ASSERT_FALSE(scene);
  EXPECT_NE(scene.ErrorMessage().find("Bad.json"), std::string::npos) << scene.ErrorMessage();
  EXPECT_NE(scene.ErrorMessage().find(GetParam().fragment), std::string::npos) << scene.ErrorMessage();
}

// Paths count from zero, so the -4 in second place is reported as `layerCullDistances/1`. The long
// list has 33 entries, one above the limit of 32, and the tube's inner radius of 0.3 exceeds its
// outer 0.2.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderSceneFileErrors,
    ::testing::Values(
        BadField{R"({"type": "MeshFilter", "shapes": [{"shape": "box", "size": [1, -1, 1]}]})", "shapes/0/size"},
        BadField{R"({"type": "MeshFilter", "shapes": [{"shape": "pyramid"}]})", "shapes/0/shape"},
        BadField{R"({"type": "MeshFilter", "shapes": [{"shape": "tube", "radius": 0.2, "innerRadius": 0.3}]})",
                 "innerRadius"},
        BadField{R"({"type": "MeshRenderer", "materials": ["NoSuchMaterial"]})", "NoSuchMaterial"},
        BadField{R"({"type": "Camera", "layerCullDistances": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                               15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33]})",
                 "at most 32"},
        BadField{R"({"type": "Camera", "layerCullDistances": [1, -4]})", "layerCullDistances/1"},
        BadField{R"({"type": "SkinnedMeshRenderer", "blendShapes": [{"radius": 0.2}]})", "blendShapes/0/name"},
        BadField{R"({"type": "Light", "shadows": "Blurry"})", "shadows"}));

} // namespace
} // namespace tq::test
