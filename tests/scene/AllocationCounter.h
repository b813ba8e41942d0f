// Counts heap allocations made on the calling thread while a counter is alive, by
// standing in for malloc and its kin in the test binary (the C library's own allocator
// still does the work). C++ allocations count too: operator new calls malloc.
#pragma once

namespace palpix::test {

class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter &) = delete;
    AllocationCounter &operator=(const AllocationCounter &) = delete;

    long count() const; // allocations on this thread since construction

    // Stops counting for the life of a scope, e.g. around the test's own bookkeeping.
    class Pause {
    public:
        Pause();
        ~Pause();
        Pause(const Pause &) = delete;
        Pause &operator=(const Pause &) = delete;

    private:
        bool wasCounting;
    };
};

} // namespace palpix::test
