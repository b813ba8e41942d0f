/*
 * Adds handles to a journal line so that an invalid or null one still shows, as a word or as 0.
 */
#include "api/CallLines.h"

namespace simhaptics {

JournalLine &addDevice(JournalLine &line, HHD device) {
    return device == HD_INVALID_HANDLE ? line.word("HD_INVALID_HANDLE") : line.count(device);
}

JournalLine &addContext(JournalLine &line, HHLRC context, const HLcontext *known) {
    // Null is settled first: `known` may be null for it too, and it would then show as "invalid".
    if (context == nullptr) return line.count(0);
    return known == nullptr ? line.word("invalid") : line.count(known->number);
}

} // namespace simhaptics
