// When the executor sends the events of a macro, on made-up times.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "device/event_pacer.h"

namespace {

using namespace std::chrono_literals;
using Clock = EventPacer::Clock;

struct Send {
  Clock::duration before = 1ms;  // from the start of the write until the mouse has the report
  Clock::duration after{};       // from then until the write returns
  Clock::duration late{};        // how long after its time the player gets to it
};

// Plays the events `delay` apart; returns when each reached the mouse. A send starts
// at its time (plus its lateness), never before the write before it has returned.
std::vector<Clock::time_point> Play(const std::vector<Send>& sends, std::chrono::milliseconds delay) {
  EventPacer pacer;
  std::vector<Clock::time_point> taken;
  Clock::time_point due = Clock::time_point{} + 1s;
  Clock::time_point returned = due;
  for (const Send& send : sends) {
    const Clock::time_point start = std::max(due + send.late, returned);
    taken.push_back(start + send.before);
    returned = start + send.before + send.after;
    pacer.Sent(start, returned);
    due = pacer.Next(delay);
  }
  return taken;
}

std::vector<Clock::duration> Gaps(const std::vector<Clock::time_point>& taken) {
  std::vector<Clock::duration> gaps;
  for (std::size_t k = 1; k < taken.size(); ++k) gaps.push_back(taken[k] - taken[k - 1]);
  return gaps;
}

constexpr int kLearn = EventPacer::kWritesToLearn;
constexpr auto kMargin = EventPacer::kLeastMargin;

TEST(EventPacer, TheWriteTimeIsNotAddedToTheDelays) {
  const auto gaps = Gaps(Play(std::vector<Send>(100), 1ms));
  // The first writes of a play count from their end, until they show how long one takes.
  for (int k = 0; k < kLearn - 1; ++k) EXPECT_EQ(gaps[k], 2ms + kMargin) << k;
  for (std::size_t k = kLearn - 1; k < gaps.size(); ++k) EXPECT_EQ(gaps[k], 1ms + kMargin) << k;
}

TEST(EventPacer, NoGapIsShorterThanItsDelayWhereverTheMouseTakesTheReport) {
  // A player held up before its send (a late wake-up) or inside its write: the gap
  // before that event grows by the hold-up, and no other gap grows by a write.
  for (const Send held : {Send{1ms, 0ms, 15ms}, Send{16ms}}) {
    std::vector<Send> sends(20);
    constexpr std::size_t kHeld = 12;
    sends[kHeld] = held;
    const auto gaps = Gaps(Play(sends, 5ms));
    for (std::size_t k = 0; k < gaps.size(); ++k) {
      EXPECT_GE(gaps[k], k == kHeld - 1 ? 20ms : 5ms) << k;
      if (k >= kLearn - 1 && k != kHeld - 1) {
        EXPECT_LT(gaps[k], 5ms + 500us) << k;
      }
    }
  }
  // Writes that vary, the mouse taking the report anywhere in them.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> us(10, 40);
  for (int play = 0; play < 100; ++play) {
    std::vector<Send> sends(200);
    for (Send& send : sends) send = {std::chrono::microseconds(us(random)), std::chrono::microseconds(us(random))};
    const auto gaps = Gaps(Play(sends, 1ms));
    EXPECT_GE(*std::min_element(gaps.begin(), gaps.end()), 1ms) << play;
  }
}

}  // namespace
