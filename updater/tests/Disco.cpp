/*
 * Builds the exFAT test disk through shell commands. The constructor checks for root, /dev/fuse
 * and each needed program, then makes the image, formats it, attaches it to a loop device and
 * mounts it. It stops at the first failure and keeps the reason in razon. The destructor undoes
 * only the steps that succeeded. VaciarCaches syncs, then asks the kernel to drop its caches.
 */
#include "Disco.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Wraps text in single quotes for the shell, with each inner quote written as '\'' (close, escaped
// quote, reopen): it's becomes 'it'\''s'.
std::string Citado(const std::string& texto)
{
    std::string citado = "'";
    for (const char c : texto)
        citado += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return citado + "'";
}

// Runs a shell command: whether it succeeded, and what it printed (both
// outputs), without its last line break.
bool Ejecutar(const std::string& orden, std::string& salida)
{
    salida.clear();
    // Standard error is merged into the pipe so that a failing tool's message reaches salida and
    // from there the reason.
    std::FILE* p = ::popen((orden + " 2>&1").c_str(), "r");
    if (!p)
        return false;
    char bloque[512];
    for (size_t n; (n = std::fread(bloque, 1, sizeof bloque, p)) > 0;)
        salida.append(bloque, n);
    const int estado = ::pclose(p);
    // Trailing line breaks are stripped so that the device name losetup prints can be used as a
    // path as it is.
    while (!salida.empty() && salida.back() == '\n')
        salida.pop_back();
    // Only a normal exit with status 0 counts as success; a signal or a pclose failure does not.
    return estado != -1 && WIFEXITED(estado) && WEXITSTATUS(estado) == 0;
}

bool Ejecutar(const std::string& orden)
{
    std::string salida;
    return Ejecutar(orden, salida);
}

}  // namespace

DiscoExfat::DiscoExfat(const fs::path& carpeta, int mib) : montaje(carpeta / "montaje")
{
    if (::geteuid() != 0) {
        razon = "mounting a disk image needs root";
        return;
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        razon = "no /dev/fuse to mount exFAT through FUSE";
        return;
    }
    const std::pair<const char*, const char*> programas[] = {
        {"mkfs.exfat", "exfatprogs"}, {"mount.exfat-fuse", "exfat-fuse"}, {"losetup", "mount"}, {"umount", "mount"}};
    // command -v exits nonzero when the program is not found on the PATH.
    for (const auto& [programa, paquete] : programas)
        if (!Ejecutar(std::string("command -v ") + programa)) {
            razon = std::string(programa) + " is missing (Debian's package " + paquete + ")";
            return;
        }
    const fs::path imagen = carpeta / "disco.img";
    std::error_code ec;
    std::ofstream(imagen).close();
    // The empty file is extended to mib MiB: 32 << 20 is 33554432 bytes.
    fs::resize_file(imagen, std::uintmax_t(mib) << 20, ec);
    if (!ec)
        fs::create_directories(montaje, ec);
    if (ec) {
        razon = "cannot make the disk image in " + carpeta.string() + ": " + ec.message();
        return;
    }
    std::string salida;
    if (!Ejecutar("mkfs.exfat " + Citado(imagen.string()), salida)) {
        razon = "mkfs.exfat failed: " + salida;
        return;
    }
    // -f takes the first free loop device and --show prints its name; any output not under /dev/
    // is refused.
    if (!Ejecutar("losetup -f --show " + Citado(imagen.string()), salida) || !salida.starts_with("/dev/")) {
        razon = "no loop device for the disk image: " + salida;
        return;
    }
    // Kept before mounting, so the destructor detaches the device even when the mount fails.
    dispositivo = salida;
    montado = Ejecutar("mount.exfat-fuse " + Citado(dispositivo) + " " + Citado(montaje.string()), salida);
    if (!montado)
        razon = "mount.exfat-fuse cannot mount " + dispositivo + ": " + salida;
}

DiscoExfat::~DiscoExfat()
{
    // Lazily when something still holds it open: the test's folder goes next.
    if (montado && !Ejecutar("umount " + Citado(montaje.string())))
        Ejecutar("umount -l " + Citado(montaje.string()));
    if (!dispositivo.empty())
        Ejecutar("losetup -d " + Citado(dispositivo));
}

bool VaciarCaches(std::string& razon)
{
    if (::geteuid() != 0) {
        razon = "dropping the kernel's caches needs root";
        return false;
    }
    ::sync();
    // sync comes first so that dirty pages are written out and can then be dropped; writing 3
    // drops both the page cache and the dentry and inode caches.
    const int fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY | O_CLOEXEC);
    const bool escrito = fd >= 0 && ::write(fd, "3", 1) == 1;
    // errno is saved before close, which could overwrite it.
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    if (!escrito)
        razon = std::string("cannot write /proc/sys/vm/drop_caches: ") + std::strerror(error);
    return escrito;
}
