#pragma once

// Qt's own texts (the file dialogs, the buttons of standard dialogs, the
// context menu of every text box) in Chinese, whatever the system's locale:
// the program speaks Chinese throughout. Installs the Chinese translation of
// qtbase from Qt's translation folder (Debian: qt6-translations-l10n) on the
// application; returns false, with a line in the debug output, when it is
// not there, and Qt's texts then stay English.
bool InstallQtTranslation();
