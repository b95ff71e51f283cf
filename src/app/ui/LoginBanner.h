#pragma once

#include <QPixmap>

// The pictures at the top of the login dialog, drawn at run time: picture 0,
// and the brighter picture 1 shown while the mouse is over it.
QPixmap LoginBannerPicture(bool hovered, int width = 420, int height = 96);
