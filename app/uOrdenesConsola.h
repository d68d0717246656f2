#pragma once
// The orders that need no planning screen: connects and runs one of them.

struct TPlanificadorArgs;
class TConsoleInteraction;

// The exit status of the order.
int RunOrdenes(const TPlanificadorArgs& a, TConsoleInteraction& ui);
