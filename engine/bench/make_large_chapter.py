#!/usr/bin/env python3
"""Writes large.kvo: a chapter of invented given and family names shaped like
a big real list (about 100 vowel and 750 consonant elements, 1700 start and
end pairs each, several hundred learned templates). Every syllable is made up
here; the output is the same on every run.

Usage: make_large_chapter.py [output path]   (default: large.kvo beside this script)
"""
import os
import random
import sys

NAMES = 3000

# Vowel nuclei: single vowels and invented pairs, in cp1252. Every medial
# syllable has an onset, so the vowel elements are exactly these nuclei.
SINGLE = ["A", "E", "I", "O", "U", "Y", "\u00c4", "\u00d6", "\u00dc", "\u00c9", "\u00c8", "\u00c1",
          "\u00cd", "\u00d3", "\u00da", "\u00c5", "\u00d8", "\u00c6", "\u00c2", "\u00ca", "\u00d4"]
PAIR_FIRST = ["A", "E", "I", "O", "U", "\u00c4", "\u00d6", "Y"]
PAIR_SECOND = ["A", "E", "I", "O", "U", "Y", "\u00c9", "\u00c1", "\u00d3", "\u00dc"]

ONSETS = ["B", "BR", "BL", "C", "CH", "D", "DR", "F", "FR", "FL", "G", "GR", "GL", "H", "J", "K",
          "KR", "KL", "L", "M", "N", "P", "PR", "PL", "R", "S", "SK", "SL", "SM", "SN", "ST", "STR",
          "SV", "T", "TR", "TS", "V", "W", "Z", "ZD", "SCH", "\u00c7", "\u00d1", "\u0160", "\u00de",
          "TH", "SH", "VL", "DV", "KV"]
CODAS = ["N", "R", "L", "S", "M", "T", "K", "ND", "NT", "RN", "RD", "LD", "LT", "ST", "RS", "NS",
         "MB", "NG", "RK", "LK", "SK", "RT", "X", "TH", "LM", "RM", "FT", "CHT", "\u00df", "MP"]


def zipf_weights(n, s=1.0):
    return [1.0 / (k + 1) ** s for k in range(n)]


def main():
    rng = random.Random(20261216)
    nuclei = SINGLE + [a + b for a in PAIR_FIRST for b in PAIR_SECOND if a != b]
    nuclei = nuclei[:95]
    rng.shuffle(nuclei)
    nucleus_w = zipf_weights(len(nuclei), 1.4)
    onsets = ONSETS[:]
    rng.shuffle(onsets)
    onset_w = zipf_weights(len(onsets), 1.0)
    codas = CODAS[:]
    rng.shuffle(codas)
    coda_w = zipf_weights(len(codas), 1.1)

    def pick(items, weights):
        return rng.choices(items, weights)[0]

    def word(min_syllables, max_syllables):
        syllables = rng.randint(min_syllables, max_syllables)
        vowel_first = rng.random() < 0.2
        text = pick(nuclei, nucleus_w) if vowel_first else pick(onsets, onset_w) + pick(nuclei, nucleus_w)
        for _ in range(syllables - 1):
            medial = pick(onsets, onset_w)
            if rng.random() < 0.42:
                medial = pick(codas, coda_w) + medial
            text += medial + pick(nuclei, nucleus_w)
        # A word needs two elements at least.
        if rng.random() < 0.55 or (vowel_first and syllables == 1):
            text += pick(codas, coda_w)
        return text[0] + text[1:].lower()

    names = []
    for _ in range(NAMES):
        r = rng.random()
        if r < 0.25:
            parts = [word(1, 4)]
        elif r < 0.85:
            parts = [word(1, 3), word(1, 5)]
        else:
            parts = [word(1, 3), word(1, 3), word(1, 4)]
        text = parts[0]
        for p in parts[1:]:
            text += ("-" if rng.random() < 0.15 else " ") + p
        names.append(text)

    lines = ['TITLE "Large invented list";', 'LINE1 "Invented given and family names";',
             'LINE2 "Made by make_large_chapter.py";', 'AUTHOR "Kivo benchmark";',
             'DATE "2026-12-16";', 'TOPIC "0";', 'TEMPLATES "*";',
             'GENOPT "STRUCTGEN STATGEN PREFIX SUFFIX FIT:2 VAL:2";', "NAMES"]
    for i in range(0, len(names), 8):
        lines.append("  " + " ".join('"' + n + '"' for n in names[i:i + 8]))
    lines[-1] += ";"
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "large.kvo")
    with open(out, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp1252"))


if __name__ == "__main__":
    main()
