// The whole update against a real HTTPS server (nginx on loopback).
#include "Cliente.h"
#include "Disco.h"
#include "Servidor.h"
#include "Ventana.h"
#include "muerte/Matar.h"

#include <QDir>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <csignal>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>

namespace {

namespace fs = std::filesystem;

const QString kBuscando = QStringLiteral("Buscando Actualizaciones...");
const QString kActualizado = QStringLiteral("Cliente actualizado correctamente.");
const QString kIniciada = QStringLiteral("Descarga iniciada.");
const QString kFinalizada = QStringLiteral("Descarga finalizada");
const QString kErrorConexion = QString::fromUtf8("Error en la conexión, descarga abortada.");
const QString kErrorAplicar = QString::fromUtf8("Error al aplicar el parche, actualización abortada.");
const QString kErrorGuardarParche = QString::fromUtf8("Error al guardar el parche descargado, descarga abortada.");
const QString kErrorGuardarNivel =
    QString::fromUtf8("Error al guardar el número de parche (INIT/Update.ini), actualización abortada.");
const QString kErrorServidor = QString::fromUtf8("Error al consultar la versión del servidor, actualización abortada.");
const QString kMarca = QStringLiteral("lumbra-iniciado");

// While it lives, this process cannot write a file beyond 'bytes': a full
// disk for everything Zelvo writes, without needing root.
class DiscoLleno {
public:
    explicit DiscoLleno(rlim_t bytes)
    {
        senal = std::signal(SIGXFSZ, SIG_IGN);  // a failed write, not a killed process
        ::getrlimit(RLIMIT_FSIZE, &antes);
        rlimit limite = antes;
        limite.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limite);
    }
    ~DiscoLleno()
    {
        ::setrlimit(RLIMIT_FSIZE, &antes);
        std::signal(SIGXFSZ, senal);
    }

private:
    rlimit antes{};
    void (*senal)(int);
};

QString Peticion(const QString& ruta)
{
    return QStringLiteral("GET /Parches/") + ruta + QStringLiteral(" HTTP/1.1");
}

class Actualizacion : public ::testing::Test {
public:
    Actualizacion() = default;
    // A client folder made inside dentroDe (a mounted disk's, say).
    explicit Actualizacion(const QString& dentroDe) : cliente("5\r\n", dentroDe) {}

    Cliente cliente;
    std::unique_ptr<Servidor> servidor;
    std::unique_ptr<Formulario> f;
    std::unique_ptr<Contestador> contestador;
    std::vector<QString> barra;  // every text the progress bar showed
    std::function<void()> alAvanzar;  // called each time the bar's text is set
    QTemporaryDir salidas;            // of the other Zelvos' logs
    int otros = 0;

    void Servir(const QString& version, const QString& extra = QString())
    {
        servidor = std::make_unique<Servidor>(extra);
        if (!version.isNull())
            servidor->Publicar(QStringLiteral("VEREXE.txt"), version.toUtf8());
        cliente.Configurar(servidor->Base());
    }

    // Serves patch 6 slowly: its first 1000 bytes, then a pause before the rest.
    std::unique_ptr<Origen> ServirLento(int pausaMs)
    {
        const QByteArray zip = Zip({{QStringLiteral("lento.bin"), QByteArray(20000, 'l')}}, true);
        const QByteArray cabecera =
            "HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(zip.size()) + "\r\n\r\n";
        auto origen = std::make_unique<Origen>(cabecera + zip, cabecera.size() + 1000, pausaMs);
        Servir(QStringLiteral("6"),
               QStringLiteral("location = /Parches/Parche6.zip { proxy_pass http://127.0.0.1:%1; proxy_buffering off; }")
                   .arg(origen->Puerto()));
        return origen;
    }

    // Presses the button and answers the question, when it comes, with boton.
    void Actualizar(QMessageBox::StandardButton boton = QMessageBox::No)
    {
        f = std::make_unique<Formulario>(cliente.Carpeta());
        QObject::connect(f->form->ProgressBar1, &ProgressBar::TextChanged,
                         [this](const QString& t) {
                             barra.push_back(t);
                             if (alAvanzar)
                                 alAvanzar();
                         });
        contestador = std::make_unique<Contestador>(boton);
        f->Actualizar();
    }

    std::vector<QString> Log() const { return Textos(*f->form->RichTextBox1); }

    // The whole line the started client left (waits for it up to seconds).
    QByteArray Marca() const
    {
        for (int i = 0; i < 500; ++i) {
            const QByteArray marca = cliente.Leer(kMarca);
            if (marca.endsWith('\n'))
                return marca;
            QTest::qWait(10);
        }
        return QByteArray();
    }
    Linea Ultima() const { return Lineas(*f->form->RichTextBox1).back(); }

    // What INIT holds besides the level file: no archive or body may stay.
    QStringList RestosEnInit() const
    {
        QStringList r = QDir(cliente.Ruta(QStringLiteral("INIT")))
                            .entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot);
        r.removeAll(QStringLiteral("Update.ini"));
        return r;
    }

    // Another Zelvo on this client, in a process of its own, with the shim's
    // switches in extra: its pid and the file its log lines go to.
    std::pair<pid_t, std::string> OtroZelvo(const std::vector<std::string>& extra = {})
    {
        const std::string salida = QDir(salidas.path()).filePath(QString::number(++otros)).toStdString();
        return {Lanzar(ZELVO_VENTANA, {cliente.Carpeta().toStdString()}, 0, extra, salida), salida};
    }
    // Waits for it: its log's lines, whether it ended the update, and what
    // it wrote to its standard error (for a failure's message).
    struct FinDelOtro {
        std::vector<QString> log;
        bool terminado;
        std::string errores;
    };
    static FinDelOtro Terminado(const std::pair<pid_t, std::string>& otro)
    {
        const Fin fin = Esperar(otro.first);
        FinDelOtro r{{}, fin.codigo == 0, "exit " + std::to_string(fin.codigo) + (fin.matado ? ", killed" : "") + "\n"};
        std::ifstream salida(otro.second);
        for (std::string linea; std::getline(salida, linea);)
            r.log.push_back(QString::fromStdString(linea));
        std::ifstream errores(otro.second + ".err");
        r.errores += std::string(std::istreambuf_iterator<char>(errores), {});
        return r;
    }

    // Twenty files in the client, R/f000 to R/f019, and the members of a
    // patch that replaces each.
    std::vector<std::pair<QString, QByteArray>> VeinteReemplazados() const
    {
        std::vector<std::pair<QString, QByteArray>> miembros;
        QDir(cliente.Carpeta()).mkpath(QStringLiteral("R"));
        for (int i = 0; i < 20; ++i) {
            const QString nombre = QStringLiteral("R/f%1").arg(i, 3, 10, QLatin1Char('0'));
            cliente.Escribir(nombre, "viejo " + nombre.toLatin1());
            miembros.emplace_back(nombre, "nuevo " + nombre.toLatin1());
        }
        return miembros;
    }

    // Patch 6, of these members, was fetched once and applied whole, its
    // level recorded, and nothing of the update's is left.
    void ExpectParche6UnaVez(const std::vector<std::pair<QString, QByteArray>>& miembros) const
    {
        for (const auto& [nombre, datos] : miembros)
            EXPECT_EQ(cliente.Leer(nombre), datos) << nombre.toStdString();
        EXPECT_EQ(cliente.Leer(QStringLiteral("INIT/Update.ini")), "6\r\n");
        EXPECT_TRUE(RestosEnInit().isEmpty()) << RestosEnInit().join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(Preparacion().isEmpty());
        EXPECT_EQ(servidor->Peticiones(3).count(Peticion(QStringLiteral("Parche6.zip"))), 1);
    }

    // The staging folders in the client folder.
    QStringList Preparacion() const
    {
        return QDir(cliente.Carpeta())
            .entryList({QStringLiteral(".descomprimiendo-??????")}, QDir::AllEntries | QDir::Hidden);
    }

    // The update stopped: red line, level untouched, no question, no end;
    // INIT holds nothing but the level file and what enInit names.
    void ExpectDetenida(const QString& linea, const QByteArray& nivel, const QStringList& enInit = {})
    {
        EXPECT_EQ(Ultima().texto, linea);
        EXPECT_EQ(Ultima().color, QColor(255, 0, 0));
        EXPECT_EQ(cliente.Leer(QStringLiteral("INIT/Update.ini")), nivel);
        EXPECT_FALSE(contestador->Vista().vista);
        EXPECT_EQ(f->finales, 0);
        EXPECT_FALSE(f->form->Image1->isEnabled());
        EXPECT_EQ(RestosEnInit().join(QLatin1Char(' ')).toStdString(), enInit.join(QLatin1Char(' ')).toStdString());
    }
};

