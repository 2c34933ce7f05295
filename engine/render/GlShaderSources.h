#pragma once
// GLSL sources of the GL backend, without their version line (GlProgram adds it). Written in the
// common subset of GLSL 330 core and GLSL ES 3.00.

#include <string_view>

namespace tq::glsl {

/// Per-view values shared by every program (std140 block, binding 0).
inline constexpr std::string_view kFrameBlock = R"(
layout(std140) uniform Frame {
  mat4 u_viewProjection;
  mat4 u_view;
  mat4 u_shadowViewProjection;
  vec4 u_cameraPosition;  // w: game time, seconds
  vec4 u_lightDirection;  // xyz: the way the light travels; w: 1 when there is a light
  vec4 u_lightColor;      // rgb: colour times intensity; a: shadow strength (0 = no shadows)
  vec4 u_ambientSky;
  vec4 u_ambientGround;
  vec4 u_shadowParams;    // x: depth bias (0..1 units), y: normal offset (metres)
  vec4 u_viewport;        // x, y, width, height in pixels
};
)";

/// Rows 5..8 of every instanced program: the object-to-world matrix; with SKINNED (and
/// MAX_BONE_ROWS) also the bones and weights of locations 9 and 10.
inline constexpr std::string_view kInstanceInputs = R"(
layout(location = 5) in vec4 a_model0;
layout(location = 6) in vec4 a_model1;
layout(location = 7) in vec4 a_model2;
layout(location = 8) in vec4 a_model3;
mat4 ModelMatrix() { return mat4(a_model0, a_model1, a_model2, a_model3); }
#ifdef SKINNED
// Up to four bones per vertex; each bone is three rows of its mesh-space skin matrix.
layout(location = 9) in uvec4 a_bones;
layout(location = 10) in vec4 a_weights;
uniform vec4 u_bones[MAX_BONE_ROWS];
vec4 SkinRow(ivec4 first, int row) {
  return u_bones[first.x + row] * a_weights.x + u_bones[first.y + row] * a_weights.y +
         u_bones[first.z + row] * a_weights.z + u_bones[first.w + row] * a_weights.w;
}
// Object to world: the model matrix after the weighted bones.
mat4 ObjectMatrix() {
  ivec4 first = ivec4(a_bones) * 3;
  mat4 skin = transpose(mat4(SkinRow(first, 0), SkinRow(first, 1), SkinRow(first, 2), vec4(0.0, 0.0, 0.0, 1.0)));
  return ModelMatrix() * skin;
}
#else
mat4 ObjectMatrix() { return ModelMatrix(); }
#endif
// Cofactor matrix: the inverse transpose up to scale, without an inverse per vertex.
vec3 ToWorldNormal(mat4 model, vec3 n) {
  mat3 m = mat3(model);
  mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
  float handedness = dot(m[0], cross(m[1], m[2])) < 0.0 ? -1.0 : 1.0;
  return normalize(cofactor * n) * handedness;
}
)";

