#pragma once
// The tag rule of the trigger volumes: the tags are visited in order and every entry the
// entering object carries counts once, so a tag listed twice reacts twice.

#include <string>
#include <vector>

namespace tq {
class Collider;
} // namespace tq

class TagFilter {
public:
  /// How many entries of `tags` the collider's object carries as its tag.
  static int Matches(const std::vector<std::string>& tags, const tq::Collider& other);
};
