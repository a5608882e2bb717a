// Running the children of the tests (an extraction, or a whole update through
// the window), killed by the shim at the N-th call that changes a name (never
// when matarEn is 0), or given its other switches.
#pragma once

#include "Cliente.h"
#include "platform/Placement.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <string>
#include <vector>

struct Fin {
    bool matado = false;
    int codigo = -1;
};

// Starts a child of the tests with the shim when it is to be killed (at its
// matarEn-th call) or given more environment entries (the shim's switches);
// its standard output goes to salida when given, and its standard error
// beside it (salida + ".err"). Its pid, or 0.
inline pid_t Lanzar(const char* programa, const std::vector<std::string>& argumentos, long matarEn,
                    const std::vector<std::string>& extra = {}, const std::string& salida = {})
{
    const bool shim = matarEn > 0 || !extra.empty();
    std::vector<std::string> entorno;
    std::string asan = "ASAN_OPTIONS=";
    for (char** v = environ; *v; ++v) {
        const std::string entrada = *v;
        if (entrada.starts_with(asan))
            asan = entrada + ":";
        else
            entorno.push_back(entrada);
    }
    // Under AddressSanitizer the shim comes before its runtime.
    entorno.push_back(shim ? asan + "verify_asan_link_order=0" : asan);
    if (shim) {
        entorno.push_back(std::string("LD_PRELOAD=") + ZELVO_MATAR_EN);
        entorno.push_back("ZELVO_MATAR_EN=" + std::to_string(matarEn));
        entorno.insert(entorno.end(), extra.begin(), extra.end());
    }
    std::vector<char*> argv{const_cast<char*>(programa)}, envp;
    for (const std::string& a : argumentos)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (std::string& v : entorno)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    const std::string errores = salida.empty() ? std::string("/dev/null") : salida + ".err";
    posix_spawn_file_actions_addopen(&acciones, 2, errores.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!salida.empty())
        posix_spawn_file_actions_addopen(&acciones, 1, salida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &acciones, nullptr, argv.data(), envp.data()) != 0)
        pid = 0;
    posix_spawn_file_actions_destroy(&acciones);
    return pid;
}

// The extraction child.
inline pid_t LanzarExtraccion(const std::vector<std::string>& argumentos, long matarEn,
                              const std::vector<std::string>& extra = {})
{
    return Lanzar(ZELVO_EXTRAER, argumentos, matarEn, extra);
}

// Waits for a child to end.
inline Fin Esperar(pid_t pid)
{
    Fin fin;
    int estado = 0;
    if (pid > 0 && ::waitpid(pid, &estado, 0) == pid) {
        fin.matado = WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL;
        fin.codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    }
    return fin;
}

// Waits until a child stops (SIGSTOP, as the shim raises it); false when it
// ended instead (it is then waited for already).
inline bool Parado(pid_t pid)
{
    int estado = 0;
    return pid > 0 && ::waitpid(pid, &estado, WUNTRACED) == pid && WIFSTOPPED(estado);
}

inline Fin ExtraerMatando(const std::vector<std::string>& argumentos, long matarEn,
                          const std::vector<std::string>& extra = {})
{
    return Esperar(LanzarExtraccion(argumentos, matarEn, extra));
}

// Kills extractions of the archive into the target at their first, second…
// call (with the shim's switches in extra), each from the client as
// recovered, until listo() holds after a kill: what that kill left is then
// in the target. False when it never does.
inline bool MatarHasta(const std::string& archivo, const std::string& destino, const std::function<bool()>& listo,
                       const std::vector<std::string>& extra = {})
{
    for (long n = 1; n < 200; ++n) {
        if (ExtraerMatando({"--recuperar", destino}, 0).codigo != 0
            || !ExtraerMatando({archivo, destino}, n, extra).matado)
            return false;
        if (listo())
            return true;
    }
    return false;
}

// What a Zelvo killed half-way through a patch leaves in a client folder:
// its a.txt ("viejo") already replaced by "nuevo", b.txt not yet placed, and
// the staging folder, which is returned (empty when no kill left that). The
// patch is written to archivo; extra holds the shim's switches for the run.
inline std::filesystem::path DejarResto(const std::filesystem::path& carpeta, const std::filesystem::path& archivo,
                                        const std::vector<std::string>& extra = {})
{
    namespace fs = std::filesystem;
    fs::create_directories(carpeta);
    std::ofstream(carpeta / "a.txt", std::ios::binary | std::ios::trunc) << "viejo";
    const QByteArray zip = Zip({{QStringLiteral("a.txt"), "nuevo"}, {QStringLiteral("b.txt"), "b"}});
    std::ofstream(archivo, std::ios::binary | std::ios::trunc).write(zip.constData(), zip.size());
    const bool matado = MatarHasta(archivo.string(), carpeta.string(), [&] {
        std::ostringstream a;
        a << std::ifstream(carpeta / "a.txt", std::ios::binary).rdbuf();
        return a.str() == "nuevo";
    }, extra);
    fs::path resto;
    for (const auto& e : fs::directory_iterator(carpeta))
        if (IsStagingName(e.path().filename().string()))
            resto = e.path();
    return matado && !fs::exists(carpeta / "b.txt") ? resto : fs::path();
}
