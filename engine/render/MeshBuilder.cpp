#include "engine/render/MeshBuilder.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>
#include <glm/trigonometric.hpp>
#include <initializer_list>
#include <limits>
#include <numeric>

namespace tq {
namespace {

constexpr float kPi = glm::pi<float>();
constexpr float kTwoPi = 2.0f * kPi;

// --- Argument checks -----------------------------------------------------------------------------

bool CheckSizes(const char* shape, std::initializer_list<float> sizes) {
  for (float s : sizes) {
    if (std::isfinite(s) && s > 0.0f) continue;
    Log::Error("MeshBuilder::{}: sizes must be positive metres, got {}; returning an empty mesh", shape, s);
    return false;
  }
  return true;
}

int AtLeast(const char* shape, const char* what, int value, int minimum) {
  if (value >= minimum) return value;
  Log::Warning("MeshBuilder::{}: {} {} raised to {}", shape, what, value, minimum);
  return minimum;
}

// --- Box faces -----------------------------------------------------------------------------------

// One box face: outward normal and the in-face axes along which u and v grow; cross(u, v) == normal
// so the triangles wind counter-clockwise seen from outside and the texture is not mirrored.
struct Face {
  glm::vec3 normal;
  glm::vec3 u;
  glm::vec3 v;
};

constexpr Face kBoxFaces[6] = {
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
    {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
};

float Along(glm::vec3 axis, glm::vec3 half) { return glm::dot(glm::abs(axis), half); }

// Grid coordinates across one half-extent `h` of a face: a flat middle from -(h - r) to h - r and
// `steps` tan-spaced samples over each bevel, so the rounded points step evenly in angle.
std::vector<float> BevelSamples(float h, float r, int steps) {
  const float c = h - r;
  std::vector<float> s;
  for (int k = steps; k >= 0; --k) s.push_back(k == steps ? -h : -(c + r * std::tan(0.25f * kPi * k / steps)));
  for (int k = 0; k <= steps; ++k) s.push_back(k == steps ? h : c + r * std::tan(0.25f * kPi * k / steps));
  const float tolerance = 1e-6f * h;
  s.erase(std::unique(s.begin(), s.end(), [&](float a, float b) { return std::abs(a - b) <= tolerance; }), s.end());
  return s;
}

std::vector<float> EvenSamples(float h, int cells) {
  std::vector<float> s(cells + 1);
  for (int k = 0; k <= cells; ++k) s[k] = -h + 2.0f * h * k / cells;
  return s;
}

// A grid over one face of the box with half-size `half`, pushed out onto the rounded box of
// radius `r`: each point moves to the nearest point of the inner box, then `r` outwards.
void AddFaceGrid(Mesh& mesh, const Face& f, glm::vec3 half, float r, std::span<const float> su,
                 std::span<const float> sv) {
  const float hn = Along(f.normal, half), hu = Along(f.u, half), hv = Along(f.v, half);
  const glm::vec3 inner = half - glm::vec3(r);
  const auto base = static_cast<uint32_t>(mesh.VertexCount());
  const auto nu = static_cast<uint32_t>(su.size());
  mesh.Reserve(su.size() * sv.size(), (su.size() - 1) * (sv.size() - 1) * 6);
  for (float t : sv) {
    for (float s : su) {
      const glm::vec3 p = f.normal * hn + f.u * s + f.v * t;
      const glm::vec3 q = glm::clamp(p, -inner, inner);
      const glm::vec3 d = p - q;
      const float length = glm::length(d);
      const glm::vec3 n = r > 0.0f && length > 0.0f ? d / length : f.normal;
      const glm::vec2 uv(hu > 0.0f ? (s + hu) / (2.0f * hu) : 0.5f, hv > 0.0f ? (t + hv) / (2.0f * hv) : 0.5f);
      mesh.AddVertex(r > 0.0f ? q + n * r : p, n, uv);
    }
  }
  for (uint32_t j = 0; j + 1 < sv.size(); ++j) {
    for (uint32_t i = 0; i + 1 < nu; ++i) {
      const uint32_t a = base + j * nu + i, b = a + 1, c = a + nu + 1, d = a + nu;
      mesh.AddTriangle(a, b, c);
      mesh.AddTriangle(a, c, d);
    }
  }
}

// --- Surfaces of revolution ----------------------------------------------------------------------

// One ring of a revolved surface: (radius, height) position, (radial, vertical) normal and the
// v coordinate shared by the ring.
struct ProfileRow {
  glm::vec2 position;
  glm::vec2 normal;
  float v = 0.0f;
};

constexpr float kOnAxis = 1e-7f;

// Angle step j of `segments`; the seam column repeats column 0 exactly so the ring closes.
glm::vec2 RingDirection(int j, int segments) {
  const float phi = kTwoPi * static_cast<float>(j % segments) / static_cast<float>(segments);
  return {std::cos(phi), std::sin(phi)};
}

// Angle grows from +X towards -Z, which makes u grow to the right seen from outside.
glm::vec3 OnRing(glm::vec2 direction, float radius, float y) {
  return {radius * direction.x, y, -radius * direction.y};
}

void SetArcLengthV(std::vector<ProfileRow>& rows) {
  float total = 0.0f;
  for (size_t i = 1; i < rows.size(); ++i) total += glm::distance(rows[i - 1].position, rows[i].position);
  float along = 0.0f;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) along += glm::distance(rows[i - 1].position, rows[i].position);
    rows[i].v = total > 0.0f ? along / total : 0.0f;
  }
}

// Turns the rows about Y. Strips between rows at one position (hard edges) are skipped; at a row
// on the axis the quads collapse to triangles.
void Revolve(Mesh& mesh, std::span<const ProfileRow> rows, int segments) {
  const auto base = static_cast<uint32_t>(mesh.VertexCount());
  const auto columns = static_cast<uint32_t>(segments + 1);
  mesh.Reserve(rows.size() * columns, rows.size() * segments * 6);
  for (const ProfileRow& row : rows) {
    for (int j = 0; j <= segments; ++j) {
      const glm::vec2 dir = RingDirection(j, segments);
      const glm::vec3 n = glm::normalize(OnRing(dir, row.normal.x, row.normal.y));
      const glm::vec2 uv(static_cast<float>(j) / static_cast<float>(segments), row.v);
      mesh.AddVertex(OnRing(dir, row.position.x, row.position.y), n, uv);
    }
  }
  for (uint32_t i = 0; i + 1 < rows.size(); ++i) {
    if (rows[i].position == rows[i + 1].position) continue;
    const bool pole0 = rows[i].position.x <= kOnAxis, pole1 = rows[i + 1].position.x <= kOnAxis;
    if (pole0 && pole1) continue;
    for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) {
      const uint32_t a = base + i * columns + j, b = a + 1, c = a + columns + 1, d = a + columns;
      if (!pole0) mesh.AddTriangle(a, b, c);
      if (!pole1) mesh.AddTriangle(a, c, d);
    }
  }
}

