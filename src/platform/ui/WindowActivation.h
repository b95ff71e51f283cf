#pragma once

class QWidget;

// Brings the program to the front, as when a second instance was started:
// a minimised window is restored and the dialog the program shows (the login
// dialog, say) is raised above it. Returns the widget that got the focus.
// When no window is on the screen, a hidden window whose property
// kRestoreOnActivation is true (the main window in the notification area) is
// shown again.
QWidget *BringApplicationToFront();

inline constexpr const char *kRestoreOnActivation = "moyunRestoreOnActivation";
