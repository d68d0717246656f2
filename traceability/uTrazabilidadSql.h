#pragma once
// The statements of the traceability queries. The origin chain is walked by the server with
// one recursive statement (WITH RECURSIVE), never one statement per order; the benchmark runs
// the same texts bare to compare.

#include <QString>

// Backward. Parameters: :codigo (printed code), or :numero for the batch number when no
// printed code matches; :fecha when `AConFecha`.
QString SqlLotesPorCodigo(bool AConFecha);
QString SqlLotesPorNumero(bool AConFecha);
// The orders of batch :lote_id (its own order and the second kneadings it is a flavour batch
// of) and, up the chain, every origin: id, hijo_id (the order it was reached from, NULL for
// the batch's own), probable (1: the mother dough of the same date and workshop as a first
// paste), existe (0: the origin points to an order that is gone) and the order's columns.
QString SqlOrdenesHaciaAtras();
// The weighings of every order of that chain, with their receipts (existe 0: deleted).
QString SqlConsumosHaciaAtras();

// Forward, from every receipt of supplier lot :lote (`APorEntrada`: from receipt :entrada).
QString SqlEntradas(bool APorEntrada);
// The weighings of those receipts, per receipt, order and unit, with the order's columns.
QString SqlConsumosHaciaAdelante(bool APorEntrada);
// Down the chain from the orders that weighed them: id, padre_id, probable and the columns.
QString SqlOrdenesHaciaAdelante(bool APorEntrada);
// The batches of every order reached (its own, then its flavour batches) with their stock.
QString SqlLotesHaciaAdelante(bool APorEntrada);
// The delivery notes with an article of those batches, dated from the batch date on;
// :desde is the earliest date of those batches.
QString SqlAlbaranesHaciaAdelante(bool APorEntrada);
