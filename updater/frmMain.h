// The updater's one window: its controls, its event handlers and the update
// procedure.
#pragma once

#include "platform/Image.h"
#include "platform/Inet.h"
#include "platform/Placement.h"
#include "platform/ProgressBar.h"
#include "platform/RichTextBox.h"
#include "platform/Runtime.h"

#include <QLabel>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

class frmMain : public QWidget {
    Q_OBJECT
public:
    // programFolder: the client folder (the folder of the executable);
    // end: how the program ends at once.
    frmMain(const QString& programFolder, EndProgram end, QWidget* parent = nullptr);

    RichTextBox* RichTextBox1;
    ProgressBar* ProgressBar1;
    Image* Image1;
    Image* Image3;
    Inet* Inet1;
    QLabel* LSize;

    QString RutaParche;
    bool DescargaTerminada = false;
    bool DescargaFallida = false;
    // What the patches applied so far replaced, being removed meanwhile.
    OldFiles ArchivosReemplazados;
    // Held from the start of an update to its recorded level (or its end):
    // one update at a time in a client.
    std::unique_ptr<ClientLock> CerrojoCliente;

    void Form_Load();
    void Form_MouseMove();
    void Image1_MouseMove();
    void Image1_Click();
    void Image3_Click();
    void Inet1_StateChanged(short State);
    void Form_Unload();

    QString BaseUrl() const { return base; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void closeEvent(QCloseEvent*) override;

private:
    void BuscarActualizaciones();
    bool EsperarCliente();
    bool DescargarParche(int16_t N);
    std::optional<int16_t> LeerNumero(const QString& ruta);
    bool GuardarNumero(const QString& ruta, int16_t valor);

    void Registrar(const QString& texto, int r, int g, int b);
    void Abortar(const char* motivo);
    bool DetenidoPorImagen();
    void FallarDescarga(const char* motivo);
    bool GuardarCuerpo();
    QString TextoProgreso();
    QString Ruta(const char* relativa) const;
    QString RutaCuerpo() const;
    QPixmap CargarImagen(const char* relativa);
    void Terminar();

    QString carpeta;
    QString base;
    EndProgram terminar;
    QPixmap fondo;
    QSet<QString> imagenesFallidas;
    QString primeraImagenFallida;  // once set, no update runs or goes on
    struct {
        qint64 numero = -1;
        bool sinTotal = false;
        QString texto;
    } ultimoProgreso;

};
