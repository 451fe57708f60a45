/* The web platform's keyboard driver: the page's key events, by the key's
 * place on the keyboard (KeyboardEvent.code) rather than its meaning, as the
 * library's scancodes are. The browser repeats a held key itself. Enter
 * and Space pressed while one of the page's own controls has the focus are
 * the control's; every other key still reaches the program, so that a
 * keyboard can always steer and end the run. The page's controls can also
 * hold a key down (Module.webPressKey). Every key held is let go when the
 * page loses the focus or is hidden, since its keyup then goes elsewhere.
 */
#include <emscripten/html5.h>
#include <string.h>

#include "aintweb.h"

/* A key's place, as the browser names it, and the library's scancode. */
struct key_place {
   const char *code;
   int scancode;
};

static const struct key_place places[] = {
   { "KeyA", KEY_A }, { "KeyB", KEY_B }, { "KeyC", KEY_C }, { "KeyD", KEY_D },
   { "KeyE", KEY_E }, { "KeyF", KEY_F }, { "KeyG", KEY_G }, { "KeyH", KEY_H },
   { "KeyI", KEY_I }, { "KeyJ", KEY_J }, { "KeyK", KEY_K }, { "KeyL", KEY_L },
   { "KeyM", KEY_M }, { "KeyN", KEY_N }, { "KeyO", KEY_O }, { "KeyP", KEY_P },
   { "KeyQ", KEY_Q }, { "KeyR", KEY_R }, { "KeyS", KEY_S }, { "KeyT", KEY_T },
   { "KeyU", KEY_U }, { "KeyV", KEY_V }, { "KeyW", KEY_W }, { "KeyX", KEY_X },
   { "KeyY", KEY_Y }, { "KeyZ", KEY_Z },
   { "Digit0", KEY_0 }, { "Digit1", KEY_1 }, { "Digit2", KEY_2 }, { "Digit3", KEY_3 },
   { "Digit4", KEY_4 }, { "Digit5", KEY_5 }, { "Digit6", KEY_6 }, { "Digit7", KEY_7 },
   { "Digit8", KEY_8 }, { "Digit9", KEY_9 },
   { "Numpad0", KEY_0_PAD }, { "Numpad1", KEY_1_PAD }, { "Numpad2", KEY_2_PAD },
   { "Numpad3", KEY_3_PAD }, { "Numpad4", KEY_4_PAD }, { "Numpad5", KEY_5_PAD },
   { "Numpad6", KEY_6_PAD }, { "Numpad7", KEY_7_PAD }, { "Numpad8", KEY_8_PAD },
   { "Numpad9", KEY_9_PAD }, { "NumpadDivide", KEY_SLASH_PAD },
   { "NumpadMultiply", KEY_ASTERISK }, { "NumpadSubtract", KEY_MINUS_PAD },
   { "NumpadAdd", KEY_PLUS_PAD }, { "NumpadDecimal", KEY_DEL_PAD },
   { "NumpadEnter", KEY_ENTER_PAD },
   { "F1", KEY_F1 }, { "F2", KEY_F2 }, { "F3", KEY_F3 }, { "F4", KEY_F4 },
   { "F5", KEY_F5 }, { "F6", KEY_F6 }, { "F7", KEY_F7 }, { "F8", KEY_F8 },
   { "F9", KEY_F9 }, { "F10", KEY_F10 }, { "F11", KEY_F11 }, { "F12", KEY_F12 },
   { "Escape", KEY_ESC }, { "Backquote", KEY_TILDE }, { "Minus", KEY_MINUS },
   { "Equal", KEY_EQUALS }, { "Backspace", KEY_BACKSPACE }, { "Tab", KEY_TAB },
   { "BracketLeft", KEY_OPENBRACE }, { "BracketRight", KEY_CLOSEBRACE },
   { "Enter", KEY_ENTER }, { "Semicolon", KEY_COLON }, { "Quote", KEY_QUOTE },
   { "Backslash", KEY_BACKSLASH }, { "IntlBackslash", KEY_BACKSLASH2 },
   { "Comma", KEY_COMMA }, { "Period", KEY_STOP }, { "Slash", KEY_SLASH },
   { "Space", KEY_SPACE }, { "Insert", KEY_INSERT }, { "Delete", KEY_DEL },
   { "Home", KEY_HOME }, { "End", KEY_END }, { "PageUp", KEY_PGUP },
   { "PageDown", KEY_PGDN }, { "ArrowLeft", KEY_LEFT }, { "ArrowRight", KEY_RIGHT },
   { "ArrowUp", KEY_UP }, { "ArrowDown", KEY_DOWN }, { "PrintScreen", KEY_PRTSCR },
   { "Pause", KEY_PAUSE }, { "ShiftLeft", KEY_LSHIFT }, { "ShiftRight", KEY_RSHIFT },
   { "ControlLeft", KEY_LCONTROL }, { "ControlRight", KEY_RCONTROL },
   { "AltLeft", KEY_ALT }, { "AltRight", KEY_ALTGR }, { "MetaLeft", KEY_LWIN },
   { "MetaRight", KEY_RWIN }, { "ContextMenu", KEY_MENU },
   { "ScrollLock", KEY_SCRLOCK }, { "NumLock", KEY_NUMLOCK },
   { "CapsLock", KEY_CAPSLOCK }
};

/* The scancode of the key at code, or 0 for a key the library has no name for. */
static int scancode_of(const char *code)
{
   unsigned i;

   for (i = 0; i < sizeof(places) / sizeof(places[0]); i++)
      if (strcmp(places[i].code, code) == 0)
         return places[i].scancode;
   return 0;
}

