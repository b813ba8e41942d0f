/* Device layer of the palpix haptic toolkit interface.
 *
 * The haptics library is written against this header and HL/hl.h alone, so that
 * it builds unchanged against the simulated device (the default) or a vendor
 * toolkit. Only the calls and constants that palpix uses are declared. */
#ifndef PALPIX_HD_H
#define PALPIX_HD_H

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned int HHD;     /* device handle */
typedef unsigned int HDerror; /* error code, HD_SUCCESS when none */
typedef const char *HDstring;

/* Opens the default device: no device name. */
#define HD_DEFAULT_DEVICE ((HDstring)0)
#define HD_INVALID_HANDLE ((HHD)0xFFFFFFFFu)

#define HD_SUCCESS ((HDerror)0x0000)
#define HD_DEVICE_NOT_FOUND ((HDerror)0x0301)    /* no device answered */
#define HD_DEVICE_CONFIG_ERROR ((HDerror)0x0302) /* the device's set-up could not be read */
#define HD_DEVICE_NOT_OPEN ((HDerror)0x0303)     /* the handle names no open device */
#define HD_DEVICE_IN_USE ((HDerror)0x0304)       /* a haptic context is still made on it */

typedef struct HDErrorInfo {
    HDerror errorCode;     /* HD_SUCCESS, or what went wrong */
    int internalErrorCode; /* detail of the device layer, 0 when none */
    HHD hHD;               /* the device concerned, HD_INVALID_HANDLE when none */
} HDErrorInfo;

/* Opens a device; HD_INVALID_HANDLE and a pending error when it could not. */
HHD hdInitDevice(HDstring deviceName);

/* Closes a device. Its haptic contexts must have been deleted first: else the device
 * stays open and HD_DEVICE_IN_USE is pending; HD_DEVICE_NOT_OPEN for a handle that names
 * no open device. Once the last open device is closed, the next hdInitDevice opens it
 * afresh. */
void hdDisableDevice(HHD device);

/* Takes the oldest pending error, or one whose errorCode is HD_SUCCESS. */
HDErrorInfo hdGetError(void);

#ifdef __cplusplus
}
#endif

#endif
