// Times both traceability questions on the benchmark data (bench/trazabilidad_datos.sql)
// against the bare statements they need, side by side in one process, best of N runs:
//   program    TTrazabilidad::Lote / MateriaPrima as the screen asks them: statements prepared
//              once through the data layer, the tree and the totals built
//   statements the same statement texts with the values in place, through the client
//              library's text protocol, every row read and dropped
// Goal per question: under one second and within 1.5 times the statements.
//
//   bench_trazabilidad [RUNS]      (connection from the PASTELERIAS_DB_* variables)

#include "dmg_Main.h"
#include "uDbQuery.h"
#include "uExceptions.h"
#include "uTrazabilidad.h"
#include "uTrazabilidadSql.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <mysql.h>

namespace {

// The column of the batch date in the statement of the batches reached.
constexpr unsigned ColumnaFechaLote = 5;

class TCliente {
public:
    TCliente()
    {
        FConn = mysql_init(nullptr);
        const auto env = [](const char* n) { return qEnvironmentVariable(n).toStdString(); };
        if (!mysql_real_connect(FConn, env("PASTELERIAS_DB_HOST").c_str(), env("PASTELERIAS_DB_USER").c_str(),
                                env("PASTELERIAS_DB_PASSWORD").c_str(), env("PASTELERIAS_DB_NAME").c_str(),
                                qEnvironmentVariableIntValue("PASTELERIAS_DB_PORT"), nullptr, 0))
            throw Exception(QString::fromUtf8(mysql_error(FConn)));
        mysql_set_character_set(FConn, "utf8mb4");
    }
    ~TCliente() { mysql_close(FConn); }