// The lit program. A software rasteriser pays for every instruction of a fragment shader at every
// pixel (both sides of a branch included), so everything that varies slowly over a surface is lit
// per vertex: ambient, the environment's reflection, diffuse light, the highlight glow, and the
// specular lobe of dull surfaces, which is too wide to show the difference. What is left per pixel
// is a shadow lookup and, on glossy surfaces, a narrow highlight. Variants, chosen per draw:
//   RECEIVE_SHADOWS  one shadow-map lookup (the sampler's filter makes it hard or soft)
//   GLOSSY           the specular highlight per pixel
// Unlit materials and highlighted objects differ only in uniforms.
inline constexpr std::string_view kLitVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 3) in vec4 a_color;
uniform vec4 u_color;
uniform vec4 u_emission;   // rgb
uniform vec4 u_highlight;  // rgb: rim glow (times amount and pulse); a: how much the object brightens
uniform vec4 u_surface;    // x: albedo scale, y: metallic, z: 1 when unlit, w: environment strength
uniform vec4 u_specular;   // x: exponent, y: its normalisation, z: exponent / ln 2
out vec4 v_lit;            // rgb: light no shadow takes away; a: alpha
out vec3 v_direct;         // the light's share, which shadows take away
#ifdef RECEIVE_SHADOWS
out vec3 v_shadowPosition; // in the shadow map: uv and the depth compared with
#endif
#ifdef GLOSSY
out vec3 v_normal;
out vec3 v_halfway;
out vec3 v_specular;       // highlight colour, diffuse factor included
#endif
void main() {
  mat4 model = ObjectMatrix();
  vec4 world = model * vec4(a_position, 1.0);
  vec3 n = ToWorldNormal(model, a_normal);
  vec3 toCamera = normalize(u_cameraPosition.xyz - world.xyz);
  vec3 toLight = -u_lightDirection.xyz;
  vec4 base = u_color * a_color;
  float diffuse = max(dot(n, toLight), 0.0) * u_lightDirection.w;
  vec3 ambient = mix(u_ambientGround.rgb, u_ambientSky.rgb, n.y * 0.5 + 0.5);
  vec3 albedo = base.rgb * u_surface.x;
  vec3 specularColor = mix(vec3(0.04), base.rgb, u_surface.y);
  // No environment map: metals reflect a sky-to-floor gradient so they do not read as black.
  vec3 reflected = reflect(-toCamera, n);
  vec3 environment = mix(u_ambientGround.rgb, u_ambientSky.rgb * 1.8, smoothstep(-0.3, 0.5, reflected.y));
  vec3 lit = albedo * ambient + specularColor * environment * u_surface.w;
  vec3 direct = u_lightColor.rgb * diffuse;
  vec3 halfway = toLight + toCamera;
#ifdef GLOSSY
  v_specular = specularColor * direct * u_specular.y;
  v_normal = n;
  v_halfway = halfway;
  direct = albedo * direct;
#else
  float specular = pow(max(dot(n, normalize(halfway)), 0.0), u_specular.x) * u_specular.y;
  direct = albedo * direct + specularColor * direct * specular;
#endif
  lit = mix(lit, base.rgb, u_surface.z);
  direct *= 1.0 - u_surface.z;
  // A highlighted object brightens and gains a rim in the glow colour.
  float rim = 1.0 - max(dot(n, toCamera), 0.0);
  lit = (lit + u_emission.rgb) * u_highlight.a + u_highlight.rgb * (0.3 + 1.1 * rim * rim);
  v_lit = vec4(lit, base.a);
  v_direct = direct * u_highlight.a;
#ifdef GLOSSY
  v_specular *= u_highlight.a * (1.0 - u_surface.z);
#endif
#ifdef RECEIVE_SHADOWS
  // Sampling the shadow map a little off the surface keeps it from shadowing itself. The light's
  // projection is orthographic, so the position interpolates without a divide per pixel.
  vec3 p = (u_shadowViewProjection * vec4(world.xyz + n * u_shadowParams.y, 1.0)).xyz * 0.5 + 0.5;
  v_shadowPosition = vec3(p.xy, min(p.z - u_shadowParams.x, 1.0));
#endif
  gl_Position = u_viewProjection * world;
}
)";

inline constexpr std::string_view kLitFragment = R"(
in vec4 v_lit;
in vec3 v_direct;
uniform vec4 u_specular;    // z: exponent / ln 2
layout(location = 0) out vec4 o_color;
#ifdef RECEIVE_SHADOWS
in vec3 v_shadowPosition;
uniform highp sampler2DShadow u_shadowMap; // outside the map its border reads as lit
#endif
#ifdef GLOSSY
in vec3 v_normal;
in vec3 v_halfway;
in vec3 v_specular;
#endif

void main() {
  vec3 direct = v_direct;
#ifdef GLOSSY
  // pow(x, n) is exp(n ln x), and ln x is x - 1 where a narrow highlight is not yet dark: one
  // exponential instead of a logarithm and an exponential.
  float x = dot(normalize(v_normal), normalize(v_halfway));
  direct += v_specular * exp2(u_specular.z * (min(x, 1.0) - 1.0));
#endif
#ifdef RECEIVE_SHADOWS
  direct *= mix(1.0, texture(u_shadowMap, v_shadowPosition), u_lightColor.a);
#endif
  o_color = vec4(v_lit.rgb + direct, v_lit.a);
}
)";

inline constexpr std::string_view kDepthVertex = R"(
layout(location = 0) in vec3 a_position;
void main() { gl_Position = u_shadowViewProjection * (ObjectMatrix() * vec4(a_position, 1.0)); }
)";

// The shadow pass writes depth only.
inline constexpr std::string_view kDepthFragment = R"(
void main() {}
)";

inline constexpr std::string_view kOutlineVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 4) in vec3 a_smoothNormal;
uniform float u_width; // pixels
void main() {
  mat4 model = ObjectMatrix();
  vec4 world = model * vec4(a_position, 1.0);
  vec3 n = ToWorldNormal(model, a_smoothNormal);
  vec4 clip = u_viewProjection * world;
  vec2 direction = (u_viewProjection * vec4(n, 0.0)).xy;
  float len = length(direction);
  if (len > 1e-6) {
    // Pushed out in clip space so the hull is the same number of pixels wide at any distance.
    clip.xy += direction / len * (2.0 * u_width / u_viewport.zw) * clip.w;
  }
  gl_Position = clip;
}
)";