// Flat ring between `inner` and `outer` radius at height y facing up or down, mapped from above
// (or below) so the texture is not mirrored; inner 0 is a disc around one centre vertex.
void AddRingCap(Mesh& mesh, float inner, float outer, float y, int segments, bool up) {
  const glm::vec3 normal(0.0f, up ? 1.0f : -1.0f, 0.0f);
  auto uvOf = [&](glm::vec3 p) {
    return glm::vec2(0.5f + p.x / (2.0f * outer), 0.5f + (up ? -p.z : p.z) / (2.0f * outer));
  };
  auto add = [&](glm::vec3 p) { return mesh.AddVertex(p, normal, uvOf(p)); };
  auto triangle = [&](uint32_t a, uint32_t b, uint32_t c) {
    if (up)
      mesh.AddTriangle(a, b, c);
    else
      mesh.AddTriangle(a, c, b);
  };
  const auto base = static_cast<uint32_t>(mesh.VertexCount());
  const auto n = static_cast<uint32_t>(segments);
  for (int j = 0; j < segments; ++j) add(OnRing(RingDirection(j, segments), outer, y));
  if (inner <= 0.0f) {
    const uint32_t centre = add({0.0f, y, 0.0f});
    for (uint32_t j = 0; j < n; ++j) triangle(centre, base + j, base + (j + 1) % n);
    return;
  }
  for (int j = 0; j < segments; ++j) add(OnRing(RingDirection(j, segments), inner, y));
  for (uint32_t j = 0; j < n; ++j) {
    const uint32_t o0 = base + j, o1 = base + (j + 1) % n, i0 = o0 + n, i1 = o1 + n;
    triangle(i0, o0, o1);
    triangle(i0, o1, i1);
  }
}

