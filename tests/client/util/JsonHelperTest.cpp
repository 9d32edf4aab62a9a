/*
 * Checks reading and writing JSON arrays of plain values and records, and the separate reader for
 * arrays of arrays. That reader finds its rows by scanning for brackets, so it has limits which a
 * full parser lacks. Bad input yields an empty result, not an exception.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/util/JsonHelper.h"

using HelpLuaCommon::JsonHelper;

namespace {

struct Reward {
  std::string name;
  int count = 0;
};
// nlohmann finds this pair by argument-dependent lookup, so both must stay in the namespace of
// Reward.
void to_json(nlohmann::json& j, const Reward& r) { j = {{"name", r.name}, {"count", r.count}}; }
void from_json(const nlohmann::json& j, Reward& r) {
  // Missing keys take the default given here, so {"name":"gem"} reads with count 0.
  r.name = j.value("name", "");
  r.count = j.value("count", 0);
}

using Rows = std::vector<std::vector<std::string>>;

TEST(JsonHelper, ReadsAnArrayOfRecords) {
  auto rewards = JsonHelper::GetJsonArray<Reward>(R"([{"name":"gold","count":3},{"name":"gem"}])");
  ASSERT_TRUE(rewards);
  ASSERT_EQ(rewards->size(), 2u);
  EXPECT_EQ((*rewards)[0].count, 3);
  EXPECT_EQ((*rewards)[1].name, "gem");
  EXPECT_EQ(JsonHelper::GetJsonArray<int>("[]")->size(), 0u);
}

TEST(JsonHelper, RefusesTextThatIsNotAnArrayOfTheType) {
  // Valid JSON is not enough: 42 and {} are no arrays, and ["a"] holds the wrong element type.
  for (const char* bad : {"", "{}", "[1,", "[1]}, \"array\": [2", "[\"a\"]", "42"})
    EXPECT_FALSE(JsonHelper::GetJsonArray<int>(bad)) << bad;
}

TEST(JsonHelper, WritesAnArray) {
  // nlohmann's default object sorts its keys, so count comes before name although to_json lists
  // name first.
  EXPECT_EQ(JsonHelper::ToJsonArray(std::vector<Reward>{{"gold", 3}, {"gem", 1}}),
            R"([{"count":3,"name":"gold"},{"count":1,"name":"gem"}])");
  EXPECT_EQ(JsonHelper::ToJsonArray(std::vector<int>{}), "[]");
  auto back = JsonHelper::GetJsonArray<Reward>(JsonHelper::ToJsonArray(std::vector<Reward>{{"x", 2}}));
  ASSERT_TRUE(back);
  EXPECT_EQ((*back)[0].name, "x");
}

TEST(JsonHelper, ArraysOfArraysByBracketScanning) {
  struct Case {
    const char* what;
    std::string text;
    Rows want;
  };
  // One bad row empties the whole result, even when other rows are good. The scan does not respect
  // quotes, so the bracket in "x]y" ends its row early.
  for (const Case& c : {
           Case{"two rows", R"([["retry","Retry"],["ok","OK"]])", {{"retry", "Retry"}, {"ok", "OK"}}},
           Case{"spacing and short rows", "[ [\"a\", \"1\"],\n [\"b\"] ]", {{"a", "1"}, {"b"}}},
           Case{"no rows", "[]", {}},
           Case{"empty text", "", {}},
           Case{"closing bracket in a text", R"([["a","x]y"],["b","2"]])", {}},
           Case{"unclosed row", R"([["a","1"],["b")", {}},
           Case{"row not valid JSON", R"([["a",1,],["b","2"]])", {}},
       })
    EXPECT_EQ(JsonHelper::GetJsonArrays<std::string>(c.text), c.want) << c.what;
}

TEST(JsonHelper, AnUnclosedRowReportsWhereItStarts) {
  std::vector<std::string> lines;
  Logger::Reset();
  int id = Logger::AddListener([&](LogLevel, std::string_view text) { lines.emplace_back(text); });
  JsonHelper::GetJsonArrays<std::string>(R"([["a","1"],["b")");
  Logger::RemoveListener(id);
  ASSERT_FALSE(lines.empty());
  // The first row fills indexes 1 to 9 and the comma is 10, so the unclosed row opens at 11.
  EXPECT_EQ(lines.back(), "Error start in index: 11");
}

}  // namespace
