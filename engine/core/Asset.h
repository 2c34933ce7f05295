#pragma once
// Something loaded by name from the content folder and shared by everything that uses it
// (templates, materials, sprites, clips).

#include <string>

namespace tq {

class Asset {
public:
  virtual ~Asset() = default;
  /// The resource name it was loaded under.
  std::string name;
};

} // namespace tq
