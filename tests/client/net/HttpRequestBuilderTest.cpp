/*
 * Pins down how a URL is assembled from a base, a path and ordered parameters, and how one is
 * masked for logging. The builder cases compare whole strings, so the order of parameters, the
 * single slash between base and path and the lack of escaping are all part of what is checked. The
 * mask works from a key list shared by the whole process, so the order of calls in its test
 * matters.
 */
#include "client/net/HttpRequestBuilder.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "client/net/UrlMask.h"

using HelpLuaCommon::Network::HttpRequestBuilder;
using HelpLuaCommon::Network::UrlMask;

TEST(HttpRequestBuilder, JoinsBasePathAndOrderedParameters) {
  struct Case {
    std::string base, path;
    std::vector<std::pair<std::string, std::optional<std::string>>> params;
    std::string expected;
  };
  // A nullopt value drops its parameter while an empty string keeps it: z=1, gone=nullopt, a=""
  // ends as "?z=1&a=". With no parameter left, the '?' is dropped too.
  const std::vector<Case> cases = {
      {"http://h:1/", "", {{"a", "x"}, {"b", "y"}}, "http://h:1/?a=x&b=y"},
      {"http://h:1/", "", {}, "http://h:1/"},
      {"http://h:1/", "", {{"a", std::nullopt}}, "http://h:1/"},
      {"http://h", "/sso", {{"z", "1"}, {"gone", std::nullopt}, {"a", ""}}, "http://h/sso?z=1&a="},
      {"http://h/", "p", {{"k", "a&b c"}}, "http://h/p?k=a&b c"},
  };
  for (const auto& c : cases) {
    HttpRequestBuilder builder(c.base, c.path);
    for (const auto& [k, v] : c.params) builder.AddURlParam(k, v);
    EXPECT_EQ(builder.GetWholeUrl(), c.expected);
  }
}

TEST(HttpRequestBuilder, AKeyAddedTwiceIsAnError) {
  HttpRequestBuilder builder("http://h/", "");
  builder.AddURlParam("a", "1");
  EXPECT_THROW(builder.AddURlParam("a", "2"), std::invalid_argument);
  builder.AddURlParam("a", std::nullopt);  // a missing value is ignored before the check
  EXPECT_EQ(builder.GetWholeUrl(), "http://h/?a=1");
}

TEST(UrlMask, HidesSecretValuesAndUserInformation) {
  EXPECT_EQ(UrlMask::ForLog("http://h:3389/?au_k=secret&v=1.0.2"), "http://h:3389/?au_k=***&v=1.0.2");
  EXPECT_EQ(UrlMask::ForLog("http://h/?au_k=&v=1"), "http://h/?au_k=&v=1");
  EXPECT_EQ(UrlMask::ForLog("http://h/?x=1&au_k=k;2"), "http://h/?x=1&au_k=***");
  EXPECT_EQ(UrlMask::ForLog("http://user:pw@h/p"), "http://***@h/p");
  EXPECT_EQ(UrlMask::ForLog("http://h/p"), "http://h/p");
  UrlMask::SetSecretKeys({"t"});
  EXPECT_EQ(UrlMask::ForLog("http://h/?au_k=a&t=b"), "http://h/?au_k=a&t=***");
  // The key list outlives this test, so au_k is put back for whatever runs next in the process.
  UrlMask::SetSecretKeys({"au_k"});
}
