#pragma once
// A read-only statement run on a connection of its own, in a thread of its own, so the window
// that asked for it keeps painting and taking keys while the server works. Asking again
// abandons the statement still running instead of queueing behind it: the server is told to
// stop it (KILL QUERY, sent from a second, short-lived connection), its interruption is no
// error for anyone, and only the newest request's rows are delivered.
//
// The rows and failures arrive through the event loop of the thread that made the object, in
// the callbacks given with the request; an abandoned request calls neither.

#include "uDbQuery.h"

#include <QObject>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class TDbConnection;

class TConsultaSegundoPlano {
public:
    // Sets up the statement and its parameters on the worker's query; runs in the worker
    // thread, so it may only use what it captured by value.
    using TPreparar = std::function<void(TDbQuery&)>;
    using TAlTerminar = std::function<void(TQueryResult)>;
    using TAlFallar = std::function<void(std::exception_ptr)>;

    // The worker connects like `AModelo` (parameters, client library, session statements) to
    // the server `AModelo` is on; it connects on the first request.
    explicit TConsultaSegundoPlano(const TDbConnection& AModelo);
    // Abandons what runs and waits for the worker threads.
    ~TConsultaSegundoPlano();
    TConsultaSegundoPlano(const TConsultaSegundoPlano&) = delete;
    TConsultaSegundoPlano& operator=(const TConsultaSegundoPlano&) = delete;

    // Runs a statement; a request still running or waiting is abandoned.
    void Ejecutar(TPreparar APreparar, TAlTerminar AAlTerminar, TAlFallar AAlFallar);
    // Abandons whatever runs or waits: nothing more is delivered.
    void Abandonar();
    // A request was made whose rows or failure have not been delivered yet.
    bool Ocupada() const;
    // Statements the server interrupted because a newer request came (or Abandonar).
    int Interrumpidas() const;

private:
    struct TPeticion {
        quint64 Numero = 0;
        TPreparar Preparar;
        TAlTerminar AlTerminar;
        TAlFallar AlFallar;
    };

    void Trabajar();    // the worker thread: runs the newest request
    void Detener();     // the stopping thread: sends KILL QUERY for what is running
    void PedirDetencion(std::unique_lock<std::mutex>& ALock);   // the running statement, if any
    void Entregar(quint64 ANumero, std::function<void()> AEntrega);

    std::unique_ptr<TDbConnection> FModelo;   // settings only, never opened
    QObject FContexto;   // delivers in the thread that made the object

    mutable std::mutex FMutex;
    std::condition_variable FHayTrabajo;
    std::condition_variable FHayDetencion;
    bool FFin = false;
    quint64 FUltima = 0;           // number of the newest request (0: none yet)
    quint64 FEntregada = 0;        // newest request delivered or abandoned
    std::unique_ptr<TPeticion> FPendiente;
    quint64 FEnCurso = 0;          // request whose statement runs now
    unsigned long FSesion = 0;     // its session id on the server
    QString FServidor;             // the server it runs on
    quint64 FDetencionPedida = 0;  // request whose statement was already told to stop
    unsigned long FSesionADetener = 0;
    int FInterrumpidas = 0;

    std::thread FTrabajador;
    std::thread FDetenedor;
};
