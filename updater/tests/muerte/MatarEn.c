// Preloaded into a child process: kills it with SIGKILL just before its N-th
// call that adds, removes or renames a name (ZELVO_MATAR_EN=N), as a kill at
// that instant would. ZELVO_SIN_INTERCAMBIO=1 makes the file system lack
// RENAME_EXCHANGE, ZELVO_SIN_ENLACES=1 lack hard links.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

static long limite;
static long llamadas;

__attribute__((constructor)) static void Iniciar(void)
{
    const char* n = getenv("ZELVO_MATAR_EN");
    limite = n ? atol(n) : 0;
}

static void Contar(void)
{
    if (limite > 0 && ++llamadas >= limite)
        raise(SIGKILL);
}

static int Sin(const char* variable)
{
    const char* v = getenv(variable);
    return v && *v == '1';
}

#define REAL(nombre) ((__typeof__(&nombre))dlsym(RTLD_NEXT, #nombre))

int rename(const char* a, const char* b)
{
    Contar();
    return REAL(rename)(a, b);
}

int renameat(int da, const char* a, int db, const char* b)
{
    Contar();
    return REAL(renameat)(da, a, db, b);
}

int renameat2(int da, const char* a, int db, const char* b, unsigned int flags)
{
    if ((flags & RENAME_EXCHANGE) && Sin("ZELVO_SIN_INTERCAMBIO")) {
        errno = EINVAL;
        return -1;
    }
    Contar();
    return REAL(renameat2)(da, a, db, b, flags);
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