// --- Outlines and profiles -----------------------------------------------------------------------

// Drops repeated consecutive points, and the last one too when it closes the loop onto the first.
std::vector<glm::vec2> WithoutRepeats(std::span<const glm::vec2> points, bool loop) {
  std::vector<glm::vec2> out;
  for (glm::vec2 p : points)
    if (out.empty() || glm::distance(out.back(), p) > 1e-6f) out.push_back(p);
  if (loop && out.size() > 1 && glm::distance(out.front(), out.back()) <= 1e-6f) out.pop_back();
  return out;
}

double Cross(glm::dvec2 a, glm::dvec2 b) { return a.x * b.y - a.y * b.x; }

double SignedArea(std::span<const glm::vec2> polygon) {
  double twice = 0.0;
  for (size_t i = 0; i < polygon.size(); ++i)
    twice += Cross(glm::dvec2(polygon[i]), glm::dvec2(polygon[(i + 1) % polygon.size()]));
  return 0.5 * twice;
}

bool AllFinite(std::span<const glm::vec2> points) {
  return std::all_of(points.begin(), points.end(),
                     [](glm::vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

// The outward normal of a segment walked with the outside on its right.
glm::vec2 RightNormal(glm::vec2 from, glm::vec2 to) {
  const glm::vec2 d = to - from;
  return glm::normalize(glm::vec2(d.y, -d.x));
}

// Normals on both sides of a corner: shared when the faces meet within the smoothing angle.
struct Corner {
  glm::vec2 in;
  glm::vec2 out;
};

Corner CornerNormals(glm::vec2 before, glm::vec2 after, float cosSmooth) {
  if (glm::dot(before, after) >= cosSmooth) {
    const glm::vec2 sum = before + after;
    const glm::vec2 shared = glm::length(sum) > 1e-6f ? glm::normalize(sum) : after;
    return {shared, shared};
  }
  return {before, after};
}

float CosOfDegrees(float degrees) { return std::cos(glm::radians(std::clamp(degrees, 0.0f, 180.0f))); }

} // namespace

// --- Builders ------------------------------------------------------------------------------------

Mesh MeshBuilder::Box(glm::vec3 size) {
  Mesh mesh("Box");
  if (!CheckSizes("Box", {size.x, size.y, size.z})) return mesh;
  const glm::vec3 half = size * 0.5f;
  for (const Face& f : kBoxFaces) {
    const float hu = Along(f.u, half), hv = Along(f.v, half);
    const float su[] = {-hu, hu}, sv[] = {-hv, hv};
    AddFaceGrid(mesh, f, half, 0.0f, su, sv);
  }
  return mesh;
}

Mesh MeshBuilder::BevelledBox(glm::vec3 size, float bevelRadius, int segments) {
  Mesh mesh("BevelledBox");
  if (!CheckSizes("BevelledBox", {size.x, size.y, size.z})) return mesh;
  if (!std::isfinite(bevelRadius) || bevelRadius < 0.0f) {
    Log::Error("MeshBuilder::BevelledBox: bevel radius must be 0 or more metres, got {}", bevelRadius);
    return mesh;
  }
  segments = AtLeast("BevelledBox", "segments", segments, 1);
  const glm::vec3 half = size * 0.5f;
  const float radius = std::min(bevelRadius, std::min(half.x, std::min(half.y, half.z)));
  if (radius <= 0.0f) return Box(size);
  // Each face carries half of every quarter-round bevel, so the steps per face round up.
  const int steps = (segments + 1) / 2;
  for (const Face& f : kBoxFaces) {
    const std::vector<float> su = BevelSamples(Along(f.u, half), radius, steps);
    const std::vector<float> sv = BevelSamples(Along(f.v, half), radius, steps);
    AddFaceGrid(mesh, f, half, radius, su, sv);
  }
  return mesh;
}

Mesh MeshBuilder::Cylinder(float radius, float height, int segments, bool capped) {
  Mesh mesh("Cylinder");
  if (!CheckSizes("Cylinder", {radius, height})) return mesh;
  segments = AtLeast("Cylinder", "segments", segments, 3);
  const float h = 0.5f * height;
  const ProfileRow side[] = {{{radius, -h}, {1, 0}, 0.0f}, {{radius, h}, {1, 0}, 1.0f}};
  Revolve(mesh, side, segments);
  if (capped) {
    AddRingCap(mesh, 0.0f, radius, h, segments, true);
    AddRingCap(mesh, 0.0f, radius, -h, segments, false);
  }
  return mesh;
}

Mesh MeshBuilder::Tube(float outerRadius, float innerRadius, float height, int segments) {
  Mesh mesh("Tube");
  if (!CheckSizes("Tube", {outerRadius, innerRadius, height})) return mesh;
  if (innerRadius >= outerRadius) {
    Log::Error("MeshBuilder::Tube: inner radius {} must be below outer radius {}", innerRadius, outerRadius);
    return mesh;
  }
  segments = AtLeast("Tube", "segments", segments, 3);
  const float h = 0.5f * height;
  const ProfileRow outer[] = {{{outerRadius, -h}, {1, 0}, 0.0f}, {{outerRadius, h}, {1, 0}, 1.0f}};
  const ProfileRow inner[] = {{{innerRadius, h}, {-1, 0}, 0.0f}, {{innerRadius, -h}, {-1, 0}, 1.0f}};
  Revolve(mesh, outer, segments);
  Revolve(mesh, inner, segments);
  AddRingCap(mesh, innerRadius, outerRadius, h, segments, true);
  AddRingCap(mesh, innerRadius, outerRadius, -h, segments, false);
  return mesh;
}

Mesh MeshBuilder::Torus(float majorRadius, float minorRadius, int majorSegments, int minorSegments) {
  Mesh mesh("Torus");
  if (!CheckSizes("Torus", {majorRadius, minorRadius})) return mesh;
  if (minorRadius >= majorRadius) {
    Log::Error("MeshBuilder::Torus: minor radius {} must be below major radius {}", minorRadius, majorRadius);
    return mesh;
  }
  majorSegments = AtLeast("Torus", "major segments", majorSegments, 3);
  minorSegments = AtLeast("Torus", "minor segments", minorSegments, 3);
  // The tube's cross-section starts on the inside of the ring, where its UV seam is least seen.
  std::vector<ProfileRow> rows;
  for (int k = 0; k <= minorSegments; ++k) {
    const float psi = kPi + kTwoPi * static_cast<float>(k % minorSegments) / static_cast<float>(minorSegments);
    const glm::vec2 n(std::cos(psi), std::sin(psi));
    rows.push_back({glm::vec2(majorRadius, 0.0f) + minorRadius * n, n, static_cast<float>(k) / minorSegments});
  }
  Revolve(mesh, rows, majorSegments);
  return mesh;
}

Mesh MeshBuilder::Sphere(float radius, int segments, int rings) {
  Mesh mesh("Sphere");
  if (!CheckSizes("Sphere", {radius})) return mesh;
  segments = AtLeast("Sphere", "segments", segments, 3);
  rings = AtLeast("Sphere", "rings", rings, 2);
  std::vector<ProfileRow> rows;
  for (int k = 0; k <= rings; ++k) {
    const float t = kPi * static_cast<float>(k) / static_cast<float>(rings);
    // Exact zeros at the poles keep them on the axis, where the quads become triangles.
    const glm::vec2 n(k == 0 || k == rings ? 0.0f : std::sin(t), -std::cos(t));
    rows.push_back({radius * n, n, static_cast<float>(k) / rings});
  }
  Revolve(mesh, rows, segments);
  return mesh;
}

Mesh MeshBuilder::Capsule(float radius, float height, int segments, int rings) {
  Mesh mesh("Capsule");
  if (!CheckSizes("Capsule", {radius, height})) return mesh;
  segments = AtLeast("Capsule", "segments", segments, 3);
  rings = AtLeast("Capsule", "rings", rings, 1);
  const float body = std::max(0.0f, 0.5f * height - radius);
  std::vector<ProfileRow> rows;
  for (int k = 0; k <= rings; ++k) {
    const float t = 0.5f * kPi * static_cast<float>(k) / static_cast<float>(rings);
    const glm::vec2 n(k == 0 ? 0.0f : k == rings ? 1.0f : std::sin(t), k == rings ? 0.0f : -std::cos(t));
    rows.push_back({glm::vec2(0.0f, -body) + radius * n, n, 0.0f});
  }
  for (int k = body > 0.0f ? 0 : 1; k <= rings; ++k) {
    const float t = 0.5f * kPi * static_cast<float>(k) / static_cast<float>(rings);
    const glm::vec2 n(k == 0 ? 1.0f : k == rings ? 0.0f : std::cos(t), k == 0 ? 0.0f : std::sin(t));
    rows.push_back({glm::vec2(0.0f, body) + radius * n, n, 0.0f});
  }
  SetArcLengthV(rows);
  Revolve(mesh, rows, segments);
  return mesh;
}

Mesh MeshBuilder::Plane(float width, float depth, int subdivisions) {
  Mesh mesh("Plane");
  if (!CheckSizes("Plane", {width, depth})) return mesh;
  subdivisions = AtLeast("Plane", "subdivisions", subdivisions, 1);
  const Face up = kBoxFaces[2];
  const glm::vec3 half(0.5f * width, 0.0f, 0.5f * depth);
  // Cells as near square as whole numbers allow: a long narrow panel cut as finely across as along
  // would carry vertices no light or blend shape can tell apart.
  const float longest = std::max(width, depth);
  const auto cells = [&](float side) {
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(subdivisions) * side / longest)));
  };
  const std::vector<float> su = EvenSamples(half.x, cells(width)), sv = EvenSamples(half.z, cells(depth));
  AddFaceGrid(mesh, up, half, 0.0f, su, sv);
  return mesh;
}

