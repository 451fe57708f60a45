// Screenshots, window pictures, icons and window properties read back from
// a server, as the tests compare them.

#include "pictures.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <sstream>

#include "xclient.h"

namespace {

constexpr int LIT = 500;  // lit pixels that show the program drawing
constexpr int FIELD_WIDTH = 800, FIELD_HEIGHT = 600;  // the program's field, pixels
constexpr int SQUARE_AREA = 6 * 6;                   // pixels of one square
constexpr int CALM_PER_SECOND = 3;  // the most palette changes a second with reduced motion
constexpr int BUSY_PER_SECOND = 5;  // the least a busy machine shows without it

// Appends image's pixels to pixels as 0xRRGGBB, row by row: straight from
// its data where it holds 32-bit pixels, as every server here sends them,
// for XGetPixel per pixel costs more than the rest of a test's poll.
void append_pixels(XImage *image, std::vector<unsigned> &pixels)
{
    pixels.reserve(pixels.size() + size_t(image->width) * image->height);
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
    for (int y = 0; y < image->height; y++) {
        const auto *row = reinterpret_cast<const uint32_t *>(image->data + size_t(y) * image->bytes_per_line);
        for (int x = 0; x < image->width; x++)
            pixels.push_back((direct ? row[x] : XGetPixel(image, x, y)) & 0xFFFFFF);
    }
}

// The area of w from x, y of width by height; empty when it cannot be read.
Picture area(Display *dpy, Window w, int x, int y, int width, int height)
{
    Picture picture;
    XImage *image = XGetImage(dpy, w, x, y, width, height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return picture;
    picture.width = width;
    picture.height = height;
    append_pixels(image, picture.pixels);
    XDestroyImage(image);
    return picture;
}

// The part of window w that is on screen; empty when it is not shown. The
// server refuses to read any part of a window off the screen, which a window
// manager's frame pushes its bottom rows to.
Picture shown_part(Display *dpy, Window w)
{
    Picture picture;
    XWindowAttributes attr, screen;
    Window child;
    int left, top;
    if (!XGetWindowAttributes(dpy, w, &attr) || attr.map_state != IsViewable ||
        !XGetWindowAttributes(dpy, attr.root, &screen) ||
        !XTranslateCoordinates(dpy, w, attr.root, 0, 0, &left, &top, &child))
        return picture;
    const int x0 = std::max(0, -left), y0 = std::max(0, -top);
    const int width = std::min(attr.width, screen.width - left) - x0;
    const int height = std::min(attr.height, screen.height - top) - y0;
    if (width <= 0 || height <= 0)
        return picture;
    return area(dpy, w, x0, y0, width, height);
}

// Lit pixels in the part of window w that is on screen; 0 when it is not
// shown.
int lit_pixels(Display *dpy, Window w)
{
    const Picture picture = shown_part(dpy, w);
    return std::count_if(picture.pixels.begin(), picture.pixels.end(), [](unsigned p) { return p != 0; });
}

// _NET_WM_ICON's images: each a width, a height, then its pixels.
std::vector<Picture> icon_images(const std::vector<unsigned long> &values)
{
    std::vector<Picture> images;
    for (size_t at = 0; at + 2 <= values.size();) {
        Picture image;
        image.width = values[at];
        image.height = values[at + 1];
        at += 2;
        const size_t pixels = static_cast<size_t>(image.width) * image.height;
        if (at + pixels > values.size())
            break;
        for (size_t i = 0; i < pixels; i++)
            image.pixels.push_back(values[at + i] & 0xFFFFFFFF);
        at += pixels;
        images.push_back(image);
    }
    return images;
}

// What window w says of itself.
WindowIdentity identity(Display *dpy, Window w)
{
    WindowIdentity id;
    XClassHint hint = {};
    if (XGetClassHint(dpy, w, &hint)) {
        id.res_name = hint.res_name;
        id.res_class = hint.res_class;
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    Property pid = read_property(dpy, w, "_NET_WM_PID");
    if (pid.type == XA_CARDINAL && pid.items.size() == 1)
        id.pid = static_cast<long>(pid.items[0]);
    Property name = read_property(dpy, w, "_NET_WM_NAME");
    id.name = name.text;
    id.name_is_utf8 = name.type == XInternAtom(dpy, "UTF8_STRING", False);
    Property icon = read_property(dpy, w, "_NET_WM_ICON");
    if (icon.type == XA_CARDINAL)
        id.icons = icon_images(icon.items);
    return id;
}

}  // namespace

std::vector<unsigned> screenshot(const std::string &display)
{
    const int whole = std::numeric_limits<int>::max();
    return screen_corner(display, whole, whole).pixels;
}

ColourChanges colour_changes(const std::string &display, int x, int y, int ms)
{
    using Clock = std::chrono::steady_clock;
    ColourChanges changes;
    Onlooker look(display);
    if (look.dpy == nullptr)
        return changes;
    const Clock::time_point start = Clock::now();
    Clock::time_point last = start;
    // A pixel that cannot be read counts as black.
    const auto pixel = [&] {
        const Picture p = area(look.dpy, DefaultRootWindow(look.dpy), x, y, 1, 1);
        return p.pixels.empty() ? 0u : p.pixels[0];
    };
    unsigned seen = pixel();
    for (;;) {
        const Clock::time_point now = Clock::now();
        const int since = std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
        if (since >= ms)
            return changes;
        const unsigned colour = pixel();
        const int gap = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last).count();
        changes.longest_look = std::max(changes.longest_look, gap);
        last = Clock::now();
        if (colour != seen) {
            changes.at.push_back(since);
            changes.to.push_back(colour);
        }
        seen = colour;
        pause_ms(2);
    }
}

// The changes and their times, for a failure's message. How many distinct
// colours they brought tells palettes (each new) from squares drifting
// through a pixel the crosshair has left (a few, again and again).
static std::string listed(const ColourChanges &c)
{
    std::ostringstream out;
    out << c.at.size() << " changes to " << std::set<unsigned>(c.to.begin(), c.to.end()).size()
        << " distinct colours at";
    for (size_t i = 0; i < c.at.size(); i++)
        out << " " << c.at[i] << " (" << std::hex << c.to[i] << std::dec << ")";
    out << " ms (looks up to " << c.longest_look << " ms apart)";
    return out.str();
}

// Every fourth change must come a second or more after the first, less the
// blur of one look.
testing::AssertionResult calm(const ColourChanges &c)
{
    if (c.at.size() < 2)
        return testing::AssertionFailure() << "the palette stopped changing: " << listed(c);
    for (size_t i = 0; i + CALM_PER_SECOND < c.at.size(); i++)
        if (c.at[i + CALM_PER_SECOND] - c.at[i] < 1000 - c.longest_look)
            return testing::AssertionFailure() << "more than " << CALM_PER_SECOND << " in a second: " << listed(c);
    return testing::AssertionSuccess();
}

testing::AssertionResult busy(const ColourChanges &c, int ms)
{
    if (static_cast<int>(c.at.size()) * 1000 < BUSY_PER_SECOND * ms)
        return testing::AssertionFailure() << "held back with no reduced motion asked for: " << listed(c);
    return testing::AssertionSuccess();
}

Picture screen_corner(const std::string &display, int width, int height)
{
    Onlooker x(display);
    if (x.dpy == nullptr)
        return {};
    const int screen = DefaultScreen(x.dpy);
    return area(x.dpy, DefaultRootWindow(x.dpy), 0, 0, std::min(DisplayWidth(x.dpy, screen), width),
                std::min(DisplayHeight(x.dpy, screen), height));
}

Picture window_picture(const std::string &display, const std::string &title)
{
    Onlooker x(display);
    std::vector<Window> windows;
    if (x.dpy != nullptr)
        find_titled(x.dpy, DefaultRootWindow(x.dpy), title, windows);
    for (Window w : windows)
        if (Picture picture = shown_part(x.dpy, w); !picture.pixels.empty())
            return picture;
    return {};
}

Picture window_icon(const std::string &display)
{
    Picture icon;
    Onlooker x(display);
    if (x.dpy == nullptr)
        return icon;
    for (Window w : top_windows(x.dpy)) {
        XWMHints *hints = XGetWMHints(x.dpy, w);
        Pixmap pixmap = hints != nullptr && (hints->flags & IconPixmapHint) ? hints->icon_pixmap : None;
        if (hints != nullptr)
            XFree(hints);
        Window root;
        int left, top;
        unsigned width, height, border, depth;
        if (pixmap == None || !XGetGeometry(x.dpy, pixmap, &root, &left, &top, &width, &height, &border, &depth))
            continue;
        XImage *image = XGetImage(x.dpy, pixmap, 0, 0, width, height, AllPlanes, ZPixmap);
        if (image == nullptr)
            continue;
        icon.width = width;
        icon.height = height;
        for (unsigned row = 0; row < height; row++)
            for (unsigned column = 0; column < width; column++)
                icon.pixels.push_back(XGetPixel(image, column, row) & 0xFFFFFF);
        XDestroyImage(image);
        break;
    }
    return icon;
}

std::vector<WindowIdentity> identities(const std::string &display, const std::string &title)
{
    std::vector<WindowIdentity> found;
    Onlooker x(display);
    if (x.dpy == nullptr)
        return found;
    std::vector<Window> windows;
    find_titled(x.dpy, DefaultRootWindow(x.dpy), title, windows);
    XWindowAttributes screen;
    XGetWindowAttributes(x.dpy, DefaultRootWindow(x.dpy), &screen);
    for (Window w : top_windows(x.dpy)) {
        XWindowAttributes attr;
        if (XGetWindowAttributes(x.dpy, w, &attr) && attr.override_redirect && attr.map_state == IsViewable &&
            attr.width >= screen.width && attr.height >= screen.height &&
            std::find(windows.begin(), windows.end(), w) == windows.end())
            windows.push_back(w);
    }
    for (Window w : windows)
        found.push_back(identity(x.dpy, w));
    return found;
}

bool wait_for_picture(const std::string &display, int ms)
{
    // Full screen draws the field at the screen's top left; the rest of a
    // screen wider than the field, several monitors' worth, is not read.
    return wait_until(ms, [&] {
        const Picture shot = screen_corner(display, FIELD_WIDTH, FIELD_HEIGHT);
        return std::count_if(shot.pixels.begin(), shot.pixels.end(), [](unsigned p) { return p != 0; }) > LIT;
    });
}

bool wait_for_window_picture(const std::string &display, const std::string &title, int ms)
{
    return wait_until(ms, [&] {
        Onlooker x(display);
        std::vector<Window> windows;
        if (x.dpy != nullptr)
            find_titled(x.dpy, DefaultRootWindow(x.dpy), title, windows);
        return std::any_of(windows.begin(), windows.end(), [&](Window w) { return lit_pixels(x.dpy, w) > LIT; });
    });
}

int field_squares(const Picture &field)
{
    if (field.width != FIELD_WIDTH || field.height != FIELD_HEIGHT)
        return 0;
    long lit = 0;
    const unsigned cross = crosshair_colour(field);
    for (unsigned p : field.pixels)
        lit += p != 0 && p != cross;
    return static_cast<int>(lit / SQUARE_AREA);
}

unsigned crosshair_colour(const Picture &field)
{
    for (int y = 0; y < field.height; y++)
        if (field.at(0, y) != 0 && whole_row(field, y, field.at(0, y)))
            return field.at(0, y);
    return 0;
}

bool whole_row(const Picture &field, int y, unsigned colour)
{
    for (int x = 0; x < field.width; x++)
        if (field.at(x, y) != colour)
            return false;
    return true;
}

bool whole_column(const Picture &field, int x, unsigned colour)
{
    for (int y = 0; y < field.height; y++)
        if (field.at(x, y) != colour)
            return false;
    return true;
}

std::pair<int, int> crossing(const Picture &field)
{
    const unsigned colour = crosshair_colour(field);
    int row = -1, column = -1;
    for (int y = 0; y < field.height && colour != 0; y++)
        if (whole_row(field, y, colour))
            row = y;
    for (int x = 0; x < field.width && colour != 0; x++)
        if (whole_column(field, x, colour))
            column = x;
    return {column, row};
}

std::string covered(const std::string &display)
{
    Onlooker o(display);
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    for (Window w : o.dpy != nullptr ? top_windows(o.dpy) : std::vector<Window>{}) {
        XWindowAttributes attr;
        if (!XGetWindowAttributes(o.dpy, w, &attr) || attr.map_state != IsViewable)
            continue;
        left = std::min(left, attr.x);
        top = std::min(top, attr.y);
        right = std::max(right, attr.x + attr.width);
        bottom = std::max(bottom, attr.y + attr.height);
    }
    if (right < 0)
        return "";
    return std::to_string(right - left) + "x" + std::to_string(bottom - top) + "+" + std::to_string(left) + "+" +
           std::to_string(top);
}
