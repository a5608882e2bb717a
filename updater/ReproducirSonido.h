// Sounds of the updater.
#pragma once

#include <QString>

// Plays a WAV file to its end (flags as PlaySoundA takes them); a sound that
// cannot be played is not reported.
void ReproducirWav(const QString& ruta, unsigned flags);
