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

/// Rows 5..8 of every instanced program: the object-to-world matrix.
inline constexpr std::string_view kInstanceInputs = R"(
layout(location = 5) in vec4 a_model0;
layout(location = 6) in vec4 a_model1;
layout(location = 7) in vec4 a_model2;
layout(location = 8) in vec4 a_model3;
mat4 ModelMatrix() { return mat4(a_model0, a_model1, a_model2, a_model3); }
// Cofactor matrix: the inverse transpose up to scale, without an inverse per vertex.
vec3 ToWorldNormal(mat4 model, vec3 n) {
  mat3 m = mat3(model);
  mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
  float handedness = dot(m[0], cross(m[1], m[2])) < 0.0 ? -1.0 : 1.0;
  return normalize(cofactor * n) * handedness;
}
)";

// The lit program comes in variants chosen per draw by these defines, because a software
// rasteriser runs both sides of every branch for every pixel:
//   UNLIT            colour as given, no light
//   RECEIVE_SHADOWS  one shadow-map lookup (the sampler's filter makes it hard or soft)
//   HIGHLIGHT        the "_Highlighted" glow
inline constexpr std::string_view kLitVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 3) in vec4 a_color;
out vec3 v_worldPosition;
out vec3 v_normal;
out vec4 v_color;
#ifdef RECEIVE_SHADOWS
out vec4 v_shadowPosition;
#endif
void main() {
  mat4 model = ModelMatrix();
  vec4 world = model * vec4(a_position, 1.0);
  vec3 n = ToWorldNormal(model, a_normal);
  v_worldPosition = world.xyz;
  v_normal = n;
  v_color = a_color;
#ifdef RECEIVE_SHADOWS
  // Sampling the shadow map a little off the surface keeps it from shadowing itself.
  v_shadowPosition = u_shadowViewProjection * vec4(world.xyz + n * u_shadowParams.y, 1.0);
#endif
  gl_Position = u_viewProjection * world;
}
)";

inline constexpr std::string_view kLitFragment = R"(
in vec3 v_worldPosition;
in vec3 v_normal;
in vec4 v_color;
uniform vec4 u_color;
uniform vec4 u_emission;
uniform vec4 u_highlight;   // rgb: glow colour; a: how highlighted, 0..1
uniform vec4 u_surface;     // x: glossiness, y: metallic
layout(location = 0) out vec4 o_color;

#ifdef RECEIVE_SHADOWS
in vec4 v_shadowPosition;
uniform highp sampler2DShadow u_shadowMap;
float ShadowTerm() {
  vec3 p = v_shadowPosition.xyz / v_shadowPosition.w * 0.5 + 0.5;
  if (p.z >= 1.0 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0) return 1.0;
  p.z -= u_shadowParams.x;
  return texture(u_shadowMap, p);
}
#endif

void main() {
  vec4 base = u_color * v_color;
  vec3 n = normalize(v_normal);
  if (!gl_FrontFacing) n = -n;
  vec3 toCamera = normalize(u_cameraPosition.xyz - v_worldPosition);
#ifdef UNLIT
  vec3 color = base.rgb;
#else
  vec3 toLight = -u_lightDirection.xyz;
  float diffuse = max(dot(n, toLight), 0.0) * u_lightDirection.w;
  float shadow = 1.0;
#ifdef RECEIVE_SHADOWS
  shadow = mix(1.0, ShadowTerm(), u_lightColor.a);
#endif
  vec3 ambient = mix(u_ambientGround.rgb, u_ambientSky.rgb, n.y * 0.5 + 0.5);
  float gloss = clamp(u_surface.x, 0.0, 1.0);
  float metallic = clamp(u_surface.y, 0.0, 1.0);
  vec3 albedo = base.rgb * (1.0 - 0.75 * metallic);
  vec3 specularColor = mix(vec3(0.04), base.rgb, metallic);
  float power = exp2(gloss * 10.0 + 1.0);
  vec3 halfway = normalize(toLight + toCamera);
  float specular = pow(max(dot(n, halfway), 0.0), power) * (power + 8.0) / 25.0;
  vec3 direct = u_lightColor.rgb * diffuse * shadow;
  // No environment map: metals reflect a sky-to-floor gradient so they do not read as black.
  vec3 reflected = reflect(-toCamera, n);
  vec3 environment = mix(u_ambientGround.rgb, u_ambientSky.rgb * 1.8, smoothstep(-0.3, 0.5, reflected.y));
  vec3 color = albedo * (ambient + direct) + specularColor * (direct * specular + environment * (0.3 + 0.7 * gloss));
#endif
  color += u_emission.rgb;
#ifdef HIGHLIGHT
  // A highlighted object brightens and gains a pulsing rim in the glow colour.
  float rim = pow(1.0 - max(dot(n, toCamera), 0.0), 2.0);
  float pulse = 0.85 + 0.15 * sin(u_cameraPosition.w * 5.0);
  vec3 glow = color * 1.3 + u_highlight.rgb * (0.3 + 1.1 * rim) * pulse;
  color = mix(color, glow, u_highlight.a);
#endif
  o_color = vec4(color, base.a);
}
)";

inline constexpr std::string_view kDepthVertex = R"(
layout(location = 0) in vec3 a_position;
void main() { gl_Position = u_shadowViewProjection * (ModelMatrix() * vec4(a_position, 1.0)); }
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
  mat4 model = ModelMatrix();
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

inline constexpr std::string_view kOverlayFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform int u_mode; // 0: solid, 1: RGBA texture, 2: R8 coverage
uniform sampler2D u_texture;
layout(location = 0) out vec4 o_color;
void main() {
  if (u_mode == 0) o_color = v_color;
  else if (u_mode == 1) o_color = v_color * texture(u_texture, v_uv);
  else o_color = vec4(v_color.rgb, v_color.a * texture(u_texture, v_uv).r);
}
)";

} // namespace tq::glsl
