// The library builds with hidden visibility; this marks what it exports: the toolkit
// calls and the host's settings entry (and, in the tests' variant, its controls).
#pragma once

#define SIMHAPTICS_EXPORT __attribute__((visibility("default")))
