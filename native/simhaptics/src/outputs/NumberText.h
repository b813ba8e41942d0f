// Numbers as the journal and the recording write them: the same text on every machine
// and in every locale.
#pragma once

#include <cstddef>

namespace simhaptics {

// Room for any value formatFixed writes: %.6f of the largest double.
constexpr std::size_t kFixedTextCapacity = 400;

// `value` as %.6f, never "-0.000000", into `text` (not terminated); returns its length.
std::size_t formatFixed(double value, char (&text)[kFixedTextCapacity]);

} // namespace simhaptics