TEST_F(Actualizacion, EqualLevelDownloadsNothingAndAsks)
{
    Servir(QStringLiteral("5\r\n"));
    Actualizar(QMessageBox::No);
    EXPECT_EQ(Log(), (std::vector<QString>{kBuscando, kActualizado}));
    const auto l = Lineas(*f->form->RichTextBox1);
    EXPECT_EQ(l[0].color, QColor(255, 255, 255));
    EXPECT_EQ(l[1].color, QColor(255, 255, 0));
    EXPECT_TRUE(l[0].negrita && l[1].negrita && !l[0].cursiva);
    EXPECT_EQ(cliente.Leer(QStringLiteral("INIT/Update.ini")), "5\r\n");
    EXPECT_EQ(servidor->Peticiones(1), QStringList{Peticion(QStringLiteral("VEREXE.txt"))});
    EXPECT_FALSE(f->form->ProgressBar1->isVisible());
    EXPECT_EQ(f->form->ProgressBar1->Value(), 0);
    EXPECT_EQ(f->form->windowTitle(), QStringLiteral("Autoupdate Dravel, v1.0"));

    const Respuesta& r = contestador->Vista();
    ASSERT_TRUE(r.vista);
    EXPECT_EQ(r.texto, QString::fromUtf8("¿Deseas Jugar?"));
    EXPECT_EQ(r.titulo, QStringLiteral("Zelvo"));
    EXPECT_EQ(r.icono, QMessageBox::NoIcon);
    EXPECT_EQ(r.botones, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(r.textos, (QStringList{QString::fromUtf8("Sí"), QStringLiteral("No")}));
    EXPECT_EQ(r.porDefecto, QMessageBox::Yes);
    EXPECT_EQ(f->finales, 1);
    // No: the client is not started.
    EXPECT_FALSE(EsperarArchivo(cliente.Ruta(kMarca), 300));
}

TEST_F(Actualizacion, LowerLevelOnTheServerIsRecorded)
{
    cliente.Escribir(QStringLiteral("INIT/Update.ini"), " 5 \r\n");
    Servir(QStringLiteral("3"));
    Actualizar();
    EXPECT_EQ(Log(), (std::vector<QString>{kBuscando, kActualizado}));
    EXPECT_EQ(cliente.Leer(QStringLiteral("INIT/Update.ini")), "3\r\n");
    EXPECT_EQ(servidor->Peticiones(1).size(), 1);
    EXPECT_EQ(f->finales, 1);
}

TEST_F(Actualizacion, FiveToEightFetchesExtractsAndDeletesInOrderThenStartsTheClient)
{
    cliente.Escribir(QStringLiteral("a.txt"), "viejo");
    Servir(QStringLiteral("8\r\n"));
    servidor->Publicar(QStringLiteral("Parche6.zip"),
                       Zip({{QStringLiteral("a.txt"), "6"}, {QStringLiteral("Datos/seis.txt"), "seis"}}));
    servidor->Publicar(QStringLiteral("Parche7.zip"),
                       Zip({{QStringLiteral("a.txt"), "7"}, {QStringLiteral("Datos/Mas/siete.txt"), "siete"}}));
    servidor->Publicar(QStringLiteral("Parche8.zip"), Zip({{QStringLiteral("a.txt"), "8"}}));
    Actualizar(QMessageBox::Yes);

    EXPECT_EQ(servidor->Peticiones(4),
              (QStringList{Peticion(QStringLiteral("VEREXE.txt")), Peticion(QStringLiteral("Parche6.zip")),
                           Peticion(QStringLiteral("Parche7.zip")), Peticion(QStringLiteral("Parche8.zip"))}));
    EXPECT_EQ(cliente.Leer(QStringLiteral("a.txt")), "8");  // later patches overwrite earlier ones
    EXPECT_EQ(cliente.Leer(QStringLiteral("Datos/seis.txt")), "seis");
    EXPECT_EQ(cliente.Leer(QStringLiteral("Datos/Mas/siete.txt")), "siete");
    EXPECT_TRUE(RestosEnInit().isEmpty()) << RestosEnInit().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(cliente.Leer(QStringLiteral("INIT/Update.ini")), "8\r\n");
    // The files the patches replaced are gone by the time Zelvo ends.
    EXPECT_TRUE(Preparacion().isEmpty());

    const QString iniciando = QString::fromUtf8("Iniciando, se descargarán 3 actualizaciones.");
    EXPECT_EQ(Log(), (std::vector<QString>{kBuscando, iniciando, kIniciada, kFinalizada, kIniciada, kFinalizada,
                                           kIniciada, kFinalizada, kActualizado}));
    const auto l = Lineas(*f->form->RichTextBox1);
    EXPECT_EQ(l[1].color, QColor(200, 200, 200));
    EXPECT_EQ(l[2].color, QColor(0, 255, 0));
    EXPECT_EQ(l[3].color, QColor(0, 255, 0));
    EXPECT_TRUE(f->form->ProgressBar1->isVisible());
    EXPECT_EQ(f->form->ProgressBar1->Text(), QStringLiteral("[100% Completado.]"));
    EXPECT_EQ(f->form->ProgressBar1->Value(), 0);

    ASSERT_TRUE(contestador->Vista().vista);
    EXPECT_EQ(f->finales, 1);
    // Yes started "Lumbra.exe" in the client folder.
    EXPECT_EQ(Marca(), "jugando " + QDir(cliente.Carpeta()).canonicalPath().toUtf8() + "\n");
}

// A patch that replaces the client leaves it a program that starts, whether
// the archive records modes (made on UNIX) or not (made on Windows).
TEST_F(Actualizacion, APatchedClientStillStarts)
{
    struct Caso {
        const char* nombre;
        mode_t antes;        // of the client being replaced
        int sistema;
        quint32 externos;    // of the new client in the archive
        mode_t despues;
    } casos[] = {
        {"made on UNIX", 0600, ZIP_OPSYS_UNIX, 0104755u << 16, 0755},
        {"made on Windows", 0700, ZIP_OPSYS_DOS, 0x20, 0700},
        {"made on UNIX, not executable", 0700, ZIP_OPSYS_UNIX, 0100644u << 16, 0644},
    };
    struct Mascara {
        mode_t antes = ::umask(022);  // the modes expected below assume it
        ~Mascara() { ::umask(antes); }
    } mascara;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        cliente.Escribir(QStringLiteral("INIT/Update.ini"), "5\r\n");
        ASSERT_EQ(::chmod(QFile::encodeName(cliente.Ruta(QStringLiteral("Lumbra.exe"))).constData(), c.antes), 0);
        QFile::remove(cliente.Ruta(kMarca));
        Servir(QStringLiteral("6"));
        servidor->Publicar(QStringLiteral("Parche6.zip"),
                           Zip({{QStringLiteral("Lumbra.exe"), ClienteDeJuego("parcheado")}}, false,
                               {{QStringLiteral("Lumbra.exe"), c.sistema, c.externos}}));
        Actualizar(QMessageBox::Yes);
        EXPECT_EQ(cliente.Leer(QStringLiteral("INIT/Update.ini")), "6\r\n");
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(cliente.Ruta(QStringLiteral("Lumbra.exe"))).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.despues);
        if (c.despues & 0100) {
            EXPECT_EQ(Marca(), "parcheado " + QDir(cliente.Carpeta()).canonicalPath().toUtf8() + "\n");
            EXPECT_EQ(f->finales, 1);
        } else {
            // A client that cannot be started is said so, and the window stays to show it.
            EXPECT_EQ(Ultima().texto, QStringLiteral("Error al iniciar el cliente (Lumbra.exe)."));
            EXPECT_EQ(Ultima().color, QColor(255, 0, 0));
            EXPECT_EQ(f->finales, 0);
            EXPECT_FALSE(cliente.Existe(kMarca));
        }
    }
}

