/* The web platform's graphics driver: an 8-bit screen in memory, shown on
 * the page's canvas through the current palette. Drawing only marks the
 * screen changed; once per browser frame, if anything changed, the whole
 * screen is converted to RGBA into an image of the page's own and handed to
 * the canvas, so a program that draws several times a frame pays for one
 * conversion. Where the visitor's system asks for reduced motion, a new
 * palette is shown at most three times a second, however often the program
 * sets one.
 */
#include <emscripten.h>
#include <emscripten/html5.h>
#include <stdint.h>
#include <string.h>

#include "aintweb.h"

#define CALM_PALETTE_MS 500.0  /* with reduced motion, the least time between two palettes shown, ms: three a second at most however late the browser shows one */

static unsigned char *pixels;   /* the screen, one palette index a pixel */
static uint32_t colours[256];   /* the palette shown, as the canvas wants it: R,G,B,A bytes */
static uint32_t wanted[256];    /* the palette last set, shown when its turn comes */
static int palette_due;         /* wanted differs from colours */
static double palette_shown_at = -CALM_PALETTE_MS;  /* when colours last changed, ms */
static int width, height;       /* the screen, pixels */
static int changed;             /* drawn on, or palette set, since last shown */
static int showing;             /* the browser frame loop runs */

/* Whether the visitor's system asks for reduced motion. */
EM_JS(int, web_reduced_motion, (void), {
   var query = Module['webMotion'];
   if (query === undefined)
      query = Module['webMotion'] = window.matchMedia ? window.matchMedia('(prefers-reduced-motion: reduce)') : null;
   return query !== null && query.matches;
});

/* Sizes the page's canvas to the screen; nonzero where the page has none.
 * The screen's size is kept for the mouse driver, since the canvas's own
 * may differ (below).
 */
EM_JS(int, web_canvas_size, (int w, int h), {
   var canvas = Module['canvas'];
   if (!canvas || !canvas.getContext)
      return 1;
   canvas.width = w;
   canvas.height = h;
   Module['webScreen'] = { width: w, height: h };
   Module['webContext'] = canvas.getContext('2d', { alpha: false });
   return 0;
});

/* Shows the w by h screen at address from on the canvas, through the 256
 * colours at address palette. The image is the page's own, not a view of
 * the program's memory: WebKit puts such a view on a canvas several times
 * slower, and lets a frame go by for it.
 * Where the page shows the canvas smaller than the screen in device
 * pixels, the browser's own scaling may drop one-pixel lines (WebKit
 * scales a changing canvas by its nearest pixel whatever the page asks):
 * the canvas then takes the size it is shown at, and the screen is drawn
 * down onto it with the best smoothing, so that every line still shows.
 */
EM_JS(void, web_canvas_put, (const unsigned char *from, const uint32_t *palette, int w, int h), {
   var canvas = Module['canvas'];
   var context = Module['webContext'];
   // The image and the views of the screen and the palette, made once: the
   // program's memory does not grow, so the views stay valid. The page's
   // clip recorder reads the screen and the palette shown through them.
   var views = Module['webViews'];
   if (!views) {
      var made = new ImageData(w, h);
      views = Module['webViews'] = {
         image: made, rgba: new Uint32Array(made.data.buffer),
         screen: HEAPU8.subarray(from, from + w * h), colours: HEAPU32.subarray(palette >> 2, (palette >> 2) + 256)
      };
   }
   var image = views.image, rgba = views.rgba, screen = views.screen, colours = views.colours;
   for (var i = 0; i < screen.length; i++)
      rgba[i] = colours[screen[i]];
   var ratio = window.devicePixelRatio || 1;
   var shown_w = Math.round(canvas.clientWidth * ratio), shown_h = Math.round(canvas.clientHeight * ratio);
   if (shown_w <= 0 || shown_w >= w || shown_h >= h) {
      if (canvas.width !== w || canvas.height !== h) {
         canvas.width = w;
         canvas.height = h;
      }
      context.putImageData(image, 0, 0);
      return;
   }
   var full = Module['webFull'];
   if (!full) {
      var whole = document.createElement('canvas');
      whole.width = w;
      whole.height = h;
      full = Module['webFull'] = whole.getContext('2d', { alpha: false });
   }
   full.putImageData(image, 0, 0);
   if (canvas.width !== shown_w || canvas.height !== shown_h) {
      canvas.width = shown_w;
      canvas.height = shown_h;
   }
   context.imageSmoothingEnabled = true;
   context.imageSmoothingQuality = 'high';
   context.drawImage(full.canvas, 0, 0, shown_w, shown_h);
});

