/*
 * Sent learns the shortest write and a capped mean write time; Next turns each delay into a
 * deadline counted from the last report's estimated start.
 */
#include "device/event_pacer.h"

#include <algorithm>

void EventPacer::Sent(Clock::time_point start, Clock::time_point end) {
  const Clock::duration write = end - start;
  shortest_ = std::min(shortest_, write);
  // Capped at twice the shortest: with a 1 ms shortest write, a 5 ms write adds only 2 ms.
  writeSum_ += static_cast<double>(std::min(write, 2 * shortest_).count());
  ++writes_;
  left_ = writes_ < kWritesToLearn ? end : end - shortest_;
}

EventPacer::Clock::time_point EventPacer::Next(std::chrono::milliseconds delay) {
  if (writes_ == 0) return Clock::now();
  const auto meanWrite = Clock::duration(static_cast<Clock::rep>(writeSum_ / static_cast<double>(writes_)));
  const Clock::duration margin = std::max(meanWrite - shortest_, Clock::duration::zero()) + kLeastMargin;
  const Clock::duration step = delay + margin;
  deadline_ = deadline_ ? std::max(*deadline_ + step, left_ + step) : left_ + step;
  return *deadline_;
}
