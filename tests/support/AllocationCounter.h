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

    // False in a build whose allocator cannot be stood in for (a sanitizer's).
    static bool available();
    long count() const; // allocations on this thread since construction

    // Leaves out what this thread allocates while it lives, e.g. inside a GL driver call
    // that allocates by design, and tallies it apart.
    class Uncounted {
    public:
        Uncounted();
        ~Uncounted();
        Uncounted(const Uncounted &) = delete;
        Uncounted &operator=(const Uncounted &) = delete;

        long count() const; // allocations left out since construction

    private:
        bool wasCounting;
        long leftOutAtStart;
    };
};

} // namespace palpix::test
