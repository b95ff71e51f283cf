#include "sending/ui/PhraseLibraryAccess.h"

namespace {
PhraseLibraryAccess &installed()
{
    static PhraseLibraryAccess access;
    return access;
}
} // namespace

void SetPhraseLibraryAccess(PhraseLibraryAccess access)
{
    installed() = std::move(access);
}

const PhraseLibraryAccess &phraseLibraryAccess()
{
    return installed();
}
