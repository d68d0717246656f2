/*
 * Tests TDbQuery and TDbTransaction on a live connection. The checks cover how values of each
 * column type bind and read back, NULL and empty text, named parameters and their errors, values
 * that look like SQL, statement reuse, engine errors with their details, transaction guards, a
 * lost connection, and filtering and sorting applied to query results. Each test works through the
 * fixture's dm->dbConn, with Exec and Scalar as helpers. A query is set up with SetSQL, then its
 * parameters are bound with ParamByName, then it runs with Open when it returns rows or ExecSQL
 * when it does not.
 */
#include "DbFixture.h"
#include "uExceptions.h"

#include <gtest/gtest.h>

namespace {

using QueryTest = DbTest;

TEST_F(QueryTest, ValuesArriveWithTheirTypes)
{
    // The table has one column per type being checked, including signed and unsigned tiny
    // integers, a large integer, decimal, double, date, time, date-time, short and long text, and
    // a column that stays NULL.
    Exec(QStringLiteral(
        "CREATE TABLE tipos (id INT AUTO_INCREMENT PRIMARY KEY, flag TINYINT, neg TINYINT, u TINYINT UNSIGNED, big BIGINT,"
        " dec_ DECIMAL(12,3), dbl DOUBLE, d DATE, t TIME, dt DATETIME, txt VARCHAR(50), memo TEXT, nada INT)"));
    TDbQuery ins(dm->dbConn.get(), QStringLiteral("qIns"));
    ins.SetSQL(QStringLiteral("INSERT INTO tipos (flag, neg, u, big, dec_, dbl, d, t, dt, txt, memo, nada) VALUES "
                              "(:flag, :neg, :u, :big, :dec, :dbl, :d, :t, :dt, :txt, :memo, :nada)"));
    ins.ParamByName(QStringLiteral("flag")).SetAsInteger(1);
    ins.ParamByName(QStringLiteral("neg")).SetAsInteger(-5);
    ins.ParamByName(QStringLiteral("u")).SetAsInteger(250);
    // 9000000000 does not fit in 32 bits, so this checks that SetAsInteger keeps a 64-bit value.
    ins.ParamByName(QStringLiteral("big")).SetAsInteger(9000000000LL);
    ins.ParamByName(QStringLiteral("dec")).SetAsFloat(1234.5);
    ins.ParamByName(QStringLiteral("dbl")).SetAsFloat(0.125);
    ins.ParamByName(QStringLiteral("d")).SetAsDate(QDate(2026, 12, 13));
    ins.ParamByName(QStringLiteral("t")).SetAsTime(QTime(6, 45, 10));
    ins.ParamByName(QStringLiteral("dt")).SetAsDateTime(QDateTime(QDate(2026, 2, 28), QTime(23, 59, 1)));
    // Multi-byte letters, a character outside the basic plane and both kinds of quote must come
    // back unchanged.
    ins.ParamByName(QStringLiteral("txt")).SetAsString(QStringLiteral("Pañuelo 🥐 'comillas' \"dobles\""));
    ins.ParamByName(QStringLiteral("memo")).SetAsWideMemo(QString(5000, QLatin1Char('x')));
    // Clear binds NULL.
    ins.ParamByName(QStringLiteral("nada")).Clear();
    ins.ExecSQL();
    EXPECT_EQ(ins.RowsAffected(), 1);

    TDbQuery q(dm->dbConn.get(), QStringLiteral("qSel"));
    q.Open(QStringLiteral("SELECT * FROM tipos"));
    ASSERT_EQ(q.RecordCount(), 1);
    // Tiny integers read as Integer holding a qint64, not as Boolean.
    EXPECT_EQ(q.FieldByName(QStringLiteral("flag")).DataType(), TFieldType::Integer) << "tiny integers as integers";
    EXPECT_EQ(q.FieldByName(QStringLiteral("flag")).Value(), QVariant::fromValue<qint64>(1));
    EXPECT_EQ(q.FieldByName(QStringLiteral("neg")).AsInteger(), -5);
    EXPECT_EQ(q.FieldByName(QStringLiteral("u")).AsInteger(), 250);
    EXPECT_EQ(q.FieldByName(QStringLiteral("big")).AsLargeInt(), 9000000000LL);
    // DECIMAL columns read as Float.
    EXPECT_EQ(q.FieldByName(QStringLiteral("dec_")).DataType(), TFieldType::Float);
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("dec_")).AsFloat(), 1234.5);
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("dbl")).AsFloat(), 0.125);
    EXPECT_EQ(q.FieldByName(QStringLiteral("d")).AsDate(), QDate(2026, 12, 13));
    EXPECT_EQ(q.FieldByName(QStringLiteral("t")).AsTime(), QTime(6, 45, 10));
    EXPECT_EQ(q.FieldByName(QStringLiteral("dt")).AsDateTime(), QDateTime(QDate(2026, 2, 28), QTime(23, 59, 1)));
    EXPECT_EQ(q.FieldByName(QStringLiteral("txt")).AsString(), QStringLiteral("Pañuelo 🥐 'comillas' \"dobles\""));
    EXPECT_EQ(q.FieldByName(QStringLiteral("memo")).AsString().size(), 5000);
    EXPECT_TRUE(q.FieldByName(QStringLiteral("nada")).IsNull());
    // Field names come in the table's column order.
    EXPECT_EQ(q.FieldNames(), (QStringList{"id", "flag", "neg", "u", "big", "dec_", "dbl", "d", "t", "dt", "txt", "memo", "nada"}));
}

