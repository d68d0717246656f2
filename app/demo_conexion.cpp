// Connects the data module to the database its stored parameters (and the PASTELERIAS_DB_*
// environment variables) name, and prints what it finds there.

#include "dmg_Main.h"
#include "uExceptions.h"

#include <QCoreApplication>
#include <cstdio>

namespace {
void Line(const QString& text) { std::printf("%s\n", text.toUtf8().constData()); std::fflush(stdout); }
}

int main(int argc, char** argv)
{
    // A core application is enough, because no widgets are created.
    QCoreApplication app(argc, argv);
    try {
        dmgMain = new TdmgMain(&app);
        // The target is printed before Connect, so a failed connection still shows which server,
        // port and database were tried.
        Line(QStringLiteral("dmgMain creado. Conectando a %1:%2/%3...")
                 .arg(dmgMain->dbConn->Param(QStringLiteral("Server")), dmgMain->dbConn->Param(QStringLiteral("Port")),
                      dmgMain->dbConn->Param(QStringLiteral("Database"))));
        dmgMain->Connect();
        Line(QStringLiteral("BD Conectada (biblioteca cliente: %1).").arg(dmgMain->dbConn->Api().LoadedFrom));
        TDbQuery q(dmgMain->dbConn.get(), QStringLiteral("qryResumen"));
        // Only active recipes are read, ordered by description; their count is printed before they
        // are listed.
        q.Open(QStringLiteral("SELECT id, descripcion FROM ob_recetas WHERE activo = 1 ORDER BY descripcion"));
        Line(QStringLiteral("Recetas activas: %1").arg(q.RecordCount()));
        for (q.First(); !q.Eof(); q.Next())
            Line(QStringLiteral("  %1  %2").arg(q.FieldByName(QStringLiteral("id")).AsInteger(), 4)
                     .arg(q.FieldByName(QStringLiteral("descripcion")).AsString()));
        Line(QStringLiteral("Siguiente código de lote: %1").arg(dmgMain->GetNextCodigoLote()));
        dmgMain->RefreshLotes();
        Line(QStringLiteral("Lotes activos: %1").arg(dmgMain->qryLotes->RecordCount()));
    } catch (const Exception& e) {
        // Any Exception from connecting, querying or refreshing the lots ends the run with code 1
        // after its class name and message.
        Line(QStringLiteral("EXCEPTION ENCONTRADA: %1: %2").arg(e.ClassName(), e.Message()));
        return 1;
    }
    return 0;
}
