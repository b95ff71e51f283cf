#pragma once

#include <QString>
#include <QStringList>

// The pictures of the lock screen: every *.bmp file, then every *.jpg file
// directly in the folder (files only, by name, the extension matched without
// regard to case). Full paths.
QStringList lockScreenPictures(const QString &folder);

// The folder SysImages of the program folder.
QString lockScreenPictureFolder();
