// The XSETTINGS property, read. Its layout: a byte-order byte and three of
// padding, a serial, the number of settings, then each setting as a type
// byte, a pad byte, its name's length and name padded to four bytes, the
// serial of its last change, and its value: an integer, a string of a given
// length padded to four, or four 16-bit colour components. Every length
// comes from the manager, so each read checks it against what is left.

#include "xsettings.h"

#include <cstdint>
#include <cstring>

constexpr unsigned char OCTETS_MSB = 1;  // the byte-order byte for most significant first
constexpr unsigned char TYPE_ENTIER = 0, TYPE_CHAINE = 1, TYPE_COULEUR = 2;  // setting types
constexpr size_t TAILLE_COULEUR = 8;  // a colour value: four 16-bit components, bytes

namespace {

// A cursor over the property's bytes, in its byte order, that never reads
// past the end: a read beyond it fails and moves nothing.
struct Lecteur {
    const unsigned char *octets;
    size_t taille;
    size_t pos;
    bool msb;

    // Whether n more bytes are there.
    bool reste(size_t n) const { return n <= taille - pos; }

    // Skips n bytes; false where there are fewer.
    bool saute(size_t n)
    {
        if (!reste(n))
            return false;
        pos += n;
        return true;
    }

    // Skips to the next multiple of four bytes.
    bool aligne() { return saute((4 - pos % 4) % 4); }

    // A 16-bit or 32-bit number in the property's byte order.
    bool nombre(size_t n, uint32_t &v)
    {
        if (!reste(n))
            return false;
        v = 0;
        for (size_t i = 0; i < n; i++) {
            const uint32_t octet = octets[pos + (msb ? i : n - 1 - i)];
            v = v << 8 | octet;
        }
        pos += n;
        return true;
    }
};

// Reads past one setting's value of this type; false for an unknown type or
// a value cut short.
bool saute_valeur(Lecteur &l, unsigned char type)
{
    uint32_t longueur;
    switch (type) {
    case TYPE_ENTIER:
        return l.saute(4);
    case TYPE_CHAINE:
        return l.nombre(4, longueur) && l.saute(longueur) && l.aligne();
    case TYPE_COULEUR:
        return l.saute(TAILLE_COULEUR);
    default:
        return false;
    }
}

}  // namespace

bool xsettings_entier(const unsigned char *octets, size_t taille, const char *nom, int &valeur)
{
    if (octets == nullptr || taille < 12)
        return false;
    Lecteur l{octets, taille, 0, octets[0] == OCTETS_MSB};
    if (octets[0] > OCTETS_MSB)
        return false;
    uint32_t nombre = 0;
    l.saute(8);  // byte order, padding, serial
    l.nombre(4, nombre);
    const size_t longueur_nom = strlen(nom);
    for (uint32_t n = 0; n < nombre; n++) {
        if (!l.reste(4))
            return false;
        const unsigned char type = octets[l.pos];
        uint32_t longueur = 0;
        l.saute(2);
        l.nombre(2, longueur);
        if (!l.reste(longueur))
            return false;
        const bool lui = longueur == longueur_nom && memcmp(octets + l.pos, nom, longueur) == 0;
        if (!l.saute(longueur) || !l.aligne() || !l.saute(4))  // the name, its padding, the change's serial
            return false;
        if (lui && type == TYPE_ENTIER) {
            uint32_t brut;
            if (!l.nombre(4, brut))
                return false;
            valeur = static_cast<int32_t>(brut);
            return true;
        }
        if (!saute_valeur(l, type))
            return false;
    }
    return false;
}
