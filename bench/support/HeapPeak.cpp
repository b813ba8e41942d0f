#include "HeapPeak.h"

#include <atomic>
#include <cerrno>
#include <malloc.h>

namespace {

// Signed: the C library frees blocks of its own making through free, which were never
// counted in; only differences over a stretch of frames are meant.
std::atomic<long long> inUse{0};
std::atomic<long long> peak{0};

} // namespace

// AddressSanitizer and ThreadSanitizer bring their own allocator: standing in for malloc
// would break it.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define PALPIX_COUNT_HEAP 1

extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *pointer, std::size_t size);
void *__libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void *pointer);
}

namespace {

long long usable(void *pointer) { return static_cast<long long>(malloc_usable_size(pointer)); }

void *taken(void *pointer) {
    if (pointer == nullptr) return pointer;
    const long long size = usable(pointer);
    const long long now = inUse.fetch_add(size) + size;
    long long most = peak.load(std::memory_order_relaxed);
    while (now > most && !peak.compare_exchange_weak(most, now)) {
    }
    return pointer;
}

void given(void *pointer) {
    if (pointer != nullptr) inUse.fetch_sub(usable(pointer));
}

} // namespace

extern "C" {

void *malloc(std::size_t size) { return taken(__libc_malloc(size)); }
void *calloc(std::size_t count, std::size_t size) { return taken(__libc_calloc(count, size)); }
void *realloc(void *pointer, std::size_t size) {
    const long long before = pointer != nullptr ? usable(pointer) : 0;
    void *moved = __libc_realloc(pointer, size);
    if (moved == nullptr && size != 0) return nullptr; // the old block stays in use
    inUse.fetch_sub(before);
    return taken(moved);
}
void free(void *pointer) {
    given(pointer);
    __libc_free(pointer);
}
void *memalign(std::size_t alignment, std::size_t size) {
    return taken(__libc_memalign(alignment, size));
}
void *aligned_alloc(std::size_t alignment, std::size_t size) {
    return taken(__libc_memalign(alignment, size));
}
int posix_memalign(void **out, std::size_t alignment, std::size_t size) {
    *out = taken(__libc_memalign(alignment, size));
    return *out != nullptr || size == 0 ? 0 : ENOMEM;
}

} // extern "C"

#endif

namespace palpix::bench {

bool heapCounted() {
#if defined(PALPIX_COUNT_HEAP)
    return true;
#else
    return false;
#endif
}

long long heapInUse() { return inUse.load(); }
long long heapPeak() { return peak.load(); }
void resetHeapPeak() { peak.store(inUse.load()); }

} // namespace palpix::bench
