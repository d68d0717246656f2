#pragma once
// A MariaDB server of one test's own (scripts/dbserver in a temporary folder), for tests that
// stop or restart it under a running program without disturbing the run's shared server.
// While it lives, the PASTELERIAS_DB_* variables point at it.

#include "TempDir.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TPrivateServer {
public:
    TPrivateServer();    // starts it; check Error()
    ~TPrivateServer();   // stops it and gives the variables back
    const QString& Error() const { return FError; }

    QString Stop();      // empty when done, else what went wrong
    QString Restart();   // starts it again on the same data and port (also after Stop)

private:
    QString Script(const QStringList& args);
    TempDir FFolder;
    QString FError;
    std::vector<std::unique_ptr<EnvGuard>> FEnv;
};
