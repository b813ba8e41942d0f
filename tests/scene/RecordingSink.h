// A MessageSink that keeps every report, so a test can read what the host would get.
#pragma once

#include "bridge/Message.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace palpix::test {

// One report as the host reads it: the texts up to their NUL.
struct Report {
    std::int32_t id;
    std::string command;
    std::string args;
    bool terminated = true; // both texts ended within their fields

    bool operator==(const Report &other) const {
        return id == other.id && command == other.command && args == other.args &&
               terminated == other.terminated;
    }
};

std::ostream &operator<<(std::ostream &out, const Report &report);

// A plain function can be a sink only over static state: one recording per process.
class RecordingSink {
public:
    static void record(const Message *message);
    static std::vector<Report> &reports();
};

} // namespace palpix::test
