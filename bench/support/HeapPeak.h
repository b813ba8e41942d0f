// The process's heap in use and the most it held since a reset, over every thread (the
// renderer's and the servo's too), by standing in for malloc and its kin in the benchmark
// binary; the C library's allocator still does the work.
#pragma once

namespace palpix::bench {

// False in a build whose allocator cannot be stood in for (a sanitizer's).
bool heapCounted();
// [bytes] counted from the first allocation; only differences are meaningful.
long long heapInUse();
long long heapPeak(); // [bytes] since the last reset
void resetHeapPeak(); // to what is in use now

} // namespace palpix::bench
