#pragma once
// Where a recipe is shown and edited, as the store and the output see it:
// the page in the window, a recipe held in memory elsewhere.
#include "recipe/recipe.h"

class RecipeEditor {
public:
    virtual ~RecipeEditor() = default;

    // The shown recipe: its texts, dish name and keyword as they stand now,
    // and the page layout of its last drawing.
    virtual Recipe recipe() const = 0;
    // Shows `recipe` in place of the shown one, every part of it; its texts
    // count as unedited. The page is drawn by DRAWRECIPE.
    virtual void showRecipe(const Recipe &recipe) = 0;
    // Takes the settings-file part of `recipe`: stored names, dates, the
    // dish name's font, the headings and the texts' fonts and colours.
    virtual void showSettings(const Recipe &recipe) = 0;
    // Takes what `recipe` records of its stored state: the ID, the stored
    // title and keyword, the photo's file name, the dates and the photo
    // files left behind.
    virtual void takeStored(const Recipe &recipe) = 0;
    // Shows `recipe`'s photo: its picture, box size, file name and bytes.
    virtual void showPhoto(const Recipe &recipe) = 0;
    // Lays out and draws the shown recipe.
    virtual void DRAWRECIPE() = 0;

    // The changed mark: the shown recipe has edits that are not stored.
    virtual bool isChanged() const = 0;
    virtual void setChanged(bool changed) = 0;
};
