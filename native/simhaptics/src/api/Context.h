// What an HHLRC points at: a rendering context as the session numbers it.
#pragma once

#include <HD/hd.h>

struct HLcontext {
    unsigned int number; // 1 for the first context of the session
    HHD device;          // the device it was made on
};
