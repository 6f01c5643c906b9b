#include "ui/late/LateParts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <dlfcn.h>
#include <mutex>
#include <stdexcept>

// Defined where the parts are linked into the program (the tests and
// benchmarks); absent from the program itself, which opens the library.
extern "C" const LateParts *zentrovar_linked_late_parts() __attribute__((weak));

namespace {

const LateParts &openLateParts()
{
    if (zentrovar_linked_late_parts)
        return *zentrovar_linked_late_parts();
    // Beside the program in the build tree, in the library folder once
    // installed; both found from the program's own path, so a moved
    // installation still finds its library.
    const QString programDir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const QStringList candidates{
        programDir + QStringLiteral("/zentrovar-late.so"),
        QDir::cleanPath(programDir +
                        QStringLiteral("/" ZENTROVAR_LATE_RELATIVE_DIR "/zentrovar-late.so"))};
    // Without a closing full stop, as every message: a message box adds it.
    QStringList reasons;
    for (const QString &path : candidates) {
        if (!QFileInfo::exists(path))
            continue;
        // RTLD_NODELETE: the charts' widgets and the search's code stay in
        // use until the program ends.
        void *library =
            dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!library) {
            reasons.append(QString::fromLocal8Bit(dlerror()));
            continue;
        }
        using Entry = const LateParts *(*)();
        const auto entry = reinterpret_cast<Entry>(dlsym(library, "zentrovar_late_parts"));
        const LateParts *parts = entry ? entry() : nullptr;
        if (parts && parts->version == LateParts::Version)
            return *parts;
        reasons.append(QStringLiteral("%1 is from another build of the program").arg(path));
    }
    if (reasons.isEmpty())
        reasons.append(
            QStringLiteral("it is in neither %1 nor %2").arg(candidates[0], candidates[1]));
    throw std::runtime_error(
        QStringLiteral("The charts, printing and loadout search could not be loaded: the "
                       "library zentrovar-late.so is missing or broken (%1)")
            .arg(reasons.join(QStringLiteral("; ")))
            .toStdString());
}

} // namespace

const LateParts &lateParts()
{
    // A failure is not kept: a library put in place later is found then.
    static const LateParts *parts = nullptr;
    static std::mutex lock;
    const std::lock_guard guard(lock);
    if (!parts)
        parts = &openLateParts();
    return *parts;
}
