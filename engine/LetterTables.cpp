#include "LetterTables.h"

// Built in this order at start-up: Letters is made from the first two.
const std::string Consonants =
    "BCDFGHJKLMNPQRSTVWXZ"
    "bcdfghjklmnpqrstvwxz"
    "\xE7\xF0\xF1\xFE\x9A" // ç ð ñ þ š
    "\xC7\xD0\xD1\xDE\x8A" // Ç Ð Ñ Þ Š
    "\xDF"                 // ß
    "0123456789"
    "yu";

const std::string Vowels =
    "AEIOUY"
    "\xC4\xCB\xCF\xD6\xDC\x9F\xC1\xC9\xCD\xD3\xDA\xDD\xC2\xCA"
    "\xCE\xD4\xDB\xC0\xC8\xCC\xD2\xD9\xC3\xD5\xC5\xC6\xD8\x8C"
    "\xE4\xEB\xEF\xF6\xFC\xFF\xE1\xE9\xED\xF3\xFA\xFD\xE2\xEA"
    "\xEE\xF4\xFB\xE0\xE8\xEC\xF2\xF9\xE3\xF5\xE5\xE6\xF8\x9C"
    "'";

const std::string Letters = Consonants + Vowels + " -";

const std::string UpperAccents = Vowels.substr(6, 28) + "\xC7\xD0\xD1\xDE\x8A";
const std::string LowerAccents = Vowels.substr(34, 28) + "\xE7\xF0\xF1\xFE\x9A";

const std::array<std::string, 34> BadWords = {
    "Allah", "Adonai", "Anal", "Anus", "Arsch", "Arse", "Ass", "Butt", "Clit",
    "Clitoris", "Crap", "Cunt", "Dildo", "Ejaculate", "Eloyhim", "Erection", "Jahve",
    "Jahveh", "Kulli", "Kyrp\xE4", "Masturbate", "Masturbation", "Penis", "Pillu",
    "Prick", "Pussy", "Shit", "Urine", "Vagina", "Vittu", "Yahve", "Yahveh", "Yehova",
    "Yehovah",
};