Mesh MeshBuilder::Extrude(std::span<const glm::vec2> outline, float depth, float smoothAngleDegrees) {
  Mesh mesh("Extrude");
  if (!CheckSizes("Extrude", {depth})) return mesh;
  if (!AllFinite(outline)) {
    Log::Error("MeshBuilder::Extrude: outline has a point that is not a finite number");
    return mesh;
  }
  std::vector<glm::vec2> points = WithoutRepeats(outline, true);
  const double area = points.size() >= 3 ? SignedArea(points) : 0.0;
  if (std::abs(area) < 1e-12) {
    Log::Error("MeshBuilder::Extrude: outline of {} points encloses no area", outline.size());
    return mesh;
  }
  if (area < 0.0) std::reverse(points.begin(), points.end());

  const size_t n = points.size();
  const float h = 0.5f * depth;
  glm::vec2 lo = points[0], hi = points[0];
  for (glm::vec2 p : points) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  const glm::vec2 span = glm::max(hi - lo, glm::vec2(1e-12f));

  // Caps: the front seen from +Z, the back seen from -Z (where +X runs to the left).
  const std::vector<uint32_t> triangles = Triangulate(points);
  const auto front = static_cast<uint32_t>(mesh.VertexCount());
  for (glm::vec2 p : points) mesh.AddVertex({p, h}, {0, 0, 1}, (p - lo) / span);
  const auto back = static_cast<uint32_t>(mesh.VertexCount());
  for (glm::vec2 p : points) mesh.AddVertex({p, -h}, {0, 0, -1}, {(hi.x - p.x) / span.x, (p.y - lo.y) / span.y});
  for (size_t t = 0; t < triangles.size(); t += 3) {
    mesh.AddTriangle(front + triangles[t], front + triangles[t + 1], front + triangles[t + 2]);
    mesh.AddTriangle(back + triangles[t], back + triangles[t + 2], back + triangles[t + 1]);
  }

  // Sides: one quad per edge, u along the perimeter, v from back to front.
  std::vector<glm::vec2> edgeNormals(n);
  std::vector<float> perimeter(n + 1, 0.0f);
  for (size_t i = 0; i < n; ++i) {
    edgeNormals[i] = RightNormal(points[i], points[(i + 1) % n]);
    perimeter[i + 1] = perimeter[i] + glm::distance(points[i], points[(i + 1) % n]);
  }
  const float cosSmooth = CosOfDegrees(smoothAngleDegrees);
  std::vector<Corner> corners(n);
  for (size_t i = 0; i < n; ++i) corners[i] = CornerNormals(edgeNormals[(i + n - 1) % n], edgeNormals[i], cosSmooth);
  for (size_t i = 0; i < n; ++i) {
    const size_t next = (i + 1) % n;
    const glm::vec3 n0(corners[i].out, 0.0f), n1(corners[next].in, 0.0f);
    const float u0 = perimeter[i] / perimeter[n], u1 = perimeter[i + 1] / perimeter[n];
    const uint32_t a = mesh.AddVertex({points[i], -h}, n0, {u0, 0.0f});
    const uint32_t b = mesh.AddVertex({points[next], -h}, n1, {u1, 0.0f});
    const uint32_t c = mesh.AddVertex({points[next], h}, n1, {u1, 1.0f});
    const uint32_t d = mesh.AddVertex({points[i], h}, n0, {u0, 1.0f});
    mesh.AddTriangle(a, b, c);
    mesh.AddTriangle(a, c, d);
  }
  return mesh;
}

