#pragma once
// `ordenes`, `orden`, `anular-orden` and `monitor`: the manufacturing orders list and the
// production monitor, driven headless as a person uses them.

struct TPlanificadorArgs;
class TConsoleInteraction;

int RunListaOrdenes(const TPlanificadorArgs& a, TConsoleInteraction& ui);
int RunArbolOrden(const TPlanificadorArgs& a);
int RunAnularOrden(const TPlanificadorArgs& a, TConsoleInteraction& ui);
int RunMonitor(const TPlanificadorArgs& a);
