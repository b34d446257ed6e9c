#pragma once
// A recipe read from a web page: the schema.org Recipe a page publishes as
// JSON-LD or, where it has none, as microdata. Everything here is pure: the
// page's bytes and address in, the recipe's texts and photo addresses out.
// The page is parsed by an HTML5 parser (gumbo), its JSON-LD by Qt's JSON
// reader; nothing in the page is run.
#include "recipe/recipe.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace WebLimit {
constexpr qint64 Page = qint64(10) << 20;  // the HTML of one page
constexpr qint64 Image = qint64(20) << 20; // one photo
} // namespace WebLimit

struct WebRecipe {
    QString name;        // the dish name
    QString keyword;     // the first category, else the first keyword
    QStringList feature; // the description
    // "1. ..." per step, a step's title on the numbered line with its text
    // on the next, section names and headings on lines of their own.
    QStringList method;
    QStringList ingredients; // group headings on lines of their own
    QStringList notes;       // yield, times, author, the page's address
    // The photo's addresses, best first; http and https only.
    QList<QUrl> images;
};

// The first recipe of the page `html` found at `address` (an http or https
// address, or the file URL of a saved page); nothing when the page holds no
// recipe. `charset` is what the server said of the bytes; the page's own
// <meta charset> is read when the server said nothing, and UTF-8 assumed
// when neither did.
std::optional<WebRecipe> ReadWebRecipe(const QByteArray &html, const QUrl &address, const QByteArray &charset = {});

// Asked now and then while a page is read (from the reading thread); true
// stops the reading.
using WebStop = std::function<bool()>;

// The same read, stopped when `stop` says so. The parser itself runs
// through in one go: its work is kept linear in the page by refusing,
// before it starts, the shapes it would spend quadratic time on.
struct WebRead {
    enum class Outcome { Found, NoRecipe, Cancelled };
    Outcome outcome = Outcome::NoRecipe;
    WebRecipe recipe;
};
WebRead ReadWebRecipe(const QByteArray &html, const QUrl &address, const QByteArray &charset, const WebStop &stop);

// The schema.org Recipe of a JSON document as other recipe programs store
// it (the Recipe object itself, or a list or "@graph" holding it), read as a
// page's recipe is; its "url" is noted as the source. Nothing when the
// document holds no recipe or is not JSON.
std::optional<WebRecipe> ReadSchemaRecipe(const QByteArray &json);

// Throws FileError, in one line, when `web` stored as a recipe would not
// read back: its dish name and keyword past what the settings file may
// hold, or one of its texts past what a text file may.
void CheckWebRecipeStorable(const WebRecipe &web);

// The text of an HTML fragment as a person reads it: tags gone, entities
// decoded, a line per paragraph, line break or list item, runs of blanks
// made one space, each line trimmed, empty lines dropped.
QStringList CleanHtmlText(const QString &html);

// An ISO 8601 duration ("PT1H30M") as "1時間30分"; other text as it is.
QString DurationText(const QString &iso);

// A downloaded photo, decoded with the program's own picture loaders (JPEG
// or BMP) and their limits. A PNG, GIF or WebP picture (those Qt reads here)
// is decoded under Qt's allocation limit, laid on white where it is
// transparent and stored as a JPEG, since a recipe's photo is a JPEG or a
// BMP file. Throws PictureError for anything else.
struct WebPhoto {
    QImage picture;
    QByteArray fileBytes; // JPEG and BMP as they came
    QString fileName;     // "image.jpg" or "image.bmp"
};
WebPhoto DecodeWebPhoto(const QByteArray &bytes);

// `base` (a new recipe in the chosen theme) with the page's recipe in its
// dish name, keyword and four texts, and `photo` (when it has a picture)
// in the photo box as the photo command puts a chosen file there. The
// result has no ID: it is a new recipe.
Recipe WebRecipeToRecipe(const WebRecipe &web, const WebPhoto &photo, Recipe base);

// Whether a step's text already starts with its number ("1. ", "2) ").
bool StartsNumbered(const QString &text);
// The steps numbered "1. ", "2. ", ... by their place, a step that already
// starts with a number kept as it is; "作り方が見つかりません" for none.
QStringList NumberedSteps(const QStringList &steps);

// The message shown when a page holds no recipe.
QString NoRecipeMessage();