inline constexpr std::string_view kOutlineFragment = R"(
uniform vec4 u_outlineColor;
layout(location = 0) out vec4 o_color;
void main() { o_color = u_outlineColor; }
)";

inline constexpr std::string_view kSkyVertex = R"(
out vec2 v_ndc;
void main() {
  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  v_ndc = corner;
  gl_Position = vec4(corner, 1.0, 1.0);
}
)";

inline constexpr std::string_view kSkyFragment = R"(
in vec2 v_ndc;
uniform mat4 u_inverseViewProjection;
uniform vec4 u_zenith;
uniform vec4 u_horizon;
layout(location = 0) out vec4 o_color;
void main() {
  vec4 nearPoint = u_inverseViewProjection * vec4(v_ndc, -1.0, 1.0);
  vec4 farPoint = u_inverseViewProjection * vec4(v_ndc, 1.0, 1.0);
  vec3 direction = normalize(farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w);
  float up = direction.y;
  vec3 color = up >= 0.0 ? mix(u_horizon.rgb, u_zenith.rgb, smoothstep(0.0, 0.7, up))
                         : mix(u_horizon.rgb, u_horizon.rgb * 0.55, smoothstep(0.0, 0.4, -up));
  o_color = vec4(color, 1.0);
}
)";

inline constexpr std::string_view kParticleVertex = R"(
layout(location = 0) in vec2 a_corner;         // -0.5 .. 0.5
layout(location = 1) in vec4 a_centerSize;     // xyz: world centre, w: metres across
layout(location = 2) in vec4 a_particleColor;
layout(location = 3) in float a_rotation;
out vec2 v_uv;
out vec4 v_color;
void main() {
  vec3 right = vec3(u_view[0][0], u_view[1][0], u_view[2][0]);
  vec3 up = vec3(u_view[0][1], u_view[1][1], u_view[2][1]);
  float c = cos(a_rotation), s = sin(a_rotation);
  vec2 corner = vec2(c * a_corner.x - s * a_corner.y, s * a_corner.x + c * a_corner.y) * a_centerSize.w;
  vec3 world = a_centerSize.xyz + right * corner.x + up * corner.y;
  v_uv = a_corner * 2.0;
  vec3 light = u_ambientSky.rgb + u_lightColor.rgb * (0.5 * u_lightDirection.w);
  v_color = vec4(a_particleColor.rgb * min(light, vec3(1.2)), a_particleColor.a);
  gl_Position = u_viewProjection * vec4(world, 1.0);
}
)";

inline constexpr std::string_view kParticleFragment = R"(
in vec2 v_uv;
in vec4 v_color;
layout(location = 0) out vec4 o_color;
void main() {
  float r = length(v_uv);
  // A soft round puff with a few lumps so neighbouring puffs do not look stamped.
  float lumps = 0.82 + 0.18 * sin(v_uv.x * 5.3 + 2.0 * sin(v_uv.y * 4.1)) * cos(v_uv.y * 3.7);
  float alpha = (1.0 - smoothstep(0.15, 1.0, r)) * lumps * v_color.a;
  if (alpha <= 0.003) discard;
  o_color = vec4(v_color.rgb * (0.9 + 0.1 * (1.0 - r)), alpha);
}
)";

inline constexpr std::string_view kOverlayVertex = R"(
layout(location = 0) in vec2 a_position; // pixels, origin bottom-left
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = vec4(a_position / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The overlay has one small program per kind of quad (solid, or textured: images and text, whose
// coverage pages are swizzled to white with the coverage as alpha), so no pixel runs another
// kind's code.
//
// The solid kind reads the uv (the factor is 1 for any finite uv) only so that its inputs are the
// textured kinds': a software renderer builds its triangle setup code per set of inputs, a few
// milliseconds each at the first draw, and the kinds then share one.
inline constexpr std::string_view kOverlaySolidFragment = R"(
in vec2 v_uv;
in vec4 v_color;
layout(location = 0) out vec4 o_color;
void main() { o_color = v_color * step(-3.0e38, v_uv.x + v_uv.y); }
)";

inline constexpr std::string_view kOverlayImageFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
layout(location = 0) out vec4 o_color;
void main() { o_color = v_color * texture(u_texture, v_uv); }
)";

} // namespace tq::glsl
