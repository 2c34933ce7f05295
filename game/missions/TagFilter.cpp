/*
 * Counts the entries of a tag list that a collider's object carries; an empty list gives 0.
 */
#include "game/missions/TagFilter.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

int TagFilter::Matches(const std::vector<std::string>& tags, const tq::Collider& other) {
  int matches = 0;
  for (const std::string& tag : tags)
    if (other.GetGameObject().CompareTag(tag)) ++matches;
  return matches;
}
