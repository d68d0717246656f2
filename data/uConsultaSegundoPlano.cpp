#include "uConsultaSegundoPlano.h"
#include "uDbConnection.h"
#include "uExceptions.h"

namespace {

// The server's "Query execution was interrupted": the statement was stopped at our request.
constexpr int QueryInterrupted = 1317;

}  // namespace

TConsultaSegundoPlano::TConsultaSegundoPlano(const TDbConnection& AModelo)
    : FModelo(std::make_unique<TDbConnection>(QStringLiteral("dbConsultaSegundoPlano")))
{
    FModelo->CopySettingsFrom(AModelo);
}

TConsultaSegundoPlano::~TConsultaSegundoPlano()
{
    {
        std::unique_lock lock(FMutex);
        FFin = true;
        FPendiente.reset();
        FEntregada = FUltima;
        PedirDetencion(lock);
    }
    FHayTrabajo.notify_all();
    FHayDetencion.notify_all();
    if (FTrabajador.joinable()) FTrabajador.join();
    if (FDetenedor.joinable()) FDetenedor.join();
}

void TConsultaSegundoPlano::Ejecutar(TPreparar APreparar, TAlTerminar AAlTerminar, TAlFallar AAlFallar)
{
    {
        std::unique_lock lock(FMutex);
        auto peticion = std::make_unique<TPeticion>();
        peticion->Numero = ++FUltima;
        peticion->Preparar = std::move(APreparar);
        peticion->AlTerminar = std::move(AAlTerminar);
        peticion->AlFallar = std::move(AAlFallar);
        FPendiente = std::move(peticion);   // one still waiting is never run
        PedirDetencion(lock);
        if (!FTrabajador.joinable()) {
            FTrabajador = std::thread([this] { Trabajar(); });
            FDetenedor = std::thread([this] { Detener(); });
        }
    }
    FHayTrabajo.notify_one();
}

void TConsultaSegundoPlano::Abandonar()
{
    std::unique_lock lock(FMutex);
    FPendiente.reset();
    FEntregada = FUltima;
    PedirDetencion(lock);
}

bool TConsultaSegundoPlano::Ocupada() const
{
    std::lock_guard lock(FMutex);
    return FEntregada < FUltima;
}

int TConsultaSegundoPlano::Interrumpidas() const
{
    std::lock_guard lock(FMutex);
    return FInterrumpidas;
}

void TConsultaSegundoPlano::PedirDetencion(std::unique_lock<std::mutex>&)
{
    // Once per running statement: later requests find it already being stopped.
    if (FEnCurso == 0 || FEnCurso == FDetencionPedida || FSesion == 0) return;
    FDetencionPedida = FEnCurso;
    FSesionADetener = FSesion;
    FHayDetencion.notify_one();
}

void TConsultaSegundoPlano::Entregar(quint64 ANumero, std::function<void()> AEntrega)
{
    QMetaObject::invokeMethod(
        &FContexto,
        [this, ANumero, entrega = std::move(AEntrega)] {
            {
                std::lock_guard lock(FMutex);
                if (ANumero != FUltima || FEntregada >= ANumero) return;   // a newer one was asked for
                FEntregada = ANumero;
            }
            entrega();
        },
        Qt::QueuedConnection);
}

void TConsultaSegundoPlano::Trabajar()
{
    TDbConnection conn(QStringLiteral("dbConsultaSegundoPlano"));
    conn.CopySettingsFrom(*FModelo);
    TDbQuery query(&conn, QStringLiteral("qryConsultaSegundoPlano"));
    for (;;) {
        std::unique_ptr<TPeticion> peticion;
        {
            std::unique_lock lock(FMutex);
            FHayTrabajo.wait(lock, [this] { return FFin || FPendiente; });
            if (FFin) return;
            peticion = std::move(FPendiente);
        }
        try {
            if (!conn.Connected()) conn.Open();
            conn.EnsureAlive();
            {
                std::lock_guard lock(FMutex);
                if (peticion->Numero != FUltima || FEntregada >= peticion->Numero) continue;   // abandoned meanwhile
                FEnCurso = peticion->Numero;
                FSesion = conn.ThreadId();
                FServidor = conn.CurrentServer();
            }
            peticion->Preparar(query);
            auto filas = std::make_shared<TQueryResult>(query.Fetch());
            {
                std::lock_guard lock(FMutex);
                FEnCurso = 0;
            }
            Entregar(peticion->Numero, [alTerminar = peticion->AlTerminar, filas] { alTerminar(std::move(*filas)); });
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            bool interrumpida = false;
            try {
                std::rethrow_exception(error);
            } catch (const EDbEngineError& e) {
                interrumpida = e.ErrorCode() == QueryInterrupted;
            } catch (...) {
            }
            std::lock_guard lock(FMutex);
            FEnCurso = 0;
            if (interrumpida) {
                // Nobody waits for an interrupted statement. When it is still the newest (the
                // stop was meant for the one before it), it runs again.
                ++FInterrumpidas;
                if (!FFin && !FPendiente && peticion->Numero == FUltima && FEntregada < peticion->Numero) {
                    FPendiente = std::move(peticion);
                    FHayTrabajo.notify_one();
                }
                continue;
            }
            Entregar(peticion->Numero, [alFallar = peticion->AlFallar, error] { alFallar(error); });
        }
    }
}

void TConsultaSegundoPlano::Detener()
{
    for (;;) {
        unsigned long sesion = 0;
        QString servidor;
        {
            std::unique_lock lock(FMutex);
            FHayDetencion.wait(lock, [this] { return FFin || FSesionADetener != 0; });
            if (FSesionADetener == 0) return;   // ending, nothing left to stop
            sesion = FSesionADetener;
            FSesionADetener = 0;
            servidor = FServidor;
        }
        try {
            // A session of its own for one statement: the worker's is busy with the one to stop.
            TDbConnection conn(QStringLiteral("dbDetenerConsulta"));
            conn.CopySettingsFrom(*FModelo);
            conn.SetParam(QStringLiteral("Server"), servidor);
            conn.Open();
            conn.ExecSQL(QStringLiteral("KILL QUERY %1").arg(sesion));
        } catch (const Exception&) {
            // The statement ended by itself, or the server is out of reach: it cannot be stopped
            // sooner, and its rows are not delivered anyway.
        }
    }
}
