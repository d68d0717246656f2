#pragma once
// `trazar`: one tab-separated line per object reached (a header line names the columns),
// then the report as PDF and the lines as a spreadsheet when asked for.

struct TPlanificadorArgs;
class TConsoleInteraction;

int RunTrazar(const TPlanificadorArgs& a, TConsoleInteraction& ui);