Mesh MeshBuilder::Lathe(std::span<const glm::vec2> profile, int segments, float smoothAngleDegrees) {
  Mesh mesh("Lathe");
  segments = AtLeast("Lathe", "segments", segments, 3);
  const bool anyNegative = std::any_of(profile.begin(), profile.end(), [](glm::vec2 p) { return p.x < 0.0f; });
  if (!AllFinite(profile) || anyNegative) {
    Log::Error("MeshBuilder::Lathe: profile radii must be finite and 0 or more");
    return mesh;
  }
  std::vector<glm::vec2> points = WithoutRepeats(profile, false);
  const bool ring = points.size() >= 4 && glm::distance(points.front(), points.back()) <= 1e-6f;
  if (ring) points.pop_back();
  if (points.size() < 2) {
    Log::Error("MeshBuilder::Lathe: profile needs at least 2 distinct points, got {}", profile.size());
    return mesh;
  }

  const size_t n = points.size();
  const size_t segmentCount = ring ? n : n - 1;
  std::vector<glm::vec2> normals(segmentCount);
  for (size_t s = 0; s < segmentCount; ++s) normals[s] = RightNormal(points[s], points[(s + 1) % n]);

  // Rows in profile order; a hard corner gets two rows at one position, one per face.
  const float cosSmooth = CosOfDegrees(smoothAngleDegrees);
  std::vector<ProfileRow> rows;
  const size_t last = ring ? n : n - 1;
  for (size_t k = 0; k <= last; ++k) {
    const glm::vec2 p = points[k % n];
    // A ring's first and last rows are the same corner, seen from its two sides.
    const bool hasBefore = ring || k > 0, hasAfter = ring || k < last;
    const glm::vec2 before = hasBefore ? normals[(k + segmentCount - 1) % segmentCount] : glm::vec2(0.0f);
    const glm::vec2 after = hasAfter ? normals[k % segmentCount] : glm::vec2(0.0f);
    Corner corner = hasBefore && hasAfter ? CornerNormals(before, after, cosSmooth) : Corner{before, after};
    // An open end on the axis is a pole: its normal points straight along the axis.
    const auto axial = [](glm::vec2 v) { return glm::vec2(0.0f, v.y >= 0.0f ? 1.0f : -1.0f); };
    if (!ring && p.x <= kOnAxis && k == 0) corner.out = axial(corner.out);
    if (!ring && p.x <= kOnAxis && k == last) corner.in = axial(corner.in);
    if (k > 0) rows.push_back({p, corner.in, 0.0f});
    if (k < last && (k == 0 || corner.out != corner.in)) rows.push_back({p, corner.out, 0.0f});
  }
  SetArcLengthV(rows);
  Revolve(mesh, rows, segments);
  return mesh;
}

