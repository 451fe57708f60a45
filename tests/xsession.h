#pragma once
// The test library for the real program: servers to run it on, the desktop
// around it (its window manager, its settings manager), the program itself,
// and the pictures read back. Each part has a header of its own; the tests
// include them all through this one.

#include "pictures.h"
#include "program.h"
#include "screens.h"
#include "servers.h"
#include "settings.h"
#include "window_manager.h"
#include "xclient.h"
