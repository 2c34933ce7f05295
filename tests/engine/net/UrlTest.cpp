/*
 * Runs a table of texts through Url::Escape and compares each with its exact query form, in which
 * a space becomes a plus and other escaped bytes become a percent sign with two lower-case hex
 * digits.
 */
#include "engine/net/Url.h"

#include <gtest/gtest.h>
#include <string>

namespace tq {
namespace {

struct EscapeCase {
  std::string text;
  std::string escaped;
};

class UrlEscapeTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(UrlEscapeTest, MatchesTheQueryEscaping) { EXPECT_EQ(Url::Escape(GetParam().text), GetParam().escaped); }

// The entry with an embedded NUL passes its length, 8, because a plain literal would end the
// string after "nul".
INSTANTIATE_TEST_SUITE_P(
    Table, UrlEscapeTest,
    ::testing::Values(EscapeCase{"", ""}, EscapeCase{"Main Menu", "Main+Menu"},
                      EscapeCase{"plain-text_1.2~*()", "plain-text_1.2~*()"}, EscapeCase{"a&b=c", "a%26b%3dc"},
                      EscapeCase{"@&;:<>=?'/\\!#%+$,{}|^[]\"`",
                                 "%40%26%3b%3a%3c%3e%3d%3f%27%2f%5c%21%23%25%2b%24%2c%7b%7d%7c%5e%5b%5d%22%60"},
                      EscapeCase{"tab\there\nnew", "tab%09here%0anew"}, EscapeCase{std::string("\x7f", 1), "%7f"},
                      EscapeCase{std::string("nul\0byte", 8), "nul%00byte"},
                      // UTF-8 bytes, each escaped, hex in lower case.
                      EscapeCase{"Straße", "Stra%c3%9fe"}, EscapeCase{"ملف", "%d9%85%d9%84%d9%81"},
                      EscapeCase{"  ", "++"}));

} // namespace
} // namespace tq
