// A line of text built in a fixed buffer, without the heap: the journal's lines, the
// recording's and the mark where an output lost lines are all made this way, since they
// are written from calls that must not allocate (a frame, an event callback). Numbers
// come out the same on every machine and in every locale. What does not fit is cut; the
// text stays terminated.
#pragma once

#include <cstddef>
#include <string_view>
#include <type_traits>

namespace simhaptics {

// [bytes] room for any number written here: %.6f of the largest double has 316 digits
// before the point.
constexpr std::size_t kNumberTextCapacity = 400;

// The appends behind LineText, over any buffer: each writes at `*used` what fits before
// the terminating zero, and moves `*used` on.
struct LineAppend {
    char *line;
    std::size_t capacity; // [bytes] with the terminating zero
    std::size_t *used;

    void text(std::string_view text) const;
    void whole(long long value) const;
    void whole(unsigned long long value) const;
    void fixed(double value) const;   // as %.6f, never "-0.000000"
    void general(double value) const; // as %g
};

template <std::size_t Capacity> class LineText {
    static_assert(Capacity > 0, "room for the terminating zero");

public:
    LineText() = default;
    explicit LineText(std::string_view first) { text(first); }

    LineText &text(std::string_view text) { return with(&LineAppend::text, text); }
    LineText &text(char c) { return text(std::string_view(&c, 1)); }
    template <class Integer> LineText &whole(Integer value) {
        static_assert(std::is_integral_v<Integer>, "a whole number");
        if constexpr (std::is_signed_v<Integer>)
            return with<long long>(&LineAppend::whole, value);
        else
            return with<unsigned long long>(&LineAppend::whole, value);
    }
    LineText &fixed(double value) { return with(&LineAppend::fixed, value); }
    LineText &general(double value) { return with(&LineAppend::general, value); }

    const char *data() const { return line; }
    std::size_t size() const { return used; }
    std::string_view view() const { return {line, used}; }

    static constexpr std::size_t kCapacity = Capacity;

private:
    template <class Value> LineText &with(void (LineAppend::*append)(Value) const, Value value) {
        (LineAppend{line, Capacity, &used}.*append)(value);
        return *this;
    }

    char line[Capacity] = {};
    std::size_t used = 0;
};

} // namespace simhaptics
