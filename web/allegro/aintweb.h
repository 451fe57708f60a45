/* The web platform's drivers, shared between its files: one system driver,
 * and a graphics, keyboard, mouse and timer driver for a page in a browser,
 * each in a file of its own as the library keeps its Unix and X ports. The
 * page names its canvas as Module.canvas before the program starts.
 */
#ifndef AINTWEB_H
#define AINTWEB_H

#include "allegro.h"
#include "allegro/internal/aintern.h"

#define SYSTEM_WEB         AL_ID('W','E','B',' ')
#define GFX_WEB            AL_ID('W','E','B','G')
#define KEYBOARD_WEB       AL_ID('W','E','B','K')
#define MOUSE_WEB          AL_ID('W','E','B','M')
#define TIMER_WEB          AL_ID('W','E','B','T')

AL_VAR(SYSTEM_DRIVER, system_web);      /* wsystem.c */
AL_VAR(GFX_DRIVER, gfx_web);            /* wgfx.c: 8-bit screen on a canvas */
AL_VAR(KEYBOARD_DRIVER, keyboard_web);  /* wkeybd.c: the page's key events */
AL_VAR(MOUSE_DRIVER, mouse_web);        /* wmouse.c: the page's mouse events */
AL_VAR(TIMER_DRIVER, timer_web);        /* wtimer.c: rest() yields to the browser */

#endif
