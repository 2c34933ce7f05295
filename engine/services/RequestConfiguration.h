#pragma once
// Settings every ad request of the run carries: the child-directed-treatment tag and the devices
// that only ever get test ads. Built with RequestConfiguration::Builder.

#include <string>
#include <utility>
#include <vector>

namespace tq {

enum class TagForChildDirectedTreatment { Unspecified, True, False };

class RequestConfiguration {
public:
  class Builder {
  public:
    Builder& SetTagForChildDirectedTreatment(TagForChildDirectedTreatment tag) {
      m_tag = tag;
      return *this;
    }
    Builder& SetTestDeviceIds(std::vector<std::string> ids) {
      m_ids = std::move(ids);
      return *this;
    }
    RequestConfiguration Build() const;

  private:
    TagForChildDirectedTreatment m_tag = TagForChildDirectedTreatment::Unspecified;
    std::vector<std::string> m_ids;
  };

  RequestConfiguration() = default;

  TagForChildDirectedTreatment TagForChildDirected() const { return m_tag; }
  const std::vector<std::string>& TestDeviceIds() const { return m_testDeviceIds; }

private:
  TagForChildDirectedTreatment m_tag = TagForChildDirectedTreatment::Unspecified;
  std::vector<std::string> m_testDeviceIds;
};

inline RequestConfiguration RequestConfiguration::Builder::Build() const {
  RequestConfiguration configuration;
  configuration.m_tag = m_tag;
  configuration.m_testDeviceIds = m_ids;
  return configuration;
}

} // namespace tq
