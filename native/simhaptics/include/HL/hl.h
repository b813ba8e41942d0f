/* Haptic-rendering layer of the palpix haptic toolkit interface: contexts,
 * the touch-workspace mapping, depth-buffer shapes, frames, events and device
 * state. Every call is made from the thread on which the context is current. */
#ifndef PALPIX_HL_H
#define PALPIX_HL_H

#include <HD/hd.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned int HLuint;
typedef unsigned int HLenum;
typedef int HLsizei;
typedef double HLdouble;

typedef struct HLcontext *HHLRC; /* haptic rendering context */
typedef struct HLcache HLcache;  /* event-time device state; opaque */

typedef void (*HLeventProc)(HLenum event, HLuint object, HLenum thread, HLcache *cache,
                            void *userdata);

/* Matrix modes */
#define HL_TOUCHWORKSPACE ((HLenum)0x4001) /* view volume -> device workspace */

/* Shape types */
#define HL_SHAPE_DEPTH_BUFFER ((HLenum)0x4101) /* surface read back from the depth buffer */

/* Events */
#define HL_EVENT_TOUCH ((HLenum)0x4201)   /* the device came into contact with a shape */
#define HL_EVENT_UNTOUCH ((HLenum)0x4202) /* the device left the shape */
#define HL_EVENT_MOTION ((HLenum)0x4203)  /* the device moved more than the motion tolerance */

/* Threads an event callback can run on */
#define HL_CLIENT_THREAD ((HLenum)0x4301) /* inside hlCheckEvents, on its caller */
#define HL_SERVO_THREAD ((HLenum)0x4302)  /* on the toolkit's servo thread */

/* Object filter of an event callback */
#define HL_OBJECT_ANY ((HLuint)0)

/* State queries */
#define HL_DEVICE_POSITION ((HLenum)0x4401) /* the stylus: x, y, z in view coordinates */
#define HL_PROXY_POSITION                                                                          \
    ((HLenum)0x4402) /* the proxy: x, y, z in view coordinates; on the                             \
                        touched surface, else the stylus */
#define HL_DEVICE_FORCE                                                                            \
    ((HLenum)0x4403) /* the force the device applies: x, y, z [N],                                 \
                        along the view axes */

HHLRC hlCreateContext(HHD device);
/* A null context leaves none current. */
void hlMakeCurrent(HHLRC context);
/* Deletes a context made by hlCreateContext; when it is current, none is current after. */
void hlDeleteContext(HHLRC context);

/* Reserves `range` consecutive shape identifiers and returns the first. */
HLuint hlGenShapes(HLsizei range);
/* Gives back `range` identifiers from `first` on, all reserved by hlGenShapes. */
void hlDeleteShapes(HLuint first, HLsizei range);

void hlMatrixMode(HLenum mode);
void hlLoadIdentity(void);
void hlOrtho(HLdouble left, HLdouble right, HLdouble bottom, HLdouble top, HLdouble zNear,
             HLdouble zFar);

void hlBeginFrame(void);
void hlEndFrame(void);

void hlBeginShape(HLenum type, HLuint shape);
void hlEndShape(void);

void hlAddEventCallback(HLenum event, HLuint object, HLenum thread, HLeventProc callback,
                        void *userdata);
void hlCheckEvents(void);

void hlGetDoublev(HLenum pname, HLdouble *values);

#ifdef __cplusplus
}
#endif

#endif
