// Preloaded into a child process: kills it with SIGKILL just before its N-th
// call that adds, removes or renames a name (ZELVO_MATAR_EN=N), as a kill at
// that instant would; an open that creates a file is killed just after it,
// so that the file is there and still empty. ZELVO_PARAR_EN=N stops it there
// (SIGSTOP) instead, for the test to let it go on later with SIGCONT.
// ZELVO_SIN_INTERCAMBIO=1 makes the file system lack RENAME_EXCHANGE,
// ZELVO_SIN_ENLACES=1 lack hard links, ZELVO_SIN_ANONIMOS=1 lack unnamed
// files (O_TMPFILE); ZELVO_FALLA_FLOCK=E makes every flock fail with the
// error number E (ENOLCK: a file system without locks), and with
// ZELVO_FALLA_FLOCK_EN=PREFIX only a flock on a descriptor whose path (as
// /proc/self/fd tells it) starts with PREFIX; the others lock for real.
// ZELVO_LENTO_MS=N slows every rename by N milliseconds.
//
// By the kind of call and the end of a path it is given (CALL:SUFFIX):
// CALL is rename (rename, renameat, renameat2), unlink (unlink, unlinkat),
// open (an open, open64, openat or openat64 with O_CREAT or O_TMPFILE),
// mkdir, rmdir, link (link, linkat) or read (an open that creates nothing,
// for ZELVO_FALLA_EN only); SUFFIX must end one of its path
// arguments, either one of a rename or a link (remove is none of them).
// ZELVO_PARAR_ANTES=CALL:SUFFIX stops the process (SIGSTOP) just before the
// first such call, once. ZELVO_FALLA_EN=CALL:SUFFIX:E makes every such call
// fail with the error number E without making it; for open, only one with
// O_CREAT fails so. ZELVO_FALLA_TRAS=rename:SUFFIX:E makes such a rename
// fail with E after it was made (as a network file system may report a
// rename it did). ZELVO_PARAR_OCUPADO=N stops the process just after its
// N-th flock that the real flock failed with EWOULDBLOCK (another holds the
// lock), before that result is returned.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static long limite;
static int senal = SIGKILL;
static long llamadas;

enum Clase { NINGUNA, RENOMBRAR, BORRAR, CREAR, HACER_CARPETA, QUITAR_CARPETA, ENLAZAR, LEER };

// A kind of call and the end of a path it is given.
struct Regla {
    enum Clase clase;
    const char* sufijo;
    int error;
};

static struct Regla parada, fallo, tardio;
static int parado;
static const char* flockEn;
static long ocupadoEn, ocupados;

// Reads "CALL:SUFFIX", or "CALL:SUFFIX:E" when conError; a rule of no
// kind when the variable is missing or malformed.
static struct Regla Leer(const char* variable, int conError)
{
    static const char* const nombres[] = {"rename", "unlink", "open", "mkdir", "rmdir", "link", "read"};
    struct Regla r = {NINGUNA, "", 0};
    const char* v = getenv(variable);
    const char* dos = v ? strchr(v, ':') : NULL;
    if (!dos)
        return r;
    char* resto = strdup(dos + 1);
    if (conError) {
        char* ultimo = strrchr(resto, ':');
        if (!ultimo || atoi(ultimo + 1) <= 0)
            return r;
        *ultimo = '\0';
        r.error = atoi(ultimo + 1);
    }
    for (size_t i = 0; i < sizeof nombres / sizeof *nombres; ++i)
        if (strlen(nombres[i]) == (size_t)(dos - v) && strncmp(v, nombres[i], dos - v) == 0)
            r.clase = (enum Clase)(i + 1);
    r.sufijo = resto;
    return r;
}

