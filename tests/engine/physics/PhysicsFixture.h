#pragma once
// A headless world with physics and helpers that build bodies, colliders and probes in code.

#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/support/WorldFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace tq::test {

/// Records trigger and collision callbacks as "<label>.<callback>:<other object>".
class ContactProbe : public Behaviour {
public:
  std::vector<std::string>* journal = nullptr;
  std::string label;
  void OnTriggerEnter(Collider& other) override { Note("TriggerEnter", other); }
  void OnTriggerExit(Collider& other) override { Note("TriggerExit", other); }
  void OnCollisionEnter(const Collision& c) override {
    lastCollision = c;
    Note("CollisionEnter", *c.collider);
  }
  void OnCollisionExit(const Collision& c) override { Note("CollisionExit", *c.collider); }
  Collision lastCollision;

private:
  void Note(const char* what, Collider& other) {
    if (journal) journal->push_back(label + "." + what + ":" + other.GetGameObject().Name());
  }
};

class PhysicsFixture : public WorldFixture {
protected:
  PhysicsFixture() : physics(world.AddSystem<PhysicsSystem>(SystemRank::Physics)) {
    world.RunScene(std::make_unique<Scene>("Physics"));
  }
  // The probes write to the journal while the scene is torn down.
  ~PhysicsFixture() override { world.DestroyAll(); }

  /// Steps `count` fixed steps (one frame of 0.02 s each).
  void Steps(int count) { Step(count, 0.02f); }

  GameObject& Object(const std::string& name, const glm::vec3& position, GameObject* parent = nullptr) {
    GameObject& o = parent ? Scene::CreateChild(*parent, name) : ActiveScene().CreateObject(name);
    o.GetTransform().SetPosition(position);
    return o;
  }
  /// A static box.
  GameObject& StaticBox(const std::string& name, const glm::vec3& position, const glm::vec3& size) {
    GameObject& o = Object(name, position);
    o.AddComponent<BoxCollider>().size = size;
    return o;
  }
  /// The ground: a 40 m square slab whose top is at y = 0.
  GameObject& Ground() { return StaticBox("Ground", {0, -0.5f, 0}, {40, 1, 40}); }
  /// A trigger box.
  GameObject& Volume(const std::string& name, const glm::vec3& position, const glm::vec3& size) {
    GameObject& o = Object(name, position);
    auto& box = o.AddComponent<BoxCollider>();
    box.size = size;
    box.isTrigger = true;
    return o;
  }
  /// A dynamic 1 m box of `mass` kg.
  GameObject& Crate(const std::string& name, const glm::vec3& position, float mass = 10.0f) {
    GameObject& o = Object(name, position);
    o.AddComponent<Rigidbody>().mass = mass;
    o.AddComponent<BoxCollider>();
    return o;
  }
  ContactProbe& ProbeOn(GameObject& o, const std::string& label) {
    auto& p = o.AddComponent<ContactProbe>();
    p.journal = &journal;
    p.label = label;
    return p;
  }
  /// Journal entries starting with `prefix`, counted.
  int Count(const std::string& entry) const {
    int n = 0;
    for (const auto& e : journal) n += e == entry;
    return n;
  }

  int Errors() const {
    int n = 0;
    for (const auto& line : log.Lines()) n += line.level == LogLevel::Error;
    return n;
  }

  PhysicsSystem& physics;
  std::vector<std::string> journal;
};

} // namespace tq::test
