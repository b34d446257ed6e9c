#include "heldrecipe.h"

void HeldRecipe::showSettings(const Recipe &r)
{
    shown.CURTITLE = r.CURTITLE;
    shown.CURKEYWORD = r.CURKEYWORD;
    shown.CURIMAGEFILENAME = r.CURIMAGEFILENAME;
    shown.DATENEW = r.DATENEW;
    shown.DATERENEW = r.DATERENEW;
    shown.EDIT1FONT = r.EDIT1FONT;
    shown.SECTIONSET = r.SECTIONSET;
    for (int n = 1; n <= 4; ++n) {
        shown.text(n).FONT = r.text(n).FONT;
        shown.text(n).COLOR = r.text(n).COLOR;
    }
}

void HeldRecipe::takeStored(const Recipe &r)
{
    shown.CURRECIPEDIR = r.CURRECIPEDIR;
    shown.CURTITLE = r.CURTITLE;
    shown.CURKEYWORD = r.CURKEYWORD;
    shown.CURIMAGEFILENAME = r.CURIMAGEFILENAME;
    shown.DATENEW = r.DATENEW;
    shown.DATERENEW = r.DATERENEW;
    shown.OBSOLETEPHOTOFILES = r.OBSOLETEPHOTOFILES;
}

void HeldRecipe::showPhoto(const Recipe &r)
{
    shown.IMAGESIZE = r.IMAGESIZE;
    shown.PHOTO = r.PHOTO;
    shown.photoBox.RIGHT = shown.photoBox.LEFT + r.photoBox.width();
    shown.photoBox.BOTTOM = shown.photoBox.TOP + r.photoBox.height();
    shown.CURIMAGEFILENAME = r.CURIMAGEFILENAME;
    shown.PHOTOFILEBYTES = r.PHOTOFILEBYTES;
    shown.PHOTONOTSHOWN = r.PHOTONOTSHOWN;
}

void HeldRecipe::DRAWRECIPE()
{
    std::array<MySectionBox *, 5> headings;
    std::array<const MySectionBox *, 5> laidOut;
    for (size_t n = 0; n < 5; ++n)
        laidOut[n] = headings[n] = &shown.SECTIONSET[n];
    shown.dishNameBox =
        RecipeLayout::RESIZERECIPE(headings, shown.photoBox, shown.IMAGESIZE, shown.EDIT1FONT, shown.DISHNAME);
    shown.textBoxes = RecipeLayout::textBlockBoxes(laidOut);
}
