// Download-and-extract of a 256 MiB patch from nginx on loopback: Zelvo
// against curl + unzip on the same file, and Zelvo's peak resident memory.
// Two patches (8 large files, 3014 smaller ones), each applied to a fresh
// client folder and over a client that already holds its files.
//
//   zelvo_bench [MiB]          the comparison (default 256 MiB)
//   zelvo_bench --zelvo DIR OUT  one update of the client folder DIR; writes
//                                its time and peak memory to OUT (internal)
#include "Cliente.h"
#include "Servidor.h"
#include "Ventana.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextEdit>
#include <QTemporaryDir>

#include <zip.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

struct Medida {
    double segundos = 0;
    int estado = -1;
};

// The process's own peak resident memory. (A child's ru_maxrss is no use: a
// spawned child starts with its parent's figure.)
long PicoPropioKib()
{
    QFile estado(QStringLiteral("/proc/self/status"));
    estado.open(QIODevice::ReadOnly);
    for (const QByteArray& l : estado.readAll().split('\n'))
        if (l.startsWith("VmHWM:"))
            return l.mid(6).trimmed().split(' ').front().toLong();
    return 0;
}

// Runs a program and waits for it: wall time and exit status.
Medida Ejecutar(const std::vector<std::string>& argumentos)
{
    std::vector<char*> argv;
    for (const std::string& a : argumentos)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto inicio = std::chrono::steady_clock::now();
    // Their warnings (no sound card, offscreen) would bury the figures.
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_addopen(&acciones, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    Medida m;
    const int lanzado = posix_spawnp(&pid, argv[0], &acciones, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acciones);
    if (lanzado != 0)
        return m;
    int estado = 0;
    waitpid(pid, &estado, 0);
    m.segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    m.estado = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    return m;
}

// A patch of about 'mib' MiB in 'miembros' members of incompressible bytes,
// deflated, spread over a few folders.
void CrearParche(const QString& ruta, int mib, int miembros)
{
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(ruta).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    const std::size_t tamano = (std::size_t(mib) * 1024 * 1024 / miembros) & ~std::size_t(7);
    std::mt19937_64 azar(42);
    for (int i = 0; i < miembros; ++i) {
        auto* datos = static_cast<std::uint64_t*>(std::malloc(tamano));
        for (std::size_t j = 0; j < tamano / 8; ++j)
            datos[j] = azar();
        const std::string nombre = "Datos/Mapas" + std::to_string(i % 3) + "/bloque" + std::to_string(i) + ".dat";
        const zip_int64_t k = zip_file_add(z, nombre.c_str(), zip_source_buffer(z, datos, tamano, 1), 0);
        zip_set_file_compression(z, zip_uint64_t(k), ZIP_CM_DEFLATE, 1);
    }
    zip_close(z);
}

int UnaActualizacion(int argc, char** argv)
{
    QApplication app(argc, argv);
    Formulario f(QString::fromLocal8Bit(argv[2]));
    Contestador no(QMessageBox::No);
    QElapsedTimer t;
    t.start();
    // The phases, from the log: the body is on disk at "Descarga iniciada.",
    // copied into INIT at "Descarga finalizada", extracted and recorded at
    // the yellow line, which comes just before the question to play.
    const QStringList lineas{QStringLiteral("Descarga iniciada.\n"), QStringLiteral("Descarga finalizada\n"),
                             QStringLiteral("Cliente actualizado correctamente.\n")};
    QList<qint64> fases;
    QObject::connect(f.form->RichTextBox1, &QTextEdit::textChanged, [&] {
        if (fases.size() < lineas.size() && f.form->RichTextBox1->toPlainText().endsWith(lineas[fases.size()]))
            fases << t.elapsed();
    });
    f.Actualizar();
    QFile salida(QString::fromLocal8Bit(argv[3]));
    salida.open(QIODevice::WriteOnly);
    QByteArray informe = QByteArray::number(t.elapsed()) + ' ' + QByteArray::number(qlonglong(PicoPropioKib()));
    for (const qint64 fase : fases)
        informe += ' ' + QByteArray::number(fase);
    salida.write(informe);
    return f.finales == 1 ? 0 : 1;
}

// Best of five: loopback transfers and the page cache vary from run to run.
constexpr int kRondas = 5;

struct Resultado {
    double curl = 1e9, zelvo = 1e9, pregunta = 1e9;
    long picoKib = 0;
};

// The best rounds of curl + unzip against Zelvo, on a fresh client folder
// or over one that already holds every file of the patch.
Resultado Comparar(const char* program, const Servidor& servidor, const QString& parche, bool instalado)
{
    const std::string url = (servidor.Base() + QStringLiteral("Parches/Parche6.zip")).toStdString();
    const std::string ca = CertificadosDePrueba().ca.toStdString();
    const std::string zip = parche.toStdString();
    Resultado r;
    for (int ronda = 0; ronda < kRondas; ++ronda) {
        QTemporaryDir otra;
        const std::string d = otra.path().toStdString();
        if (instalado)
            Ejecutar({"unzip", "-q", "-o", zip, "-d", d});
        const Medida c = Ejecutar({"curl", "-sS", "--fail", "--cacert", ca, "-o", d + "/Parche6.zip", url});
        const Medida u = Ejecutar({"unzip", "-q", "-o", d + "/Parche6.zip", "-d", d});
        if (c.estado != 0 || u.estado != 0)
            std::printf("curl or unzip failed\n");
        r.curl = std::min(r.curl, c.segundos + u.segundos);

        Cliente cliente;
        cliente.Configurar(servidor.Base());
        if (instalado)
            Ejecutar({"unzip", "-q", "-o", zip, "-d", cliente.Carpeta().toStdString()});
        const std::string informe = d + "/zelvo.txt";
        const Medida z = Ejecutar({program, "--zelvo", cliente.Carpeta().toStdString(), informe});
        if (z.estado != 0 || cliente.Leer(QStringLiteral("INIT/Update.ini")) != "6\r\n")
            std::printf("Zelvo failed\n");
        QFile f(QString::fromStdString(informe));
        f.open(QIODevice::ReadOnly);
        const QList<QByteArray> cifras = f.readAll().split(' ');
        const double actualizar = cifras.value(0).toDouble() / 1000;
        const long picoKib = cifras.value(1).toLong();
        const double bajado = cifras.value(2).toDouble() / 1000, copiado = cifras.value(3).toDouble() / 1000,
                     pregunta = cifras.value(4).toDouble() / 1000;
        r.zelvo = std::min(r.zelvo, z.segundos);
        r.pregunta = std::min(r.pregunta, pregunta);
        r.picoKib = std::max(r.picoKib, picoKib);
        std::printf("  round %d: curl %.2f s + unzip %.2f s = %.2f s; Zelvo %.2f s as a process, %.2f s from the "
                    "click to the question (download %.2f s, copy %.2f s, extraction %.2f s), %.2f s to its end "
                    "(peak %.1f MiB)\n",
                    ronda + 1, c.segundos, u.segundos, c.segundos + u.segundos, z.segundos, pregunta, bajado,
                    copiado - bajado, pregunta - copiado, actualizar, double(picoKib) / 1024);
    }
    return r;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--zelvo")
        return UnaActualizacion(argc, argv);
    const int mib = argc > 1 ? std::atoi(argv[1]) : 256;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);  // for the helpers' Qt types

    Servidor servidor;
    servidor.Publicar(QStringLiteral("VEREXE.txt"), "6");
    const QString parche = servidor.Parches() + QStringLiteral("/Parche6.zip");
    struct Forma {
        const char* nombre;
        int miembros;
    };
    std::vector<std::pair<std::string, Resultado>> tabla;
    long pico = 0;
    for (const Forma forma : {Forma{"8 large files", 8}, Forma{"3014 files", 3014}}) {
        CrearParche(parche, mib, forma.miembros);
        std::printf("patch of %s: %.1f MiB\n", forma.nombre, double(QFileInfo(parche).size()) / (1024 * 1024));
        for (const bool instalado : {false, true}) {
            const std::string caso = std::string(forma.nombre) + (instalado ? ", over an installed client" : ", fresh client");
            std::printf("%s\n", caso.c_str());
            const Resultado r = Comparar(argv[0], servidor, parche, instalado);
            tabla.emplace_back(caso, r);
            pico = std::max(pico, r.picoKib);
        }
    }
    std::printf("\n%-40s %14s %8s %7s %13s\n", "best of 5", "curl + unzip", "Zelvo", "ratio", "to question");
    for (const auto& [caso, r] : tabla)
        std::printf("%-40s %12.2f s %6.2f s %7.2f %11.2f s\n", caso.c_str(), r.curl, r.zelvo, r.zelvo / r.curl,
                    r.pregunta);
    std::printf("Zelvo: the whole process, start to end; to question: from the click until it asks to play\n");
    std::printf("target: ratio <= 1.0 in every case\n");
    std::printf("Zelvo peak resident memory: %.1f MiB (target < 64 MiB)\n", double(pico) / 1024);
    return 0;
}
