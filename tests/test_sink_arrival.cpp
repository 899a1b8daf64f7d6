// When the sound server's sink has come to a new stream, from its words on
// the sink's delay: a sink still playing what it took before (running down)
// is waited for until it is due within 15 ms; a steady delay is the sink's
// own.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "host/audio/sink_arrival.h"

namespace {

using vpc::kMillisecond;
using vpc::Time;

struct Word {
  Time delay_ms, at_ms, now_ms;
  bool come;  // after this word
};

struct Case {
  const char* what;
  std::vector<Word> words;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class SinkArrival : public testing::TestWithParam<Case> {};

TEST_P(SinkArrival, ComesWhenItsDelayIsDueOrStays) {
  vpc::SinkArrival arrival;
  EXPECT_FALSE(arrival.come());
  int n = 0;
  for (const Word& w : GetParam().words) {
    arrival.heard(w.delay_ms * kMillisecond, w.at_ms * kMillisecond, w.now_ms * kMillisecond);
    EXPECT_EQ(arrival.come(), w.come) << GetParam().what << ", word " << n;
    ++n;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Words, SinkArrival,
    testing::Values(
        Case{"a sink at its own delay", {{9, 0, 1, true}}},
        Case{"due within 15 ms once read", {{30, 0, 15, true}}},
        Case{"due in 16 ms is not yet", {{30, 0, 14, false}}},
        Case{"a null sink 1.2 s ahead, running down",
             {{1200, 0, 1, false}, {1186, 14, 15, false}, {1172, 28, 29, false}, {30, 1170, 1171, false},
              {16, 1184, 1186, true}}},
        Case{"running down faster (its rewinds)", {{1200, 0, 1, false}, {1180, 14, 15, false}}},
        Case{"a steady delay is the sink's own", {{150, 0, 1, false}, {149, 14, 15, true}}},
        Case{"a word read again tells nothing more but the time",
             {{1200, 0, 1, false}, {1200, 0, 500, false}, {1200, 0, 1186, true}}},
        Case{"come stays come", {{9, 0, 1, true}, {1200, 14, 15, true}}}));

}  // namespace
