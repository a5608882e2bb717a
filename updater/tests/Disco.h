// An exFAT disk for the tests: an image in a test's temporary folder, mounted
// through FUSE on a loop device. It folds case, and the kernel reports it
// only as "fuseblk". Mounting needs root, /dev/fuse and Debian's exfatprogs,
// exfat-fuse and mount.
#pragma once

#include <filesystem>
#include <string>

class DiscoExfat {
public:
    // Makes the image in carpeta and mounts it at carpeta/montaje; a test
    // skips when that failed, with the reason.
    explicit DiscoExfat(const std::filesystem::path& carpeta, int mib = 32);
    ~DiscoExfat();
    DiscoExfat(const DiscoExfat&) = delete;
    DiscoExfat& operator=(const DiscoExfat&) = delete;

    bool Montado() const { return montado; }
    // Why it is not mounted (empty when it is).
    std::string Razon() const { return razon; }
    // The mount point.
    std::filesystem::path Carpeta() const { return montaje; }

private:
    std::filesystem::path montaje;
    std::string dispositivo, razon;
    bool montado = false;
};

// Writes back what the kernel keeps of every disk and drops its caches, so
// that what is read next comes from the disks themselves. False, with the
// reason, when it cannot (not root, or the kernel refuses).
bool VaciarCaches(std::string& razon);