TEST_F(QueryTest, EmptyTextIsNotNullAndZeroDatesReadAsNull)
{
    // Clearing sql_mode lets the server store the zero date that the test then reads back.
    Exec(QStringLiteral("SET SESSION sql_mode = ''; CREATE TABLE v (s VARCHAR(5) NULL, d DATE NULL);"
                        "INSERT INTO v VALUES ('', '0000-00-00')"));
    TDbQuery q(dm->dbConn.get());
    q.Open(QStringLiteral("SELECT s, d, s IS NULL AS s_nula FROM v"));
    EXPECT_FALSE(q.FieldByName(QStringLiteral("s")).IsNull());
    // A zero date reads as NULL, while the empty string in s stays non-null.
    EXPECT_TRUE(q.FieldByName(QStringLiteral("d")).IsNull());
    TDbQuery p(dm->dbConn.get());
    p.SetSQL(QStringLiteral("SELECT :vacio IS NULL AS es_nulo, CHAR_LENGTH(:vacio) AS largo"));
    // A null QString is bound as empty text: the server sees a value of length 0, not NULL.
    p.ParamByName(QStringLiteral("vacio")).SetAsString(QString());
    p.Open();
    EXPECT_EQ(p.FieldByName(QStringLiteral("es_nulo")).AsInteger(), 0) << "an empty text is sent as an empty text";
    EXPECT_EQ(p.FieldByName(QStringLiteral("largo")).AsInteger(), 0);
}

TEST_F(QueryTest, RepeatedNamedParameterIsBoundOnce)
{
    Exec(QStringLiteral("INSERT INTO ge_series (empresa_id, serie, fecha_inicio, fecha_fin) VALUES "
                        "(1, 'A', '2026-01-01', '2026-12-31'), (1, 'B', '2027-01-01', NULL), (1, 'C', NULL, '2026-06-30')"));
    TDbQuery q(dm->dbConn.get());
    q.SetSQL(QStringLiteral("SELECT serie FROM ge_series WHERE (fecha_inicio IS NULL OR fecha_inicio <= :fecha) "
                            "AND (fecha_fin IS NULL OR fecha_fin >= :fecha) ORDER BY serie"));
    // The name :fecha appears twice but is one parameter; ParamByName also finds it written in
    // upper case.
    EXPECT_EQ(q.ParamCount(), 1);
    q.ParamByName(QStringLiteral("FECHA")).SetAsDate(QDate(2026, 3, 1));
    q.Open();
    // With the date in early spring of that year, A is inside its range, B has not started, and C
    // has no start and ends later; so A and C are returned.
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName(QStringLiteral("serie")).AsString(), QStringLiteral("A"));
    q.Next();
    EXPECT_EQ(q.FieldByName(QStringLiteral("serie")).AsString(), QStringLiteral("C"));
}

