/*
 * Cases Windows-1252 bytes by fixed rules, without the machine's locale. UpperByte and LowerByte
 * are inverses on letter pairs; the char and string functions wrap them.
 */
#include "Cp1252.h"

namespace {

unsigned char UpperByte(unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 0x20);
    // 0xE0..0xFE maps 0x20 down, except ÷, which is not a letter.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) // à..þ except ÷
        return static_cast<unsigned char>(c - 0x20);
    switch (c) {
    case 0x9A: return 0x8A; // š
    case 0x9C: return 0x8C; // œ
    case 0x9E: return 0x8E; // ž
    // ÿ's partner Ÿ lies at 0x9F, not 0x20 below, so it is a listed pair.
    case 0xFF: return 0x9F; // ÿ
    default: return c;
    }
}

unsigned char LowerByte(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c + 0x20);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) // À..Þ except ×
        return static_cast<unsigned char>(c + 0x20);
    switch (c) {
    case 0x8A: return 0x9A; // Š
    case 0x8C: return 0x9C; // Œ
    case 0x8E: return 0x9E; // Ž
    case 0x9F: return 0xFF; // Ÿ
    default: return c;
    }
}

} // namespace

// Casting to unsigned char keeps bytes above 0x7F from going negative, e.g. é stays 0xE9 and
// becomes 0xC9.
char Cp1252Upper(char c) { return static_cast<char>(UpperByte(static_cast<unsigned char>(c))); }
char Cp1252Lower(char c) { return static_cast<char>(LowerByte(static_cast<unsigned char>(c))); }

std::string Cp1252UpperString(std::string text)
{
    // The string arrives by value, so the copy is cased in place and returned.
    for (char& c : text)
        c = Cp1252Upper(c);
    return text;
}

std::string Cp1252LowerString(std::string text)
{
    for (char& c : text)
        c = Cp1252Lower(c);
    return text;
}
