// Recipes read from MealMaster text.
#include "common/errors.h"
#include "webimport/mealmaster.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Texts shown as text in a failure.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

const QByteArray kSoup = R"(MMMMM----- Recipe via Meal-Master (tm) v8.05

      Title: Chicken Soup
 Categories: Soups, Poultry, None
      Yield: 4 servings

      1 lb chicken thighs, boneless
      2 c  water
    1/2 ts salt
           Black pepper
MMMMM--------------------------GARNISH-------------------------------
      2 tb parsley, chopped
           -- or cilantro

  Put the chicken and the water in a pot and
  bring to a boil.

  Simmer 30 minutes; season with salt and pepper.

MMMMM
)";

const QByteArray kDashes = "---------- Recipe via Meal-Master (tm) v8.02\r\n"
                           "\r\n"
                           "      Title: Rice Balls\r\n"
                           " Categories: Japanese\r\n"
                           "   Servings: 2\r\n"
                           "\r\n"
                           "      2 c  rice, cooked\r\n"
                           "      1    umeboshi\r\n"
                           "\r\n"
                           "  1. Wet your hands.\r\n"
                           "  2. Shape the rice around the umeboshi.\r\n"
                           "\r\n"
                           "-----\r\n";

// A line of the two-column layout: the right column starts at column 42.
QByteArray TwoColumns(const QByteArray &left, const QByteArray &right)
{
    // Pads the left text with spaces to 41 characters, so the right text starts in column 42. For
    // example, "      1 c  flour" (16 characters) gets 25 spaces. leftJustified is called without
    // truncation, so a left text longer than 41 characters comes back whole instead of being cut.
    return left.leftJustified(41, ' ') + right + '\n';
}

// Three two-column rows. The right side of the third row is a "--" continuation, and the test
// expects it to join the right column's line above ("1 c milk"), not the left column's "2 ts
// baking powder".
const QByteArray kTwoColumns = "MMMMM----- Recipe via Meal-Master (tm) v8.05\n\n"
                               "      Title: Pancakes\n"
                               " Categories: Breakfast\n\n" +
                               TwoColumns("      1 c  flour", "      1    egg") +
                               TwoColumns("      1 tb sugar", "      1 c  milk") +
                               TwoColumns("      2 ts baking powder", "           -- at room temperature") +
                               "\n  Whisk everything together.\nMMMMM\n";

// Reads bytes that should hold exactly one recipe and nothing skipped. The checks are EXPECTs, so
// a failing case goes on to report its fields. If no recipe was read, value(0) returns a default
// WebRecipe, so the later comparisons fail instead of the test crashing.
WebRecipe Only(const QByteArray &bytes)
{
    const MealMasterRead read = ReadMealMaster(bytes);
    // Any skipped reasons are printed one per line in the failure message.
    EXPECT_TRUE(read.skipped.isEmpty()) << read.skipped.join(u'\n').toStdString();
    EXPECT_EQ(read.recipes.size(), 1);
    return read.recipes.value(0);
}

} // namespace

TEST(MealMaster, ARecipeLandsInTheDishNameKeywordAndTexts)
{
    const WebRecipe r = Only(kSoup);
    // The Title line gives the name, and the first entry of Categories gives the keyword.
    EXPECT_EQ(r.name, u"Chicken Soup"_s);
    EXPECT_EQ(r.keyword, u"Soups"_s);
    // The double space in the unit column collapses ("2 c  water" becomes "2 c water"). The
    // GARNISH separator line becomes an ingredient line of its own. The "-- or cilantro"
    // continuation is appended to the line above it, without the dashes.
    EXPECT_EQ(r.ingredients, (QStringList{u"1 lb chicken thighs, boneless"_s, u"2 c water"_s, u"1/2 ts salt"_s,
                                          u"Black pepper"_s, u"GARNISH"_s, u"2 tb parsley, chopped or cilantro"_s}));
    // Each blank-line-separated paragraph becomes one step, its wrapped lines joined by a space,
    // and the steps are numbered from 1.
    EXPECT_EQ(r.method, (QStringList{u"1. Put the chicken and the water in a pot and bring to a boil."_s,
                                     u"2. Simmer 30 minutes; season with salt and pepper."_s}));
    // The categories minus the trailing "None" go into a note, and the Yield text is kept word for
    // word, unlike a Servings count.
    EXPECT_EQ(r.notes, (QStringList{u"分類: Soups, Poultry"_s, u"分量: 4 servings"_s}));
    // The file has no description, so feature stays empty.
    EXPECT_TRUE(r.feature.isEmpty());
}

