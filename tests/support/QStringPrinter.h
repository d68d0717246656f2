#pragma once
// Readable test failures: GoogleTest prints QString as text instead of its code units.

#include <QString>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