TEST_F(QueryTest, ParameterMistakesAreErrorsBeforeAnythingRuns)
{
    TDbQuery q(dm->dbConn.get(), QStringLiteral("qIns"));
    q.SetSQL(QStringLiteral("INSERT INTO ge_obradores (nombre) VALUES (:nombre)"));
    // Asking for a name the statement does not contain throws.
    EXPECT_THROW(q.ParamByName(QStringLiteral("otro")), EDatabaseError);
    try {
        // A parameter that was never bound stops the statement before it is sent, and the error
        // names it with its colon.
        q.ExecSQL();
        FAIL() << "ran with a parameter left unbound";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral(":nombre"))) << e.Message().toStdString();
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM ge_obradores")).toInt(), 0);
}

TEST_F(QueryTest, TextThatLooksLikeSqlStaysAValue)
{
    const QString hostile = QStringLiteral("x'); DROP TABLE ge_obradores; --");
    TDbQuery q(dm->dbConn.get());
    q.SetSQL(QStringLiteral("INSERT INTO ge_obradores (nombre) VALUES (:nombre)"));
    q.ParamByName(QStringLiteral("nombre")).SetAsString(hostile);
    q.ExecSQL();
    // The text is stored exactly as given, and the table still exists to be read.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT nombre FROM ge_obradores")).toString(), hostile);
}

TEST_F(QueryTest, AQueryReusedInALoopIsPreparedOnce)
{
    TDbQuery status(dm->dbConn.get());
    // The session status counter of prepared statements is read before and after the loop;
    // preparedSoFar reopens the status query so that each read is fresh.
    status.Open(QStringLiteral("SHOW SESSION STATUS LIKE 'Com_stmt_prepare'"));
    const auto preparedSoFar = [&] {
        status.Close();
        status.Open();
        return status.FieldByName(QStringLiteral("Value")).AsInteger();
    };
    TDbQuery ins(dm->dbConn.get());
    ins.SetSQL(QStringLiteral("INSERT INTO ge_obradores (nombre, activo) VALUES (:nombre, 1)"));
    const int before = preparedSoFar();
    for (int i = 0; i < 20; ++i) {
        ins.ParamByName(QStringLiteral("nombre")).SetAsString(QStringLiteral("Obrador %1").arg(i));
        ins.ExecSQL();
    }
    // Twenty executions with new values prepare the insert only once.
    EXPECT_EQ(preparedSoFar() - before, 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM ge_obradores")).toInt(), 20);
}

TEST_F(QueryTest, DuplicateKeyRaisesTheEngineErrorWithNumberAndKeyName)
{
    Exec(QStringLiteral("INSERT INTO ge_articulos (id, codigo, descripcion) VALUES (1, 'PAN-1', 'Pan')"));
    TDbQuery q(dm->dbConn.get());
    q.SetSQL(QStringLiteral("INSERT INTO ge_articulos (codigo, descripcion) VALUES (:c, 'Otro')"));
    q.ParamByName(QStringLiteral("c")).SetAsString(QStringLiteral("PAN-1"));
    try {
        q.ExecSQL();
        FAIL() << "duplicate accepted";
    } catch (const EDbEngineError& e) {
        // The engine error carries one entry with the server's error number, the name of the
        // violated unique key, the SQLSTATE and a message that includes the duplicate value.
        ASSERT_EQ(e.ErrorCount(), 1);
        EXPECT_EQ(e.Errors(0).ErrorCode, 1062);
        EXPECT_EQ(e.Errors(0).ObjName, QStringLiteral("uk_articulos_codigo"));
        EXPECT_EQ(e.Errors(0).SqlState, QStringLiteral("23000"));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("PAN-1")));
        EXPECT_EQ(e.ClassName(), QStringLiteral("EDbEngineError"));
    }
    // A missing article behind a batch names the foreign key.
    q.SetSQL(QStringLiteral("INSERT INTO ge_lotes (codigo, id_articulo) VALUES (1, 999)"));
    try {
        q.ExecSQL();
        FAIL() << "dangling reference accepted";
    } catch (const EDbEngineError& e) {
        // ErrorCode() gives the number of the first error; the object name is the foreign key's
        // name.
        EXPECT_EQ(e.ErrorCode(), 1452);
        EXPECT_EQ(e.Errors(0).ObjName, QStringLiteral("fk_lotes_articulos"));
    }
    // The statement that failed can run again with good values.
    q.SetSQL(QStringLiteral("INSERT INTO ge_lotes (codigo, id_articulo) VALUES (1, 1)"));
    // The same query object is reused after a failure with new SQL and runs normally.
    EXPECT_NO_THROW(q.ExecSQL());
}

