#pragma once
// Whether the internet can be reached, and how.

namespace tq {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

} // namespace tq
