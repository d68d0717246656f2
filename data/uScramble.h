#pragma once
// Scrambling of configuration values: "ENC:" and four upper-case hex digits per UTF-16 code
// unit, each XOR-ed with one fixed 16-bit key. It keeps values from being read at a glance;
// it is not encryption.

#include <QString>

QString ScrambleText(const QString& plain, quint16 key);
// A value without the "ENC:" prefix (any letter case) is plain text and comes back unchanged.
QString UnscrambleText(const QString& value, quint16 key);
bool IsScrambled(const QString& value);
