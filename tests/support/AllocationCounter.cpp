/*
 * Takes the place of malloc and its kin, hands each request to the C library's allocator and
 * tallies it in variables of the calling thread. A live AllocationCounter sets `counting`, which
 * sends allocations to `allocations`; an Uncounted scope clears it, which sends them to `leftOut`.
 * Constructing a counter zeroes the tally, so a thread can use only one at a time.
 */
#include "AllocationCounter.h"

#include <cerrno>
#include <cstddef>

namespace {

// Per thread, so that the renderer's and the toolkit's own threads never count.
thread_local bool counting = false;
thread_local long allocations = 0;
// A depth, not a flag, so that scopes can nest.
thread_local int uncountedScopes = 0;
thread_local long leftOut = 0; // allocations inside Uncounted scopes

} // namespace

// AddressSanitizer and ThreadSanitizer bring their own allocator: standing in for malloc
// would break it.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define PALPIX_COUNT_ALLOCATIONS 1

extern "C" {
// The allocator under glibc's own names: calling malloc from the malloc below would recurse
// without end.
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *pointer, std::size_t size);
void *__libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

// Must not allocate itself, or it would call itself again. A realloc counts as one allocation,
// whether or not the block moves.
void *counted(void *pointer) {
    if (counting) {
        ++allocations;
    } else if (uncountedScopes > 0) {
        ++leftOut;
    }
    return pointer;
}

} // namespace

extern "C" {

void *malloc(std::size_t size) { return counted(__libc_malloc(size)); }
void *calloc(std::size_t count, std::size_t size) { return counted(__libc_calloc(count, size)); }
void *realloc(void *pointer, std::size_t size) { return counted(__libc_realloc(pointer, size)); }
void *memalign(std::size_t alignment, std::size_t size) {
    return counted(__libc_memalign(alignment, size));
}
void *aligned_alloc(std::size_t alignment, std::size_t size) {
    return counted(__libc_memalign(alignment, size));
}
int posix_memalign(void **out, std::size_t alignment, std::size_t size) {
    *out = counted(__libc_memalign(alignment, size));
    // posix_memalign returns its error code, and a null for zero bytes is no failure.
    return *out != nullptr || size == 0 ? 0 : ENOMEM;
}

} // extern "C"

#endif

namespace palpix::test {

bool AllocationCounter::available() {
#if defined(PALPIX_COUNT_ALLOCATIONS)
    return true;
#else
    return false;
#endif
}

AllocationCounter::AllocationCounter() {
    allocations = 0;
    counting = true;
}

AllocationCounter::~AllocationCounter() { counting = false; }

long AllocationCounter::count() const { return allocations; }

// An inner scope saves false and the outermost true, so counting resumes only when the last one
// ends. `leftOut` is never reset: starting at 5 and now at 7, it gives a count of 2.
AllocationCounter::Uncounted::Uncounted() : wasCounting(counting), leftOutAtStart(leftOut) {
    counting = false;
    ++uncountedScopes;
}

AllocationCounter::Uncounted::~Uncounted() {
    --uncountedScopes;
    counting = wasCounting;
}

long AllocationCounter::Uncounted::count() const { return leftOut - leftOutAtStart; }

} // namespace palpix::test