TEST_F(Actualizacion, ProgressOfA2500BytePatchIn1024BytePieces)
{
    Servir(QStringLiteral("6"));
    servidor->Publicar(QStringLiteral("Parche6.zip"), ZipDeTamano(2500));
    Actualizar();
    EXPECT_EQ(barra, (std::vector<QString>{QStringLiteral("[41% Completado.]"), QStringLiteral("[82% Completado.]"),
                                           QStringLiteral("[100% Completado.]")}));
    EXPECT_EQ(f->form->ProgressBar1->Max(), 2500);
    EXPECT_EQ(f->form->ProgressBar1->Value(), 0);
    EXPECT_EQ(f->form->ProgressBar1->Text(), QStringLiteral("[100% Completado.]"));
    EXPECT_TRUE(cliente.Existe(QStringLiteral("relleno.bin")));
    EXPECT_EQ(cliente.Leer(QStringLiteral("INIT/Update.ini")), "6\r\n");
}

TEST_F(Actualizacion, ProgressOfAPatchBeyond21474836BytesDoesNotOverflow)
{
    const qint64 tamano = 21474836 + 300000;
    Servir(QStringLiteral("6"));
    servidor->Publicar(QStringLiteral("Parche6.zip"), ZipDeTamano(tamano));
    Actualizar();
    ASSERT_EQ(qint64(barra.size()), (tamano + 1023) / 1024);
    for (std::size_t i = 0; i < barra.size(); ++i) {
        const double valor = std::min<double>(double(i + 1) * 1024, double(tamano));
        const auto p = qint64(std::nearbyint(valor * 100.0 / double(tamano)));
        ASSERT_EQ(barra[i], QStringLiteral("[%1% Completado.]").arg(p)) << "piece " << i;
    }
    EXPECT_EQ(cliente.Leer(QStringLiteral("INIT/Update.ini")), "6\r\n");
}

TEST_F(Actualizacion, MissingPatchSevenStopsAfterSixWithoutRecording)
{
    Servir(QStringLiteral("8"));
    servidor->Publicar(QStringLiteral("Parche6.zip"), Zip({{QStringLiteral("seis.txt"), "6"}}));
    servidor->Publicar(QStringLiteral("Parche8.zip"), Zip({{QStringLiteral("ocho.txt"), "8"}}));
    Actualizar();
    EXPECT_EQ(cliente.Leer(QStringLiteral("seis.txt")), "6");
    EXPECT_FALSE(cliente.Existe(QStringLiteral("ocho.txt")));
    EXPECT_EQ(servidor->Peticiones(3).size(), 3);  // VEREXE, 6, 7
    ExpectDetenida(kErrorConexion, "5\r\n");
}

// A patch that carries the level file applies its other files, but only
// Zelvo records the level, once every patch is in: a run that fails later
// leaves the old level, and the next run fetches the missing patches.
TEST_F(Actualizacion, APatchCarryingTheLevelFileDoesNotRecordIt)
{
    Servir(QStringLiteral("8"));
    servidor->Publicar(QStringLiteral("Parche6.zip"),
                       Zip({{QStringLiteral("INIT/Update.ini"), "8\r\n"}, {QStringLiteral("seis.txt"), "6"}}));
    servidor->Publicar(QStringLiteral("Parche8.zip"),
                       Zip({{QStringLiteral("INIT\\Update.ini"), "8\r\n"}, {QStringLiteral("ocho.txt"), "8"}}));
    Actualizar();
    EXPECT_EQ(cliente.Leer(QStringLiteral("seis.txt")), "6");
    ExpectDetenida(kErrorConexion, "5\r\n");

    servidor->Publicar(QStringLiteral("Parche7.zip"), Zip({{QStringLiteral("siete.txt"), "7"}}));
    f.reset();
    Actualizar();
    EXPECT_EQ(Ultima().texto, kActualizado);
    EXPECT_EQ(cliente.Leer(QStringLiteral("siete.txt")), "7");
    EXPECT_EQ(cliente.Leer(QStringLiteral("ocho.txt")), "8");
    EXPECT_EQ(cliente.Leer(QStringLiteral("INIT/Update.ini")), "8\r\n");
    // Patch 6 once in each run; 7 (missing at first) and 8 until they applied.
    const QStringList peticiones = servidor->Peticiones(7);
    EXPECT_EQ(peticiones.count(Peticion(QStringLiteral("Parche6.zip"))), 2);
    EXPECT_EQ(peticiones.count(Peticion(QStringLiteral("Parche7.zip"))), 2);
    EXPECT_EQ(peticiones.count(Peticion(QStringLiteral("Parche8.zip"))), 1);
}

TEST_F(Actualizacion, StopsWhenTheServerClosesInTheMiddleOfABody)
{
    Origen origen("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n" + QByteArray(5000, 'x'));
    Servir(QStringLiteral("6"),
           QStringLiteral("location = /Parches/Parche6.zip { proxy_pass http://127.0.0.1:%1; }").arg(origen.Puerto()));
    Actualizar();
    ExpectDetenida(kErrorConexion, "5\r\n");
}

TEST_F(Actualizacion, TheCloseAreaWorksWhileAPatchDownloads)
{
    const auto origen = ServirLento(10000);
    f = std::make_unique<Formulario>(cliente.Carpeta());
    frmMain& w = *f->form;
    // Clicks the close area once the body has begun to arrive.
    bool enDescarga = false;
    QTimer reloj;
    QObject::connect(&reloj, &QTimer::timeout, [&] {
        if (w.RutaParche.isEmpty())
            return;
        QThread::msleep(100);  // some of the body is on its way
        reloj.stop();
        enDescarga = !w.DescargaTerminada;
        QTest::mouseClick(w.Image3, Qt::LeftButton, {}, QPoint(5, 5));
    });
    reloj.start(20);
    // The real ending leaves at once; here the wait must be released by hand.
    QObject::connect(w.Image3, &Image::Click, [&] { w.DescargaTerminada = w.DescargaFallida = true; });
    contestador = std::make_unique<Contestador>(QMessageBox::No);
    f->Actualizar();
    EXPECT_TRUE(enDescarga);
    EXPECT_EQ(f->finales, 1);
    EXPECT_FALSE(contestador->Vista().vista);
    EXPECT_EQ(cliente.Leer(QStringLiteral("INIT/Update.ini")), "5\r\n");
    EXPECT_TRUE(RestosEnInit().isEmpty()) << RestosEnInit().join(QLatin1Char(' ')).toStdString();  // the body went
}

TEST_F(Actualizacion, ABodyWithoutContentLengthCountsBytes)
{
    const QByteArray zip = Zip({{QStringLiteral("sin-largo.bin"), QByteArray(3000, 's')}}, true);
    Origen origen("HTTP/1.0 200 OK\r\nContent-Type: application/zip\r\n\r\n" + zip);
    Servir(QStringLiteral("6"),
           QStringLiteral("location = /Parches/Parche6.zip { proxy_pass http://127.0.0.1:%1; }").arg(origen.Puerto()));
    Actualizar();
    EXPECT_TRUE(f->form->Inet1->GetHeader(QStringLiteral("Content-length")).isEmpty());
    EXPECT_EQ(f->form->ProgressBar1->Max(), 0);
    EXPECT_EQ(barra.back(), QStringLiteral("[%1 KB Descargados.]").arg(zip.size() / 1024));
    EXPECT_EQ(barra.front(), QStringLiteral("[1 KB Descargados.]"));
    EXPECT_EQ(cliente.Leer(QStringLiteral("sin-largo.bin")), QByteArray(3000, 's'));
    EXPECT_EQ(cliente.Leer(QStringLiteral("INIT/Update.ini")), "6\r\n");
}

