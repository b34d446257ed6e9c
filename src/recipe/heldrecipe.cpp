/*
 * Keeps a recipe as a plain Recipe value and passes each editor call on to it: settings, stored
 * state and photo go to the matching take methods. DRAWRECIPE writes the layout boxes back into
 * the value.
 */
#include "heldrecipe.h"

void HeldRecipe::showSettings(const Recipe &r)
{
    shown.takeSettings(r);
}

void HeldRecipe::takeStored(const Recipe &r)
{
    shown.takeStored(r);
}

void HeldRecipe::showPhoto(const Recipe &r)
{
    shown.takePhoto(r);
}

void HeldRecipe::DRAWRECIPE()
{
    std::array<MySectionBox *, 5> headings;
    std::array<const MySectionBox *, 5> laidOut;
    for (size_t n = 0; n < 5; ++n)
        laidOut[n] = headings[n] = &shown.SECTIONSET[n];
    shown.dishNameBox =
        RecipeLayout::RESIZERECIPE(headings, shown.photoBox, shown.IMAGESIZE, shown.dishNameFont, shown.DISHNAME);
    // This has to run after RESIZERECIPE, because it reads the heading boxes that call has just
    // moved.
    shown.textBoxes = RecipeLayout::textBlockBoxes(laidOut);
}
