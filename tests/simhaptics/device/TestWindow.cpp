/*
 * Opens one window per process through a function-local static, so repeated calls neither reopen
 * it nor reset its view.
 */
#include "TestWindow.h"

#include <GL/gl.h>

namespace simhaptics::test {

void openWindow() {
    static const bool opened = [] {
        palpix::test::openGlutWindow("simhaptics tests", kWindowSize);
        palpix::test::useLibraryView(kWindowSize);
        return true;
    }();
    (void)opened;
}

void clearWindow() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }

} // namespace simhaptics::test
