#include "engine/move_cadence.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Reads every millisecond, some late: moves stay 10 ms apart on the due
// times set by the first, so 1000 ms of reads make exactly 100 moves.
TEST(MoveCadence, MovesKeepTheirCadenceWhateverTheLatenessOfTheReads) {
  MoveCadence cadence;
  std::vector<int64_t> moves;
  for (int64_t now = 5000; now < 6000; now += (now % 7 == 0 ? 3 : 1)) {
    if (TakeMoveDue(cadence, now, 10)) moves.push_back(now);
  }
  ASSERT_EQ(moves.size(), 100u);
  EXPECT_EQ(moves.front(), 5000) << "the first read moves";
  for (size_t i = 1; i < moves.size(); ++i) {
    EXPECT_GE(moves[i] - 5000, static_cast<int64_t>(i) * 10) << i;
    EXPECT_LT(moves[i] - 5000, static_cast<int64_t>(i) * 10 + 3) << i << ": at most a read's lateness after its due time";
  }
}

TEST(MoveCadence, AReadLateByAWholePeriodRestartsTheCadenceWithoutABurst) {
  MoveCadence cadence;
  EXPECT_TRUE(TakeMoveDue(cadence, 100, 10));
  EXPECT_FALSE(TakeMoveDue(cadence, 109, 10));
  EXPECT_TRUE(TakeMoveDue(cadence, 110, 10));
  EXPECT_TRUE(TakeMoveDue(cadence, 500, 10)) << "a stopped timer started again";
  EXPECT_FALSE(TakeMoveDue(cadence, 501, 10)) << "no moves made up";
  EXPECT_FALSE(TakeMoveDue(cadence, 509, 10));
  EXPECT_TRUE(TakeMoveDue(cadence, 510, 10));
}

}  // namespace
