#pragma once
// The print preview of the recipe page: Qt's preview of exactly the sheet the
// print command prints, drawn by the print command's own routine, with the
// preview's own print button.
class Dialogs;
class RecipePage;

void ShowPrintPreview(RecipePage &page, Dialogs &dialogs);