TEST_F(QueryTest, SyntaxAndValueErrorsComeFromTheServer)
{
    TDbQuery q(dm->dbConn.get());
    try {
        q.Open(QStringLiteral("SELECT no_such_column FROM ge_lotes"));
        FAIL();
    } catch (const EDbEngineError& e) {
        // An unknown column is rejected by the server, not by the client, and surfaces as
        // EDbEngineError.
        EXPECT_EQ(e.ErrorCode(), 1054);
    }
    q.SetSQL(QStringLiteral("INSERT INTO ge_almacenes (descripcion) VALUES (:d)"));
    // 200 characters is meant to exceed the column, so the server must reject the value rather
    // than cut it.
    q.ParamByName(QStringLiteral("d")).SetAsString(QString(200, QLatin1Char('x')));
    try {
        q.ExecSQL();
        FAIL() << "an over-long value was cut silently";
    } catch (const EDbEngineError& e) {
        EXPECT_EQ(e.ErrorCode(), 1406);
    }
}

TEST_F(QueryTest, TransactionGuardRollsBackUnlessCommitted)
{
    TDbQuery ins(dm->dbConn.get());
    ins.SetSQL(QStringLiteral("INSERT INTO ge_obradores (nombre) VALUES (:n)"));
    {
        TDbTransaction tx(*dm->dbConn);
        EXPECT_TRUE(dm->dbConn->InTransaction());
        ins.ParamByName(QStringLiteral("n")).SetAsString(QStringLiteral("se pierde"));
        ins.ExecSQL();
        // Inside the transaction the row is visible on the same connection.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM ge_obradores")).toInt(), 1) << "seen inside";
    }
    EXPECT_FALSE(dm->dbConn->InTransaction());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM ge_obradores")).toInt(), 0);

    try {
        // The failing Exec throws before Commit, so the guard's destructor rolls back the insert
        // already made.
        TDbTransaction tx(*dm->dbConn);
        ins.ParamByName(QStringLiteral("n")).SetAsString(QStringLiteral("también se pierde"));
        ins.ExecSQL();
        Exec(QStringLiteral("INSERT INTO tabla_que_no_existe VALUES (1)"));
        tx.Commit();
    } catch (const EDbEngineError&) {
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM ge_obradores")).toInt(), 0) << "all or nothing";

    {
        TDbTransaction tx(*dm->dbConn);
        ins.ParamByName(QStringLiteral("n")).SetAsString(QStringLiteral("se queda"));
        ins.ExecSQL();
        tx.Commit();
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT nombre FROM ge_obradores")).toString(), QStringLiteral("se queda"));
    // Commit outside a transaction throws, and so does a second StartTransaction.
    EXPECT_THROW(dm->dbConn->Commit(), EDatabaseError) << "nothing to commit";
    dm->dbConn->StartTransaction();
    EXPECT_THROW(dm->dbConn->StartTransaction(), EDatabaseError) << "no nesting";
    // The transaction opened above is ended so that the fixture continues with none open.
    dm->dbConn->Rollback();
}

TEST_F(QueryTest, ALostConnectionFailsAndIsNotReopenedBehindOurBack)
{
    // The connection's own id is taken so that a second connection can kill it.
    const qint64 myId = Scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
    TDbQuery q(dm->dbConn.get());
    q.SetSQL(QStringLiteral("SELECT COUNT(*) AS n FROM ge_lotes"));
    q.Open();
    q.Close();
    // The connection is killed while a transaction is open, to show it is not silently replaced
    // mid-transaction.
    dm->dbConn->StartTransaction();
    {
        TdmgMain other(nullptr);
        other.dbConn->SetParam(QStringLiteral("Database"), DatabaseName);
        other.Connect();
        other.dbConn->ExecSQL(QStringLiteral("KILL %1").arg(myId));
    }
    EXPECT_THROW(q.Open(), EDbEngineError);
    // As long as the transaction is open, every statement keeps failing instead of reconnecting.
    EXPECT_THROW(q.Open(), EDbEngineError) << "still lost inside the transaction: never reopened behind its back";
    EXPECT_TRUE(dm->dbConn->InTransaction()) << "open, and failing, until its owner ends it";
    // Only after Rollback may the next statement reconnect.
    dm->dbConn->Rollback();
    EXPECT_FALSE(dm->dbConn->InTransaction());

    // The next operation runs on a new connection, made before its first statement.
    EXPECT_NE(Scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong(), myId);
    // The cached statement is prepared again on the new connection before it runs.
    q.Open();   // the statement is prepared again on the new connection
    EXPECT_EQ(q.FieldByName(QStringLiteral("n")).AsInteger(), 0);
}

TEST_F(QueryTest, OpenNeedsRowsAndExecSqlDiscardsThem)
{
    TDbQuery q(dm->dbConn.get(), QStringLiteral("qryX"));
    // Open refuses a statement that returns no rows, while ExecSQL accepts a SELECT and drops its
    // result.
    EXPECT_THROW(q.Open(QStringLiteral("DELETE FROM ge_lotes")), EDatabaseError);
    EXPECT_NO_THROW(q.ExecSQL(QStringLiteral("SELECT 1")));
    q.Open(QStringLiteral("SELECT LAST_INSERT_ID() AS last_id"));
    // Nothing was inserted on this connection, so LAST_INSERT_ID is 0.
    EXPECT_EQ(q.FieldByName(QStringLiteral("last_id")).AsInteger(), 0);
}

TEST_F(QueryTest, QueryResultsFilterAndSortLikeMemoryTables)
{
    Exec(QStringLiteral("INSERT INTO ge_obradores (nombre, activo) VALUES ('Norte', 1), ('sur', 0), ('Este', 1)"));
    TDbQuery q(dm->dbConn.get());
    // The case flag, filter and sort order are set before Open and apply to the rows it fetches.
    // "S%" matches "sur" without regard to case, and "sur" is also the only inactive row, so one
    // row remains.
    q.SetFilterCaseInsensitive(true);
    q.SetFilter(QStringLiteral("nombre LIKE 'S%' OR activo = 0"));
    q.SetFiltered(true);
    // The ":D" suffix sorts that field in descending order.
    q.SetIndexFieldNames(QStringLiteral("nombre:D"));
    q.Open(QStringLiteral("SELECT id, nombre, activo FROM ge_obradores"));
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("nombre")).AsString(), QStringLiteral("sur"));
    q.SetFiltered(false);
    // Turning the filter off keeps the cursor on "sur", which is also the first row of the
    // descending order.
    EXPECT_EQ(q.FieldByName(QStringLiteral("nombre")).AsString(), QStringLiteral("sur")) << "sorted descending";
    EXPECT_EQ(q.RecordCount(), 3);
}

TEST_F(QueryTest, BoundTextComparesWithLiteralsAndCasts)
{
    // A bound text parameter and a literal or CAST share the connection's collation.
    TDbQuery q(dm->dbConn.get(), QStringLiteral("qryCollation"));
    // Both comparisons must match, which requires the bound texts to compare under the same
    // collation as a CAST result and a CASE literal.
    q.SetSQL(QStringLiteral("SELECT (CAST(123 AS CHAR) LIKE :p) AS a, ((CASE WHEN 1 = 1 THEN 'EN AMASADO' END) LIKE :p2) AS b"));
    q.ParamByName(QStringLiteral("p")).SetAsString(QStringLiteral("%12%"));
    q.ParamByName(QStringLiteral("p2")).SetAsString(QStringLiteral("%amasado%"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("a")).AsInteger(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("b")).AsInteger(), 1);
}

}  // namespace
