// The words that the calls' journal lines share: handles as the journal shows them.
#pragma once

#include "api/Context.h"
#include "outputs/Journal.h"

#include <HD/hd.h>
#include <HL/hl.h>

namespace simhaptics {

// A device handle: its counter, or HD_INVALID_HANDLE.
JournalLine &addDevice(JournalLine &line, HHD device);

// A context: its counter when `known` is the one it names, 0 for none, "invalid" for one
// the session does not know (deleted, or never made), which is never read.
JournalLine &addContext(JournalLine &line, HHLRC context, const HLcontext *known);

} // namespace simhaptics
