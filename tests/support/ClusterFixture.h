#pragma once
// A three-node Galera cluster for the tests of one process: started by scripts/cluster in a
// folder of its own before the first test and stopped after the last. The PASTELERIAS_DB_*
// variables then point at it (the host list names the three nodes), so DbTest builds each
// test's database on the cluster.

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

class TClusterEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

    // "127.0.0.1:port" of node n (1 to 3).
    static QString Node(int n);
    // Stops node n, or starts it again (it catches up from the others).
    static void StopNode(int n);
    static void StartNode(int n);

private:
    static QString Script(const QStringList& args);
};