TEST_F(Actualizacion, APatchThatIsNotAZipIsNotRecorded)
{
    Servir(QStringLiteral("6"));
    servidor->Publicar(QStringLiteral("Parche6.zip"), "<html>mantenimiento</html>");
    Actualizar();
    ExpectDetenida(kErrorAplicar, "5\r\n");
}

// A member that climbs out of the client, or that takes a name Zelvo keeps
// for its own temporary files (which a later start would remove), refuses
// the patch before anything is written: the client stays byte for byte.
TEST_F(Actualizacion, AForbiddenMemberRefusesThePatch)
{
    const fs::path carpeta = cliente.Carpeta().toStdString();
    cliente.Escribir(QStringLiteral("a.txt"), "viejo");
    for (const char* miembro : {"../fuera.txt", ".descomprimiendo-Ab12Cd/manual.txt",
                                "Mapas/.descomprimiendo-Zz99Yy/x.map", "INIT/.Update.ini.zelvo-Ab12Cd"}) {
        SCOPED_TRACE(miembro);
        Servir(QStringLiteral("6"));
        std::map<std::string, std::string> antes, despues;
        AnotarEstado(carpeta, "cliente", antes);
        servidor->Publicar(QStringLiteral("Parche6.zip"),
                           Zip({{QStringLiteral("a.txt"), "nuevo"}, {QStringLiteral("bueno.txt"), "b"},
                                {QString::fromLatin1(miembro), "x"}}));
        Actualizar();
        ExpectDetenida(kErrorAplicar, "5\r\n");
        f.reset();
        AnotarEstado(carpeta, "cliente", despues);
        EXPECT_EQ(despues, antes);
        EXPECT_FALSE(fs::exists(carpeta.parent_path() / "fuera.txt"));
    }
}

TEST_F(Actualizacion, LeftoversOfAKilledRunAreCleared)
{
    // Larger than the new archive: kept bytes would break it.
    cliente.Escribir(QStringLiteral("INIT/Parche6.zip"), QByteArray(100000, 'X'));
    // What a run killed while extracting leaves in the client folder: the
    // members staged, none placed.
    const QString parche = cliente.Ruta(QStringLiteral("Parche9.zip"));
    QFile archivo(parche);
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    archivo.write(Zip({{QStringLiteral("Datos/3"), QByteArray(100000, 'D')}}));
    archivo.close();
    ASSERT_TRUE(MatarHasta(parche.toStdString(), cliente.Carpeta().toStdString(), [&] {
        return !Preparacion().isEmpty()
            && QFileInfo(cliente.Ruta(Preparacion().front() + QStringLiteral("/0"))).size() == 100000;
    }));
    QFile::remove(parche);
    Servir(QStringLiteral("6"));
    servidor->Publicar(QStringLiteral("Parche6.zip"), Zip({{QStringLiteral("seis.txt"), "6"}}));
    Actualizar();
    EXPECT_EQ(cliente.Leer(QStringLiteral("seis.txt")), "6");
    EXPECT_EQ(cliente.Leer(QStringLiteral("INIT/Update.ini")), "6\r\n");
    EXPECT_TRUE(RestosEnInit().isEmpty());
    EXPECT_TRUE(Preparacion().isEmpty());
    EXPECT_FALSE(cliente.Existe(QStringLiteral("Datos")));
}

// Writing the archive or the level on a full disk: the update stops saying
// what failed, the old level stays byte for byte, and no part of the archive
// is kept.
TEST_F(Actualizacion, AFullDiskStopsTheUpdateAndKeepsTheOldLevel)
{
    struct Caso {
        const char* nombre;
        QString version;
        rlim_t bytes;
        QString linea;
        bool alCopiar = false;  // the disk fills once the body is downloaded, while it is copied
    } casos[] = {
        {"while the archive is written", QStringLiteral("6"), 4096, kErrorGuardarParche},
        {"while the downloaded archive is copied", QStringLiteral("6"), 4096, kErrorGuardarParche, true},
        {"while the level is written", QStringLiteral("3"), 0, kErrorGuardarNivel},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        cliente.Escribir(QStringLiteral("INIT/Update.ini"), " 5 \r\n");
        Servir(c.version);
        servidor->Publicar(QStringLiteral("Parche6.zip"),
                           Zip({{QStringLiteral("seis.bin"), QByteArray(60000, 's')}}, true));
        std::unique_ptr<DiscoLleno> disco;
        if (c.alCopiar)
            alAvanzar = [&] {
                if (!disco)
                    disco = std::make_unique<DiscoLleno>(c.bytes);
            };
        else
            disco = std::make_unique<DiscoLleno>(c.bytes);
        Actualizar();
        disco.reset();
        alAvanzar = nullptr;
        ExpectDetenida(c.linea, " 5 \r\n");
        EXPECT_FALSE(cliente.Existe(QStringLiteral("seis.bin")));
    }
}

// A named pipe where the archive is saved is no file to write: the download
// stops at once with the line of a failed save, whether or not something
// reads the pipe, and the pipe stays as it was, nothing written into it.
TEST_F(Actualizacion, ANamedPipeWhereTheArchiveGoesStopsTheDownload)
{
    const QString archivo = QStringLiteral("INIT/Parche6.zip");
    for (const bool conLector : {false, true}) {
        SCOPED_TRACE(conLector ? "with a reader" : "without a reader");
        cliente.Tuberia(archivo);
        const int lector =
            conLector ? ::open(QFile::encodeName(cliente.Ruta(archivo)).constData(), O_RDONLY | O_NONBLOCK) : -1;
        Servir(QStringLiteral("6"));
        servidor->Publicar(QStringLiteral("Parche6.zip"),
                           Zip({{QStringLiteral("seis.bin"), QByteArray(60000, 's')}}, true));
        Actualizar();
        ExpectDetenida(kErrorGuardarParche, "5\r\n", {QStringLiteral("Parche6.zip")});
        EXPECT_TRUE(cliente.EsTuberia(archivo));
        EXPECT_FALSE(cliente.Existe(QStringLiteral("seis.bin")));
        if (conLector) {
            char byte;
            EXPECT_EQ(::read(lector, &byte, 1), 0);  // nothing was written into it
            ::close(lector);
        }
    }
}

// Two Zelvos on one client: the first, slowed in its moves, is placing its
// patch when the second starts and is pressed. The second's start touches
// nothing of the first's, and its update waits (its window responding) until
// the first has ended and recorded its level: it then finds the client up to
// date, and the patch was fetched and applied once.
TEST_F(Actualizacion, ASecondZelvoWaitsWhileTheFirstUpdates)
{
    cliente.Escribir(QStringLiteral("a.txt"), "viejo");
    Servir(QStringLiteral("6"));
    // Its moves take seconds: time enough for the second to start meanwhile.
    std::vector<std::pair<QString, QByteArray>> miembros{{QStringLiteral("a.txt"), "nuevo"}};
    for (const char* nombre : {"Datos/b.txt", "Datos/c.txt", "d.txt", "e.txt", "f.txt"})
        miembros.emplace_back(QString::fromLatin1(nombre), QByteArray(nombre));
    servidor->Publicar(QStringLiteral("Parche6.zip"), Zip(miembros));
    const auto primero = OtroZelvo({"ZELVO_LENTO_MS=500"});
    ASSERT_NE(primero.first, 0);
    auto plan = [&] {
        const QStringList p = Preparacion();
        return p.isEmpty() ? QString() : cliente.Ruta(p.front() + QStringLiteral("/plan"));
    };
    for (int i = 0; i < 3000 && (plan().isEmpty() || !QFile::exists(plan())); ++i)
        QThread::msleep(5);
    const QString suPlan = plan();
    ASSERT_TRUE(!suPlan.isEmpty() && QFile::exists(suPlan)) << "the first never placed its patch";

    f = std::make_unique<Formulario>(cliente.Carpeta());
    const bool colocando = QFile::exists(suPlan);
    int latidos = 0;  // of the second's window while its update runs
    QTimer reloj;
    QObject::connect(&reloj, &QTimer::timeout, [&] { ++latidos; });
    reloj.start(20);
    contestador = std::make_unique<Contestador>(QMessageBox::No);
    f->Actualizar();
    ASSERT_TRUE(colocando) << "the first ended before the second started";

    const auto [suLog, terminado, errores] = Terminado(primero);
    EXPECT_TRUE(terminado) << errores;
    const QString iniciando = QString::fromUtf8("Iniciando, se descargarán 1 actualizaciones.");
    EXPECT_EQ(suLog, (std::vector<QString>{kBuscando, iniciando, kIniciada, kFinalizada, kActualizado}));
    EXPECT_EQ(Log(), (std::vector<QString>{kBuscando, kActualizado}));
    EXPECT_GT(latidos, 10);
    EXPECT_EQ(f->finales, 1);
    ExpectParche6UnaVez(miembros);
}