TEST(MealMaster, TheLayoutsAndVariantsOfTheFormat)
{
    struct Row {
        const char *why;
        QByteArray file;
        QStringList ingredients;
        QStringList method;
        QStringList notes;
    };
    // Each row is one variant of the format: the dashed header, end line and CR LF endings, the
    // two-column layout, an overlong ingredient line, and a recipe with no directions. In the last
    // case the method holds a single placeholder line instead of being empty.
    const Row rows[] = {
        {"dashed header and end, CR LF, servings as a count, steps numbered already",
         kDashes,
         {u"2 c rice, cooked"_s, u"1 umeboshi"_s},
         {u"1. Wet your hands."_s, u"2. Shape the rice around the umeboshi."_s},
         {u"分類: Japanese"_s, u"分量: 2人分"_s}},
        {"two columns read down the left, then the right; a continuation stays in its column",
         kTwoColumns,
         {u"1 c flour"_s, u"1 tb sugar"_s, u"2 ts baking powder"_s, u"1 egg"_s, u"1 c milk at room temperature"_s},
         {u"1. Whisk everything together."_s},
         {u"分類: Breakfast"_s}},
        {"an ingredient longer than the left column stays one line",
         "MMMMM----- Recipe via Meal-Master (tm) v8.05\n      Title: Long\n\n"
         "      1 c  very finely chopped fresh parsley leaves, stems removed\n\n  Mix.\nMMMMM\n",
         {u"1 c very finely chopped fresh parsley leaves, stems removed"_s},
         {u"1. Mix."_s},
         {}},
        {"no directions",
         "MMMMM----- Recipe via Meal-Master (tm) v8.05\n      Title: Bare\n\n      1    egg\nMMMMM\n",
         {u"1 egg"_s},
         {u"作り方が見つかりません"_s},
         {}},
    };
    for (const Row &row : rows) {
        // Labels any failure inside this loop pass with the row's description.
        SCOPED_TRACE(row.why);
        const WebRecipe r = Only(row.file);
        EXPECT_EQ(r.ingredients, row.ingredients);
        EXPECT_EQ(r.method, row.method);
        EXPECT_EQ(r.notes, row.notes);
    }
}

TEST(MealMaster, ManyRecipesInOneFileAndTheUnreadableOneNamed)
{
    // The free text between the recipes is expected to be ignored, not reported in skipped.
    QByteArray file = kSoup + "\nsome text between recipes\n" + kDashes;
    // A recipe with no title, then one whose end line is missing.
    file += "MMMMM----- Recipe via Meal-Master (tm) v8.05\n\n Categories: Odd\n\n      1    egg\nMMMMM\n";
    // This recipe has no end line. The next header is expected to close it, and its directions
    // still come through as "1. Boil.".
    file += "MMMMM----- Recipe via Meal-Master (tm) v8.05\n      Title: Unended\n\n      1    egg\n\n  Boil.\n";
    file += "MMMMM----- Recipe via Meal-Master (tm) v8.05\n      Title: Last\n\n      1    egg\nMMMMM\n";
    const MealMasterRead read = ReadMealMaster(file);
    QStringList names;
    for (const WebRecipe &r : read.recipes)
        names << r.name;
    // The recipe with no title is left out, and the others keep their order in the file.
    EXPECT_EQ(names, (QStringList{u"Chicken Soup"_s, u"Rice Balls"_s, u"Unended"_s, u"Last"_s}));
    EXPECT_EQ(read.recipes.value(2).method, QStringList{u"1. Boil."_s});
    // The skipped recipe is named by its position counting every recipe, itself included. Chicken
    // Soup is 1, Rice Balls is 2, the untitled one is 3.
    EXPECT_EQ(read.skipped, QStringList{u"3番目のレシピ: 題名がありません"_s});
}

TEST(MealMaster, TheTextIsDecodedAsTheFileWasWritten)
{
    struct Row {
        const char *why;
        QByteArray title;
        QString expected;
    };
    // The same title is written in four byte encodings, and each must decode to the same text. The
    // reader has to choose the encoding per file. In the last row the extra bytes are expected to
    // become curly quotes.
    const Row rows[] = {
        {"UTF-8", "Caf\xC3\xA9 cr\xC3\xA8me", u"Café crème"_s},
        {"code page 437", "Caf\x82 cr\x8Ame", u"Café crème"_s},
        {"Latin-1", "Caf\xE9 cr\xE8me", u"Café crème"_s},
        {"Latin-1 as Windows writes it",
         "Caf\xE9 \x93"
         "cr\xE8me\x94",
         u"Café “crème”"_s},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        const QByteArray file =
            "MMMMM----- Recipe via Meal-Master (tm) v8.05\n      Title: " + row.title + "\n\n      1    egg\nMMMMM\n";
        EXPECT_EQ(Only(file).name, row.expected);
    }
}

TEST(MealMaster, AFileWithoutRecipesOrTooLargeIsRefusedAndATextFileToldApart)
{
    // A text with no recipe header is refused with FileError instead of giving an empty result.
    EXPECT_THROW(ReadMealMaster("just a shopping list\neggs\nmilk\n"), FileError);
    // One byte over MealMasterLimit::File is refused even though the content is only spaces.
    EXPECT_THROW(ReadMealMaster(QByteArray(MealMasterLimit::File + 1, ' ')), FileError);
    EXPECT_TRUE(LooksLikeMealMaster(kSoup));
    EXPECT_TRUE(LooksLikeMealMaster(kDashes));
    // A line of dashes followed by other words, and a Title line outside any recipe, are not
    // enough to count as MealMaster.
    EXPECT_FALSE(LooksLikeMealMaster("---------- a note\nTitle: not in a recipe\n"));
    EXPECT_FALSE(LooksLikeMealMaster("eggs\nmilk\n"));
}
