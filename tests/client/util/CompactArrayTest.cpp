/*
 * Pins down how CompactArray treats its slots. Count marks the end of the used slots, holes
 * included, and Capacity the end of the storage; these two bounds decide whether an index is used,
 * ignored or refused. Many cases build an array with Of, change it and compare Names with the
 * expected slots, where a dash is a hole. The walk cases change the array from inside the handler,
 * which fixes what such a walk still reaches.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/util/CompactArray.h"

using HelpLuaCommon::CompactArray;

namespace {

// Equals compares names, so two separate objects can be equal, which tells the plain searches from
// the strict ones. The virtual destructor makes the type polymorphic, as a run-time cast to
// Special needs.
struct Item {
  explicit Item(std::string n) : name(std::move(n)) {}
  virtual ~Item() = default;
  bool Equals(const Item& other) const { return name == other.name; }
  std::string name;
};
struct Special : Item {
  using Item::Item;
};

using Ptr = std::shared_ptr<Item>;

Ptr Make(const std::string& name) { return std::make_shared<Item>(name); }

// The names of slots 0 ... Count-1, "-" for an empty slot.
std::vector<std::string> Names(const CompactArray<Ptr>& a) {
  std::vector<std::string> out;
  for (int i = 0; i < a.Count(); ++i) out.push_back(a.Get(i) ? a.Get(i)->name : "-");
  return out;
}

// Builds through Add, so capacity starts at 4 and doubles as needed: five names leave it at 8.
CompactArray<Ptr> Of(std::initializer_list<const char*> names) {
  CompactArray<Ptr> a;
  for (const char* n : names) a.Add(std::string(n) == "-" ? nullptr : Make(n));
  return a;
}

using Names_ = std::vector<std::string>;

TEST(CompactArray, DefaultArrayIsEmptyWithCapacityFour) {
  CompactArray<Ptr> a;
  EXPECT_EQ(a.Capacity(), 4);
  EXPECT_EQ(a.Count(), 0);
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_FALSE(a.IsFull());
  EXPECT_EQ(a.First(), nullptr);
  EXPECT_EQ(a.Last(), nullptr);
  EXPECT_THROW(CompactArray<Ptr>(0), std::invalid_argument);
}

TEST(CompactArray, AddDoublesCapacityWhenFull) {
  CompactArray<Ptr> a;
  std::vector<int> capacities;
  for (int i = 0; i < 9; ++i) {
    a.Add(Make(std::to_string(i)));
    capacities.push_back(a.Capacity());
  }
  EXPECT_EQ(capacities, (std::vector<int>{4, 4, 4, 4, 8, 8, 8, 8, 16}));
  EXPECT_EQ(a.First()->name, "0");
  EXPECT_EQ(a.Last()->name, "8");
}

TEST(CompactArray, SetPastTheEndLengthensWithEmptySlots) {
  CompactArray<Ptr> a(8);
  a.Set(5, Make("x"));
  EXPECT_EQ(a.Count(), 6);
  EXPECT_EQ(Names(a), (Names_{"-", "-", "-", "-", "-", "x"}));
  a[7] = Make("y");  // the indexer writes through Set
  EXPECT_EQ(a.Count(), 8);
  EXPECT_TRUE(a.IsFull());
  // Set lengthens Count but not Capacity, so index 8 of 8 slots is refused and Count stays as it
  // was.
  EXPECT_THROW(a.Set(8, Make("z")), std::out_of_range);
  EXPECT_THROW(a.Get(-1), std::out_of_range);
  EXPECT_EQ(a.Count(), 8);
  EXPECT_EQ(a.Get(6), nullptr);
}

TEST(CompactArray, SetNullThenCompactSqueezesHoles) {
  auto a = Of({"a", "b", "c"});
  a.SetNull(1);
  EXPECT_EQ(a.Count(), 3);
  EXPECT_EQ(a.Get(1), nullptr);
  EXPECT_TRUE(a.NeedsCompact());
  EXPECT_TRUE(a.Compact());
  EXPECT_EQ(Names(a), (Names_{"a", "c"}));
  EXPECT_EQ(a.Get(2), nullptr);  // the vacated slot is emptied
  EXPECT_FALSE(a.Compact());
}

TEST(CompactArray, CompactNeedsAPriorSetNull) {
  auto a = Of({"a", "-", "c"});
  // The hole came in through Add, which does not raise the flag Compact looks at, so it stays.
  EXPECT_FALSE(a.Compact());
  EXPECT_EQ(a.Count(), 3);
}

TEST(CompactArray, RemoveSqueezesEveryHoleBelowCount) {
  auto a = Of({"w", "-", "y", "z"});
  // Removing z also closes the hole at slot 1, so Count falls from 4 to 2 and y moves to a new
  // index.
  EXPECT_TRUE(a.Remove(Make("z")));  // equal, not the same object
  EXPECT_EQ(Names(a), (Names_{"w", "y"}));
  EXPECT_FALSE(a.Remove(Make("q")));
}

TEST(CompactArray, RemoveAtAndRemoveLast) {
  auto a = Of({"a", "b", "c"});
  a.RemoveAt(3);  // at or past Count: nothing
  EXPECT_EQ(a.Count(), 3);
  a.RemoveAt(0);
  EXPECT_EQ(Names(a), (Names_{"b", "c"}));
  EXPECT_EQ(a.RemoveLast()->name, "c");
  EXPECT_EQ(a.Count(), 1);
  // Index 3 above lay past Count but within the capacity of 4 and was ignored; index 4 lies
  // outside the storage and throws.
  EXPECT_THROW(a.RemoveAt(4), std::out_of_range);

  CompactArray<Ptr> empty;
  EXPECT_EQ(empty.RemoveLast(), nullptr);
  EXPECT_EQ(empty.Count(), 0);
}

TEST(CompactArray, ResizeDropsElementsPastTheNewCapacity) {
  auto a = Of({"a", "b", "c"});
  a.Resize(2);
  EXPECT_EQ(a.Capacity(), 2);
  EXPECT_EQ(Names(a), (Names_{"a", "b"}));
  a.Resize(6);
  EXPECT_EQ(a.Capacity(), 6);
  EXPECT_EQ(Names(a), (Names_{"a", "b"}));
}

TEST(CompactArray, InsertIntoAFullArrayDoublesAndShifts) {
  auto a = Of({"a", "b", "c", "d"});
  ASSERT_TRUE(a.IsFull());
  a.Insert(0, Make("x"));
  EXPECT_EQ(a.Capacity(), 8);
  EXPECT_EQ(Names(a), (Names_{"x", "a", "b", "c", "d"}));
  a.Insert(5, Make("e"));
  a.AddFirst(Make("f"));
  EXPECT_EQ(Names(a), (Names_{"f", "x", "a", "b", "c", "d", "e"}));
  EXPECT_THROW(a.Insert(8, Make("late")), std::out_of_range);  // past Count
  EXPECT_EQ(a.Count(), 7);
}

TEST(CompactArray, SearchesEqualAndStrict) {
  auto b = Make("b");
  CompactArray<Ptr> a;
  a.AddRange(std::vector<Ptr>{Make("a"), b, Make("c"), Make("b")});
  auto probe = Make("b");
  struct Case {
    const char* what;
    int got;
    int want;
  };
  // The probe is equal to slots 1 and 3 but is neither object, so the strict searches miss it.
  for (const Case& c : {Case{"IndexOf", a.IndexOf(probe), 1}, Case{"LastIndexOf", a.LastIndexOf(probe), 3},
                        Case{"IndexOfStrict probe", a.IndexOfStrict(probe), -1},
                        Case{"IndexOfStrict b", a.IndexOfStrict(b), 1}, Case{"IndexOf missing", a.IndexOf(Make("q")), -1}})
    EXPECT_EQ(c.got, c.want) << c.what;
  EXPECT_TRUE(a.Contains(probe));
  EXPECT_FALSE(a.ContainsStrict(probe));
  EXPECT_TRUE(a.ContainsStrict(b));
}

TEST(CompactArray, EmptySlotsMatchOnlyAnEmptyProbe) {
  auto a = Of({"a", "-", "c"});
  EXPECT_EQ(a.IndexOf(nullptr), 1);
  // The search passes the hole at slot 1 on its way to c, so a null slot must not be dereferenced
  // to call Equals.
  EXPECT_EQ(a.IndexOf(Make("c")), 2);
}

TEST(CompactArray, TryGetFindsTheFirstOfASubtype) {
  CompactArray<Ptr> a;
  a.Add(Make("a"));
  a.Add(nullptr);
  auto s = std::make_shared<Special>("s");
  a.Add(s);
  EXPECT_EQ(a.TryGet<Special>(), s);
  CompactArray<Ptr> none;
  none.Add(Make("a"));
  EXPECT_EQ(none.TryGet<Special>(), nullptr);

  // Raw pointers work too. These items live on the stack, so the array must not delete them.
  Item raw("r");
  Special rawSpecial("rs");
  CompactArray<Item*> pointers;
  pointers.Add(&raw);
  pointers.Add(&rawSpecial);
  EXPECT_EQ(pointers.TryGet<Special>(), &rawSpecial);
}

TEST(CompactArray, SetFromAnotherCopiesEmptySlots) {
  auto other = Of({"a", "-", "-", "d"});
  auto a = Of({"x"});
  a.Set(other);
  EXPECT_EQ(a.Count(), other.Count());
  EXPECT_EQ(Names(a), (Names_{"a", "-", "-", "d"}));
}

TEST(CompactArray, ClearKeepsCapacityAndCompactFlag) {
  auto a = Of({"a", "b", "c", "d", "e"});
  a.SetNull(0);
  a.Clear();
  EXPECT_EQ(a.Count(), 0);
  EXPECT_EQ(a.Capacity(), 8);
  EXPECT_EQ(a.Get(4), nullptr);
  // The flag set by SetNull(0) outlives Clear, though no hole is left below Count.
  EXPECT_TRUE(a.NeedsCompact());
}

TEST(CompactArray, ToArrayAndSort) {
  auto a = Of({"c", "a", "b"});
  a.Sort([](const Ptr& x, const Ptr& y) { return x->name < y->name; });
  EXPECT_EQ(Names(a), (Names_{"a", "b", "c"}));
  // A comparator may return bool or a signed int. A positive result puts x after y, and comparing
  // y with x gives that when y is larger, hence the descending order.
  a.Sort([](const Ptr& x, const Ptr& y) { return y->name.compare(x->name); });  // int result, descending
  EXPECT_EQ(Names(a), (Names_{"c", "b", "a"}));
  auto plain = a.ToArray();
  ASSERT_EQ(plain.size(), 3u);
  EXPECT_EQ(plain[2]->name, "a");
}

TEST(CompactArray, ForwardWalkVisitsWhatAHandlerAdds) {
  auto a = Of({"a", "b"});
  std::vector<std::string> seen;
  a.Foreach([&](Ptr item) {
    seen.push_back(item->name);
    // The size check adds just once. Adding at every visit would keep this walk going without end,
    // since it follows the growing Count.
    if (seen.size() == 1) a.Add(Make("added"));
  });
  EXPECT_EQ(seen, (Names_{"a", "b", "added"}));
}

TEST(CompactArray, ForwardWalkSkipsTheElementThatMovesIntoARemovedIndex) {
  auto a = Of({"a", "b", "c"});
  std::vector<std::string> seen;
  a.Foreach([&](Ptr item, int index) {
    seen.push_back(item->name);
    // b moves to index 0 while the walk goes on to index 1, where c now stands.
    if (index == 0) a.RemoveAt(0);
  });
  EXPECT_EQ(seen, (Names_{"a", "c"}));
}

TEST(CompactArray, SetNullDuringAWalkPassesTheEmptySlotLater) {
  auto a = Of({"a", "b", "c"});
  std::vector<std::string> seen;
  a.Foreach([&](Ptr item, int index) {
    seen.push_back(item ? item->name : "-");
    // SetNull shifts nothing, so no element is skipped, but the handler must be ready for a null
    // item until Compact runs.
    if (index == 0) a.SetNull(2);
  });
  a.Compact();
  EXPECT_EQ(seen, (Names_{"a", "b", "-"}));
  EXPECT_EQ(Names(a), (Names_{"a", "b"}));
}

TEST(CompactArray, BreakWalksStopAtTheFirstTrue) {
  auto a = Of({"a", "b", "c", "d"});
  std::vector<std::string> seen;
  a.ForeachBreak([&](Ptr item) {
    seen.push_back(item->name);
    return item->name == "b";
  });
  EXPECT_EQ(seen, (Names_{"a", "b"}));
  seen.clear();
  a.ForeachBreakReverse([&](Ptr item, int) {
    seen.push_back(item->name);
    return item->name == "c";
  });
  EXPECT_EQ(seen, (Names_{"d", "c"}));
}

TEST(CompactArray, ReverseWalkIgnoresAdditionsAndToleratesRemovals) {
  auto a = Of({"a", "b", "c"});
  std::vector<std::string> seen;
  a.ForeachReverse([&](Ptr item, int index) {
    seen.push_back(item->name);
    // At index 2, c goes and a new item is appended, giving a, b, new; at index 1 the result is a,
    // new, new. A removal here shifts only slots already visited, so the walk misses nothing.
    a.RemoveAt(index);
    a.Add(Make("new"));
  });
  EXPECT_EQ(seen, (Names_{"c", "b", "a"}));
  EXPECT_EQ(Names(a), (Names_{"new", "new", "new"}));
}

TEST(CompactArray, AddRangeOfAMissingSequenceDoesNothing) {
  CompactArray<Ptr> a;
  const std::vector<Ptr>* missing = nullptr;
  a.AddRange(missing);
  EXPECT_EQ(a.Count(), 0);
  a.AddRange({Make("a"), nullptr});
  EXPECT_EQ(Names(a), (Names_{"a", "-"}));
}

}  // namespace
