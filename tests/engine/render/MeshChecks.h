#pragma once
// Geometry checks shared by the mesh tests; each returns an assertion result naming the first
// triangle or vertex at fault.

#include "engine/render/Mesh.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <map>
#include <span>
#include <utility>
#include <vector>

namespace tq::test {

inline glm::dvec3 Corner(const Mesh& mesh, size_t index) { return glm::dvec3(mesh.Positions()[mesh.Indices()[index]]); }

/// Twice the area times the face normal of triangle t, from its winding.
inline glm::dvec3 FaceCross(const Mesh& mesh, size_t t) {
  const glm::dvec3 a = Corner(mesh, 3 * t), b = Corner(mesh, 3 * t + 1), c = Corner(mesh, 3 * t + 2);
  return glm::cross(b - a, c - a);
}

inline ::testing::AssertionResult IndicesInRange(const Mesh& mesh) {
  if (mesh.IndexCount() % 3 != 0) return ::testing::AssertionFailure() << mesh.IndexCount() << " indices";
  for (size_t i = 0; i < mesh.IndexCount(); ++i)
    if (mesh.Indices()[i] >= mesh.VertexCount())
      return ::testing::AssertionFailure()
             << "index " << i << " = " << mesh.Indices()[i] << " of " << mesh.VertexCount();
  return ::testing::AssertionSuccess();
}

/// Volume enclosed by the triangles (divergence theorem); positive when they wind outwards.
inline double SignedVolume(const Mesh& mesh) {
  double volume = 0.0;
  for (size_t t = 0; t < mesh.TriangleCount(); ++t)
    volume += glm::dot(Corner(mesh, 3 * t), glm::cross(Corner(mesh, 3 * t + 1), Corner(mesh, 3 * t + 2))) / 6.0;
  return volume;
}

/// Every vertex normal of every triangle with area points to the side the winding faces.
inline ::testing::AssertionResult WindingMatchesNormals(const Mesh& mesh, double minArea = 1e-12) {
  for (size_t t = 0; t < mesh.TriangleCount(); ++t) {
    const glm::dvec3 face = FaceCross(mesh, t);
    if (glm::length(face) * 0.5 < minArea) continue;
    for (size_t k = 0; k < 3; ++k) {
      const glm::dvec3 n(mesh.Normals()[mesh.Indices()[3 * t + k]]);
      if (glm::dot(glm::normalize(face), n) <= 0.0)
        return ::testing::AssertionFailure() << "triangle " << t << " winds against the normal of its corner " << k;
    }
  }
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult NormalsAreUnit(const Mesh& mesh) {
  if (mesh.Normals().size() != mesh.VertexCount()) return ::testing::AssertionFailure() << "normal count";
  for (size_t v = 0; v < mesh.VertexCount(); ++v)
    if (std::abs(glm::length(mesh.Normals()[v]) - 1.0f) > 1e-4f)
      return ::testing::AssertionFailure() << "normal " << v << " has length " << glm::length(mesh.Normals()[v]);
  return ::testing::AssertionSuccess();
}

/// UVs lie in 0..1 and no triangle's UVs wind the other way from its positions (a mirrored texture).
inline ::testing::AssertionResult UvsInRangeAndNotMirrored(const Mesh& mesh) {
  if (mesh.Uvs().size() != mesh.VertexCount()) return ::testing::AssertionFailure() << "UV count";
  for (size_t v = 0; v < mesh.VertexCount(); ++v) {
    const glm::vec2 uv = mesh.Uvs()[v];
    if (uv.x < -1e-5f || uv.y < -1e-5f || uv.x > 1.00001f || uv.y > 1.00001f)
      return ::testing::AssertionFailure() << "UV " << v << " = (" << uv.x << ", " << uv.y << ")";
  }
  for (size_t t = 0; t < mesh.TriangleCount(); ++t) {
    if (glm::length(FaceCross(mesh, t)) < 1e-10) continue;
    const glm::dvec2 a(mesh.Uvs()[mesh.Indices()[3 * t]]), b(mesh.Uvs()[mesh.Indices()[3 * t + 1]]),
        c(mesh.Uvs()[mesh.Indices()[3 * t + 2]]);
    const double uvArea = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (uvArea < -1e-12) return ::testing::AssertionFailure() << "triangle " << t << " has mirrored UVs";
  }
  return ::testing::AssertionSuccess();
}

/// Welding vertices by position, every directed edge is met exactly once by its reverse: the
/// surface is closed, has no T-junctions and winds consistently.
inline ::testing::AssertionResult Watertight(const Mesh& mesh, float weld = 1e-5f) {
  std::vector<size_t> welded(mesh.VertexCount());
  std::vector<size_t> unique;
  for (size_t v = 0; v < mesh.VertexCount(); ++v) {
    welded[v] = unique.size();
    for (size_t u : unique)
      if (glm::distance(mesh.Positions()[u], mesh.Positions()[v]) <= weld) {
        welded[v] = welded[u];
        break;
      }
    if (welded[v] == unique.size()) unique.push_back(v);
  }
  std::map<std::pair<size_t, size_t>, int> edges;
  for (size_t t = 0; t < mesh.TriangleCount(); ++t) {
    const size_t a = welded[mesh.Indices()[3 * t]], b = welded[mesh.Indices()[3 * t + 1]],
                 c = welded[mesh.Indices()[3 * t + 2]];
    if (a == b || b == c || c == a) return ::testing::AssertionFailure() << "triangle " << t << " collapses";
    ++edges[{a, b}];
    ++edges[{b, c}];
    ++edges[{c, a}];
  }
  for (const auto& [edge, count] : edges) {
    const auto reverse = edges.find({edge.second, edge.first});
    if (count != 1 || reverse == edges.end() || reverse->second != 1)
      return ::testing::AssertionFailure()
             << "edge from vertex " << edge.first << " to " << edge.second << " is used " << count
             << " times, its reverse " << (reverse == edges.end() ? 0 : reverse->second);
  }
  return ::testing::AssertionSuccess();
}

/// Twice the signed area of a 2D polygon.
inline double TwiceArea(std::span<const glm::vec2> polygon) {
  double twice = 0.0;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const glm::dvec2 a(polygon[i]), b(polygon[(i + 1) % polygon.size()]);
    twice += a.x * b.y - a.y * b.x;
  }
  return twice;
}

/// Even-odd point-in-polygon test.
inline bool InsidePolygon(std::span<const glm::vec2> polygon, glm::dvec2 p) {
  bool inside = false;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const glm::dvec2 a(polygon[i]), b(polygon[j]);
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

} // namespace tq::test