// --- Triangulation -------------------------------------------------------------------------------

std::vector<uint32_t> MeshBuilder::Triangulate(std::span<const glm::vec2> polygon) {
  std::vector<uint32_t> out;
  if (polygon.size() < 3) return out;
  std::vector<uint32_t> ring(polygon.size());
  std::iota(ring.begin(), ring.end(), 0u);
  if (SignedArea(polygon) < 0.0) std::reverse(ring.begin(), ring.end());

  glm::vec2 lo = polygon[0], hi = polygon[0];
  for (glm::vec2 p : polygon) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  const double extent = std::max(hi.x - lo.x, hi.y - lo.y);
  const double eps = 1e-9 * extent * extent;
  auto at = [&](size_t k) { return glm::dvec2(polygon[ring[k]]); };

  // A convex corner is an ear when no other remaining point lies inside or on its triangle.
  auto isEar = [&](size_t prev, size_t cur, size_t next) {
    const glm::dvec2 a = at(prev), b = at(cur), c = at(next);
    for (size_t k = 0; k < ring.size(); ++k) {
      if (k == prev || k == cur || k == next) continue;
      const glm::dvec2 p = at(k);
      if (p == a || p == b || p == c) continue;
      if (Cross(b - a, p - a) >= -eps && Cross(c - b, p - b) >= -eps && Cross(a - c, p - c) >= -eps) return false;
    }
    return true;
  };

  out.reserve((polygon.size() - 2) * 3);
  size_t start = 0;
  bool warned = false;
  while (ring.size() > 3) {
    const size_t m = ring.size();
    size_t ear = m, leastReflex = 0;
    double bestTurn = -std::numeric_limits<double>::infinity();
    for (size_t step = 0; step < m && ear == m; ++step) {
      const size_t cur = (start + step) % m, prev = (cur + m - 1) % m, next = (cur + 1) % m;
      const double turn = Cross(at(cur) - at(prev), at(next) - at(cur));
      if (turn > bestTurn) {
        bestTurn = turn;
        leastReflex = cur;
      }
      // A collinear point or a spike adds no area, so clipping it is always safe.
      if (std::abs(turn) <= eps || (turn > 0.0 && isEar(prev, cur, next))) ear = cur;
    }
    if (ear == m) {
      // Only a self-intersecting outline has no ear; clip the least reflex corner and go on.
      if (!warned) Log::Warning("MeshBuilder::Triangulate: outline of {} points crosses itself", polygon.size());
      warned = true;
      ear = leastReflex;
    }
    out.insert(out.end(), {ring[(ear + m - 1) % m], ring[ear], ring[(ear + 1) % m]});
    ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(ear));
    start = ear % ring.size();
  }
  out.insert(out.end(), {ring[0], ring[1], ring[2]});
  return out;
}

