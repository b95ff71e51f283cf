#pragma once

#include <QString>

#include <functional>

class QWidget;

// The send windows reach the phrase library, whose windows build on theirs,
// through these two functions; the library installs them at start. Without
// them "打开短信库" and "保存到短信库" stay disabled.
struct PhraseLibraryAccess {
    // Opens the library to choose a text; true with *text when one was chosen.
    std::function<bool(QWidget *parent, QString *text)> choose;
    // Files the text as a phrase in a group the user picks; true when filed.
    std::function<bool(QWidget *parent, const QString &text)> save;
};

void SetPhraseLibraryAccess(PhraseLibraryAccess access);
const PhraseLibraryAccess &phraseLibraryAccess();
