#pragma once
// The help text of a screen: a text file named after the screen's class, from the network
// help folder of db_config.ini or the local help folders, else a fixed notice.

#include <QString>

// The notice shown when a screen has no help file.
QString HelpFallbackText(const QString& caption, const QString& className);

// Full lookup for editors: [Help] NetworkPath of `exeDir`/db_config.ini, then help/ in
// `exeDir` and in up to three parent folders. `exeDir` empty: the data module's folder, or
// the program's.
QString LookupHelpText(const QString& exeDir, const QString& className, const QString& caption);
// Lists look only in help/ beside the executable.
QString LookupLocalHelpText(const QString& exeDir, const QString& className, const QString& caption);
