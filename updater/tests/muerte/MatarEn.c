// Preloaded into a child process: kills it with SIGKILL just before its N-th
// call that adds, removes or renames a name (ZELVO_MATAR_EN=N), as a kill at
// that instant would; an open that creates a file is killed just after it,
// so that the file is there and still empty. ZELVO_PARAR_EN=N stops it there
// (SIGSTOP) instead, for the test to let it go on later with SIGCONT.
// ZELVO_SIN_INTERCAMBIO=1 makes the file system lack RENAME_EXCHANGE,
// ZELVO_SIN_ENLACES=1 lack hard links, ZELVO_SIN_ANONIMOS=1 lack unnamed
// files (O_TMPFILE); ZELVO_FALLA_FLOCK=E makes every flock fail with the
// error number E (ENOLCK: a file system without locks). ZELVO_LENTO_MS=N
// slows every rename by N milliseconds.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static long limite;
static int senal = SIGKILL;
static long llamadas;

__attribute__((constructor)) static void Iniciar(void)
{
    const char* n = getenv("ZELVO_MATAR_EN");
    const char* p = getenv("ZELVO_PARAR_EN");
    limite = n ? atol(n) : 0;
    if (p && atol(p) > 0) {
        limite = atol(p);
        senal = SIGSTOP;
    }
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
    Contar();
    Despacio();
    return REAL(rename)(a, b);
}

int renameat(int da, const char* a, int db, const char* b)
{
    Contar();
    Despacio();
    return REAL(renameat)(da, a, db, b);
}

int renameat2(int da, const char* a, int db, const char* b, unsigned int flags)
{
    if ((flags & RENAME_EXCHANGE) && Sin("ZELVO_SIN_INTERCAMBIO")) {
        errno = EINVAL;
        return -1;
    }
    Contar();
    Despacio();
    return REAL(renameat2)(da, a, db, b, flags);
}

int flock(int fd, int operacion)
{
    const char* e = getenv("ZELVO_FALLA_FLOCK");
    if (e && atoi(e) > 0) {
        errno = atoi(e);
        return -1;
    }
    return REAL(flock)(fd, operacion);
}

int link(const char* a, const char* b)
{
    if (Sin("ZELVO_SIN_ENLACES")) {
        errno = EPERM;
        return -1;
    }
    Contar();
    return REAL(link)(a, b);
}

int linkat(int da, const char* a, int db, const char* b, int flags)
{
    if (Sin("ZELVO_SIN_ENLACES")) {
        errno = EPERM;
        return -1;
    }
    Contar();
    return REAL(linkat)(da, a, db, b, flags);
}

int unlink(const char* a)
{
    Contar();
    return REAL(unlink)(a);
}

int unlinkat(int d, const char* a, int flags)
{
    Contar();
    return REAL(unlinkat)(d, a, flags);
}

int rmdir(const char* a)
{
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

#define ABRIR(nombre, ...)                                                  \
    mode_t modo = 0;                                                        \
    if (banderas & (O_CREAT | O_TMPFILE)) {                                 \
        va_list v;                                                          \
        va_start(v, banderas);                                              \
        modo = va_arg(v, mode_t);                                           \
        va_end(v);                                                          \
    }                                                                       \
    if (SinAnonimo(banderas))                                               \
        return -1;                                                          \
    return Abierto(REAL(nombre)(__VA_ARGS__, banderas, modo), banderas)

int open(const char* a, int banderas, ...) { ABRIR(open, a); }
int open64(const char* a, int banderas, ...) { ABRIR(open64, a); }
int openat(int d, const char* a, int banderas, ...) { ABRIR(openat, d, a); }
int openat64(int d, const char* a, int banderas, ...) { ABRIR(openat64, d, a); }
