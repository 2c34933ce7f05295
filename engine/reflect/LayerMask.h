#pragma once
// A set of layers 0..31 as bits.

#include <cstdint>

namespace tq {

struct LayerMask {
  std::uint32_t bits = 0;
  bool Contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
  static LayerMask Everything() { return {0xFFFFFFFFu}; }
  friend bool operator==(const LayerMask&, const LayerMask&) = default;
};

} // namespace tq