// --- Composition ---------------------------------------------------------------------------------

void MeshBuilder::Append(Mesh& target, const Mesh& source, const glm::mat4& transform, int materialSlot) {
  if (&target == &source) {
    const Mesh copy = source;
    Append(target, copy, transform, materialSlot);
    return;
  }
  if (source.Empty()) return;
  const glm::mat3 linear(transform);
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
  const bool mirrored = glm::determinant(linear) < 0.0f;
  const size_t oldVertices = target.VertexCount(), oldIndices = target.IndexCount();
  const auto base = static_cast<uint32_t>(oldVertices);
  std::vector<SubMesh> subs;
  for (size_t s = 0; s < target.SubMeshCount(); ++s) subs.push_back(target.GetSubMesh(s));

  // An attribute either mesh has ends up on every vertex, with a neutral value where missing.
  auto merge = [&](auto& dst, const auto& src, auto fallback, auto convert) {
    if (dst.empty() && src.empty()) return;
    dst.resize(oldVertices, fallback);
    if (src.empty())
      dst.resize(oldVertices + source.VertexCount(), fallback);
    else
      for (const auto& value : src) dst.push_back(convert(value));
  };
  auto same = [](auto value) { return value; };
  for (const glm::vec3& p : source.m_positions) target.m_positions.push_back(glm::vec3(transform * glm::vec4(p, 1.0f)));
  merge(target.m_normals, source.m_normals, glm::vec3(0, 1, 0),
        [&](glm::vec3 n) { return glm::normalize(normalMatrix * n); });
  merge(target.m_uvs, source.m_uvs, glm::vec2(0.0f), same);
  merge(target.m_colors, source.m_colors, Color::White(), same);
  merge(target.m_skinWeights, source.m_skinWeights, SkinWeight{}, same);

  target.m_indices.reserve(oldIndices + source.IndexCount());
  for (size_t i = 0; i < source.m_indices.size(); i += 3) {
    const uint32_t a = source.m_indices[i], b = source.m_indices[i + 1], c = source.m_indices[i + 2];
    // A mirror turns counter-clockwise into clockwise; swapping two corners turns it back.
    if (mirrored)
      target.m_indices.insert(target.m_indices.end(), {base + a, base + c, base + b});
    else
      target.m_indices.insert(target.m_indices.end(), {base + a, base + b, base + c});
  }

  for (size_t s = 0; s < source.SubMeshCount(); ++s) {
    SubMesh sub = source.GetSubMesh(s);
    sub.indexStart += static_cast<uint32_t>(oldIndices);
    if (materialSlot >= 0) sub.materialSlot = materialSlot;
    if (!subs.empty() && subs.back().materialSlot == sub.materialSlot &&
        subs.back().indexStart + subs.back().indexCount == sub.indexStart)
      subs.back().indexCount += sub.indexCount;
    else
      subs.push_back(sub);
  }
  const bool implicit = subs.size() == 1 && subs[0].indexStart == 0 && subs[0].materialSlot == 0;
  target.m_subMeshes = implicit ? std::vector<SubMesh>{} : std::move(subs);

  for (const BlendShape& from : source.m_blendShapes) {
    if (target.FindBlendShape(from.name) < 0)
      target.m_blendShapes.push_back({from.name, std::vector<glm::vec3>(oldVertices, glm::vec3(0.0f)), {}});
  }
  for (BlendShape& shape : target.m_blendShapes) {
    const int found = source.FindBlendShape(shape.name);
    const BlendShape* from = found >= 0 ? &source.m_blendShapes[static_cast<size_t>(found)] : nullptr;
    for (size_t v = 0; v < source.VertexCount(); ++v)
      shape.positionDeltas.push_back(from ? linear * from->positionDeltas[v] : glm::vec3(0.0f));
    const bool normalDeltas = !shape.normalDeltas.empty() || (from && !from->normalDeltas.empty());
    if (!normalDeltas) continue;
    shape.normalDeltas.resize(oldVertices, glm::vec3(0.0f));
    for (size_t v = 0; v < source.VertexCount(); ++v)
      shape.normalDeltas.push_back(from && !from->normalDeltas.empty() ? normalMatrix * from->normalDeltas[v]
                                                                       : glm::vec3(0.0f));
  }
  target.Touch();
}

} // namespace tq
