// Upper- and lower-casing of single Windows-1252 bytes, independent of the
// machine's locale. Letters without a partner (ß, µ) and non-letters stay.
#pragma once

#include <string>

char Cp1252Upper(char c);
char Cp1252Lower(char c);
std::string Cp1252UpperString(std::string text);
std::string Cp1252LowerString(std::string text);