// Two Zelvos started and pressed at once: one updates, the other then finds
// the client up to date; the patch is fetched and applied once.
TEST_F(Actualizacion, TwoZelvosPressedAtOnceApplyThePatchOnce)
{
    Servir(QStringLiteral("6"));
    const std::vector<std::pair<QString, QByteArray>> miembros{{QStringLiteral("grande.bin"), QByteArray(4 << 20, 'g')},
                                                               {QStringLiteral("seis.txt"), "6"}};
    servidor->Publicar(QStringLiteral("Parche6.zip"), Zip(miembros, true));
    const auto uno = OtroZelvo({"ZELVO_LENTO_MS=50"});
    const auto otro = OtroZelvo({"ZELVO_LENTO_MS=50"});
    const auto [log1, terminado1, errores1] = Terminado(uno);
    const auto [log2, terminado2, errores2] = Terminado(otro);
    EXPECT_TRUE(terminado1) << errores1;
    EXPECT_TRUE(terminado2) << errores2;
    const std::vector<QString> alDia{kBuscando, kActualizado};
    EXPECT_TRUE((log1 == alDia) != (log2 == alDia)) << "one of them finds the client up to date";
    for (const auto& log : {log1, log2})
        EXPECT_EQ(log.back(), kActualizado);
    ExpectParche6UnaVez(miembros);
}

// Where the client's file system offers no locks at all, the user's own lock
// stands in: a killed run's leftover is still set right at the start, and
// the update applies and records its level. A lock that fails otherwise, or
// no lock in the runtime folder either, stops the update before anything is
// fetched or touched.
TEST_F(Actualizacion, WithoutLocksTheUpdateStillApplies)
{
    const std::vector<QString> sinCerrojo{kBuscando, kErrorAplicar};
    struct Caso {
        const char* nombre;
        int error;
        bool soloCliente;  // the runtime folder locks for real
        bool aplica;
    } casos[] = {
        {"no locks at all", ENOLCK, true, true},
        {"locks not supported", EOPNOTSUPP, true, true},
        {"a lock that fails otherwise", EBADF, true, false},
        {"no locks in the runtime folder either", ENOLCK, false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        cliente.Escribir(QStringLiteral("INIT/Update.ini"), "5\r\n");
        for (const char* nombre : {"seis.txt", "siete.txt"})
            QFile::remove(cliente.Ruta(QString::fromLatin1(nombre)));
        const fs::path parche = cliente.Ruta(QStringLiteral("Parche9.zip")).toStdString();
        ASSERT_FALSE(DejarResto(cliente.Carpeta().toStdString(), parche).empty());
        fs::remove(parche);
        std::map<std::string, std::string> antes;
        AnotarEstado(cliente.Carpeta().toStdString(), "cliente", antes);
        Servir(QStringLiteral("7"));
        servidor->Publicar(QStringLiteral("Parche6.zip"), Zip({{QStringLiteral("seis.txt"), "6"}}));
        servidor->Publicar(QStringLiteral("Parche7.zip"),
                           Zip({{QStringLiteral("siete.txt"), "7"}, {QStringLiteral("seis.txt"), "6b"}}));
        antes.erase("cliente/Zelvo.ini");
        antes.erase("cliente/ca-pruebas.pem");
        std::vector<std::string> sinCerrojos{"ZELVO_FALLA_FLOCK=" + std::to_string(c.error)};
        if (c.soloCliente)
            sinCerrojos.push_back("ZELVO_FALLA_FLOCK_EN=" + cliente.Carpeta().toStdString());
        const auto [log, terminado, errores] = Terminado(OtroZelvo(sinCerrojos));
        EXPECT_EQ(terminado, c.aplica) << errores;
        if (!c.aplica) {
            EXPECT_EQ(log, sinCerrojo);
            EXPECT_TRUE(servidor->Peticiones().isEmpty());
            std::map<std::string, std::string> despues;
            AnotarEstado(cliente.Carpeta().toStdString(), "cliente", despues);
            despues.erase("cliente/Zelvo.ini");
            despues.erase("cliente/ca-pruebas.pem");
            EXPECT_EQ(despues, antes);
            continue;
        }
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), kActualizado);
        EXPECT_EQ(cliente.Leer(QStringLiteral("a.txt")), "viejo");
        EXPECT_FALSE(cliente.Existe(QStringLiteral("b.txt")));
        EXPECT_EQ(cliente.Leer(QStringLiteral("seis.txt")), "6b");
        EXPECT_EQ(cliente.Leer(QStringLiteral("siete.txt")), "7");
        EXPECT_EQ(cliente.Leer(QStringLiteral("INIT/Update.ini")), "7\r\n");
        EXPECT_TRUE(RestosEnInit().isEmpty()) << RestosEnInit().join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(Preparacion().isEmpty());
    }
}

// On a disk without locks, a first Zelvo is stopped after the last move of
// its patch (twenty files replaced, five added), before its plan goes. A
// second one, started and pressed meanwhile, changes nothing of it: its start
// leaves the update alone, and its own update waits. Let go on, the first
// ends with every file of its patch new, and the second then finds the
// client up to date.
TEST_F(Actualizacion, WithoutLocksASecondZelvoLeavesTheFirstsUpdateAlone)
{
    Servir(QStringLiteral("6"));
    std::vector<std::pair<QString, QByteArray>> miembros = VeinteReemplazados();
    for (int i = 0; i < 5; ++i)
        miembros.emplace_back(QStringLiteral("N/n%1").arg(i), QByteArray::number(i));
    servidor->Publicar(QStringLiteral("Parche6.zip"), Zip(miembros));
    auto sinCerrojos = [&](const std::string& mas) {
        return std::vector<std::string>{"ZELVO_FALLA_FLOCK=" + std::to_string(ENOLCK),
                                        "ZELVO_FALLA_FLOCK_EN=" + cliente.Carpeta().toStdString(), mas};
    };
    const auto primero = OtroZelvo(sinCerrojos("ZELVO_PARAR_ANTES=unlink:/plan"));
    const bool colocado = Parado(primero.first);
    std::map<std::string, std::string> aMedias, mientras;
    AnotarEstado(cliente.Carpeta().toStdString(), "cliente", aMedias);
    // Stopped where it finds the client taken: at its start, then at its update.
    const auto segundo = colocado ? OtroZelvo(sinCerrojos("ZELVO_PARAR_OCUPADO=2")) : std::make_pair(pid_t(0), std::string());
    const bool esperando = colocado && Parado(segundo.first);
    AnotarEstado(cliente.Carpeta().toStdString(), "cliente", mientras);
    if (colocado)
        ::kill(primero.first, SIGCONT);
    if (esperando)
        ::kill(segundo.first, SIGCONT);
    const auto [log1, terminado1, errores1] = Terminado(primero);
    ASSERT_TRUE(colocado) << "the first never placed its patch: " << errores1;
    const auto [log2, terminado2, errores2] = Terminado(segundo);
    EXPECT_TRUE(esperando) << "the second never waited for the first: " << errores2;
    EXPECT_EQ(mientras, aMedias);

    EXPECT_TRUE(terminado1) << errores1;
    ASSERT_FALSE(log1.empty());
    EXPECT_EQ(log1.back(), kActualizado);
    EXPECT_TRUE(terminado2) << errores2;
    EXPECT_EQ(log2, (std::vector<QString>{kBuscando, kActualizado}));
    ExpectParche6UnaVez(miembros);
}

