// The library builds with hidden visibility; this marks what it exports: the toolkit
// calls and the simulator's test-facing functions.
#pragma once

#define SIMHAPTICS_EXPORT __attribute__((visibility("default")))
