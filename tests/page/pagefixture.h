#pragma once
// A page holding a new recipe as the store's defaults leave it: the five
// captions, dividers 2 and 4 at 180 and 640, the placeholder photo, a 27-pixel
// dish name and the plain theme's colours.
#include "page/recipepage.h"
#include "support/pagestate.h"

#include <QWidget>
#include <gtest/gtest.h>

constexpr TColor kSectionFill = 0xF0F0F0;

inline void MakeNewRecipe(RecipePage &page)
{
    page.INITIALIZEIMAGE(Colours::clBtnFace);
    const char *caps[5] = {"名前", "特徴など", "作り方", "材料", "備考"};
    for (int n = 0; n < 5; ++n) {
        MySectionBox &s = page.section(n);
        s.CAP = QString::fromUtf8(caps[n]);
        s.FONT = FontSpec();
        s.COLOR = n == 0 ? Colours::clWhite : kSectionFill;
    }
    page.section(2).BOX.TOP = 180;
    page.section(3).BOX.TOP = 0;
    page.section(4).BOX.TOP = 640;
    page.dishNameEdit()->FONT.HEIGHT = -27;
    page.dishNameEdit()->setText(QStringLiteral("新しい料理"));
    page.keywordEdit()->clear();
    for (int n = 1; n <= 4; ++n) {
        page.memo(n)->clear();
        page.memo(n)->COLOR = Colours::clWhite;
        page.memo(n)->applyLook();
    }
    SetStored(page, [](Recipe &r) {
        r.CURRECIPEDIR.clear();
        r.CURTITLE.clear();
        r.DATERENEW.clear();
    });
    page.setChanged(false);
}

class PageFixture : public ::testing::Test {
protected:
    PageFixture() : page(&window)
    {
        window.resize(RecipePage::PAGEWIDTH, RecipePage::PAGEHEIGHT);
        MakeNewRecipe(page);
    }

    // One line of heading n's caption in its font.
    int lineOf(int n) const { return RecipeLayout::lineHeight(page.section(n).FONT, page.section(n).CAP); }

    QWidget window;
    RecipePage page;
};