// Whatever stands where the archive is saved, left there by anyone, is
// replaced by the archive and never written through: the file a link names,
// or a file with another name, keeps its bytes (a dangling link's target
// does not appear), and the update applies.
TEST_F(Actualizacion, TheArchiveIsNeverWrittenThroughALink)
{
    QTemporaryDir fuera;
    const fs::path afuera = fuera.path().toStdString();
    const fs::path archivo = cliente.Ruta(QStringLiteral("INIT/Parche6.zip")).toStdString();
    struct Caso {
        const char* nombre;
        std::function<void()> poner;
        const char* ajeno;  // the file outside the client, and what it must hold ("" when it must not exist)
        const char* contenido;
    } casos[] = {
        {"a link to a player's file",
         [&] {
             std::ofstream(afuera / "partida.sav") << "mi partida";
             fs::create_symlink(afuera / "partida.sav", archivo);
         },
         "partida.sav", "mi partida"},
        {"a dangling link", [&] { fs::create_symlink(afuera / "nuevo.zip", archivo); }, "nuevo.zip", ""},
        {"a file with another name",
         [&] {
             std::ofstream(afuera / "otro.dat") << "otro nombre";
             fs::create_hard_link(afuera / "otro.dat", archivo);
         },
         "otro.dat", "otro nombre"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        cliente.Escribir(QStringLiteral("INIT/Update.ini"), "5\r\n");
        QFile::remove(cliente.Ruta(QStringLiteral("seis.txt")));
        c.poner();
        Servir(QStringLiteral("6"));
        servidor->Publicar(QStringLiteral("Parche6.zip"), Zip({{QStringLiteral("seis.txt"), "6"}}));
        Actualizar();
        EXPECT_EQ(Ultima().texto, kActualizado);
        EXPECT_EQ(cliente.Leer(QStringLiteral("seis.txt")), "6");
        EXPECT_EQ(cliente.Leer(QStringLiteral("INIT/Update.ini")), "6\r\n");
        EXPECT_TRUE(RestosEnInit().isEmpty()) << RestosEnInit().join(QLatin1Char(' ')).toStdString();
        const fs::path ajeno = afuera / c.ajeno;
        if (*c.contenido) {
            std::ifstream leido(ajeno, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(leido), {}), c.contenido);
        } else {
            EXPECT_FALSE(fs::exists(fs::symlink_status(ajeno)));
        }
        f.reset();
    }
}

