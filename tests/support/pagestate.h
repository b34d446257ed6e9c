#pragma once
// The page's held state set the way the store hands it over, for rigs that
// start from a recipe in a given state.
#include "page/recipepage.h"

// Gives the page the stored state (ID, stored names, dates, photo file name,
// photo files left behind) that `change` makes of its own, as a read or a
// save hands it over.
template <typename Change> void SetStored(RecipePage &page, Change change)
{
    Recipe stored = page.held();
    change(stored);
    page.takeStored(stored);
}

// Shows `picture` as a photo that is no file's any more (edited after it was
// loaded): a save encodes it again.
inline void ShowUnfiledPhoto(RecipePage &page, const QImage &picture)
{
    Recipe shown = page.held();
    shown.PHOTO = picture;
    shown.PHOTOFILEBYTES.clear();
    page.showPhoto(shown);
}
