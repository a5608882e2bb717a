#include "PlaySound.h"

#include "RegularFile.h"

#include <canberra.h>

#include <condition_variable>
#include <mutex>

namespace {

struct Finish {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
};

void Finished(ca_context*, uint32_t, int, void* userdata)
{
    auto* f = static_cast<Finish*>(userdata);
    std::lock_guard<std::mutex> lock(f->m);
    f->done = true;
    f->cv.notify_all();
}

// One context for the whole run. Destroying a context unloads its backend
// module while the backend's playing thread may still be returning into it.
ca_context* Context(int& result)
{
    static ca_context* context = nullptr;
    static int created = ca_context_create(&context);
    result = created;
    return context;
}

}  // namespace

int PlaySound(const QString& path, unsigned /*flags*/)
{
    int result = 0;
    ca_context* context = Context(result);
    if (result != CA_SUCCESS)
        return result;
    // libcanberra opens the file by name in a way that waits on a named pipe
    // for good: it is given the regular file opened here, by its
    // descriptor's name, which stays open until the sound has ended.
    QFile file(path);
    if (!OpenRegular(file, QIODevice::ReadOnly))
        return CA_ERROR_NOTFOUND;
    const QByteArray name = "/proc/self/fd/" + QByteArray::number(file.handle());
    ca_proplist* properties = nullptr;
    result = ca_proplist_create(&properties);
    if (result != CA_SUCCESS)
        return result;
    ca_proplist_sets(properties, CA_PROP_MEDIA_FILENAME, name.constData());
    ca_proplist_sets(properties, CA_PROP_CANBERRA_CACHE_CONTROL, "never");
    Finish finish;
    result = ca_context_play_full(context, 0, properties, Finished, &finish);
    if (result == CA_SUCCESS) {
        // Synchronous, as the file-name flag alone asks.
        std::unique_lock<std::mutex> lock(finish.m);
        finish.cv.wait(lock, [&] { return finish.done; });
    }
    ca_proplist_destroy(properties);
    return result;
}
