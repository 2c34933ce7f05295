#pragma once
// What an ad impression earned (the paid event): a currency and a value in micros of it.

#include <cstdint>
#include <string>

namespace tq {

struct AdValue {
  enum class Precision { Unknown, Estimated, PublisherProvided, Precise };
  std::string currencyCode; ///< ISO 4217, e.g. "USD"
  std::int64_t value = 0;   ///< micros of the currency (1'000'000 = one unit)
  Precision precision = Precision::Unknown;
};

} // namespace tq
