/* Mirlox: two row-by-row pixel routines for callers that own the pixels.
 *
 * BltAlphaFast   blends a source rectangle onto a destination rectangle at 50 %;
 *                a source pixel of colour 0 is transparent.
 * BltEfectoNoche darkens a rectangle in place (night effect).
 *
 * Rectangles: address of the first pixel of the first row, width in pixels,
 * height in rows, pitch = signed byte distance from one row start to the next.
 * Rows run from the first on, each left to right. Only the given rectangles are
 * read, only the destination is written; nothing is copied or allocated.
 *
 * Result: 0 after processing (also when width or height is 0 or less),
 * -1 for an unsupported format code, in which case nothing is touched.
 *
 * The library keeps no state: calls on disjoint rectangles may run on any
 * number of threads at once. On 32-bit Windows both routines are __stdcall and
 * exported by their plain names (28 and 20 bytes of arguments).
 */
#ifndef MIRLOX_H
#define MIRLOX_H

#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
#define MIRLOX_CALL __stdcall
#else
#define MIRLOX_CALL
#endif

/* Windows exports come from Mirlox.def (a dllexport would add decorated names). */
#if !defined(_WIN32) && defined(__GNUC__)
#define MIRLOX_API __attribute__((visibility("default")))
#else
#define MIRLOX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Pixel format codes. 16- and 32-bit pixels are little-endian values. */
typedef int32_t BltFormat;
enum {
  Fmt555 = 0, /* 16 bits: channels in bits 0-4, 5-9, 10-14; bit 15 unused */
  Fmt565 = 1, /* 16 bits: channels in bits 0-4, 5-10, 11-15 */
  Fmt24 = 3,  /* 3 bytes, one channel each */
  Fmt32 = 4   /* 4 bytes: three channel bytes and a fourth byte */
};

MIRLOX_API int32_t MIRLOX_CALL BltAlphaFast(void* dst, const void* src, int32_t width, int32_t height,
                                            int32_t srcPitch, int32_t dstPitch, BltFormat format);

MIRLOX_API int32_t MIRLOX_CALL BltEfectoNoche(void* pixels, int32_t width, int32_t height, int32_t pitch,
                                              BltFormat format);

#ifdef __cplusplus
}
#endif

#endif
