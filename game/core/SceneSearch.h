#pragma once
// Finding components of the loaded scenes for the find-on-demand accessors.
//
// Unlike World::FindFirst this also sees objects of a scene that is being started whose
// activation has not reached them yet (a later root during an earlier root's Awake): what
// counts is that the object and its ancestors are set active and not being destroyed. That is
// what lets the managers of a level reach one another from their creation steps in any order.

#include "engine/core/GameObject.h"

#include <functional>

class SceneSearch {
public:
  /// First component of type T on an object that is (or is about to be) active in the running or
  /// the persistent scene, depth first in scene order; nullptr when there is none or no world.
  template <typename T> static T* FindComponent() {
    T* found = nullptr;
    Walk([&found](tq::GameObject& object) {
      found = object.GetComponent<T>();
      return found != nullptr;
    });
    return found;
  }

private:
  /// Visits the live objects depth first until `visit` returns true.
  static void Walk(const std::function<bool(tq::GameObject&)>& visit);
};