__attribute__((constructor)) static void Iniciar(void)
{
    const char* n = getenv("ZELVO_MATAR_EN");
    const char* p = getenv("ZELVO_PARAR_EN");
    limite = n ? atol(n) : 0;
    if (p && atol(p) > 0) {
        limite = atol(p);
        senal = SIGSTOP;
    }
    parada = Leer("ZELVO_PARAR_ANTES", 0);
    fallo = Leer("ZELVO_FALLA_EN", 1);
    tardio = Leer("ZELVO_FALLA_TRAS", 1);
    flockEn = getenv("ZELVO_FALLA_FLOCK_EN");
    const char* o = getenv("ZELVO_PARAR_OCUPADO");
    ocupadoEn = o ? atol(o) : 0;
}

static int Termina(const char* ruta, const char* sufijo)
{
    if (!ruta)
        return 0;
    const size_t a = strlen(ruta), b = strlen(sufijo);
    return a >= b && strcmp(ruta + a - b, sufijo) == 0;
}

static int Aplica(const struct Regla* r, enum Clase clase, const char* a, const char* b)
{
    return r->clase == clase && (Termina(a, r->sufijo) || Termina(b, r->sufijo));
}

// The stop is kept for the first such call, even from another thread.
static void Parar(enum Clase clase, const char* a, const char* b)
{
    if (Aplica(&parada, clase, a, b) && !__atomic_exchange_n(&parado, 1, __ATOMIC_SEQ_CST))
        raise(SIGSTOP);
}

// True (errno set) when the call is to fail instead of being made.
static int Falla(enum Clase clase, const char* a, const char* b)
{
    if (!Aplica(&fallo, clase, a, b))
        return 0;
    errno = fallo.error;
    return 1;
}

// Stopped first when wanted; true when the call is to fail.
static int Antes(enum Clase clase, const char* a, const char* b)
{
    Parar(clase, a, b);
    return Falla(clase, a, b);
}

// A rename made, reported as failed when wanted.
static int Hecho(const char* a, const char* b, int resultado)
{
    if (resultado != 0 || !Aplica(&tardio, RENOMBRAR, a, b))
        return resultado;
    errno = tardio.error;
    return -1;
}

static void Contar(void)
{
    if (limite > 0 && ++llamadas == limite)
        raise(senal);
}

static int Sin(const char* variable)
{
    const char* v = getenv(variable);
    return v && *v == '1';
}

#define REAL(nombre) ((__typeof__(&nombre))dlsym(RTLD_NEXT, #nombre))

static void Despacio(void)
{
    const char* v = getenv("ZELVO_LENTO_MS");
    const long ms = v ? atol(v) : 0;
    if (ms > 0) {
        const struct timespec pausa = {ms / 1000, (ms % 1000) * 1000000L};
        nanosleep(&pausa, NULL);
    }
}

int rename(const char* a, const char* b)
{
    if (Antes(RENOMBRAR, a, b))
        return -1;
    Contar();
    Despacio();
    return Hecho(a, b, REAL(rename)(a, b));
}

int renameat(int da, const char* a, int db, const char* b)
{
    if (Antes(RENOMBRAR, a, b))
        return -1;
    Contar();
    Despacio();
    return Hecho(a, b, REAL(renameat)(da, a, db, b));
}

int renameat2(int da, const char* a, int db, const char* b, unsigned int flags)
{
    if (Antes(RENOMBRAR, a, b))
        return -1;
    if ((flags & RENAME_EXCHANGE) && Sin("ZELVO_SIN_INTERCAMBIO")) {
        errno = EINVAL;
        return -1;
    }
    Contar();
    Despacio();
    return Hecho(a, b, REAL(renameat2)(da, a, db, b, flags));
}

