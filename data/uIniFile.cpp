/*
 * Holds an INI file in memory as ordered sections of key/value entries. The constructor parses the
 * file once. ReadString and ValueExists search the parsed data through Find, and WriteString
 * changes it only in memory. Nothing reaches disk until UpdateFile writes every section out.
 * Comment and blank lines are not stored, so a rewrite drops them.
 */
#include "uIniFile.h"
#include "uArchivoSalida.h"

#include <QFile>

TIniFile::TIniFile(QString path) : FPath(std::move(path))
{
    QFile f(FPath);
    // A missing or unreadable file leaves no sections, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly)) return;
    QString text = QString::fromUtf8(f.readAll());
    // Without this, a leading byte order mark would become part of the first line.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    TSection* current = nullptr;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Trimming also removes the '\r' of CRLF line endings.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // A repeated header adds another section of the same name. Find returns the key from
            // the first such section that has it, and WriteString writes into the first such
            // section.
            FSections.push_back({line.mid(1, line.size() - 2).trimmed(), {}});
            current = &FSections.back();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines before any section header are skipped, as are lines without '=' and lines with an
        // empty key.
        if (eq <= 0 || !current) continue;
        const QString key = line.left(eq).trimmed();
        // The split is at the first '=': "Host = a=b" gives key "Host" and value "a=b".
        const QString value = line.mid(eq + 1).trimmed();
        bool replaced = false;
        for (TEntry& e : current->Entries)
            if (e.Key.compare(key, Qt::CaseInsensitive) == 0) { e.Value = value; replaced = true; }
        // A key repeated within a section keeps its first position and takes the last value.
        if (!replaced) current->Entries.push_back({key, value});
    }
}

const TIniFile::TEntry* TIniFile::Find(const QString& section, const QString& key) const
{
    for (const TSection& s : FSections) {
        if (s.Name.compare(section, Qt::CaseInsensitive) != 0) continue;
        for (const TEntry& e : s.Entries)
            if (e.Key.compare(key, Qt::CaseInsensitive) == 0) return &e;
    }
    return nullptr;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const { return Find(section, key) != nullptr; }

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const TEntry* e = Find(section, key);
    return e ? e->Value : defaultValue;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    TSection* target = nullptr;
    for (TSection& s : FSections)
        if (s.Name.compare(section, Qt::CaseInsensitive) == 0) { target = &s; break; }
    if (!target) {
        FSections.push_back({section, {}});
        target = &FSections.back();
    }
    for (TEntry& e : target->Entries)
        if (e.Key.compare(key, Qt::CaseInsensitive) == 0) { e.Value = value; return; }
    target->Entries.push_back({key, value});
}

void TIniFile::UpdateFile(TAccess access) const
{
    QString text;
    for (const TSection& s : FSections) {
        // Sections are separated by a blank line, and every line ends in CRLF.
        if (!text.isEmpty()) text += QStringLiteral("\r\n");
        text += QLatin1Char('[') + s.Name + QStringLiteral("]\r\n");
        for (const TEntry& e : s.Entries) text += e.Key + QLatin1Char('=') + e.Value + QStringLiteral("\r\n");
    }
    EscribirArchivo(FPath, text.toUtf8(),
                    access == OwnerOnly ? TArchivoSalida::TAcceso::SoloPropietario : TArchivoSalida::TAcceso::Normal);
}
