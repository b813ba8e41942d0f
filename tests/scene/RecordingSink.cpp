/*
 * Turns each message's fixed-size fields into strings and appends them to one list that lives as
 * long as the process, so reports pile up across tests until someone clears them.
 */
#include "RecordingSink.h"

#include <cstring>

namespace palpix::test {

namespace {

template <std::size_t N> bool isTerminated(const char (&field)[N]) {
    return std::memchr(field, '\0', N) != nullptr;
}

// Reads no further than the field, so an unterminated text shows instead of overrunning.
template <std::size_t N> std::string textOf(const char (&field)[N]) {
    const void *end = std::memchr(field, '\0', N);
    // With no NUL in the field all N characters are taken.
    return std::string(field, end ? static_cast<const char *>(end) - field : N);
}

} // namespace

std::ostream &operator<<(std::ostream &out, const Report &report) {
    return out << "{" << report.id << ", \"" << report.command << "\", \"" << report.args << "\""
               << (report.terminated ? "" : ", unterminated") << "}";
}

void RecordingSink::record(const Message *message) {
    // Copies everything, so the message need not outlive the call.
    reports().push_back({message->ID, textOf(message->command), textOf(message->args),
                         isTerminated(message->command) && isTerminated(message->args)});
}

std::vector<Report> &RecordingSink::reports() {
    static std::vector<Report> recorded;
    return recorded;
}

} // namespace palpix::test
