#pragma once
// A write that must not be split: one transaction, run again from the start when the server
// ended it only because another connection wrote the same rows at the same time (a deadlock,
// a lock-wait time-out, or on a Galera cluster a transaction that lost certification at
// commit, which the server reports as a deadlock).

#include <functional>

class TDbConnection;

// Runs `AWork` inside a transaction on `AConn`: commits when it returns true, rolls back when
// it returns false or raises. A conflict with another connection rolls back and runs `AWork`
// again, up to `AIntentos` attempts in all, so `AWork` must start each attempt afresh (no
// state of a failed attempt kept). After the last one raises an Exception in Spanish that
// says nothing was saved. Returns what `AWork` returned.
bool EnTransaccion(TDbConnection& AConn, const std::function<bool()>& AWork, int AIntentos = 3);

// Whether the error is a conflict that a new attempt of the same transaction may clear.
bool EsConflictoDeConcurrencia(const std::exception& AError);
