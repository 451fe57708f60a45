/* The web platform's mouse driver: the page's pointer, in screen pixels
 * however the canvas is scaled on the page, clamped to the mouse range while
 * it is outside the canvas so that the program keeps following it to the
 * edge.
 */
#include <emscripten/html5.h>

#include "aintweb.h"

static int min_x, min_y, max_x = 799, max_y = 599;  /* the mouse range, screen pixels */

/* Where page point client_x, client_y falls on the screen, into *x and *y,
 * in its pixels: the canvas's drawn rectangle holds canvas.width by
 * canvas.height of them.
 */
EM_JS(void, web_canvas_point, (double client_x, double client_y, int *x, int *y), {
   var canvas = Module['canvas'];
   var r = canvas.getBoundingClientRect();
   HEAP32[x >> 2] = r.width > 0 ? Math.floor((client_x - r.left) * canvas.width / r.width) : 0;
   HEAP32[y >> 2] = r.height > 0 ? Math.floor((client_y - r.top) * canvas.height / r.height) : 0;
});

/* The pointer moved or a button changed: the library's mouse follows. */
static EM_BOOL web_mouse(int type, const EmscriptenMouseEvent *e, void *data)
{
   int x, y;
   (void)type;
   (void)data;
   web_canvas_point(e->clientX, e->clientY, &x, &y);
   _mouse_x = CLAMP(min_x, x, max_x);
   _mouse_y = CLAMP(min_y, y, max_y);
   /* The browser's buttons count 1 left, 2 right, 4 middle; the library's 1, 2, 4 likewise. */
   _mouse_b = e->buttons & 7;
   _handle_mouse_input();
   return EM_FALSE;
}

static int web_mouse_init(void)
{
   const char *page = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;

   if (emscripten_set_mousemove_callback(page, NULL, EM_TRUE, web_mouse) != EMSCRIPTEN_RESULT_SUCCESS ||
       emscripten_set_mousedown_callback(page, NULL, EM_TRUE, web_mouse) != EMSCRIPTEN_RESULT_SUCCESS ||
       emscripten_set_mouseup_callback(page, NULL, EM_TRUE, web_mouse) != EMSCRIPTEN_RESULT_SUCCESS)
      return -1;
   return 3;  /* buttons */
}

static void web_mouse_exit(void)
{
   const char *page = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;

   emscripten_set_mousemove_callback(page, NULL, EM_TRUE, NULL);
   emscripten_set_mousedown_callback(page, NULL, EM_TRUE, NULL);
   emscripten_set_mouseup_callback(page, NULL, EM_TRUE, NULL);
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
   "Web page mouse",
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
