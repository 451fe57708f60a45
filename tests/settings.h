#pragma once
// The desktop's settings manager the program reads reduced motion from:
// Debian's xsettingsd publishing Gtk/EnableAnimations from a file of the
// test's, and a client of the test's own that takes the manager's selection
// and publishes whatever bytes a case needs.

#include <string>
#include <sys/types.h>
#include <vector>

#include "servers.h"

// xsettingsd on x, publishing Gtk/EnableAnimations; stopped when the object
// dies.
class Xsettingsd {
public:
    // Starts it with animations as the value; throws unless it owns the
    // screen's settings selection within 5 s.
    Xsettingsd(const XServer &x, int animations);
    ~Xsettingsd();
    Xsettingsd(const Xsettingsd &) = delete;
    Xsettingsd &operator=(const Xsettingsd &) = delete;

    // Rewrites its file with the value and has it read the file again
    // (SIGHUP), as a desktop's settings panel does; true once the property
    // has changed.
    bool publish(int animations);

    // Kills it as a crash would, its selection and property going with it.
    void kill();

private:
    void write(int animations) const;

    std::string display_;
    std::string folder_;
    pid_t pid_ = -1;
};

// A client of the test's own that owns the screen's settings selection and
// sets its window's property to bytes as they are, right or wrong; it lets
// go when the object dies.
class PlantedSettings {
public:
    PlantedSettings(const std::string &display, const std::vector<unsigned char> &bytes);
    ~PlantedSettings();
    PlantedSettings(const PlantedSettings &) = delete;
    PlantedSettings &operator=(const PlantedSettings &) = delete;

private:
    struct _XDisplay *dpy_;
};

// The Gtk/EnableAnimations value the screen's settings manager on display
// publishes now, or -1 where none does.
int published_animations(const std::string &display);
