#pragma once
// Base of everything that lives in a scene and can be destroyed: game objects and components.
//
// Each object carries a liveness token; `Ref<T>` shares it and reads as none once the object is gone.

#include <cstdint>
#include <memory>

namespace tq {

class Object {
public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  /// Unique per run; never reused.
  std::uint64_t InstanceId() const { return m_instanceId; }
  /// Shared with every Ref to this object; holds nullptr once the object is destroyed.
  const std::shared_ptr<Object*>& LivenessToken() const { return m_token; }

protected:
  Object();

private:
  std::shared_ptr<Object*> m_token;
  std::uint64_t m_instanceId;
};

} // namespace tq
