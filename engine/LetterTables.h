// Program-wide letter tables of the engine: constant for the whole run.
#pragma once

#include <array>
#include <string>

// 63 consonants; a character's index here is its consonant class.
extern const std::string Consonants;
// 63 vowels (upper case, accented, the apostrophe).
extern const std::string Vowels;
// 128 letters: Consonants, Vowels, a space and a hyphen; indexes MinDist and MaxFreq.
extern const std::string Letters;
// 33 accented letters each, case partners by position.
extern const std::string UpperAccents;
extern const std::string LowerAccents;
// Words no generated part may equal (compared in upper case).
extern const std::array<std::string, 34> BadWords;
