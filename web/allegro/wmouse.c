/* The web platform's mouse driver: the page's pointer, whatever it is (a
 * mouse, a finger, a pen: Pointer Events make them one), in screen pixels
 * however the canvas is scaled on the page, clamped to the mouse range while
 * it is outside the canvas so that the program keeps following it to the
 * edge. The page's arrow keys can move it too (Module.webNudgePointer).
 */
#include <emscripten.h>

#include "aintweb.h"

static int min_x, min_y, max_x = 799, max_y = 599;  /* the mouse range, screen pixels */

/* The pointer is at screen pixel x, y (unclamped) with buttons down (the
 * browser's 1 left or a finger, 2 right, 4 middle; the library's alike):
 * the library's mouse follows. Called by the page's pointer listener.
 */
EMSCRIPTEN_KEEPALIVE void web_pointer(int x, int y, int buttons)
{
   _mouse_x = CLAMP(min_x, x, max_x);
   _mouse_y = CLAMP(min_y, y, max_y);
   _mouse_b = buttons & 7;
   _handle_mouse_input();
}

/* Moves the library's mouse by dx, dy screen pixels, within its range:
 * for the page's arrow keys, which steer where no pointer does.
 */
EMSCRIPTEN_KEEPALIVE void web_nudge_pointer(int dx, int dy)
{
   web_pointer(_mouse_x + dx, _mouse_y + dy, _mouse_b);
}

/* Gives the page Module.webNudgePointer(dx, dy) while the mouse is
 * installed, or takes it away where on is 0.
 */
EM_JS(void, web_offer_nudge, (int on), {
   Module['webNudgePointer'] = on ? _web_nudge_pointer : null;
});

/* Listens to the page's pointer events, or stops listening where on is 0.
 * A point on the page becomes a screen pixel through the canvas's drawn
 * rectangle, which shows the whole screen (the graphics driver's
 * Module.webScreen, or before a mode is set the canvas's own size).
 */
EM_JS(void, web_listen_pointer, (int on), {
   var canvas = Module['canvas'];
   var kinds = ['pointermove', 'pointerdown', 'pointerup'];
   var listener = Module['webPointer'];
   if (!listener) {
      listener = Module['webPointer'] = function (e) {
         var r = canvas.getBoundingClientRect();
         var screen = Module['webScreen'] || canvas;
         var x = r.width > 0 ? Math.floor((e.clientX - r.left) * screen.width / r.width) : 0;
         var y = r.height > 0 ? Math.floor((e.clientY - r.top) * screen.height / r.height) : 0;
         _web_pointer(x, y, e.buttons);
      };
   }
   kinds.forEach(function (kind) {
      if (on)
         document.addEventListener(kind, listener, true);
      else
         document.removeEventListener(kind, listener, true);
   });
});

static int web_mouse_init(void)
{
   web_listen_pointer(1);
   web_offer_nudge(1);
   return 3;  /* buttons */
}

static void web_mouse_exit(void)
{
   web_offer_nudge(0);
   web_listen_pointer(0);
}

/* The browser's pointer cannot be moved: the library's mouse alone goes there. */
static void web_mouse_position(int x, int y)
{
   _mouse_x = x;
   _mouse_y = y;
}

static void web_mouse_set_range(int x1, int y1, int x2, int y2)
{
   min_x = x1;
   min_y = y1;
   max_x = x2;
   max_y = y2;
   _mouse_x = CLAMP(min_x, _mouse_x, max_x);
   _mouse_y = CLAMP(min_y, _mouse_y, max_y);
}

MOUSE_DRIVER mouse_web = {
   MOUSE_WEB,
   empty_string,
   empty_string,
   "Web page pointer",
   web_mouse_init,
   web_mouse_exit,
   NULL,                          /* poll: events come while the program rests */
   NULL,                          /* timer_poll */
   web_mouse_position,
   web_mouse_set_range,
   NULL,                          /* set_speed: the browser's own */
   NULL,                          /* get_mickeys */
   NULL,                          /* analyse_data */
   NULL,                          /* enable_hardware_cursor */
   NULL                           /* select_system_cursor */
};
