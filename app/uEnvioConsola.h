#pragma once
// `enviar` and `probar-smtp`: documents by e-mail through the sending service, and the test of
// a sending profile's account as its editor runs it.

struct TOrdenesArgs;
class TConsoleInteraction;

// Exit statuses: 0 sent or tested, 1 refused (the reason on standard error).
int RunEnviar(const TOrdenesArgs& a);
int RunProbarSmtp(const TOrdenesArgs& a, TConsoleInteraction& ui);
