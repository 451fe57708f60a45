/* The web platform's timer driver. A page has one thread, which the browser
 * needs back to paint and to deliver input: rest() hands it over for the time
 * asked (emscripten_sleep, through ASYNCIFY), and the page's events arrive
 * meanwhile. While the tab is hidden the program waits in rest() until it
 * shows again, so a hidden run stands still.
 */
#include <emscripten.h>
#include <emscripten/html5.h>

#include "aintweb.h"

#define HIDDEN_LOOK_MS 100  /* how often a hidden tab is looked at again, milliseconds */
#define TIMER_EARLY_MS 1.0  /* a rest's timer is set to end this much early, milliseconds */

static double last_tick;    /* when the core's user timers last ran, milliseconds */
static unsigned rests;      /* calls of rest(): a game loop's passes */

/* How many times the program has rested, for the page's tests and benchmark. */
EMSCRIPTEN_KEEPALIVE unsigned web_rests(void)
{
   return rests;
}

/* Runs the core's user timers for the time gone since they last ran. */
static void web_tick(void)
{
   double now = emscripten_get_now();
   long elapsed = (long)(now - last_tick);

   if (elapsed > 0) {
      _handle_timer_tick(MSEC_TO_TIMER(elapsed));
      last_tick += elapsed;
   }
}

/* Whether the page's tab is out of sight. */
static int web_hidden(void)
{
   EmscriptenVisibilityChangeEvent status;

   return emscripten_get_visibility_status(&status) == EMSCRIPTEN_RESULT_SUCCESS && status.hidden;
}

static int web_timer_init(void)
{
   last_tick = emscripten_get_now();
   return 0;
}

static void web_timer_exit(void)
{
}

/* Gives the browser the thread until it has run what is waiting: a
 * message the page posts itself, which comes back at once where a timer
 * would be held to the browser's least delay. WebKit drops that message
 * when it keeps the page in its back/forward cache: a page shown again
 * from there posts it anew, and only the first to come wakes the program.
 */
EM_JS(void, web_yield, (void), {
   Asyncify.handleSleep(function (wake) {
      var channel = Module['webChannel'];
      if (!channel) {
         channel = Module['webChannel'] = new MessageChannel();
         channel.port1.onmessage = function () {
            var waking = channel.wake;
            if (!waking)
               return;
            channel.wake = null;
            runtimeKeepalivePop();
            callUserCallback(waking);
         };
         window.addEventListener('pageshow', function (e) {
            if (e.persisted && channel.wake)
               channel.port2.postMessage(null);
         });
      }
      channel.wake = wake;
      runtimeKeepalivePush();
      channel.port2.postMessage(null);
   });
});

/* Gives the browser the thread for tyme milliseconds, and for as long after
 * as the tab is hidden; a callback, where given, runs once a pass. A
 * browser's timer comes back half a millisecond late or more, so it is set
 * to end a little early, and the rest of the time is handed over in the
 * smallest steps the browser has.
 */
static void web_rest(unsigned int tyme, void (*callback)(void))
{
   double until = emscripten_get_now() + tyme, left;

   rests++;
   do {
      if (callback)
         callback();
      left = until - emscripten_get_now();
      if (callback)
         emscripten_sleep(1);
      else if (left > TIMER_EARLY_MS + 1)
         emscripten_sleep((unsigned)(left - TIMER_EARLY_MS));
      else
         web_yield();
      web_tick();
   } while (emscripten_get_now() < until);

   while (web_hidden()) {
      emscripten_sleep(HIDDEN_LOOK_MS);
      last_tick = emscripten_get_now();
   }
}

TIMER_DRIVER timer_web = {
   TIMER_WEB,
   empty_string,
   empty_string,
   "Web page timer",
   web_timer_init,
   web_timer_exit,
   NULL,                          /* install_int: the core's queue, run from rest() */
   NULL,                          /* remove_int */
   NULL,                          /* install_param_int */
   NULL,                          /* remove_param_int */
   NULL,                          /* can_simulate_retrace */
   NULL,                          /* simulate_retrace */
   web_rest
};
