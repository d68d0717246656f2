#pragma once
// Connects the base forms' print/export buttons (framework) to the print options dialog: a
// program that shows editors or lists calls this once at start-up.

void InstallFormsPrintOptions();
