// Records the swarm as an animated GIF for the README: the program's own
// frame pass drawn into memory, with a fixed seed and a scripted mouse
// path, so that one commit always gives the same bytes; giflib writes it.
// scripts/picture.sh builds and runs it, then has gifsicle shrink the file.
// Start reading main().

#define ALLEGRO_NO_MAGIC_MAIN
#include <allegro.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <gif_lib.h>

#include "frame.h"
#include "palette.h"
#include "swarm.h"

namespace {

constexpr unsigned SEED = 20261216;  // the one fixed seed of every recording
constexpr int FRAMES = 120;          // frames in the loop
constexpr int STEPS_PER_FRAME = 2;   // program frames between two recorded ones
constexpr int DELAY_CS = 4;          // shown per frame, hundredths of a second

// The mouse at recorded frame n: a slow loop near the top left, where few
// squares fall back on their own colour and most imitate, so that colour
// spreads; it swings right once, and more squares fall back while it does.
void place_mouse(int n)
{
    static const int path[][2] = {{40, 40}, {160, 90}, {320, 60}, {420, 150}, {260, 200}, {90, 120}, {40, 40}};
    constexpr int legs = sizeof path / sizeof path[0] - 1;
    const int leg = n * legs / FRAMES, along = n * legs % FRAMES;
    mouse_x = path[leg][0] + (path[leg + 1][0] - path[leg][0]) * along / FRAMES;
    mouse_y = path[leg][1] + (path[leg + 1][1] - path[leg][1]) * along / FRAMES;
}

// Ends the program with giflib's word for error, naming the file.
[[noreturn]] void fail(const char *file, int error)
{
    fprintf(stderr, "record: cannot write %s: %s\n", file, GifErrorString(error));
    exit(1);
}

// Opens the file: its size, the palette as its one global colour table, and
// the loop forever.
GifFileType *open_gif(const char *file)
{
    int error = 0;
    GifFileType *gif = EGifOpenFileName(file, false, &error);
    if (gif == nullptr)
        fail(file, error);
    EGifSetGifVersion(gif, true);
    GifColorType colours[256];
    for (int i = 0; i < 256; i++) {
        // 6-bit levels to 8 bits, as a VGA DAC shows them.
        colours[i].Red = static_cast<GifByteType>(gPal[i].r * 255 / 63);
        colours[i].Green = static_cast<GifByteType>(gPal[i].g * 255 / 63);
        colours[i].Blue = static_cast<GifByteType>(gPal[i].b * 255 / 63);
    }
    ColorMapObject *map = GifMakeMapObject(256, colours);
    // Background index 0, black.
    if (map == nullptr || EGifPutScreenDesc(gif, LARGEUR, HAUTEUR, 8, 0, map) == GIF_ERROR)
        fail(file, gif->Error);
    GifFreeMapObject(map);
    // The Netscape extension: loop for ever.
    static GifByteType netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static GifByteType forever[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, sizeof netscape, netscape) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, sizeof forever, forever) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif) == GIF_ERROR)
        fail(file, gif->Error);
    return gif;
}

// Appends one frame: its delay, then the whole field, with no colour table
// of its own: one palette serves the whole loop.
void put_frame(GifFileType *gif, const char *file, BITMAP *picture)
{
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;  // each frame stays until the next covers it
    control.DelayTime = DELAY_CS;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_ERROR ||
        EGifPutImageDesc(gif, 0, 0, LARGEUR, HAUTEUR, false, nullptr) == GIF_ERROR)
        fail(file, gif->Error);
    for (int y = 0; y < HAUTEUR; y++)
        if (EGifPutLine(gif, picture->line[y], LARGEUR) == GIF_ERROR)
            fail(file, gif->Error);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s OUTPUT.gif\n", argv[0]);
        return 2;
    }
    // The library without a display: the frame pass shows into memory.
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return 1;
    set_color_depth(8);
    screen = create_bitmap(LARGEUR, HAUTEUR);
    BITMAP *tampon = create_bitmap(LARGEUR, HAUTEUR);
    srand(SEED);
    neonpal(gPal);
    initialisation();

    GifFileType *gif = open_gif(argv[1]);
    for (int n = 0; n < FRAMES; n++) {
        place_mouse(n);
        for (int step = 0; step < STEPS_PER_FRAME; step++) {
            calcul();
            affiche(tampon);
        }
        put_frame(gif, argv[1], screen);
    }
    int error = 0;
    if (EGifCloseFile(gif, &error) == GIF_ERROR)
        fail(argv[1], error);
    return 0;
}
