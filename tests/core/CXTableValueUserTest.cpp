#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/CXTableValueUser.h"

namespace {

struct Case {
  const char* what;
  std::vector<double> table;  // empty: linear
  double minimum, maximum;
  bool fromPosition;  // else from value
  double input, expected;
};

}  // namespace

TEST(CXTableValueUser, MapsBothWays) {
  const Case cases[] = {
      {"new object", {}, 0, 1, true, 0.25, 0.25},
      {"new object", {}, 0, 1, false, 0.25, 0.25},
      {"range 10..20", {}, 10, 20, true, 0.5, 15},
      {"range 10..20", {}, 10, 20, false, 25, 1},
      {"range 10..20", {}, 10, 20, false, 5, 0},
      {"range 10..20", {}, 10, 20, false, 12.5, 0.25},
      {"position clamped", {}, 10, 20, true, -3, 10},
      {"position clamped", {}, 10, 20, true, 7, 20},
      {"0 10 100", {0, 10, 100}, 0, 1, true, 0.75, 55},
      {"0 10 100", {0, 10, 100}, 0, 1, true, 1, 100},
      {"0 10 100", {0, 10, 100}, 0, 1, true, 0.25, 5},
      {"0 10 100", {0, 10, 100}, 0, 1, true, -1, 0},
      {"0 10 100", {0, 10, 100}, 0, 1, false, 55, 0.75},
      {"0 10 100", {0, 10, 100}, 0, 1, false, 100, 1},
      {"0 10 100", {0, 10, 100}, 0, 1, false, -1, 0},
      {"0 10 100", {0, 10, 100}, 0, 1, false, 10, 0.5},
      {"0 5 5 10", {0, 5, 5, 10}, 0, 1, false, 5, 2.0 / 3},
      {"single entry", {4}, 0, 1, true, 0.5, 4},
      {"single entry", {4}, 0, 1, false, 4, 1},
      {"single entry", {4}, 0, 1, false, 3, 0},
      {"not a number", {0, 10, 100}, 0, 1, true, NAN, 0},
      {"not a number", {0, 10, 100}, 0, 1, false, NAN, 0},
      {"not a number", {}, 0, 1, false, NAN, 0},
  };
  for (const Case& c : cases) {
    CXTableValueUser u;
    u.SetMinimum(c.minimum);
    u.SetMaximum(c.maximum);
    if (!c.table.empty()) {
      ASSERT_EQ(u.SetLogTable(c.table.data(), static_cast<uint32_t>(c.table.size())), 0);
    }
    const double got = c.fromPosition ? u.ValueFromPosition(c.input) : u.PositionFromValue(c.input);
    EXPECT_NEAR(got, c.expected, 1e-12) << c.what << (c.fromPosition ? " position " : " value ") << c.input;
  }
}

TEST(CXTableValueUser, InverseOverAStrictlyIncreasingTable) {
  std::vector<double> table;
  for (int i = 0; i <= 64; ++i) table.push_back(std::pow(10.0, i / 16.0));
  CXTableValueUser u;
  ASSERT_EQ(u.SetLogTable(table.data(), static_cast<uint32_t>(table.size())), 0);
  for (int k = 0; k <= 1000; ++k) {
    const double p = k / 1000.0;
    EXPECT_NEAR(u.PositionFromValue(u.ValueFromPosition(p)), p, 1e-9) << p;
  }
}

TEST(CXTableValueUser, TableLifecycleAndHook) {
  struct Hooked : CXTableValueUser {
    int calls = 0;
    OSStatus OnTableChanged() override {
      ++calls;
      return 7;
    }
  } u;
  u.SetMinimum(10);
  u.SetMaximum(11);
  EXPECT_TRUE(u.IsFirstValue(0));
  EXPECT_FALSE(u.IsFirstValue(10));
  double t[] = {3, 4};
  EXPECT_EQ(u.SetLogTable(t, 2), 7);
  EXPECT_TRUE(u.HasTable());
  EXPECT_EQ(u.GetTableSize(), 2u);
  EXPECT_TRUE(u.IsFirstValue(3));
  EXPECT_FALSE(u.IsFirstValue(0));
  t[1] = 99;  // the object keeps its own copy
  EXPECT_EQ(u.ValueFromPosition(1), 4);
  EXPECT_EQ(u.SetLogTable(t, 0), 7);
  EXPECT_FALSE(u.HasTable());
  EXPECT_EQ(u.GetTableSize(), 0u);
  EXPECT_EQ(u.SetLogTable(nullptr, 5), 7);
  EXPECT_FALSE(u.HasTable());
  EXPECT_EQ(u.calls, 3);
  EXPECT_EQ(u.ValueFromPosition(0.5), 10.5);  // linear again
}
