/* The web platform's system driver and its driver lists: the library's
 * portable core runs in a browser page, single-threaded, its input arriving
 * as the page's events while the program rests (wtimer.c). Start reading
 * at the driver lists below, then the other w*.c files.
 */
#include "aintweb.h"

/* Every list holds this platform's one driver; sound, MIDI and joysticks
 * have none.
 */
_DRIVER_INFO _system_driver_list[] = {
   { SYSTEM_WEB,   &system_web,   TRUE },
   { SYSTEM_NONE,  &system_none,  FALSE },
   { 0,            NULL,          0 }
};

BEGIN_GFX_DRIVER_LIST
   { GFX_WEB,      &gfx_web,      TRUE },
END_GFX_DRIVER_LIST

_DRIVER_INFO _keyboard_driver_list[] = {
   { KEYBOARD_WEB, &keyboard_web, TRUE },
   { 0,            NULL,          0 }
};

_DRIVER_INFO _mouse_driver_list[] = {
   { MOUSE_WEB,    &mouse_web,    TRUE },
   { MOUSEDRV_NONE, &mousedrv_none, FALSE },
   { 0,            NULL,          0 }
};

_DRIVER_INFO _timer_driver_list[] = {
   { TIMER_WEB,    &timer_web,    TRUE },
   { 0,            NULL,          0 }
};

BEGIN_DIGI_DRIVER_LIST
END_DIGI_DRIVER_LIST

BEGIN_MIDI_DRIVER_LIST
END_MIDI_DRIVER_LIST

BEGIN_JOYSTICK_DRIVER_LIST
END_JOYSTICK_DRIVER_LIST

/* One thread runs everything, so a lock is only a token the core can hold. */
static int the_lock;

static void *web_create_mutex(void)
{
   return &the_lock;
}

static void web_mutex_nop(void *handle)
{
   (void)handle;
}

/* Nothing to open: the page is there before the program starts. */
static int web_init(void)
{
   os_type = OSTYPE_UNKNOWN;
   os_multitasking = TRUE;
   return 0;
}

static void web_exit(void)
{
}

/* The program has no file of its own in a page: it is named for the page. */
static void web_get_executable_name(char *output, int size)
{
   do_uconvert("/swarm", U_ASCII, output, U_CURRENT, size);
}

/* The page is 8-bit for the program's sake; the browser's own is true colour. */
static int web_desktop_color_depth(void)
{
   return 32;
}

/* No close button: a closed tab ends everything at once. */
static int web_set_close_button_callback(void (*proc)(void))
{
   (void)proc;
   return 0;
}

SYSTEM_DRIVER system_web = {
   SYSTEM_WEB,
   empty_string,
   empty_string,
   "Web page",
   web_init,
   web_exit,
   web_get_executable_name,
   NULL,                          /* find_resource */
   NULL,                          /* set_window_title */
   web_set_close_button_callback,
   NULL,                          /* message */
   NULL,                          /* assert */
   NULL,                          /* save_console_state */
   NULL,                          /* restore_console_state */
   NULL,                          /* create_bitmap */
   NULL,                          /* created_bitmap */
   NULL,                          /* create_sub_bitmap */
   NULL,                          /* created_sub_bitmap */
   NULL,                          /* destroy_bitmap */
   NULL,                          /* read_hardware_palette */
   NULL,                          /* set_palette_range */
   NULL,                          /* get_vtable */
   NULL,                          /* set_display_switch_mode */
   NULL,                          /* display_switch_lock */
   web_desktop_color_depth,
   NULL,                          /* get_desktop_resolution */
   NULL,                          /* get_gfx_safe_mode */
   NULL,                          /* yield_timeslice */
   web_create_mutex,
   web_mutex_nop,
   web_mutex_nop,
   web_mutex_nop,
   NULL,                          /* gfx_drivers: the list above */
   NULL,                          /* digi_drivers */
   NULL,                          /* midi_drivers */
   NULL,                          /* keyboard_drivers */
   NULL,                          /* mouse_drivers */
   NULL,                          /* joystick_drivers */
   NULL                           /* timer_drivers */
};
