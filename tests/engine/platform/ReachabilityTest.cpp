/*
 * Tests how the kind of internet connection is worked out from the Linux kernel's routing tables.
 * Most cases hand made-up IPv4 and IPv6 tables straight to FromRouteTables; the second test reads
 * a table from a folder through Detect. It also checks the override, which takes precedence over
 * detection until it is cleared, and the parsing of its text form.
 */
#include "engine/platform/Reachability.h"

#include "tests/support/WorldFixture.h"

#include <fstream>
#include <gtest/gtest.h>

namespace tq {
namespace {

constexpr const char* kHeader = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// Builds one tab-separated row in the column order of kHeader. Destination, flags and mask are hex
// text, and the columns the cases don't vary are fixed.
std::string Route(const std::string& iface, const std::string& destination, const std::string& flags,
                  const std::string& mask) {
  return iface + "\t" + destination + "\t0101A8C0\t" + flags + "\t0\t0\t100\t" + mask + "\t0\t0\t0\n";
}

// The IPv6 table has no header line. Its fields are separated by spaces, addresses are 32 hex
// digits without colons, and the interface comes last instead of first.
std::string Route6(const std::string& destination, const std::string& prefix, const std::string& flags,
                   const std::string& iface) {
  return destination + " " + prefix + " " + std::string(32, '0') + " 00 fe800000000000000000000000000001 00000400 " +
         "00000001 00000000 " + flags + " " + iface + "\n";
}

TEST(ReachabilityTest, TheDefaultRouteSaysWhetherAndHowTheInternetIsReached) {
  const std::string zero6(32, '0');
  struct Case {
    const char* name;
    std::string v4;
    std::string v6;
    NetworkReachability expected;
  };
  // A default route has an all-zero destination and mask, or prefix 00 in IPv6. The rows "over
  // ethernet" and "that is down" differ only in the lowest flag bit, 0003 against 0002, so that
  // bit decides whether the route counts. In the wi-fi case the carrier row comes first, so the
  // result can't depend on row order.
  const Case cases[] = {
      {"no routes at all", "", "", NetworkReachability::NotReachable},
      {"only the header", kHeader, "", NetworkReachability::NotReachable},
      {"a local subnet only", std::string(kHeader) + Route("eth0", "0001A8C0", "0001", "00FFFFFF"), "",
       NetworkReachability::NotReachable},
      {"default route over ethernet", std::string(kHeader) + Route("eth0", "00000000", "0003", "00000000"), "",
       NetworkReachability::ReachableViaLocalAreaNetwork},
      {"default route that is down", std::string(kHeader) + Route("eth0", "00000000", "0002", "00000000"), "",
       NetworkReachability::NotReachable},
      {"default route over mobile broadband", std::string(kHeader) + Route("wwan0", "00000000", "0003", "00000000"), "",
       NetworkReachability::ReachableViaCarrierDataNetwork},
      {"wi-fi wins over the carrier",
       std::string(kHeader) + Route("wwan0", "00000000", "0003", "00000000") +
           Route("wlp2s0", "00000000", "0003", "00000000"),
       "", NetworkReachability::ReachableViaLocalAreaNetwork},
      {"IPv6 default route only", kHeader, Route6(zero6, "00", "00450003", "enp3s0"),
       NetworkReachability::ReachableViaLocalAreaNetwork},
      {"IPv6 loopback default is not a way out", kHeader, Route6(zero6, "00", "00200200", "lo"),
       NetworkReachability::NotReachable},
      {"IPv6 link-local only", kHeader, Route6("fe800000000000000000000000000000", "40", "00000001", "eth0"),
       NetworkReachability::NotReachable},
      {"damaged table", "garbage\n00000000 zz\n", "1 2 3\n", NetworkReachability::NotReachable},
  };
  for (const Case& c : cases) EXPECT_EQ(Reachability::FromRouteTables(c.v4, c.v6), c.expected) << c.name;
}

TEST(ReachabilityTest, DetectReadsTheKernelTablesAndTheOverrideWins) {
  test::TempFolder folder;
  // The unnamed stream closes at the end of the statement, so the table is on disk before Detect
  // reads it. The folder has no IPv6 table, and the IPv4 one is enough for an answer.
  std::ofstream(folder.Path() / "route") << kHeader << Route("ppp0", "00000000", "0003", "00000000");
  EXPECT_EQ(Reachability::Detect(folder.Path()), NetworkReachability::ReachableViaCarrierDataNetwork);
  EXPECT_EQ(Reachability::Detect(folder.Path() / "missing"), NetworkReachability::NotReachable);

  Reachability reachability;
  reachability.SetOverride(NetworkReachability::NotReachable);
  EXPECT_EQ(reachability.Current(), NetworkReachability::NotReachable);
  reachability.SetOverride(NetworkReachability::ReachableViaCarrierDataNetwork);
  EXPECT_EQ(reachability.Current(), NetworkReachability::ReachableViaCarrierDataNetwork);
  reachability.SetOverride(std::nullopt);
  // Clearing the override brings detection back. Comparing with a fresh Detect() keeps the test
  // independent of the network of the machine it runs on.
  EXPECT_EQ(reachability.Current(), Reachability::Detect());

  EXPECT_EQ(Reachability::Parse("none"), NetworkReachability::NotReachable);
  EXPECT_EQ(Reachability::Parse("local"), NetworkReachability::ReachableViaLocalAreaNetwork);
  // An unknown word gives no value, which stays distinct from "none", a valid word that means not
  // reachable.
  EXPECT_EQ(Reachability::Parse("wifi"), std::nullopt);
}

} // namespace
} // namespace tq
