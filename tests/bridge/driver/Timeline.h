// The lines a driver test child wrote, in the order they were written: the driver's
// console lines, the host's reports and observations, and the traced scene's calls.
#pragma once

#include <string>
#include <vector>

namespace palpix::test {

class Timeline {
public:
    // Reads a file; a missing file reads as no lines.
    // Lines [begin, end).
    struct Range {
        int begin;
        int end;
    };

    explicit Timeline(const std::string &path);

    const std::vector<std::string> &lines() const { return lines_; }
    // The lines that start with `prefix`, in order.
    std::vector<std::string> starting(const std::string &prefix) const;
    // Index of the first line at or after `from` that starts with `prefix`; -1 if none.
    int find(const std::string &prefix, int from = 0) const;
    // How many lines in `range` start with `prefix`.
    int countIn(Range range, const std::string &prefix) const;
    // Empty when the lines starting with `prefixes` appear in this order (others may lie
    // between); otherwise names the first one missing.
    std::string missingInOrder(const std::vector<std::string> &prefixes) const;
    // The whole file, for failure messages.
    std::string text() const;

private:
    std::vector<std::string> lines_;
};

} // namespace palpix::test
