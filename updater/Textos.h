// Every text Zelvo shows or writes, byte for byte (this file is UTF-8).
#pragma once

namespace Textos {

inline constexpr char Titulo[] = "Zelvo";  // caption of its message boxes
// Ends at the letter v with no space, so anything appended follows it directly.
inline constexpr char Caption[] = "Autoupdate Dravel, v";

// Paths below the program folder, each joined with the platform's separator.
inline constexpr char ArchivoNivel[] = "INIT/Update.ini";
// DescargarParche saves each download here: Ruta of this folder, a slash, PrefijoParche, N and
// ExtensionParche, so patch 7 becomes INIT/Parche7.zip.
inline constexpr char CarpetaDescargas[] = "INIT";
inline constexpr char PrefijoParche[] = "Parche";
inline constexpr char ExtensionParche[] = ".zip";
inline constexpr char Fondo[] = "Graficos/Interfaces/Update.jpg";
inline constexpr char BotonNormal[] = "Graficos/Interfaces/Botones/BotonActualizarNormal.bmp";
inline constexpr char BotonRollOver[] = "Graficos/Interfaces/Botones/BotonActualizarRollOver.bmp";
inline constexpr char SonidoRevision[] = "Wav/Revision.wav";
inline constexpr char SonidoActualizado[] = "Wav/Actualizado.wav";
// The leading slash is needed because BuscarActualizaciones appends this straight to carpeta,
// without Ruta or a separator.
inline constexpr char Cliente[] = "/Lumbra.exe";  // a forward slash, as written

// Relative to the patch server's base URL.
inline constexpr char UrlVersion[] = "Parches/VEREXE.txt";
// Followed by N and ExtensionParche, so N = 7 fetches base + Parches/Parche7.zip.
inline constexpr char UrlParche[] = "Parches/Parche";

inline constexpr char Buscando[] = "Buscando Actualizaciones...";
// Wrapped around the count, so 3 patches give "Iniciando, se descargarán 3 actualizaciones."
inline constexpr char IniciandoA[] = "Iniciando, se descargarán ";
inline constexpr char IniciandoB[] = " actualizaciones.";
inline constexpr char Actualizado[] = "Cliente actualizado correctamente.";
// The accented and inverted characters depend on Texto decoding these bytes as UTF-8.
inline constexpr char Pregunta[] = "¿Deseas Jugar?";
inline constexpr char BotonSi[] = "Sí";
inline constexpr char BotonNo[] = "No";
inline constexpr char ErrorConexion[] = "Error en la conexión, descarga abortada.";
inline constexpr char DescargaIniciada[] = "Descarga iniciada.";
inline constexpr char DescargaFinalizada[] = "Descarga finalizada";
// TextoProgreso puts the number between these, so 42 gives [42% Completado.]; with no total, 1536
// bytes give [1 KB Descargados.].
inline constexpr char ProgresoA[] = "[";
inline constexpr char ProgresoB[] = "% Completado.]";
inline constexpr char ProgresoInicial[] = "[0% Completado]";
inline constexpr char ProgresoSinTotalB[] = " KB Descargados.]";  // no usable Content-length
inline constexpr char LSizeInicial[] = "0 MBs de 0 MBs";
inline constexpr char ErrorUnzip[] = "Unzip: ";

// Failures that stop the update where it would otherwise crash or go on blindly.
inline constexpr char ErrorVersionServidor[] =
    "Error al consultar la versión del servidor, actualización abortada.";
// Also shown when the version body is longer than kLargoMaximoVersion bytes.
inline constexpr char ErrorNumeroServidor[] =
    "Error en el número de versión del servidor, actualización abortada.";
inline constexpr char ErrorNivelLocal[] =
    "Error al leer el número de parche local (INIT/Update.ini), actualización abortada.";
// The patch count must fit in 16 bits: server 32767 over local -32768 gives 65535, which does not.
inline constexpr char ErrorRango[] =
    "Error en el número de parches (fuera de rango), actualización abortada.";
inline constexpr char ErrorGuardarParche[] =
    "Error al guardar el parche descargado, descarga abortada.";
// Also reported when the client's lock cannot be taken, before anything is downloaded.
inline constexpr char ErrorAplicarParche[] =
    "Error al aplicar el parche, actualización abortada.";
inline constexpr char ErrorBorrarParche[] =
    "Error al borrar el parche descargado, actualización abortada.";
inline constexpr char ErrorGuardarNivel[] =
    "Error al guardar el número de parche (INIT/Update.ini), actualización abortada.";
inline constexpr char ErrorIniciarCliente[] = "Error al iniciar el cliente (Lumbra.exe).";
inline constexpr char ErrorImagen[] = "Error al cargar la imagen ";
inline constexpr char ActualizacionAbortada[] = ", actualización abortada.";

}  // namespace Textos
