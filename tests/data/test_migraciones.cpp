// The scripts of db/migraciones/ bring a company's existing database to db/schema.sql: applied
// in order to the schema as it was before them (twice, as a company may run them again), the
// tables, columns and indexes equal those of a database built from db/schema.sql.

#include "QStringPrinter.h"
#include "DbFixture.h"
#include "uDbQuery.h"

#include <QDir>
#include <QScopeGuard>

namespace {

QStringList Scripts()
{
    const QDir dir(QStringLiteral(PASTELERIAS_SOURCE_DIR "/db/migraciones"));
    return dir.entryList({QStringLiteral("[0-9][0-9][0-9]_*.sql")}, QDir::Files, QDir::Name);
}

// One line per table, column and index of a database, sorted, so two databases compare as text.
QStringList Shape(TDbConnection& conn, const QString& db)
{
    const QStringList statements = {
        QStringLiteral("SELECT CONCAT_WS('|', 'tabla', TABLE_NAME, ENGINE, TABLE_COLLATION) FROM information_schema.TABLES "
                       "WHERE TABLE_SCHEMA = :db"),
        QStringLiteral("SELECT CONCAT_WS('|', 'columna', TABLE_NAME, COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, "
                       "COALESCE(COLUMN_DEFAULT, '(sin valor)'), EXTRA, COALESCE(COLLATION_NAME, '')) "
                       "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = :db"),
        QStringLiteral("SELECT CONCAT_WS('|', 'indice', TABLE_NAME, INDEX_NAME, NON_UNIQUE, SEQ_IN_INDEX, COLUMN_NAME) "
                       "FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = :db"),
        QStringLiteral("SELECT CONCAT_WS('|', 'clave', TABLE_NAME, CONSTRAINT_NAME, COLUMN_NAME, "
                       "COALESCE(REFERENCED_TABLE_NAME, ''), COALESCE(REFERENCED_COLUMN_NAME, '')) "
                       "FROM information_schema.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = :db"),
    };
    QStringList lines;
    for (const QString& sql : statements) {
        TDbQuery q(&conn, QStringLiteral("qryForma"));
        q.SetSQL(sql);
        q.ParamByName(QStringLiteral("db")).SetAsString(db);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) lines << q.Fields(0).AsString();
    }
    lines.sort();
    return lines;
}

class Migraciones : public DbTest {};

TEST_F(Migraciones, ScriptsOnThePreviousSchemaGiveTheCurrentOneAndCanRunAgain)
{
    const QStringList scripts = Scripts();
    ASSERT_FALSE(scripts.isEmpty());

    const QString anterior = DatabaseName + QStringLiteral("_m");
    Exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(anterior));
    const auto drop = qScopeGuard([&] { dm->dbConn->ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(anterior)); });

    TdmgMain empresa(nullptr);
    empresa.dbConn->SetParam(QStringLiteral("Database"), anterior);
    empresa.Connect();
    empresa.dbConn->ExecScript(ReadSourceFile(QStringLiteral("tests/data/schema_anterior.sql")));
    // A company's row in the previous schema survives every script.
    empresa.dbConn->ExecScript(QStringLiteral("INSERT INTO ge_lotes (codigo, codigo_antiguo) VALUES (57, 'P0157')"));
    for (int vuelta = 0; vuelta < 2; ++vuelta)
        for (const QString& script : scripts) {
            SCOPED_TRACE(script.toStdString());
            ASSERT_NO_THROW(empresa.dbConn->ExecScript(ReadSourceFile(QStringLiteral("db/migraciones/") + script)));
        }

    const QStringList esperada = Shape(*dm->dbConn, DatabaseName);
    const QStringList obtenida = Shape(*dm->dbConn, anterior);
    for (const QString& linea : esperada) EXPECT_TRUE(obtenida.contains(linea)) << "missing after the scripts: " << linea.toStdString();
    for (const QString& linea : obtenida) EXPECT_TRUE(esperada.contains(linea)) << "not in db/schema.sql: " << linea.toStdString();

    TDbQuery q(empresa.dbConn.get(), QStringLiteral("qryLote"));
    q.Open(QStringLiteral("SELECT codigo_antiguo FROM ge_lotes WHERE codigo = 57"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("codigo_antiguo")).AsString(), QStringLiteral("P0157"));
    q.Close();
    // The numbering row the programs update exists once.
    q.Open(QStringLiteral("SELECT COUNT(*) AS n FROM ge_lotes_numeracion WHERE id = 1"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("n")).AsInteger(), 1);
}

}  // namespace
