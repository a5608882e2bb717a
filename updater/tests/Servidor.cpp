/*
 * Runs nginx as a child process serving HTTPS on a loopback port, with a test CA and server
 * certificate made once by openssl. Servidor creates the served folder, picks a port, writes a
 * config under its temporary folder, spawns nginx and polls until it accepts connections; its
 * destructor stops and reaps the child. Tests publish files into the served folder and read
 * nginx's access and error logs back. Origen is a raw TCP listener whose thread answers each
 * connection with fixed bytes.
 */
#include "Servidor.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <vector>
#include <stdexcept>

namespace {

// Waits up to 30 seconds. A timeout, a crash or a nonzero exit throws with the command line and
// the merged output.
void Ejecutar(const QString& programa, const QStringList& argumentos)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, argumentos);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error((programa + QLatin1Char(' ') + argumentos.join(QLatin1Char(' ')) + QStringLiteral(": ")
                                  + QString::fromLocal8Bit(p.readAll())).toStdString());
}

// The file is truncated, so shorter content fully replaces longer. Returns true only when every
// byte was written.
bool Escribir(const QString& ruta, const QByteArray& datos)
{
    QFile f(ruta);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(datos) == datos.size();
}

// nginx is our own child: it has ended once it can be reaped.
bool Vivo(qint64 pid)
{
    // With WNOHANG, waitpid returns 0 while the child runs and its pid once the child is reaped,
    // so an ended child counts as not alive.
    return ::waitpid(pid_t(pid), nullptr, WNOHANG) == 0;
}

// Starts a program found on PATH with its output going to a file.
pid_t Lanzar(const QStringList& argumentos, const QString& salida)
{
    // All encoded strings are stored before any pointer is taken, because growing the vector could
    // move them and leave argv dangling.
    std::vector<QByteArray> bytes;
    std::vector<char*> argv;
    for (const QString& a : argumentos)
        bytes.push_back(a.toLocal8Bit());
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    const QByteArray archivo = salida.toLocal8Bit();
    // The child's stdout is appended to the file, created with mode 0600. The dup2 below sends
    // stderr to the same file.
    posix_spawn_file_actions_addopen(&acciones, 1, archivo.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&acciones, 1, 2);
    pid_t pid = 0;
    // posix_spawnp searches PATH for argv[0]. A failure returns 0, which callers treat as not
    // started.
    const int r = posix_spawnp(&pid, argv[0], &acciones, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acciones);
    return r == 0 ? pid : 0;
}

// One connection attempt of at most 200 ms, used to tell whether nginx is listening yet.
bool Conecta(int puerto)
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), quint16(puerto));
    return s.waitForConnected(200);
}

}  // namespace

// Function-local statics make openssl run once per process and keep the folder until exit. If a
// command throws, the initialization is tried again on the next call.
const Certificados& CertificadosDePrueba()
{
    static QTemporaryDir dir;
    static Certificados c = [] {
        const QString d = dir.path();
        const QString ec = QStringLiteral("ec_paramgen_curve:prime256v1");
        // A self-signed CA with a P-256 key, valid for two days, marked critically as a CA that
        // signs certificates.
        Ejecutar(QStringLiteral("openssl"),
                 {"req", "-x509", "-newkey", "ec", "-pkeyopt", ec, "-nodes", "-keyout", d + "/ca.key", "-out",
                  d + "/ca.pem", "-days", "2", "-subj", "/CN=Zelvo test CA", "-addext",
                  "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
        Ejecutar(QStringLiteral("openssl"), {"req", "-newkey", "ec", "-pkeyopt", ec, "-nodes", "-keyout",
                                             d + "/srv.key", "-out", d + "/srv.csr", "-subj", "/CN=127.0.0.1"});
        Escribir(d + "/ext.cnf", "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                                 "extendedKeyUsage=serverAuth\n");
        Ejecutar(QStringLiteral("openssl"),
                 {"x509", "-req", "-in", d + "/srv.csr", "-CA", d + "/ca.pem", "-CAkey", d + "/ca.key",
                  "-CAcreateserial", "-out", d + "/srv.pem", "-days", "2", "-extfile", d + "/ext.cnf"});
        return Certificados{d + "/ca.pem", d + "/srv.pem", d + "/srv.key"};
    }();
    return c;
}

// Binding to port 0 lets the kernel choose a port, which getsockname reads back. The socket is
// then closed, so another process may take the port before nginx binds it. Returns 0 on failure.
int PuertoLibre()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t largo = sizeof a;
    int puerto = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &largo) == 0)
        puerto = ntohs(a.sin_port);
    ::close(s);
    return puerto;
}

// nginx's root must exist before it starts. Arrancar runs at most five times.
Servidor::Servidor(const QString& extra)
{
    QDir(dir.path()).mkpath(QStringLiteral("www/Parches"));
    // Another test may take the port between the probe and the bind: retry.
    for (int intento = 0; intento < 5 && !Arrancar(extra); ++intento) {
    }
    // Each failed Arrancar resets pid to 0, so this throws with nginx's logs when every attempt
    // failed.
    if (!Activo())
        throw std::runtime_error(("nginx did not start: " + Registro()).toStdString());
}

