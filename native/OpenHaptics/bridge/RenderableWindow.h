// A window no larger than the GL renders. Into a window beyond GL_MAX_VIEWPORT_DIMS the
// renderer draws nothing (Mesa's llvmpipe at 20000²: its depth reads give the near plane
// everywhere) or crashes (at 32767²), and it sizes its buffers as the window's context is
// first made current, so the window cannot be shrunk after: it is made again, as large as
// the GL renders, before anything is drawn, and one line on standard error says so.
#pragma once

// Device thread: glutCreateWindow(title) at `width` x `height`, or at what the GL renders
// where that is less, with the display mode set before. The window made is current.
int createRenderableWindow(const char *title, int width, int height);
