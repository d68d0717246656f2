#pragma once
// Helpers shared by the fuzz targets: the input as text, split into parts, and a failed
// property that libFuzzer reports as a crash (keeping the input).

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

inline QString FuzzText(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// The input cut at each `separator` into at least `parts` pieces (missing ones empty).
inline QStringList FuzzParts(const uint8_t* data, size_t size, QChar separator, int parts)
{
    QStringList list = FuzzText(data, size).split(separator);
    while (list.size() < parts) list << QString();
    return list;
}

#define FUZZ_CHECK(condition)                                                         \
    do {                                                                              \
        if (!(condition)) {                                                           \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                             \
        }                                                                             \
    } while (0)
