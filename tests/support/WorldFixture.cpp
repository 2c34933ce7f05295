/*
 * Creates a randomly named folder under the system's temporary directory and removes it with its
 * contents, ignoring removal errors reported through the error code.
 */
#include "tests/support/WorldFixture.h"

#include <random>

namespace tq::test {

TempFolder::TempFolder() {
  std::random_device rd;
  m_path = std::filesystem::temp_directory_path() / ("torqway-test-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(m_path);
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(m_path, ec);
}

} // namespace tq::test
