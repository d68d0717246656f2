#pragma once
// Connecting the desktop program: at start-up the settings file is read (LoadConfig; the
// PASTELERIAS_DB_* variables still win) and the connection opened. When that fails the
// program does not end: the connection dialog shows the error and the program retries with
// what the user enters, until it connects or the user cancels.

#include <QString>

class QWidget;
class TdmgMain;

// True when connected.
bool ConectarAlArrancar(TdmgMain& ADataModule, QWidget* AOwner = nullptr);
// Shows the connection dialog (with `AError` above the fields when given) until the values
// saved there connect (true) or the user cancels (false). What the user saved is used as
// typed, over the environment.
bool ConectarConDialogo(TdmgMain& ADataModule, QWidget* AOwner, QString AError);
