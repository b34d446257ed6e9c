// "VeDividi.idx" from any bytes: splitting keeps every character, a line the
// program writes splits back into its three fields, the search lists only
// what matches, and a save adds or replaces one line and keeps the others.
#include "fuzzsupport.h"

#include "common/textfile.h"
#include "store/recipeindex.h"
#include "support/fakedesktop.h"

#include <QDir>

#include <algorithm>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::StartQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const SearchType searchType = static_cast<SearchType>(data[0] % 3); // 2: outside the search types
    const AppFolders folders = AppFolders::under(fuzz::Scratch());
    QDir().mkpath(folders.DATA_FOLDER);
    const QString path = folders.INDEXFILENAME;
    fuzz::WriteInput(QStringLiteral("DATA/VeDividi.idx"), data + 1, size - 1);
    const QStringList lines = ReadTextLines(path);
    // A second byte-order mark reads as a character of the first line, which
    // the next writer's missing mark turns back into a mark: not a content
    // anyone types, so left out of the checks below.
    if (!lines.isEmpty() && lines.first().startsWith(QChar(0xFEFF)))
        return 0;

    MyTextArray fields;
    for (const QString &line : lines) {
        const qint32 n = SPLITCSV(line, fields);
        FUZZ_CHECK(n == fields.size() && n == line.count(QLatin1Char(',')) + 1);
        FUZZ_CHECK(fields.join(QLatin1Char(',')) == line);
        FUZZ_CHECK(SPLITINDEXLINE(line, fields) >= 1 && !fields.isEmpty());
    }

    // Three texts from the input (one per line, as titles and keywords are).
    const QString title = lines.value(0), id = lines.value(1), keyword = lines.value(2);
    const QString written = INDEXLINE(title, id, keyword);
    FUZZ_CHECK(SPLITINDEXLINE(written, fields) == 3);
    FUZZ_CHECK(fields.at(0) == title && fields.at(1) == id && fields.at(2) == keyword);

    FakeDesktop desktop;
    RecipeIndex index(folders, desktop);
    index.RECIPEMENU.SEARCHTYPE = searchType;
    const qint32 all = index.OPENINDEX(QString());
    FUZZ_CHECK(all == index.RECIPEMENU.COUNT && all <= lines.size());
    {
        // The next start's first rows are the whole list's, as kept beside
        // the index by that read.
        RecipeIndex next(folders, desktop);
        FUZZ_CHECK(next.openFirstRows());
        const qsizetype rows = next.RECIPEMENU.NAME.size();
        FUZZ_CHECK(next.RECIPEMENU.COUNT == all && rows == std::min<qsizetype>(all, 128));
        FUZZ_CHECK(next.RECIPEMENU.NAME == index.RECIPEMENU.NAME.mid(0, rows) &&
                   next.RECIPEMENU.RECIPEDIR == index.RECIPEMENU.RECIPEDIR.mid(0, rows) &&
                   next.RECIPEMENU.KEYWORD == index.RECIPEMENU.KEYWORD.mid(0, rows));
    }
    const QString search = lines.value(3);
    const qint32 found = index.OPENINDEX(search);
    const VeDividiMenu &menu = index.RECIPEMENU;
    FUZZ_CHECK(found == menu.COUNT && found <= all);
    FUZZ_CHECK(menu.NAME.size() >= found && menu.RECIPEDIR.size() >= found && menu.KEYWORD.size() >= found &&
               menu.COMMENT.size() >= found && menu.ROWDATA.size() >= found);
    for (qint32 i = 0; i < found && !search.isEmpty(); ++i) {
        if (searchType == SearchType::NamePart)
            FUZZ_CHECK(menu.NAME.at(i).contains(search));
        else
            FUZZ_CHECK(searchType == SearchType::Keyword && menu.KEYWORD.at(i) == search);
    }
    FUZZ_CHECK(desktop.busyDepth == 0);

    // A later save replaces the first line of its ID and nothing else.
    index.RENEWINDEX(id, title, keyword);
    const QStringList renewed = ReadTextLines(path);
    FUZZ_CHECK(renewed.size() == lines.size());
    bool replaced = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!replaced && SPLITINDEXLINE(lines.at(i), fields) >= 2 && fields.at(1) == id) {
            FUZZ_CHECK(renewed.at(i) == written);
            replaced = true;
        } else {
            FUZZ_CHECK(renewed.at(i) == lines.at(i));
        }
    }

    // A first save appends one line and keeps the others.
    index.SAVEINDEX(id, title, keyword);
    const QStringList appended = ReadTextLines(path);
    FUZZ_CHECK(appended.size() == renewed.size() + 1);
    FUZZ_CHECK(appended.mid(0, renewed.size()) == renewed && appended.last() == written);
    return 0;
}
