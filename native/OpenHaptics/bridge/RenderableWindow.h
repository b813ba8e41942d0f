// The window no larger than the GL renders. A window beyond GL_MAX_VIEWPORT_DIMS has no
// buffers the renderer can draw into: Mesa's llvmpipe draws nothing into one of 20000²
// (its depth reads give the near plane everywhere) and crashes drawing into one of 32767².
// Such a window is made as large as the GL renders, and one line on standard error says
// so. Device thread, with the new window's GL context current, before its first frame.
#pragma once

void fitWindowToRenderer();
