// The XSETTINGS property read as a settings manager writes it: integers
// found in either byte order among strings and colours, and every property
// that is short, malformed or lies about its lengths read as no setting,
// never past its end.

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "xsettings.h"

namespace {

// A property built as the XSETTINGS layout has it, in either byte order.
class Settings {
public:
    explicit Settings(bool msb, uint32_t count) : msb_(msb)
    {
        bytes.push_back(msb ? 1 : 0);
        bytes.insert(bytes.end(), 3, 0);
        number(4, 7);  // serial
        number(4, count);
    }

    Settings &integer(const std::string &name, int32_t value)
    {
        head(0, name);
        number(4, static_cast<uint32_t>(value));
        return *this;
    }

    Settings &string(const std::string &name, const std::string &value)
    {
        head(1, name);
        number(4, value.size());
        text(value);
        return *this;
    }

    Settings &colour(const std::string &name)
    {
        head(2, name);
        for (int i = 0; i < 4; i++)
            number(2, 0xffff);
        return *this;
    }

    std::vector<unsigned char> bytes;

private:
    void head(unsigned char type, const std::string &name)
    {
        bytes.push_back(type);
        bytes.push_back(0);
        number(2, name.size());
        text(name);
        number(4, 1);  // last change's serial
    }

    void text(const std::string &s)
    {
        bytes.insert(bytes.end(), s.begin(), s.end());
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }

    void number(int n, uint32_t v)
    {
        for (int i = 0; i < n; i++) {
            const int shift = 8 * (msb_ ? n - 1 - i : i);
            bytes.push_back(static_cast<unsigned char>(v >> shift));
        }
    }

    bool msb_;
};

constexpr const char *ANIMATIONS = "Gtk/EnableAnimations";

// What GNOME's settings daemon publishes around the setting, in short.
Settings desktop(bool msb, int32_t animations)
{
    Settings s(msb, 4);
    s.string("Net/ThemeName", "Adwaita").colour("Gtk/Color").string("Gtk/FontName", "Cantarell 11");
    s.integer(ANIMATIONS, animations);
    return s;
}

struct Case {
    const char *what;
    std::vector<unsigned char> bytes;
    bool found;
    int value;
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.what;
}

class Reading : public testing::TestWithParam<Case> {};

TEST_P(Reading, FindsTheIntegerOrNothing)
{
    const Case &c = GetParam();
    int value = -12345;
    // A copy of exactly its size, so that a read past the end is a sanitizer's report.
    const std::vector<unsigned char> exact(c.bytes);
    const bool found = xsettings_entier(exact.empty() ? nullptr : exact.data(), exact.size(), ANIMATIONS, value);
    EXPECT_EQ(found, c.found) << c.what;
    if (c.found && found) {
        EXPECT_EQ(value, c.value) << c.what << ": the value read";
    }
}

std::vector<unsigned char> cut(std::vector<unsigned char> bytes, size_t keep)
{
    bytes.resize(keep);
    return bytes;
}

std::vector<unsigned char> with(std::vector<unsigned char> bytes, size_t at, unsigned char b)
{
    bytes.at(at) = b;
    return bytes;
}

const std::vector<unsigned char> GNOME_OFF = desktop(false, 0).bytes;
// The offset of the first string's length: header 12, then type, pad, name
// length, "Net/ThemeName" padded to 16, serial.
constexpr size_t FIRST_STRING_LENGTH = 12 + 4 + 16 + 4;

INSTANTIATE_TEST_SUITE_P(
    Xsettings, Reading,
    testing::Values(
        Case{"animations off, least significant first", GNOME_OFF, true, 0},
        Case{"animations off, most significant first", desktop(true, 0).bytes, true, 0},
        Case{"animations on", desktop(false, 1).bytes, true, 1},
        Case{"a large value, most significant first", desktop(true, 0x01020304).bytes, true, 0x01020304},
        Case{"the setting alone", Settings(false, 1).integer(ANIMATIONS, 0).bytes, true, 0},
        Case{"no such setting", Settings(false, 1).integer("Gtk/EnableAccels", 0).bytes, false, 0},
        Case{"a longer name that starts the same", Settings(false, 1).integer("Gtk/EnableAnimationsX", 0).bytes,
             false, 0},
        Case{"the name as a string", Settings(false, 1).string(ANIMATIONS, "0").bytes, false, 0},
        Case{"no settings", Settings(false, 0).bytes, false, 0},
        Case{"an empty property", {}, false, 0},
        Case{"the header cut short", cut(GNOME_OFF, 9), false, 0},
        Case{"the last value cut short", cut(GNOME_OFF, GNOME_OFF.size() - 2), false, 0},
        Case{"the name cut short", cut(GNOME_OFF, GNOME_OFF.size() - 12), false, 0},
        Case{"more settings counted than there are", Settings(false, 3).integer("A", 1).bytes, false, 0},
        Case{"an unknown byte order", with(GNOME_OFF, 0, 7), false, 0},
        Case{"an unknown type before it", with(GNOME_OFF, 12, 9), false, 0},
        Case{"a string's length past the end", with(GNOME_OFF, FIRST_STRING_LENGTH + 3, 0xff), false, 0},
        Case{"a string's length just short of wrapping",
             with(with(with(with(GNOME_OFF, FIRST_STRING_LENGTH, 0xfe), FIRST_STRING_LENGTH + 1, 0xff),
                       FIRST_STRING_LENGTH + 2, 0xff),
                  FIRST_STRING_LENGTH + 3, 0xff),
             false, 0},
        Case{"a name's length past the end", with(GNOME_OFF, 14, 0xff), false, 0},
        Case{"garbage", std::vector<unsigned char>(64, 0xa5), false, 0}));

}  // namespace
