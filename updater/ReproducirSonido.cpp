/*
 * Hands a WAV path and its flags unchanged to PlaySound.
 */
#include "ReproducirSonido.h"

#include "platform/PlaySound.h"

void ReproducirWav(const QString& ruta, unsigned flags)
{
    PlaySound(ruta, flags);
}