// Whether the descriptor's path starts with the prefix.
static int Empieza(int fd, const char* prefijo)
{
    char enlace[64], ruta[4096];
    snprintf(enlace, sizeof enlace, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(enlace, ruta, sizeof ruta - 1);
    if (n < 0)
        return 0;
    ruta[n] = '\0';
    return strncmp(ruta, prefijo, strlen(prefijo)) == 0;
}

int flock(int fd, int operacion)
{
    const char* e = getenv("ZELVO_FALLA_FLOCK");
    if (e && atoi(e) > 0 && (!flockEn || Empieza(fd, flockEn))) {
        errno = atoi(e);
        return -1;
    }
    const int r = REAL(flock)(fd, operacion);
    if (r != 0 && errno == EWOULDBLOCK && ocupadoEn > 0
        && __atomic_add_fetch(&ocupados, 1, __ATOMIC_SEQ_CST) == ocupadoEn) {
        const int error = errno;
        raise(SIGSTOP);
        errno = error;
    }
    return r;
}

int link(const char* a, const char* b)
{
    if (Antes(ENLAZAR, a, b))
        return -1;
    if (Sin("ZELVO_SIN_ENLACES")) {
        errno = EPERM;
        return -1;
    }
    Contar();
    return REAL(link)(a, b);
}

int linkat(int da, const char* a, int db, const char* b, int flags)
{
    if (Antes(ENLAZAR, a, b))
        return -1;
    if (Sin("ZELVO_SIN_ENLACES")) {
        errno = EPERM;
        return -1;
    }
    Contar();
    return REAL(linkat)(da, a, db, b, flags);
}

int unlink(const char* a)
{
    if (Antes(BORRAR, a, NULL))
        return -1;
    Contar();
    return REAL(unlink)(a);
}

int unlinkat(int d, const char* a, int flags)
{
    if (Antes(BORRAR, a, NULL))
        return -1;
    Contar();
    return REAL(unlinkat)(d, a, flags);
}

int rmdir(const char* a)
{
    if (Antes(QUITAR_CARPETA, a, NULL))
        return -1;
    Contar();
    return REAL(rmdir)(a);
}

int remove(const char* a)
{
    Contar();
    return REAL(remove)(a);
}

int mkdir(const char* a, mode_t modo)
{
    if (Antes(HACER_CARPETA, a, NULL))
        return -1;
    Contar();
    return REAL(mkdir)(a, modo);
}

// Opens: only one that creates a name counts, just after it.
static int Abierto(int fd, int banderas)
{
    if (fd >= 0 && (banderas & O_CREAT))
        Contar();
    return fd;
}

static int SinAnonimo(int banderas)
{
    if ((banderas & O_TMPFILE) == O_TMPFILE && Sin("ZELVO_SIN_ANONIMOS")) {
        errno = EOPNOTSUPP;
        return 1;
    }
    return 0;
}

// O_TMPFILE holds O_DIRECTORY's bit: a folder opened so creates nothing.
static int Crea(const char* a, int banderas)
{
    if ((banderas & O_CREAT) || (banderas & O_TMPFILE) == O_TMPFILE)
        Parar(CREAR, a, NULL);
    else
        return Falla(LEER, a, NULL);
    return (banderas & O_CREAT) && Falla(CREAR, a, NULL);
}

#define ABRIR(nombre, ruta, ...)                                            \
    mode_t modo = 0;                                                        \
    if (banderas & (O_CREAT | O_TMPFILE)) {                                 \
        va_list v;                                                          \
        va_start(v, banderas);                                              \
        modo = va_arg(v, mode_t);                                           \
        va_end(v);                                                          \
    }                                                                       \
    if (Crea(ruta, banderas) || SinAnonimo(banderas))                       \
        return -1;                                                          \
    return Abierto(REAL(nombre)(__VA_ARGS__, banderas, modo), banderas)

int open(const char* a, int banderas, ...) { ABRIR(open, a, a); }
int open64(const char* a, int banderas, ...) { ABRIR(open64, a, a); }
int openat(int d, const char* a, int banderas, ...) { ABRIR(openat, a, d, a); }
int openat64(int d, const char* a, int banderas, ...) { ABRIR(openat64, a, d, a); }
