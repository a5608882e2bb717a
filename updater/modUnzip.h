// Extraction of a patch archive and the log panel.
#pragma once

#include <QString>

class ClientLock;
class frmMain;

// Extracts every member of the archive into the folder (which ends with a
// separator), recreating its folders and overwriting files. False when the
// archive could not be extracted whole; then nothing of it has been written.
// The files it replaced are removed in the background (the form's
// ArchivosReemplazados).
bool Unzip(frmMain& form, const QString& archivo, const QString& carpeta);

// Undoes and removes what extractions of runs killed part-way left in the
// folder, and what a run killed while writing the level file or a download
// left beside them (the temporaries of nivel and cuerpo). Under the client's
// lock when given (held); otherwise it takes it, and does nothing while
// another Zelvo updates this client.
void BorrarRestos(const QString& carpeta, const QString& nivel, const QString& cuerpo,
                  const ClientLock* cerrojo = nullptr);

// Appends one formatted line to the form's log panel and sets its caption.
void AgregarTexto(frmMain& form, const QString& texto, int rojo, int verde, int azul,
                  bool negrita, bool cursiva, bool sinSalto);
