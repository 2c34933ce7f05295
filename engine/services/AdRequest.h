#pragma once
// What an ad load asks for: targeting keywords. Built with AdRequest::Builder.

#include <string>
#include <utility>
#include <vector>

namespace tq {

class AdRequest {
public:
  class Builder {
  public:
    Builder& AddKeyword(std::string keyword) {
      m_keywords.push_back(std::move(keyword));
      return *this;
    }
    AdRequest Build() const { return AdRequest(m_keywords); }

  private:
    std::vector<std::string> m_keywords;
  };

  AdRequest() = default;
  const std::vector<std::string>& Keywords() const { return m_keywords; }

private:
  explicit AdRequest(std::vector<std::string> keywords) : m_keywords(std::move(keywords)) {}
  std::vector<std::string> m_keywords;
};

} // namespace tq