bool Servidor::Arrancar(const QString& extra)
{
    const Certificados& c = CertificadosDePrueba();
    const QString d = dir.path();
    puerto = PuertoLibre();
    // daemon off and master_process off keep nginx a single foreground process, so the spawned pid
    // is the server itself, which Vivo and the destructor rely on. All of its paths stay under the
    // temporary folder. %5 places the extra lines inside the server block.
    const QString conf = QStringLiteral(
        "daemon off;\nmaster_process off;\npid %1/nginx.pid;\nerror_log %1/error.log;\n"
        "events { worker_connections 64; }\n"
        "http {\n  access_log %1/access.log;\n"
        "  client_body_temp_path %1/t1; proxy_temp_path %1/t2; fastcgi_temp_path %1/t3;\n"
        "  uwsgi_temp_path %1/t4; scgi_temp_path %1/t5;\n"
        "  default_type application/octet-stream;\n"
        "  server {\n    listen 127.0.0.1:%2 ssl;\n    ssl_certificate %3;\n    ssl_certificate_key %4;\n"
        "    root %1/www;\n%5\n  }\n}\n")
        .arg(d).arg(puerto).arg(c.cert, c.clave, extra);
    Escribir(d + "/nginx.conf", conf.toUtf8());
    // -e sends messages written before the config is read to the temporary folder too.
    pid = Lanzar({"nginx", "-p", d, "-c", d + "/nginx.conf", "-e", d + "/error.log"}, d + "/stdout.log");
    if (pid <= 0)
        return false;
    // 250 rounds of a connect attempt and a 20 ms sleep give nginx at least about five seconds,
    // ending early if it exits.
    for (int i = 0; i < 250; ++i) {
        if (Conecta(puerto))
            return true;
        if (!Vivo(pid))
            break;  // it ended: most likely the port was taken
        QThread::msleep(20);
    }
    ::kill(pid_t(pid), SIGKILL);
    ::waitpid(pid_t(pid), nullptr, 0);
    // The child is killed and reaped, and pid is reset, so Activo reports false.
    pid = 0;
    return false;
}

// SIGQUIT asks nginx to shut down gracefully. After about five seconds without an exit, it is
// killed and reaped.
Servidor::~Servidor()
{
    if (pid <= 0)
        return;
    ::kill(pid_t(pid), SIGQUIT);
    for (int i = 0; i < 250; ++i) {
        if (!Vivo(pid))
            return;
        QThread::msleep(20);
    }
    ::kill(pid_t(pid), SIGKILL);
    ::waitpid(pid_t(pid), nullptr, 0);
}

QString Servidor::Base() const
{
    return QStringLiteral("https://127.0.0.1:%1/").arg(puerto);
}

QString Servidor::Parches() const
{
    return dir.path() + QStringLiteral("/www/Parches");
}

// The root is www, so a file named "p.zip" is served at Base() + "Parches/p.zip".
void Servidor::Publicar(const QString& nombre, const QByteArray& contenido) const
{
    Escribir(Parches() + QLatin1Char('/') + nombre, contenido);
}

QStringList Servidor::Peticiones(int almenos) const
{
    QStringList lineas;
    for (int intento = 0; intento < 300; ++intento) {
        lineas.clear();
        QFile f(dir.path() + QStringLiteral("/access.log"));
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& l : f.readAll().split('\n')) {
                const int a = l.indexOf('"');
                const int b = l.indexOf('"', a + 1);
                if (a >= 0 && b > a)
                    lineas << QString::fromLatin1(l.mid(a + 1, b - a - 1));
            }
        if (lineas.size() >= almenos)
            break;
        QThread::msleep(10);
    }
    return lineas;
}

// The error log comes first, then the spawned process's output. A missing file adds nothing.
QString Servidor::Registro() const
{
    QFile f(dir.path() + QStringLiteral("/error.log"));
    QFile g(dir.path() + QStringLiteral("/stdout.log"));
    QString r;
    if (f.open(QIODevice::ReadOnly))
        r += QString::fromLocal8Bit(f.readAll());
    if (g.open(QIODevice::ReadOnly))
        r += QString::fromLocal8Bit(g.readAll());
    return r;
}

// Port 0 plus getsockname gives a free loopback port. The thread starts last, after every field it
// reads has been set.
Origen::Origen(QByteArray r, qsizetype primeros, int pausa) : respuesta(std::move(r)), antes(primeros), pausaMs(pausa)
{
    escucha = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t largo = sizeof a;
    if (::bind(escucha, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(escucha, 8) != 0
        || ::getsockname(escucha, reinterpret_cast<sockaddr*>(&a), &largo) != 0)
        throw std::runtime_error("origin cannot listen");
    puerto = ntohs(a.sin_port);
    hilo = std::thread([this] { Servir(); });
}

// Servir checks fin at least every 50 ms while idle, so join returns soon. The listener is closed
// only after the thread stops using it.
Origen::~Origen()
{
    fin = true;
    hilo.join();
    ::close(escucha);
}

// Serves one connection at a time.
void Origen::Servir()
{
    while (!fin) {
        pollfd p{escucha, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int c = ::accept(escucha, nullptr, nullptr);
        if (c < 0)
            continue;
        QByteArray pedido;
        char buffer[4096];
        // Reads until the blank line that ends the headers, or until the peer closes or fails. Any
        // body is ignored.
        while (!pedido.contains("\r\n\r\n")) {
            const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            pedido.append(buffer, n);
        }
        for (qsizetype enviado = 0; enviado < respuesta.size();) {
            // The pause happens once, when exactly antes bytes are out, and fin cuts it short.
            // With antes 0, it comes before the first byte. For example, 100 bytes with antes 30
            // go out as 30, the pause, then 70.
            for (int espera = 0; enviado == antes && espera < pausaMs && !fin; espera += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const qsizetype hasta = enviado < antes ? antes : respuesta.size();
            // MSG_NOSIGNAL makes a peer that closed early yield an error instead of a SIGPIPE that
            // would end the test process. A partial send just advances enviado.
            const ssize_t n = ::send(c, respuesta.constData() + enviado, size_t(hasta - enviado), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            enviado += n;
        }
        ::close(c);
    }
}
