// When the events of a played macro go to the mouse. Each event's delay counts from
// the start of the report before it, so the time a report takes to write (a control
// transfer of about 1 ms on a real mouse) is not added to the delays, and the next
// report goes at the later of (the last deadline + delay) and (that start + delay):
// the deadlines do not drift, and a player that was held up makes the gap after it
// longer, never the one after that shorter.
//
// When a report reaches the mouse within its write is not known, and no gap may come
// out shorter than its delay wherever that is:
// - a report held up on its way (the player's thread paused inside the write, a slow
//   transfer) reaches the mouse late, so its start is taken as its end less the
//   shortest write of this play; the first reports of a play, before eight writes show
//   how long one takes, count from their end;
// - writes that nobody held up vary as well (another code path, a cold cache, a busy
//   machine), so each gap keeps a margin of that variation: the mean write over the
//   shortest (a write that was held up counting as twice the shortest), and 10 microseconds.
#pragma once

#include <chrono>
#include <optional>

class EventPacer {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr int kWritesToLearn = 8;
  static constexpr auto kLeastMargin = std::chrono::microseconds(10);

  // A report was written from `start` to `end`.
  void Sent(Clock::time_point start, Clock::time_point end);
  // When the next report may start: `delay` after the one last Sent (at once when
  // nothing was sent yet).
  Clock::time_point Next(std::chrono::milliseconds delay);

 private:
  std::optional<Clock::time_point> deadline_;
  Clock::time_point left_{};  // the start of the last report, held-up time excluded
  Clock::duration shortest_ = Clock::duration::max();
  double writeSum_ = 0;  // clock ticks of the writes so far, each at most twice the shortest
  long long writes_ = 0;
};
