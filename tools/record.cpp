// Records the swarm as an animated GIF for the README: the program's own
// frame pass drawn into memory, with a fixed seed and a scripted mouse
// path, so that one commit always gives the same bytes. scripts/picture.sh
// builds and runs it. Start reading main().

#define ALLEGRO_NO_MAGIC_MAIN
#include <allegro.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "frame.h"
#include "palette.h"
#include "swarm.h"

namespace {

constexpr unsigned SEED = 20261216;  // the one fixed seed of every recording
constexpr int FRAMES = 120;          // frames in the loop
constexpr int STEPS_PER_FRAME = 2;   // program frames between two recorded ones
constexpr int DELAY_CS = 4;          // shown per frame, hundredths of a second
constexpr int CODE_LIMIT = 4096;     // LZW codes in a GIF, at most 12 bits
constexpr int CLEAR = 256, END = 257;  // LZW's two special codes for 8-bit pixels

// Bytes bound for the file, and the bits of codes not yet made into bytes.
struct Output {
    std::vector<uint8_t> bytes;
    uint32_t bits = 0;  // pending bits, lowest first
    int count = 0;      // how many of them

    void byte(int b) { bytes.push_back(static_cast<uint8_t>(b)); }
    void word(int w)
    {
        byte(w & 0xFF);
        byte(w >> 8);
    }
    void text(const char *s)
    {
        while (*s)
            byte(*s++);
    }
    // Appends a code of size bits, lowest bit first, as GIF packs them.
    void code(int c, int size)
    {
        bits |= static_cast<uint32_t>(c) << count;
        count += size;
        for (; count >= 8; count -= 8, bits >>= 8)
            byte(bits & 0xFF);
    }
};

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

// The file's header: size, the palette as its one global colour table, and
// the loop forever.
void header(Output &gif)
{
    gif.text("GIF89a");
    gif.word(LARGEUR);
    gif.word(HAUTEUR);
    gif.byte(0xF7);  // a global table of 256 colours of 8 bits each
    gif.byte(0);     // background: index 0, black
    gif.byte(0);
    for (int i = 0; i < 256; i++) {
        // 6-bit levels to 8 bits, as a VGA DAC shows them.
        gif.byte(gPal[i].r * 255 / 63);
        gif.byte(gPal[i].g * 255 / 63);
        gif.byte(gPal[i].b * 255 / 63);
    }
    gif.byte(0x21);
    gif.byte(0xFF);
    gif.byte(11);
    gif.text("NETSCAPE2.0");
    gif.byte(3);
    gif.byte(1);
    gif.word(0);  // loop for ever
    gif.byte(0);
}

// Compresses pixels with GIF's LZW: the string read so far grows while the
// table knows it, and a code is put out where it stops. A full table starts
// afresh after a clear code.
std::vector<uint8_t> lzw(const std::vector<uint8_t> &pixels)
{
    static std::vector<uint16_t> next(CODE_LIMIT * 256);  // code of string c + byte, 0 for none
    Output out;
    int size = 9, free = END + 1;
    std::fill(next.begin(), next.end(), 0);
    out.code(CLEAR, size);
    int string = pixels[0];
    for (size_t i = 1; i < pixels.size(); i++) {
        const int k = pixels[i];
        if (next[string * 256 + k] != 0) {
            string = next[string * 256 + k];
            continue;
        }
        out.code(string, size);
        if (free < CODE_LIMIT) {
            if (free == 1 << size)
                size++;
            next[string * 256 + k] = static_cast<uint16_t>(free++);
        } else {
            out.code(CLEAR, size);
            std::fill(next.begin(), next.end(), 0);
            size = 9;
            free = END + 1;
        }
        string = k;
    }
    out.code(string, size);
    out.code(END, size);
    if (out.count > 0)
        out.code(0, 8 - out.count);
    return out.bytes;
}

// Appends one frame: its delay, then the whole field compressed, in blocks
// of at most 255 bytes.
void frame(Output &gif, BITMAP *picture)
{
    gif.byte(0x21);
    gif.byte(0xF9);
    gif.byte(4);
    gif.byte(0x04);  // each frame stays until the next covers it
    gif.word(DELAY_CS);
    gif.byte(0);
    gif.byte(0);
    gif.byte(0x2C);
    gif.word(0);
    gif.word(0);
    gif.word(LARGEUR);
    gif.word(HAUTEUR);
    gif.byte(0);  // no table of its own: one palette for the whole loop
    std::vector<uint8_t> pixels;
    pixels.reserve(LARGEUR * HAUTEUR);
    for (int y = 0; y < HAUTEUR; y++)
        pixels.insert(pixels.end(), picture->line[y], picture->line[y] + LARGEUR);
    const std::vector<uint8_t> data = lzw(pixels);
    gif.byte(8);  // LZW's starting code size for 8-bit pixels
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t block = std::min<size_t>(255, data.size() - at);
        gif.byte(static_cast<int>(block));
        gif.bytes.insert(gif.bytes.end(), data.begin() + at, data.begin() + at + block);
    }
    gif.byte(0);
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

    Output gif;
    header(gif);
    for (int n = 0; n < FRAMES; n++) {
        place_mouse(n);
        for (int step = 0; step < STEPS_PER_FRAME; step++) {
            calcul();
            affiche(tampon);
        }
        frame(gif, screen);
    }
    gif.byte(0x3B);

    FILE *file = fopen(argv[1], "wb");
    if (file == nullptr || fwrite(gif.bytes.data(), 1, gif.bytes.size(), file) != gif.bytes.size() ||
        fclose(file) != 0) {
        fprintf(stderr, "record: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
