#pragma once
// `etiquetas`: the labels of an order's packaged stock as a PDF, for the nightly job.

struct TOrdenesArgs;
class TConsoleInteraction;

int RunEtiquetas(const TOrdenesArgs& a, TConsoleInteraction& ui);
