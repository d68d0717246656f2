#pragma once
// A small INI reader and writer: [Section] and Key=Value lines, names compared without regard
// to case, order kept, UTF-8. Values are taken as written (no quoting or escapes).

#include <QString>
#include <QStringList>
#include <vector>

class TIniFile {
public:
    explicit TIniFile(QString path);   // reads the file when it exists
    const QString& FileName() const { return FPath; }

    bool ValueExists(const QString& section, const QString& key) const;
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    void WriteString(const QString& section, const QString& key, const QString& value);
    enum TAccess { Shared, OwnerOnly };
    // Writes the whole file or leaves the previous one (see uArchivoSalida.h); raises
    // EArchivoSalida when it cannot. OwnerOnly: a new file is created
    // readable and writable by its owner alone, an existing one loses any access by others
    // (a stricter mode it has is kept).
    void UpdateFile(TAccess access = Shared) const;

private:
    struct TEntry { QString Key, Value; };
    struct TSection { QString Name; std::vector<TEntry> Entries; };
    const TEntry* Find(const QString& section, const QString& key) const;

    QString FPath;
    std::vector<TSection> FSections;
};
