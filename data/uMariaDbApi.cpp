/*
 * Loads the MySQL/MariaDB client library at run time and fills a table of function pointers from
 * it. LoadClientLibrary picks the file and loads it once per process under a lock. LoadFrom opens
 * the file through a thin per-platform layer and resolves every required function, failing on the
 * first missing one. It adopts the non-blocking functions only as a complete set.
 */
#include "uMariaDbApi.h"
#include "uExceptions.h"

#include <QDir>
#include <QFileInfo>
#include <mutex>

#ifdef _WIN32
#include <windows.h>
namespace {
void* OpenLibrary(const QString& file) { return LoadLibraryW(reinterpret_cast<LPCWSTR>(file.utf16())); }
void* Symbol(void* lib, const char* name) { return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(lib), name)); }
QString LastLoadError() { return QStringLiteral("código %1").arg(GetLastError()); }
}
#else
#include <dlfcn.h>
namespace {
// RTLD_NOW resolves all of the library's symbols at load time, so a broken library fails here.
// RTLD_LOCAL keeps its symbols from serving libraries loaded later.
void* OpenLibrary(const QString& file) { return dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL); }
void* Symbol(void* lib, const char* name) { return dlsym(lib, name); }
// dlerror reports the most recent failure and clears it.
QString LastLoadError() { const char* e = dlerror(); return e ? QString::fromLocal8Bit(e) : QString(); }
}
#endif

QString ClientLibraryFileName()
{
#ifdef _WIN32
    return QStringLiteral("libmysql.dll");
#else
    return QStringLiteral("libmariadb.so.3");
#endif
}

namespace {

TMariaDbApi LoadFrom(const QString& file)
{
    void* lib = OpenLibrary(file);
    if (!lib)
        throw EDatabaseError(QStringLiteral("No se puede cargar la biblioteca cliente de MySQL '%1': %2")
                                 .arg(file, LastLoadError()));
    TMariaDbApi api;
#define PASTELERIAS_RESOLVE(name)                                                                     \
    api.name = reinterpret_cast<decltype(api.name)>(Symbol(lib, #name));                                 \
    if (!api.name)                                                                                       \
        throw EDatabaseError(QStringLiteral("La biblioteca cliente '%1' no exporta %2").arg(file, QStringLiteral(#name)));
    PASTELERIAS_MYSQL_FUNCTIONS(PASTELERIAS_RESOLVE)
#undef PASTELERIAS_RESOLVE
    TMariaDbApi nonBlocking;
    bool all = true;
#define PASTELERIAS_RESOLVE_OPTIONAL(name)                                                   \
    nonBlocking.name = reinterpret_cast<decltype(nonBlocking.name)>(Symbol(lib, #name));    \
    all = all && nonBlocking.name;
    PASTELERIAS_MYSQL_NONBLOCKING_FUNCTIONS(PASTELERIAS_RESOLVE_OPTIONAL)
#undef PASTELERIAS_RESOLVE_OPTIONAL
    if (all) {
#define PASTELERIAS_TAKE(name) api.name = nonBlocking.name;
        PASTELERIAS_MYSQL_NONBLOCKING_FUNCTIONS(PASTELERIAS_TAKE)
#undef PASTELERIAS_TAKE
    }
    api.LoadedFrom = file;
    return api;
}

}  // namespace

const TMariaDbApi& LoadClientLibrary(const QString& vendorLib, const QString& searchFolder)
{
    static std::mutex guard;
    static TMariaDbApi loaded;
    std::lock_guard lock(guard);
    // A filled mysql_init marks a completed load; later calls get that library whatever their
    // arguments.
    if (loaded.mysql_init)
        return loaded;

    QString file = vendorLib;
    if (file.isEmpty() && !searchFolder.isEmpty()) {
        // For example, with vendorLib empty and searchFolder "C:/app" on Windows, this yields
        // "C:/app/libmysql.dll" when it exists, otherwise plain "libmysql.dll".
        const QString candidate = QDir(searchFolder).filePath(ClientLibraryFileName());
        if (QFileInfo::exists(candidate))
            file = candidate;
    }
    if (file.isEmpty())
        file = ClientLibraryFileName();   // the system's default search
    // Assigned only when LoadFrom returns. After a throw, loaded stays empty and the next call
    // tries again.
    loaded = LoadFrom(file);
    return loaded;
}