/* The screen's bank switch: every line is where it always is, and asking
 * for one to write means the picture changes.
 */
static uintptr_t web_write_line(BITMAP *bmp, int line)
{
   changed = TRUE;
   return (uintptr_t)bmp->line[line];
}

/* Takes the palette last set as the one shown, unless reduced motion asks
 * to wait: then the latest palette set shows once its turn comes, at time
 * (ms), and the ones set in between are never seen.
 */
static void web_take_palette(double time)
{
   if (!palette_due || (web_reduced_motion() && time - palette_shown_at < CALM_PALETTE_MS))
      return;
   memcpy(colours, wanted, sizeof(colours));
   palette_due = FALSE;
   palette_shown_at = time;
   changed = TRUE;
}

/* Once per browser frame: shows the screen if it changed. */
static EM_BOOL web_present(double time, void *data)
{
   (void)data;

   if (!showing)
      return EM_FALSE;
   web_take_palette(time);
   if (!changed)
      return EM_TRUE;
   changed = FALSE;
   web_canvas_put(pixels, colours, width, height);
   return EM_TRUE;
}

static BITMAP *web_gfx_init(int w, int h, int v_w, int v_h, int color_depth)
{
   BITMAP *bmp;

   if (color_depth != 8) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Unsupported color depth"));
      return NULL;
   }
   if (w <= 0 || h <= 0 || (v_w > w) || (v_h > h)) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Unsupported virtual resolution"));
      return NULL;
   }
   if (web_canvas_size(w, h) != 0) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("The page has no canvas"));
      return NULL;
   }
   pixels = _AL_MALLOC_ATOMIC(w * h);
   bmp = pixels ? _make_bitmap(w, h, (uintptr_t)pixels, &gfx_web, 8, w) : NULL;
   if (!bmp) {
      _AL_FREE(pixels);
      pixels = NULL;
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Not enough memory"));
      return NULL;
   }
   bmp->write_bank = web_write_line;
   width = gfx_web.w = w;
   height = gfx_web.h = h;
   gfx_web.vid_mem = w * h;
   changed = TRUE;
   showing = TRUE;
   emscripten_request_animation_frame_loop(web_present, NULL);
   return bmp;
}

/* The last picture stays on the canvas; the page says the run has ended. */
static void web_gfx_exit(BITMAP *bmp)
{
   (void)bmp;
   showing = FALSE;
   _AL_FREE(pixels);
   pixels = NULL;
}

/* Palette entries from to to, 6 bits a component, as the canvas's colours. */
static void web_set_palette(AL_CONST RGB *p, int from, int to, int retracesync)
{
   int i;
   (void)retracesync;

   for (i = from; i <= to; i++)
      wanted[i] = 0xFF000000u | (uint32_t)_rgb_scale_6[p[i].b] << 16 |
                  (uint32_t)_rgb_scale_6[p[i].g] << 8 | _rgb_scale_6[p[i].r];
   palette_due = TRUE;
}

GFX_DRIVER gfx_web = {
   GFX_WEB,
   empty_string,
   empty_string,
   "Web canvas",
   web_gfx_init,
   web_gfx_exit,
   NULL,                          /* scroll */
   NULL,                          /* vsync */
   web_set_palette,
   NULL, NULL, NULL,              /* request_scroll, poll_scroll, enable_triple_buffer */
   NULL, NULL, NULL, NULL,        /* video bitmaps */
   NULL, NULL,                    /* system bitmaps */
   NULL, NULL, NULL, NULL,        /* hardware mouse cursor: the page hides the pointer */
   NULL,                          /* drawing_mode */
   NULL, NULL,                    /* save_video_state, restore_video_state */
   NULL,                          /* set_blender_mode */
   NULL,                          /* fetch_mode_list */
   0, 0,                          /* physical size, set by init */
   TRUE,                          /* linear */
   0, 0,                          /* bank_size, bank_gran */
   0,                             /* vid_mem, set by init */
   0,                             /* vid_phys_base */
   FALSE                          /* windowed: the page is the program's whole display */
};
