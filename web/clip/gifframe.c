/* The clip's encoder, run in the page's clip worker (clip-worker.js): one
 * 8-bit frame of the field, its palette indices as they stand, into a GIF
 * through giflib, built from Debian's source. Each frame is a GIF of its own
 * in memory: the worker takes the part from its graphic control block to
 * its last data block, and lays such parts end to end into the clip.
 */
#include <emscripten.h>
#include <stdlib.h>
#include <string.h>

#include "gif_lib.h"

static GifByteType *made;    /* the last frame's GIF */
static size_t made_size;     /* its bytes */
static size_t made_room;     /* the bytes made can hold */

/* giflib's output: appended to made, which grows as it needs. */
static int keep_bytes(GifFileType *gif, const GifByteType *bytes, int count)
{
   (void)gif;
   if (made_size + count > made_room) {
      size_t room = (made_size + count) * 2;
      GifByteType *more = realloc(made, room);
      if (!more)
         return 0;
      made = more;
      made_room = room;
   }
   memcpy(made + made_size, bytes, count);
   made_size += count;
   return count;
}

/* Room for the worker to put a frame's indices or colours in. */
EMSCRIPTEN_KEEPALIVE void *clip_room(int bytes)
{
   return malloc(bytes);
}

/* Encodes the w by h indices at pixels, shown through the 256 colours at
 * rgb (R, G, B bytes each) for delay hundredths of a second, as a one-frame
 * GIF: a graphic control block, the image with the colours as its own
 * colour table, no global table. Gives its size in bytes, its start at
 * clip_made(), or 0 on a failure.
 */
EMSCRIPTEN_KEEPALIVE int clip_frame(const GifByteType *pixels, int w, int h, const GifByteType *rgb, int delay)
{
   GraphicsControlBlock control = { DISPOSAL_UNSPECIFIED, false, delay, NO_TRANSPARENT_COLOR };
   GifByteType extension[4];
   ColorMapObject *colours = GifMakeMapObject(256, (const GifColorType *)rgb);
   int error, line, ok;
   GifFileType *gif;

   made_size = 0;
   gif = colours ? EGifOpen(NULL, keep_bytes, &error) : NULL;
   if (!gif) {
      GifFreeMapObject(colours);
      return 0;
   }
   EGifSetGifVersion(gif, true);
   ok = EGifPutScreenDesc(gif, w, h, 8, 0, NULL) == GIF_OK &&
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, (int)EGifGCBToExtension(&control, extension),
                         extension) == GIF_OK &&
        EGifPutImageDesc(gif, 0, 0, w, h, false, colours) == GIF_OK;
   for (line = 0; ok && line < h; line++)
      ok = EGifPutLine(gif, (GifPixelType *)pixels + line * w, w) == GIF_OK;
   ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
   GifFreeMapObject(colours);
   return ok ? (int)made_size : 0;
}

/* The last frame's GIF, clip_frame()'s bytes. */
EMSCRIPTEN_KEEPALIVE const GifByteType *clip_made(void)
{
   return made;
}