    // Runs the text with each ":name" replaced by its value quoted; column `AColumna` of every row.
    std::vector<QString> Ejecutar(QString ASql, const std::map<QString, QString>& AValores, unsigned AColumna = 0)
    {
        for (const auto& [nombre, valor] : AValores) {
            const QByteArray v = valor.toUtf8();
            std::string escapado(v.size() * 2 + 1, '\0');
            escapado.resize(mysql_real_escape_string(FConn, escapado.data(), v.constData(), v.size()));
            ASql.replace(QRegularExpression(QStringLiteral(":%1\\b").arg(nombre)),
                         QStringLiteral("'%1'").arg(QString::fromStdString(escapado)));
        }
        const QByteArray sql = ASql.toUtf8();
        if (mysql_real_query(FConn, sql.constData(), sql.size()) != 0) throw Exception(QString::fromUtf8(mysql_error(FConn)));
        MYSQL_RES* res = mysql_store_result(FConn);
        std::vector<QString> primera;
        if (!res) return primera;
        while (MYSQL_ROW row = mysql_fetch_row(res))
            primera.push_back(row[AColumna] ? QString::fromUtf8(row[AColumna]) : QString());
        mysql_free_result(res);
        return primera;
    }

private:
    MYSQL* FConn = nullptr;
};

double Mejor(int ARuns, const std::function<void()>& AFn)
{
    double mejor = std::numeric_limits<double>::max();
    for (int i = 0; i < ARuns; ++i) {
        QElapsedTimer t;
        t.start();
        AFn();
        mejor = std::min(mejor, t.nsecsElapsed() / 1e9);
    }
    return mejor;
}

int Nodos(const std::vector<TNodoTraza>& ANodos)
{
    int n = 0;
    for (const TNodoTraza& x : ANodos) n += 1 + Nodos(x.Hijos);
    return n;
}

bool Informar(const char* APregunta, const QString& AValor, double APrograma, double ASentencias, int ANodos)
{
    const double razon = APrograma / ASentencias;
    const bool ok = APrograma < 1.0 && razon <= 1.5;
    std::printf("%-9s %-14s %9.3f s %9.3f s %6.2f %7d  %s\n", APregunta, qPrintable(AValor), APrograma, ASentencias, razon,
                ANodos, ok ? "ok" : "corto");
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QCoreApplication app(argc, argv);
    try {
        dmgMain = new TdmgMain(&app);
        dmgMain->Connect();
        TDbConnection& conn = *dmgMain->dbConn;
        TCliente cliente;
        // A flavour batch and a supplier lot of the last weeks: a recall asks about recent goods.
        const QString lote = cliente.Ejecutar(QStringLiteral("SELECT codigo_antiguo FROM ge_lotes WHERE id = "
                                                             "(SELECT MAX(id) - 200 FROM ge_lotes)"), {})
                                 .at(0);
        const QString proveedor = cliente.Ejecutar(QStringLiteral("SELECT lote FROM ge_entradas_materias_primas WHERE id = "
                                                                  "(SELECT MAX(id) - 40 FROM ge_entradas_materias_primas)"), {})
                                      .at(0);

        std::printf("%-9s %-14s %11s %11s %6s %7s  %s\n", "pregunta", "valor", "programa", "sentencias", "razón", "nodos",
                    "objetivo");
        int nodos = 0;
        // As the screen asks: one set of statements, prepared once.
        TTrazabilidad traza(conn);
        const double atras = Mejor(runs, [&] { nodos = Nodos(traza.Lote(lote).Raices); });
        const double atrasBare = Mejor(runs, [&] {
            for (const QString& id : cliente.Ejecutar(SqlLotesPorCodigo(false), {{QStringLiteral("codigo"), lote}})) {
                cliente.Ejecutar(SqlOrdenesHaciaAtras(), {{QStringLiteral("lote_id"), id}});
                cliente.Ejecutar(SqlConsumosHaciaAtras(), {{QStringLiteral("lote_id"), id}});
            }
        });
        bool ok = Informar("atrás", lote, atras, atrasBare, nodos);

        const double adelante = Mejor(runs, [&] { nodos = Nodos(traza.MateriaPrima(proveedor).Raices); });
        // The earliest batch date bounds the delivery notes; the program reads it from the batches.
        const auto desde = [&](const std::map<QString, QString>& v) {
            std::vector<QString> fechas = cliente.Ejecutar(SqlLotesHaciaAdelante(false), v, ColumnaFechaLote);
            fechas.erase(std::remove(fechas.begin(), fechas.end(), QString()), fechas.end());
            return fechas.empty() ? QString() : *std::min_element(fechas.begin(), fechas.end());
        };
        const double adelanteBare = Mejor(runs, [&] {
            std::map<QString, QString> v{{QStringLiteral("lote"), proveedor}};
            cliente.Ejecutar(SqlOrdenesHaciaAdelante(false), v);
            v[QStringLiteral("desde")] = desde(v);
            cliente.Ejecutar(SqlAlbaranesHaciaAdelante(false), v);
            cliente.Ejecutar(SqlEntradas(false), v);
            cliente.Ejecutar(SqlConsumosHaciaAdelante(false), v);
        });
        ok = Informar("adelante", proveedor, adelante, adelanteBare, nodos) && ok;

        // Where the statements' time goes.
        if (qEnvironmentVariableIsSet("BENCH_DETALLE")) {
            std::map<QString, QString> v{{QStringLiteral("lote"), proveedor}};
            v[QStringLiteral("desde")] = desde(v);
            const std::pair<const char*, QString> sentencias[] = {
                {"ordenes", SqlOrdenesHaciaAdelante(false)},   {"lotes", SqlLotesHaciaAdelante(false)},
                {"albaranes", SqlAlbaranesHaciaAdelante(false)}, {"entradas", SqlEntradas(false)},
                {"consumos", SqlConsumosHaciaAdelante(false)}};
            // Each statement bare, and prepared once through the data layer with its rows read.
            for (const auto& sentencia : sentencias) {
                const char* const nombre = sentencia.first;
                const QString& sql = sentencia.second;   // named: clang 14 cannot capture a structured binding in a lambda
                size_t filas = 0;
                const double t = Mejor(runs, [&] { filas = cliente.Ejecutar(sql, v).size(); });
                TDbQuery q(&conn, QStringLiteral("qryDetalle"));
                const double tp = Mejor(runs, [&] {
                    q.SetSQL(sql);
                    for (const auto& [param, valor] : v)
                        if (TParam* p = q.FindParam(param)) p->SetAsString(valor);
                    q.Open();
                });
                std::printf("  %-10s %9.3f s %9.3f s %7zu filas\n", nombre, tp, t, filas);
            }
        }
        return ok ? 0 : 1;
    } catch (const Exception& e) {
        std::fprintf(stderr, "ERROR: %s\n", qPrintable(e.Message()));
        return 1;
    }
}