/* The character a key event types, where it is one ASCII character. */
static int ascii_of(const EmscriptenKeyboardEvent *e)
{
   unsigned char c = (unsigned char)e->key[0];

   if (c >= 0x20 && c < 0x7F && e->key[1] == '\0')
      return c;
   if (strcmp(e->code, "Enter") == 0 || strcmp(e->code, "NumpadEnter") == 0)
      return '\r';
   if (strcmp(e->code, "Escape") == 0)
      return 27;
   if (strcmp(e->code, "Backspace") == 0)
      return 8;
   if (strcmp(e->code, "Tab") == 0)
      return '\t';
   return 0;
}

/* Whether the browser should still act on a key: its function keys, its
 * shortcuts (reload, new tab, leave full screen) and Tab, which moves
 * between the page's controls, stay the user's.
 */
static int browser_keeps(const EmscriptenKeyboardEvent *e, int scancode)
{
   return e->ctrlKey || e->metaKey || scancode == KEY_TAB || (scancode >= KEY_F1 && scancode <= KEY_F12);
}

/* Whether one of the page's controls (a button, a link) has the focus,
 * rather than the canvas or the page as a whole.
 */
EM_JS(int, web_control_focused, (void), {
   var focused = document.activeElement;
   return focused && focused !== document.body && focused !== document.documentElement &&
          focused !== Module['canvas'];
});

/* Whether a key belongs to a focused control: Enter and Space press a
 * button, and nothing else does.
 */
static int control_key(int scancode)
{
   return scancode == KEY_ENTER || scancode == KEY_ENTER_PAD || scancode == KEY_SPACE;
}

/* A key went down or up: into key[] and, for a press, the key buffer. Enter
 * or Space on a focused control is the control's, which a button acts on;
 * its release still counts, so that no key stays down when the focus moved
 * while it was held.
 */
static EM_BOOL web_key(int type, const EmscriptenKeyboardEvent *e, void *data)
{
   int scancode = scancode_of(e->code);
   (void)data;

   if (scancode == 0)
      return EM_FALSE;
   if (control_key(scancode) && web_control_focused()) {
      if (type == EMSCRIPTEN_EVENT_KEYUP)
         _handle_key_release(scancode);
      return EM_FALSE;
   }
   if (type == EMSCRIPTEN_EVENT_KEYDOWN)
      _handle_key_press(ascii_of(e), scancode);
   else
      _handle_key_release(scancode);
   return !browser_keeps(e, scancode);
}

/* Holds the key at code (a KeyboardEvent.code name) down, or lets it go
 * where down is 0: for the page's touch controls, which stand for keys.
 */
EMSCRIPTEN_KEEPALIVE void web_press_key(const char *code, int down)
{
   int scancode = scancode_of(code);

   if (scancode == 0)
      return;
   if (down)
      _handle_key_press(0, scancode);
   else
      _handle_key_release(scancode);
}

/* Lets go of every key held: the page lost the focus or was hidden, and
 * their keyups will go elsewhere. A held Enter would otherwise go on
 * flashing the picture with nothing held.
 */
EMSCRIPTEN_KEEPALIVE void web_release_keys(void)
{
   int scancode;

   for (scancode = 1; scancode < KEY_MAX; scancode++)
      if (key[scancode])
         _handle_key_release(scancode);
}

/* Lets go of every key whenever the page's window loses the focus (the
 * visitor clicked a portal's own page, another window, the browser's bar),
 * the page is hidden or left, or it is shown again from the browser's
 * back/forward cache, where on is nonzero; stops where it is 0.
 */
EM_JS(void, web_watch_focus, (int on), {
   var watch = Module['webFocusWatch'];
   if (!watch) {
      var release = function () { _web_release_keys(); };
      watch = Module['webFocusWatch'] = { release: release, hidden: function () { if (document.hidden) release(); } };
   }
   var act = on ? 'addEventListener' : 'removeEventListener';
   window[act]('blur', watch.release);
   window[act]('pagehide', watch.release);
   window[act]('pageshow', watch.release);
   document[act]('visibilitychange', watch.hidden);
});

static char pressed[32];  /* the name of the key the page presses, for web_press_key */

/* Gives the page Module.webPressKey(code, down) while the keyboard is
 * installed, or takes it away where on is 0. It calls the program's export
 * directly: emscripten's ccall cannot be used while the program rests.
 */
EM_JS(void, web_offer_keys, (int on, char *name, int size), {
   Module['webPressKey'] = on ? function (code, down) {
      stringToUTF8(code, name, size);
      _web_press_key(name, down ? 1 : 0);
   } : null;
});

static int web_keyboard_init(void)
{
   const char *page = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;

   if (emscripten_set_keydown_callback(page, NULL, EM_TRUE, web_key) != EMSCRIPTEN_RESULT_SUCCESS ||
       emscripten_set_keyup_callback(page, NULL, EM_TRUE, web_key) != EMSCRIPTEN_RESULT_SUCCESS)
      return -1;
   web_offer_keys(1, pressed, sizeof(pressed));
   web_watch_focus(1);
   return 0;
}

static void web_keyboard_exit(void)
{
   web_offer_keys(0, pressed, sizeof(pressed));
   web_watch_focus(0);
   emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, NULL, EM_TRUE, NULL);
   emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, NULL, EM_TRUE, NULL);
}

KEYBOARD_DRIVER keyboard_web = {
   KEYBOARD_WEB,
   empty_string,
   empty_string,
   "Web page keyboard",
   TRUE,                          /* autorepeat: the browser's */
   web_keyboard_init,
   web_keyboard_exit,
   NULL,                          /* poll: events come while the program rests */
   NULL,                          /* set_leds */
   NULL,                          /* set_rate */
   NULL,                          /* wait_for_input */
   NULL,                          /* stop_waiting_for_input */
   NULL,                          /* scancode_to_ascii */
   NULL                           /* scancode_to_name */
};
