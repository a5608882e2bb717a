// Playing a WAV file by name on libcanberra, in place of PlaySoundA.
#pragma once

#include <QString>

inline constexpr unsigned SND_FILENAME = 0x20000;

// Plays the file and returns when it has ended (the file-name flag is the
// only one that matters here). The result is libcanberra's: 0 when it played,
// negative when it could not (no device, no such file, not a regular file,
// ...).
int PlaySound(const QString& path, unsigned flags);
