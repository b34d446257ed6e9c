#pragma once
// A recipe held in memory where no page shows it: the store reads into it
// and saves from it, and the output draws it, with no widget involved.
#include "recipe/recipeeditor.h"

class HeldRecipe : public RecipeEditor {
public:
    // The held recipe; DRAWRECIPE lays it out as the page would.
    Recipe shown;
    bool changed = false;

    Recipe recipe() const override { return shown; }
    void showRecipe(const Recipe &recipe) override { shown = recipe; }
    void showSettings(const Recipe &recipe) override;
    void takeStored(const Recipe &recipe) override;
    void showPhoto(const Recipe &recipe) override;
    void DRAWRECIPE() override;
    bool isChanged() const override { return changed; }
    void setChanged(bool value) override { changed = value; }
};