// What a run killed part-way left is set right as soon as Zelvo starts,
// before anything is pressed: a half-placed patch is undone and a level file
// being written is removed (only under its exact temporary name).
TEST_F(Actualizacion, AKilledRunIsSetRightWhenZelvoStarts)
{
    // Killed after a.txt was replaced, before b.txt was placed.
    const fs::path parche = cliente.Ruta(QStringLiteral("Parche6.zip")).toStdString();
    ASSERT_FALSE(DejarResto(cliente.Carpeta().toStdString(), parche).empty());
    ASSERT_EQ(cliente.Leer(QStringLiteral("a.txt")), "nuevo");
    fs::remove(parche);

    const QStringList restos{QStringLiteral(".Update.ini.zelvo-Ab12Cd"), QStringLiteral(".Update.ini.zelvo-zzzzzz"),
                             QStringLiteral(".descarga.zelvo-Ab12Cd")};
    // The player's own copies, and what an earlier build named its temporary.
    const QStringList ajenos{QStringLiteral("Update.ini.bak"), QStringLiteral("Update.ini.backup"),
                             QStringLiteral("Update.ini.copia1"), QStringLiteral("Update.ini.Ab12Cd"),
                             QStringLiteral(".Update.ini.zelvo-Ab12C"), QStringLiteral(".Update.ini.zelvo-Ab-2Cd"),
                             QStringLiteral("Update.ini.zelvo-Ab12Cd"), QStringLiteral(".Update.ini.zelvo-Ab12Cd.nuevo"),
                             QStringLiteral("descarga-Ab12Cd.tmp")};
    for (const QString& nombre : restos + ajenos)
        cliente.Escribir(QStringLiteral("INIT/") + nombre, "7\r\n");
    QDir(cliente.Carpeta()).mkpath(QStringLiteral("INIT/.Update.ini.zelvo-Zz99Yy"));

    Formulario f(cliente.Carpeta());
    EXPECT_EQ(cliente.Leer(QStringLiteral("a.txt")), "viejo");
    EXPECT_FALSE(cliente.Existe(QStringLiteral("b.txt")));
    EXPECT_TRUE(Preparacion().isEmpty());
    QStringList quedan =
        QDir(cliente.Ruta(QStringLiteral("INIT"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    quedan.sort();
    QStringList esperados =
        ajenos + QStringList{QStringLiteral("Update.ini"), QStringLiteral(".Update.ini.zelvo-Zz99Yy")};
    esperados.sort();
    EXPECT_EQ(quedan.join(QLatin1Char(' ')).toStdString(), esperados.join(QLatin1Char(' ')).toStdString());
    EXPECT_EQ(cliente.Leer(QStringLiteral("INIT/Update.ini")), "5\r\n");
}

// What a run killed after this Zelvo started (another Zelvo, whose update
// kept this one's start from clearing anything) is cleared when this one's
// update begins: a half-placed patch and a level file's temporary.
TEST_F(Actualizacion, AnUpdateClearsWhatAKilledRunLeftSinceTheStart)
{
    Servir(QStringLiteral("5"));
    f = std::make_unique<Formulario>(cliente.Carpeta());
    const fs::path parche = cliente.Ruta(QStringLiteral("Parche9.zip")).toStdString();
    ASSERT_FALSE(DejarResto(cliente.Carpeta().toStdString(), parche).empty());
    fs::remove(parche);
    cliente.Escribir(QStringLiteral("INIT/.Update.ini.zelvo-Ab12Cd"), "6\r\n");
    contestador = std::make_unique<Contestador>(QMessageBox::No);
    f->Actualizar();
    EXPECT_EQ(Log(), (std::vector<QString>{kBuscando, kActualizado}));
    EXPECT_EQ(cliente.Leer(QStringLiteral("a.txt")), "viejo");
    EXPECT_FALSE(cliente.Existe(QStringLiteral("b.txt")));
    EXPECT_TRUE(Preparacion().isEmpty());
    EXPECT_TRUE(RestosEnInit().isEmpty()) << RestosEnInit().join(QLatin1Char(' ')).toStdString();
}

// Where a folder of a staging folder's name comes from when Zelvo did not
// make it in this client.
enum class Procedencia { AMano, Copiada, Movida };

class Ajena : public Actualizacion, public ::testing::WithParamInterface<Procedencia> {};

// Such a folder holds a plan that names the player's empty folder, a
// player's file by its real inode, the client with a replacement beside it,
// and a folder and a file reached through a link out of the client. Neither
// the start of Zelvo nor an update touches any of them, and the update
// applies.
TEST_P(Ajena, AStagingFolderZelvoDidNotMakeIsLeftAlone)
{
    const fs::path carpeta = cliente.Carpeta().toStdString();
    QTemporaryDir fuera, otro;
    const fs::path afuera = fuera.path().toStdString();
    auto escribir = [](const fs::path& p, const std::string& datos) {
        std::ofstream(p, std::ios::binary | std::ios::trunc) << datos;
    };
    auto inodo = [](const fs::path& p) {
        struct stat st {};
        ::lstat(p.c_str(), &st);
        return std::to_string(st.st_ino);
    };
    auto ruta = [](const std::string& p) { return std::to_string(p.size()) + " " + p; };
    fs::create_directory(carpeta / "Vacia");
    escribir(carpeta / "Notas.txt", "mis notas");
    fs::create_directory(afuera / "Dentro");
    escribir(afuera / "f.txt", "de fuera");
    fs::create_directory_symlink(afuera, carpeta / "Fuera");

    std::string nombre = ".descomprimiendo-Ab12Cd";
    std::string identidades;  // the plan's lines that name the folders it was written for
    if (GetParam() == Procedencia::AMano) {
        fs::create_directory(carpeta / nombre);
    } else {
        // What a Zelvo killed half-way through a patch left in another client.
        const fs::path b = otro.path().toStdString();
        const fs::path resto = DejarResto(b, b / "Parche6.zip");
        ASSERT_FALSE(resto.empty());
        std::ifstream plan(resto / "plan");
        for (std::string linea; std::getline(plan, linea);)
            if (linea.starts_with("C "))
                identidades += linea + "\n";
        nombre = resto.filename().string();
        if (GetParam() == Procedencia::Copiada)
            fs::copy(resto, carpeta / nombre, fs::copy_options::recursive);
        else
            fs::rename(resto, carpeta / nombre);
    }
    const fs::path s = carpeta / nombre;
    escribir(s / "carpetas", ruta("Fuera") + "\n");
    fs::create_directory(carpeta / "Fuera" / nombre);
    escribir(carpeta / "Fuera" / nombre / "0", "reemplazo de fuera");
    escribir(s / "7", "reemplazo del cliente");
    escribir(s / "plan", "zelvo-plan 2\n" + identidades + "D " + ruta("Vacia") + "\nD " + ruta("Fuera/Dentro")
                             + "\nF 0 " + inodo(carpeta / "Notas.txt") + " " + ruta("9") + " " + ruta("Notas.txt")
                             + "\nF 0 " + inodo(carpeta / "Lumbra.exe") + " " + ruta("7") + " " + ruta("Lumbra.exe")
                             + "\nF 1 " + inodo(afuera / "f.txt") + " " + ruta("0") + " " + ruta("Fuera/f.txt") + "\n");

    Servir(QStringLiteral("6"));
    servidor->Publicar(QStringLiteral("Parche6.zip"), Zip({{QStringLiteral("seis.txt"), "6"}}));
    auto estado = [&] {
        std::map<std::string, std::string> e;
        AnotarEstado(carpeta, "cliente", e);
        AnotarEstado(afuera, "fuera", e);
        return e;
    };
    const auto antes = estado();
    {
        Formulario inicio(cliente.Carpeta());
        EXPECT_EQ(estado(), antes) << "at the start";
    }
    Actualizar();
    EXPECT_EQ(Ultima().texto, kActualizado);
    f.reset();
    auto despues = estado();
    EXPECT_EQ(cliente.Leer(QStringLiteral("seis.txt")), "6");
    EXPECT_EQ(cliente.Leer(QStringLiteral("INIT/Update.ini")), "6\r\n");
    despues.erase("cliente/seis.txt");
    despues["cliente/INIT/Update.ini"] = antes.at("cliente/INIT/Update.ini");
    EXPECT_EQ(despues, antes) << "after the update";
}

INSTANTIATE_TEST_SUITE_P(Origenes, Ajena, ::testing::Values(Procedencia::AMano, Procedencia::Copiada, Procedencia::Movida),
                         [](const ::testing::TestParamInfo<Procedencia>& i) {
                             return std::string(i.param == Procedencia::AMano     ? "MadeByHand"
                                                : i.param == Procedencia::Copiada ? "CopiedFromAnotherClient"
                                                                             : "MovedFromAnotherClient");
                         });

// A server that stops sending ends the transfer after the quiet period.
TEST_F(Actualizacion, AStalledServerEndsInTheRedLine)
{
    const QByteArray zip = Zip({{QStringLiteral("seis.bin"), QByteArray(20000, 's')}}, true);
    const QByteArray parche = "HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(zip.size()) + "\r\n\r\n" + zip;
    struct Caso {
        const char* nombre;
        const char* ruta;
        QByteArray respuesta;
        qsizetype antes;  // bytes sent before the silence
        QString linea;
    } casos[] = {
        {"before the headers", "Parche6.zip", parche, 0, kErrorConexion},
        {"in the middle of the body", "Parche6.zip", parche, 3000, kErrorConexion},
        {"on VEREXE.txt", "VEREXE.txt", "HTTP/1.0 200 OK\r\nContent-Length: 1\r\n\r\n6", 0, kErrorServidor},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Silent for far longer than the quiet period; then it would finish.
        Origen origen(c.respuesta, c.antes, 60000);
        Servir(QStringLiteral("6"), QStringLiteral("location = /Parches/%1 { proxy_pass http://127.0.0.1:%2; "
                                                   "proxy_buffering off; }")
                                        .arg(QLatin1String(c.ruta))
                                        .arg(origen.Puerto()));
        servidor->Publicar(QStringLiteral("Parche6.zip"), zip);
        cliente.Configurar(servidor->Base(), true, 1);
        Actualizar();
        ExpectDetenida(c.linea, "5\r\n");
        EXPECT_FALSE(cliente.Existe(QStringLiteral("seis.bin")));
    }
}

// A picture that cannot be loaded (missing, or a named pipe in its place)
// stops the update before it asks the server.
TEST_F(Actualizacion, AMissingPictureStopsTheUpdate)
{
    for (const char* imagen : {"Graficos/Interfaces/Botones/BotonActualizarNormal.bmp",
                               "Graficos/Interfaces/Update.jpg"})
    for (const bool tuberia : {false, true}) {
        SCOPED_TRACE(imagen + std::string(tuberia ? ", a named pipe" : ", missing"));
        const QString ruta = cliente.Ruta(QString::fromLatin1(imagen));
        const QByteArray guardada = cliente.Leer(QString::fromLatin1(imagen));
        if (tuberia)
            cliente.Tuberia(QString::fromLatin1(imagen));
        else
            QFile::remove(ruta);
        cliente.Escribir(QStringLiteral("INIT/Update.ini"), "5\r\n");
        Servir(QStringLiteral("6"));
        servidor->Publicar(QStringLiteral("Parche6.zip"), Zip({{QStringLiteral("seis.txt"), "6"}}));
        Actualizar();
        ExpectDetenida(QString::fromUtf8("Error al cargar la imagen %1, actualización abortada.").arg(imagen),
                       "5\r\n");
        EXPECT_EQ(Log().front(), QStringLiteral("Error al cargar la imagen %1.").arg(imagen));
        EXPECT_TRUE(servidor->Peticiones().isEmpty());
        EXPECT_FALSE(cliente.Existe(QStringLiteral("seis.txt")));
        cliente.Escribir(QString::fromLatin1(imagen), guardada);
    }
}

TEST_F(Actualizacion, APictureLostDuringADownloadStopsTheUpdate)
{
    const auto origen = ServirLento(300);
    const QString boton = QStringLiteral("Graficos/Interfaces/Botones/BotonActualizarNormal.bmp");
    f = std::make_unique<Formulario>(cliente.Carpeta());
    frmMain& w = *f->form;
    QTimer reloj;
    QObject::connect(&reloj, &QTimer::timeout, [&] {
        if (w.RutaParche.isEmpty())
            return;
        reloj.stop();
        QFile::remove(cliente.Ruta(boton));
        QTest::mouseMove(&w, QPoint(100, 170));  // the form reloads the normal picture
    });
    reloj.start(20);
    contestador = std::make_unique<Contestador>(QMessageBox::No);
    f->Actualizar();
    ExpectDetenida(QString::fromUtf8("Error al cargar la imagen %1, actualización abortada.").arg(boton), "5\r\n");
    EXPECT_FALSE(cliente.Existe(QStringLiteral("lento.bin")));
}

// Failures before any patch is fetched: each stops with its own red line.
TEST_F(Actualizacion, StopsBeforeDownloadingWhenTheLevelCannotBeKnown)
{
    const QString errorServidor = QString::fromUtf8("Error al consultar la versión del servidor, actualización abortada.");
    const QString errorNumero = QString::fromUtf8("Error en el número de versión del servidor, actualización abortada.");
    const QString errorLocal =
        QString::fromUtf8("Error al leer el número de parche local (INIT/Update.ini), actualización abortada.");
    const QString errorRango =
        QString::fromUtf8("Error en el número de parches (fuera de rango), actualización abortada.");
    struct Caso {
        const char* nombre;
        std::function<void(Actualizacion&)> preparar;
        QString linea;
        QByteArray nivel;
    } casos[] = {
        {"missing level file", [](Actualizacion& t) {
             QFile::remove(t.cliente.Ruta(QStringLiteral("INIT/Update.ini")));
             t.Servir(QStringLiteral("6"));
         }, errorLocal, QByteArray()},
        {"level file a named pipe", [](Actualizacion& t) {
             t.cliente.Tuberia(QStringLiteral("INIT/Update.ini"));
             t.Servir(QStringLiteral("6"));
         }, errorLocal, QByteArray()},
        {"level file not a number", [](Actualizacion& t) {
             t.cliente.Escribir(QStringLiteral("INIT/Update.ini"), "cinco\r\n");
             t.Servir(QStringLiteral("6"));
         }, errorLocal, "cinco\r\n"},
        {"VEREXE not a number", [](Actualizacion& t) { t.Servir(QStringLiteral("seis")); }, errorNumero, "5\r\n"},
        {"VEREXE beyond 16 bits", [](Actualizacion& t) { t.Servir(QStringLiteral("40000")); }, errorNumero, "5\r\n"},
        {"VEREXE longer than a number needs", [](Actualizacion& t) {
             t.Servir(QStringLiteral("6") + QString(300, QLatin1Char(' ')));
         }, errorNumero, "5\r\n"},
        {"difference beyond 16 bits", [](Actualizacion& t) {
             t.cliente.Escribir(QStringLiteral("INIT/Update.ini"), "-32768\r\n");
             t.Servir(QStringLiteral("32767"));
         }, errorRango, "-32768\r\n"},
        {"VEREXE missing (404)", [](Actualizacion& t) { t.Servir(QString()); }, errorServidor, "5\r\n"},
        {"untrusted certificate", [](Actualizacion& t) {
             t.Servir(QStringLiteral("6"));
             t.cliente.Configurar(t.servidor->Base(), false);
         }, errorServidor, "5\r\n"},
        {"settings file a named pipe", [](Actualizacion& t) {
             t.Servir(QStringLiteral("6"));
             t.cliente.Tuberia(QStringLiteral("Zelvo.ini"));
         }, errorServidor, "5\r\n"},
        {"plain http base URL", [](Actualizacion& t) {
             t.Servir(QStringLiteral("6"));
             t.cliente.Configurar(QStringLiteral("http://127.0.0.1:%1/").arg(t.servidor->Puerto()));
         }, errorServidor, "5\r\n"},
        {"connection refused", [](Actualizacion& t) {
             t.Servir(QStringLiteral("6"));
             t.cliente.Configurar(QStringLiteral("https://127.0.0.1:%1/").arg(PuertoLibre()));
         }, errorServidor, "5\r\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        cliente.Escribir(QStringLiteral("INIT/Update.ini"), "5\r\n");
        c.preparar(*this);
        servidor->Publicar(QStringLiteral("Parche6.zip"), Zip({{QStringLiteral("seis.txt"), "6"}}));
        Actualizar();
        ExpectDetenida(c.linea, c.nivel);
        EXPECT_EQ(Log().front(), kBuscando);
        for (const QString& p : servidor->Peticiones())
            EXPECT_FALSE(p.contains(QStringLiteral("Parche6"))) << p.toStdString();
        EXPECT_FALSE(cliente.Existe(QStringLiteral("seis.txt")));
    }
}

// The exFAT disk is made first, so that the client can be made on it.
struct ConDisco {
    QTemporaryDir raiz;
    DiscoExfat disco{raiz.path().toStdString()};

    QString Donde() const
    {
        return disco.Montado() ? QString::fromStdString(disco.Carpeta().string()) : raiz.path();
    }
};

// A client on an exFAT disk through FUSE, which folds case and numbers its
// files anew whenever the kernel drops its caches.
class ActualizacionEnExfat : private ConDisco, public Actualizacion {
public:
    ActualizacionEnExfat() : Actualizacion(Donde()) {}

protected:
    void SetUp() override
    {
        if (!disco.Montado())
            GTEST_SKIP() << disco.Razon();
    }
};

// A patch replaces twenty files, then has a member whose move fails. Just
// before that move the kernel drops its caches, so that the disk numbers
// every file anew. The update ends in the red line, and every file is old
// again: the rollback puts back what the run moved, and no old file is lost.
TEST_F(ActualizacionEnExfat, AFailingPatchIsRolledBackThoughTheDiskNumbersItsFilesAnew)
{
    Servir(QStringLiteral("6"));
    std::vector<std::pair<QString, QByteArray>> miembros = VeinteReemplazados();
    miembros.emplace_back(QString(300, QLatin1Char('x')), "largo");  // too long a name for the disk
    servidor->Publicar(QStringLiteral("Parche6.zip"), Zip(miembros));
    std::map<std::string, std::string> antes, despues;
    AnotarEstado(cliente.Carpeta().toStdString(), "cliente", antes);

    const auto zelvo = OtroZelvo({"ZELVO_PARAR_ANTES=rename:xxxxxxxxxx"});
    const bool parado = Parado(zelvo.first);
    const bool movidos = parado && cliente.Leer(QStringLiteral("R/f019")) == "nuevo R/f019";
    std::string razon;
    const bool vaciadas = parado && VaciarCaches(razon);
    if (parado)
        ::kill(zelvo.first, SIGCONT);
    const auto [log, terminado, errores] = Terminado(zelvo);
    ASSERT_TRUE(parado) << "it never came to the failing move: " << errores;
    EXPECT_TRUE(movidos) << "the twenty files were not in place when it stopped";
    if (!vaciadas)
        GTEST_SKIP() << "the kernel's caches cannot be dropped: " << razon;

    EXPECT_FALSE(terminado) << errores;
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), kErrorAplicar);
    AnotarEstado(cliente.Carpeta().toStdString(), "cliente", despues);
    EXPECT_EQ(despues, antes);
}

// Where the disk's case probe cannot be made, the disk is taken to fold: a
// member spelt INIT/UPDATE.INI reaches the level file and is not written, so
// an update that stops after that patch leaves the old level, and the next
// one fetches the patch again.
TEST_F(ActualizacionEnExfat, WhereTheProbeCannotTellNoMemberWritesTheLevelFile)
{
    Servir(QStringLiteral("7"));  // no patch 7: the update stops after patch 6
    servidor->Publicar(QStringLiteral("Parche6.zip"),
                       Zip({{QStringLiteral("INIT/UPDATE.INI"), "9\r\n"}, {QStringLiteral("otro.txt"), "o"}}));
    const auto [log, terminado, errores] =
        Terminado(OtroZelvo({"ZELVO_FALLA_EN=open:Sonda:" + std::to_string(EIO)}));
    EXPECT_FALSE(terminado) << errores;
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), kErrorConexion);
    EXPECT_EQ(cliente.Leer(QStringLiteral("otro.txt")), "o");
    // As the folder lists it: the disk may still give the old bytes for
    // another spelling of a file replaced through one.
    EXPECT_EQ(RestosEnInit().join(QLatin1Char(' ')).toStdString(), "");
    EXPECT_TRUE(QDir(cliente.Ruta(QStringLiteral("INIT"))).entryList(QDir::Files).contains(QStringLiteral("Update.ini")));
    EXPECT_EQ(cliente.Leer(QStringLiteral("INIT/Update.ini")), "5\r\n");
    EXPECT_TRUE(Preparacion().isEmpty());
}

}  // namespace
