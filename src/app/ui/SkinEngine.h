#pragma once

#include <QString>

class QPalette;

// Applies a skin to the whole program: a ".skn" file is a Qt style sheet
// (with the standard palette, whose link colour turns light blue when the
// sheet's texts are lighter than their window), an
// ".ini" file holds palette colours in its section [Palette] (keys Window,
// WindowText, Base, AlternateBase, Text, Button, ButtonText, Highlight,
// HighlightedText, ToolTipBase, ToolTipText, Link, BrightText,
// PlaceholderText; values "#rrggbb") and may name a widget style in
// [Style] Name= (e.g. "Fusion"). False, with the reason, when the file cannot
// be read; the look is then unchanged.
bool ApplySkinFile(const QString &path, QString *error = nullptr);

// Reads the palette of an ".ini" skin; false when it holds no colour.
bool ReadSkinPalette(const QString &path, QPalette &palette);
