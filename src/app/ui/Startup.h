#pragma once

class QApplication;

// The start-up chain of moyun, run once the single-instance guard has let
// this process through: the data module, the database, the login dialog and
// the main window; then the event loop until the main window closes for good.
// Returns the process's exit status.
int runStartupChain(QApplication &app);
