/*
 * Registers the benchmark suite. Each figure-making method adds one or more Figures to m_report
 * and registers a benchmark whose body times a subject with TimeIt, often beside a floor that does
 * the least comparable work. It hands both to Figure::record for each iteration and calls publish
 * at the end. Windows are made per data set on first use by window() and then shared by every
 * benchmark on that set, so a benchmark inherits the search type, search text and caches the
 * earlier ones left. checkData compares a generated collection with what the code reads back.
 * registerAll decides which figures run once on the largest set and which run on every set. The
 * process figures run the tool program and peer programs such as zip, unzip, grep and sort through
 * RunQuiet.
 */
#include "suite.h"

#include "benchwindow.h"
#include "datagen/datagen.h"
#include "datagen/pictures.h"
#include "floors.h"
#include "probe.h"

#include "common/textfile.h"
#include "plan/planview.h"
#include "store/backgroundrebuild.h"
#include "store/mealplan.h"
#include "store/plannedshopping.h"
#include "store/textindex.h"
#include "webimport/webrecipe.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QScopeGuard>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <thread>

namespace bench {

namespace {

// Callers append recipe ids and file names straight onto the result, with no separator between
// them.
QString DataFolder(const DataSet &set)
{
    // AppFolders::under derives the folder layout from the installation folder alone, so no window
    // is needed to find the data.
    return AppFolders::under(set.appFolder).DATA_FOLDER;
}

// Benchmark and figure names carry the collection size as a suffix. For example ("OPENINDEX",
// 10000) gives "OPENINDEX/10000", while a count of 0 or less leaves the bare name.
QString Name(const QString &what, int recipes)
{
    return recipes > 0 ? QStringLiteral("%1/%2").arg(what).arg(recipes) : what;
}

// Iterations for a figure that reads the whole collection: enough for a
// stable median, few enough for the suite to stay short.
int CollectionIterations(int recipes)
{
    // The limits are inclusive. 2000 recipes get 31 iterations, 2001 to 20000 get 15, and 100000
    // gets 7.
    return recipes <= 2000 ? 31 : recipes <= 20000 ? 15 : 7;
}

// The recipe with the most text among the first ones: a full page.
datagen::GeneratedRecipe FullRecipe(int recipes, quint64 seed)
{
    // MakeRecipes with the suite's seed reproduces the collection's own recipes, as checkData
    // relies on. Only the first 500 at most are made, which keeps the search short on large sets.
    const std::vector<datagen::GeneratedRecipe> all = datagen::MakeRecipes(std::min(recipes, 500), seed);
    // Counts the lines of every memo of a recipe together, as the measure of how full its page is.
    auto lines = [](const datagen::GeneratedRecipe &r) {
        qsizetype n = 0;
        for (const QStringList &m : r.memo)
            n += m.size();
        return n;
    };
    // With equal line counts the comparison ranks a portrait recipe below a landscape one, so a
    // tie goes to a landscape photo. Among equals max_element keeps the first one. addSaveRecipe
    // depends on this when it expects a 340 × 255 photo box.
    return *std::max_element(all.begin(), all.end(), [&](const auto &a, const auto &b) {
        return lines(a) < lines(b) || (lines(a) == lines(b) && a.portrait && !b.portrait);
    });
}

// Opens a generated recipe on the page, as a click in the list does.
void OpenOnPage(BenchWindow &w, const DataSet &set, const QString &id)
{
    // The recipe is opened by its full path under the set's data folder, whatever folder the
    // window itself was made on. A failure throws, and Guarded turns that into a skipped
    // benchmark.
    if (!w.store.OPENRECIPE(DataFolder(set) + id))
        throw std::runtime_error("cannot open recipe " + id.toStdString());
    // The page is given the id before it is drawn.
    w.page.setRecipeId(id);
    w.page.DRAWRECIPE();
    // Leaves the page with no pending change after the draw. addSaveRecipe sets the flag again
    // itself before each save.
    w.page.setChanged(false);
}

// Runs the body of a benchmark, turning an exception into a skipped
// benchmark with its message.
template <typename F> void Guarded(benchmark::State &state, F &&body)
{
    // Only std::exception is caught. Its message becomes the skip reason and the rest of the body
    // is abandoned, so no publish happens for that run.
    try {
        body();
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}

// Delivers events that are already posted, synchronously. It is called between timed regions so
// that layout and update events left by one step are not handled inside the next step's timing.
void FlushEvents()
{
    QCoreApplication::sendPostedEvents();
}

} // namespace

// The suite takes ownership of the data sets and the scratch folder path. The seed must be the one
// the collections were generated with.
Suite::Suite(std::vector<DataSet> dataSets, QString scratchFolder, quint64 seed, int iterationsOverride)
    : m_sets(std::move(dataSets)), m_scratch(std::move(scratchFolder)), m_seed(seed),
      m_iterationsOverride(iterationsOverride)
{
    // One empty slot per data set, kept at the same index as m_sets. The window itself is only
    // built on first use.
    m_windows.resize(m_sets.size());
}

Suite::~Suite() = default;

// Any override greater than zero replaces every figure's usual count. Zero or a negative value
// keeps the usual one.
int Suite::iterations(int usual) const
{
    return m_iterationsOverride > 0 ? m_iterationsOverride : usual;
}

// The index must be below m_sets.size(); it is not checked here.
BenchWindow &Suite::window(size_t dataSet)
{
    // The window is built on the first call and kept for the suite's lifetime. Later benchmarks on
    // the same set reuse its index, caches and list state.
    if (!m_windows[dataSet])
        m_windows[dataSet] = std::make_unique<BenchWindow>(m_sets[dataSet].appFolder);
    return *m_windows[dataSet];
}

// Returns false at the first set whose data does not match its generated form, printing the reason
// to stderr. It works on a window of its own rather than the shared one.
bool Suite::checkData() const
{
    for (const DataSet &set : m_sets) {
        // Regenerates the set's recipes with the suite's seed, which gives what the collection on
        // disk should hold.
        const std::vector<datagen::GeneratedRecipe> recipes = datagen::MakeRecipes(set.recipes, m_seed);
        // This is a local window, so nothing the check changes stays in the shared windows the
        // benchmarks use.
        BenchWindow w(set.appFolder);

        // The rebuilt index holds exactly the generated lines.
        w.index.RESETINDEXFILE(w.folders.INDEXFILENAME);
        // The rebuild above must have written the index file, or the check fails here.
        QFile file(w.folders.INDEXFILENAME);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "check: no index after the rebuild in %s\n", qPrintable(set.appFolder));
            return false;
        }
        // Index lines end in CR LF. Empty parts are dropped, so a final line break does not count
        // as a line.
        const QStringList rebuilt = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // Comparing as sets ignores order, and the count check below catches duplicates. If one
        // line appeared twice, the sets would still be equal but rebuilt.size() would be one more
        // than set.recipes.
        const std::set<QString> got(rebuilt.begin(), rebuilt.end());
        std::set<QString> expected;
        for (const auto &r : recipes)
            expected.insert(datagen::IndexLine(r));
        if (got != expected || rebuilt.size() != set.recipes) {
            std::fprintf(stderr,
                         "check: the rebuilt index of %s does not hold the generated lines (%lld lines, %zu expected);"
                         " was it made with another seed?\n",
                         qPrintable(set.appFolder), static_cast<long long>(rebuilt.size()), expected.size());
            return false;
        }

        // Every line is listed once, and equal titles are neighbours.
        w.list.RECIPEMENU.SEARCHTYPE = SearchType::NamePart;
        if (w.index.OPENINDEX(QString()) != set.recipes) {
            std::fprintf(stderr, "check: OPENINDEX lists %d of %d recipes\n", w.list.RECIPEMENU.COUNT, set.recipes);
            return false;
        }

        // The list shows the generated thumbnails: the top row's picture
        // has the thumbnail file's pixels where DRAWMENU2 puts it.
        w.list.DESIGNMENU();
        w.list.DRAWMENU2();
        // With an empty list, value(0) yields an empty id and the path names no file, so the image
        // is null and the check fails.
        const QImage thumbnail(DataFolder(set) + w.list.RECIPEMENU.RECIPEDIR.value(0) +
                               QStringLiteral("/Thumbnail.bmp"));
        const QImage &listPicture = w.list.listImage->picture();
        // Compares one pixel at the thumbnail's centre. In the list picture the thumbnail sits 2
        // pixels right and 1 pixel down. For a thumbnail 80 by 60, list pixel (42, 31) must equal
        // thumbnail pixel (40, 30).
        if (thumbnail.isNull() || listPicture.isNull() ||
            listPicture.pixel(2 + thumbnail.width() / 2, 1 + thumbnail.height() / 2) !=
                thumbnail.pixel(thumbnail.width() / 2, thumbnail.height() / 2)) {
            std::fprintf(stderr, "check: the list does not show the thumbnail of its first recipe\n");
            return false;
        }

        // A recipe opens with the texts it was written with.
        const datagen::GeneratedRecipe &r = recipes[recipes.size() / 2];
        OpenOnPage(w, set, r.id);
        // The photo box is 340 × 255 for a landscape photo and 255 × 340 for a portrait one, as
        // the check below expects.
        const int photoWidth = w.page.held().photoBox.width(), photoHeight = w.page.held().photoBox.height();
        // The third memo list, memo[2], must appear in the ingredients memo line for line. The
        // renewal date and the photo file name must also come back as written.
        const bool ok = w.page.dishNameEdit()->text() == r.title && w.page.keywordEdit()->text() == r.keyword &&
                        w.page.ingredientsMemo()->lines() == r.memo[2] && w.page.held().DATERENEW == r.dateRenew &&
                        w.page.held().CURIMAGEFILENAME == r.photoFileName() && photoWidth == (r.portrait ? 255 : 340) &&
                        photoHeight == (r.portrait ? 340 : 255);
        if (!ok) {
            std::fprintf(stderr, "check: recipe %s does not open as it was written (title \"%s\", photo %dx%d)\n",
                         qPrintable(r.id), qPrintable(w.page.dishNameEdit()->text()), photoWidth, photoHeight);
            return false;
        }
    }
    return true;
}

// Registration order is the order the benchmark library runs them in. An empty suite registers
// nothing.
void Suite::registerAll()
{
    if (m_sets.empty())
        return;
    // Figures that do not depend on the size of the collection run once, on
    // the largest one; the others run on each.
    const size_t largest = static_cast<size_t>(
        std::max_element(m_sets.begin(), m_sets.end(), [](auto &a, auto &b) { return a.recipes < b.recipes; }) -
        m_sets.begin());
    // These figures measure a single page, a hover, a file write or a parser, so the collection's
    // size does not change the work and one run on the largest set is enough.
    addDrawRecipe(m_sets[largest], largest);
    addHover(largest);
    addRecipeToJpg(m_sets[largest], largest);
    addSaveRecipe(m_sets[largest], false);
    addSaveRecipe(m_sets[largest], true);
    addWebPages();
    addShoppingList();
    // Every size-dependent figure is registered once per data set, in the same order for each set.
    for (size_t i = 0; i < m_sets.size(); ++i) {
        addResetIndex(m_sets[i], i);
        addResetIndexUnchanged(m_sets[i], i);
        addOpenIndex(m_sets[i], i);
        addOpenIndexCold(m_sets[i], i);
        addActivation(m_sets[i], i);
        addSearch(m_sets[i], i);
        addPlanTab(m_sets[i], i);
        addBackgroundActivation(m_sets[i], i);
        addToolList(m_sets[i]);
        addTextSearch(m_sets[i], i);
        addToolTextList(m_sets[i]);
        addTextIndexBuild(m_sets[i]);
        // The import needs 1,000 archives from its source set, so it is registered only on the
        // first set, and only when that set has at least 1,000 recipes.
        if (m_sets[i].recipes >= 1000 && i == 0)
            addImport(m_sets[i], m_sets[largest]);
        addStartup(m_sets[i], false);
        // The figure on a display runs only when a display was given to the suite.
        if (!m_display.isEmpty())
            addStartup(m_sets[i], true);
        addArchiveRows(m_sets[i]);
    }
}

namespace {

// A page of `unit` repeated up to the page limit between `head` and `tail`,
// a recipe's JSON-LD after them.
QByteArray FilledPage(const QByteArray &head, const QByteArray &unit, const QByteArray &tail)
{
    // The recipe comes after all the filler, so the parser must get through the whole page before
    // it finds anything to return.
    const QByteArray recipe = R"(<script type="application/ld+json">{"@type":"Recipe","name":"At the end"}</script>)";
    // Leaves 64 bytes of slack below WebLimit::Page once head, tail and recipe are counted. With
    // the unit " a" of 2 bytes, room / 2 copies fill the rest, and any odd byte of room stays
    // unused.
    const qsizetype room = WebLimit::Page - head.size() - tail.size() - recipe.size() - 64;
    return head + unit.repeated(room / unit.size()) + tail + recipe;
}

// A recipe's JSON-LD whose list `key` has items `item` ("%" numbering them)
// up to the page limit.
QByteArray JsonListPage(const char *key, const QByteArray &item)
{
    // The list is left open with "[" so that the items can be appended one by one.
    QByteArray json =
        R"(<script type="application/ld+json">{"@type":"Recipe","name":"At the end",")" + QByteArray(key) + "\":[";
    // Appends until the page is within 200 bytes of the limit. The last item may cross that mark,
    // but the 200 bytes leave room for it and the closing text.
    for (int i = 0; json.size() < WebLimit::Page - 200; ++i)
        json += QByteArray(item).replace("%", QByteArray::number(i)) + ',';
    // Drops the comma after the last item.
    json.chop(1);
    return json + "]}</script>";
}

} // namespace

// Writes 21 small recipes and a week's plan under the scratch folder at the start of each
// benchmark run. It then times reading the plan back, making the shopping list and computing the
// totals.
void Suite::addShoppingList()
{
    Figure *f =
        &m_report.add(Figure(QStringLiteral("The shopping list of a week of 21 planned dishes (`ReadPlannedShopping`, "
                                            "`MakeShoppingList` and the totals)"))
                          .ranked(130)
                          .msTarget(20)
                          .withNote(QStringLiteral("three dishes a day from 21 recipes of 15 ingredient lines "
                                                   "each, read from their files at each run")));
    // A data folder of its own under the scratch folder, so none of the generated collections is
    // touched.
    const QString data = m_scratch + QStringLiteral("/shopping/DATA");
    benchmark::RegisterBenchmark(
        "ShoppingList/week-of-21",
        [f, data](benchmark::State &state) {
        Guarded(state, [&] {
            // Starts from nothing, so recipe folders or plans from an earlier run cannot add to
            // the week.
            QDir(data).removeRecursively();
            // Ingredients that partly repeat across the dishes, so that items
            // merge, with prices, fractions, spoons and words for amounts.
            const QStringList foods = {QStringLiteral("たまねぎ"), QStringLiteral("にんじん"), QStringLiteral("豚こま"),
                                       QStringLiteral("鶏もも肉"), QStringLiteral("しょうゆ"), QStringLiteral("みりん"),
                                       QStringLiteral("卵"),       QStringLiteral("牛乳"),     QStringLiteral("大根"),
                                       QStringLiteral("ねぎ")};
            WeekPlan week;
            week.monday = QDate(2026, 12, 14);
            // The ids differ only in two zero-padded digits, so r = 4 gives "05" in the middle of
            // the id, and the 21 ids are distinct.
            for (int r = 0; r < 21; ++r) {
                const QString id = QStringLiteral("202612%1000000").arg(r + 1, 2, 10, QLatin1Char('0'));
                QStringList lines;
                for (int i = 0; i < 15; ++i) {
                    const QString food = foods[(r + i) % foods.size()] + (i >= 10 ? QString::number(r) : QString());
                    // The five line shapes cycle with i, so each recipe has three lines of each
                    // shape.
                    switch (i % 5) {
                    case 0:
                        lines << QStringLiteral("・%1 %2g @%3円").arg(food).arg(100 + 10 * i).arg(50 + r);
                        break;
                    case 1:
                        lines << QStringLiteral("%1 大さじ1と1/2").arg(food);
                        break;
                    case 2:
                        lines << QStringLiteral("%1 ２個 @１２０円").arg(food);
                        break;
                    case 3:
                        lines << QStringLiteral("%1 適量").arg(food);
                        break;
                    default:
                        lines << QStringLiteral("%1 1/2本（細め）").arg(food);
                        break;
                    }
                }
                if (!QDir().mkpath(data + QLatin1Char('/') + id))
                    throw std::runtime_error("cannot make the recipe folder");
                WriteTextLines(data + QLatin1Char('/') + id + QStringLiteral("/Memo3.txt"), lines);
                WriteTextLines(data + QLatin1Char('/') + id + QStringLiteral("/VeDividi.ini"),
                               {QStringLiteral("TITLE=料理%1").arg(r)});
                // Recipe r goes to day r / 3 (0 to 6) and meal r % 3, which gives three dishes a
                // day for seven days. Servings alternate between 1 and 2.
                week.dishes << PlannedRecipe{week.monday.addDays(r / 3), Meal(r % 3), id, Fraction{r % 2 + 1, 1},
                                             QStringLiteral("料理%1").arg(r)};
            }
            // The plan must be saved before the timed reads, which take it from the store.
            MealPlanStore(data).save(week);
            const auto run = [&] {
                // Reads the seven days from Monday to Monday + 6, the whole planned week.
                const PlannedShopping plan = ReadPlannedShopping(data, week.monday, week.monday.addDays(6));
                const QList<ShoppingItem> items = MakeShoppingList(plan.plannedDishes());
                // Fails the run if all 21 dishes are not read, if the list is empty, if there is
                // no total, or if there are not seven day totals.
                if (plan.dishes.size() != 21 || items.isEmpty() || !plan.total() || plan.dayTotals().size() != 7)
                    throw std::runtime_error("the week's list is not what was planned");
                benchmark::DoNotOptimize(items);
            };
            // One untimed run first. It checks the data and warms the file cache before anything
            // is timed.
            run();
            // The Figure outlives the run, so earlier times are dropped before this run records
            // its own.
            f->subject.clear();
            for (auto _ : state)
                f->record(state, TimeIt(run));
            f->publish(state);
        });
        })
        ->UseManualTime()
        ->Iterations(iterations(50))
        ->Unit(benchmark::kMillisecond);
}

void Suite::addWebPages()
{
    // One kind of web page to parse: a benchmark name, the description used in the figure title,
    // and a function that builds the page.
    struct Shape {
        const char *name;
        const char *what;
        std::function<QByteArray()> page;
    };
    const Shape shapes[] = {
        {"attributes", "one tag with millions of attributes", [] { return FilledPage("<div", " a", ">"); }},
        {"attribute-tags", "tags of 2,000 attributes each",
         [] { return FilledPage("", "<b" + QByteArray(" a").repeated(2000) + ">", ""); }},
        {"raw-text", "raw-text elements closed in lower case",
         [] { return FilledPage("", "<script>x</script><title>t</title>", ""); }},
        {"raw-text-upper", "raw-text elements closed in upper case",
         [] { return FilledPage("", "<style>x</STYLE><xmp>y</XMP>", ""); }},
        {"markup", "ordinary markup",
         [] { return FilledPage("<html><body>", "<p class=\"c\">Lorem <a href=\"/x\">ipsum</a></p>", ""); }},
        {"yields", "distinct yields", [] { return JsonListPage("recipeYield", "\"% servings\""); }},
        {"photos", "distinct photo addresses",
         [] { return JsonListPage("image", "\"https://img.example.com/%.jpg\""); }},
        {"steps", "steps with markup", [] { return JsonListPage("recipeInstructions", "\"<b>step</b> %\""); }},
    };
    // The figures take consecutive ranks from 110 upward, in the order the shapes are listed.
    int rank = 110;
    for (const Shape &shape : shapes) {
        Figure *f = &m_report.add(
            Figure(QStringLiteral("`ReadWebRecipe` of a 10 MB page: %1").arg(QString::fromUtf8(shape.what)))
                .ranked(rank++)
                .msTarget(2000));
        // The shapes array lives only during this call, while the registered lambda runs later, so
        // the page maker is copied into it.
        const std::function<QByteArray()> make = shape.page;
        benchmark::RegisterBenchmark(
            (QStringLiteral("ReadWebRecipe/") + QString::fromUtf8(shape.name)).toStdString().c_str(),
            [f, make](benchmark::State &state) {
            Guarded(state, [&] {
                // The page is built once per benchmark run, outside the timing.
                const QByteArray html = make();
                // A fixed page address is passed with the page; the same one serves every shape.
                const QUrl address(QStringLiteral("https://recipes.example.jp/r/1"));
                f->subject.clear();
                for (auto _ : state) {
                    // DoNotOptimize keeps the parse result alive, so the parse call cannot be
                    // optimised away.
                    const double t = TimeIt([&] { benchmark::DoNotOptimize(ReadWebRecipe(html, address)); });
                    f->record(state, t);
                }
                f->publish(state);
            });
            })
            ->UseManualTime()
            ->Iterations(iterations(5))
            ->Unit(benchmark::kMillisecond);
    }
}

// Registers a benchmark that times a subject against a floor in every iteration. setup runs inside
// the benchmark body, not at registration, so windows and files are only made when the benchmark
// actually runs.
void Suite::addPaired(Figure *f, const QString &name, int usualIterations, std::function<Paired()> setup)
{
    benchmark::RegisterBenchmark(
        name.toStdString().c_str(),
        [f, setup](benchmark::State &state) {
        Guarded(state, [&] {
            const Paired p = setup();
            // The guard runs the optional after step on every way out, including an exception that
            // Guarded turns into a skip. This lets a setup restore shared window state.
            const auto done = qScopeGuard([&p] {
                if (p.after)
                    p.after();
            });
            // The optional before step runs outside TimeIt, so preparation needed before each
            // subject run stays out of its time.
            auto timeSubject = [&p] {
                if (p.before)
                    p.before();
                return TimeIt(p.subject);
            };
            // Both once untimed, so that neither is timed cold.
            p.floor();
            timeSubject();
            f->subject.clear();
            f->floor.clear();
            for (auto _ : state) {
                // The floor is timed just before the subject in the same iteration, so both see
                // about the same machine load and cache state.
                const double floor = TimeIt(p.floor);
                const double t = timeSubject();
                f->record(state, t, floor);
            }
            f->publish(state);
        });
        })
        ->UseManualTime()
        ->Iterations(iterations(usualIterations))
        ->Unit(benchmark::kMillisecond);
}

// Two figures share one recipe, the fullest page from FullRecipe. The first times DRAWRECIPE
// alone. The second adds the posted events and a synchronous repaint.
void Suite::addDrawRecipe(const DataSet &set, size_t wi)
{
    Figure *plain = &m_report.add(Figure(QStringLiteral("`DRAWRECIPE` of a full page")).msTarget(5).ranked(50));
    Figure *painted = &m_report.add(Figure(QStringLiteral("`DRAWRECIPE` of a full page, painted on screen"))
                                        .ranked(51)
                                        .withNote(QStringLiteral("includes the posted layout events and a "
                                                                 "synchronous repaint of the page panel")));
    const QString id = FullRecipe(set.recipes, m_seed).id;
    for (Figure *f : {plain, painted}) {
        // Both benchmarks are registered from the same lambda; this flag picks the painted
        // variant.
        const bool paint = f == painted;
        benchmark::RegisterBenchmark(
            paint ? "DRAWRECIPE/painted" : "DRAWRECIPE",
            [this, f, wi, set, id, paint](benchmark::State &state) {
            Guarded(state, [&] {
                BenchWindow &w = window(wi);
                OpenOnPage(w, set, id);
                // Delivers what opening the page posted, then zeroes the paint count so that only
                // paints from the iterations are counted.
                FlushEvents();
                w.pagePaints.count = 0;
                f->subject.clear();
                for (auto _ : state) {
                    const double t = TimeIt([&] {
                        w.page.DRAWRECIPE();
                        if (paint) {
                            // Layout events posted by DRAWRECIPE are delivered first, so the
                            // repaint that follows draws the new layout.
                            FlushEvents();
                            w.paintPage();
                        }
                    });
                    f->record(state, t);
                    // Events left after the timing are handled before the next iteration, outside
                    // its time.
                    FlushEvents();
                }
                // Each painted iteration must have painted the page at least once, or the painted
                // figure would not include a paint.
                if (paint && w.pagePaints.count < state.iterations())
                    throw std::runtime_error("the page was not painted");
                f->publish(state);
            });
            })
            ->UseManualTime()
            ->Iterations(iterations(201))
            ->Unit(benchmark::kMillisecond);
    }
}

// Times a hover that moves to another row of a 21-row list, first as the redraw alone and then
// with the posted events and a synchronous repaint. It uses the shared window of the largest set.
void Suite::addHover(size_t wi)
{
    Figure *plain =
        &m_report.add(Figure(QStringLiteral("`DRAWMENU2`, 21 rows, a hover that changes row"))
                          .ranked(40)
                          .msTarget(3)
                          .withNote(QStringLiteral("`listImageMouseMove` onto another row of the 1040-pixel "
                                                   "list, which redraws it with `DRAWMENU2`")));
    Figure *painted = &m_report.add(Figure(QStringLiteral("`DRAWMENU2` hover, painted on screen"))
                                        .ranked(41)
                                        .withNote(QStringLiteral("the same, with the posted events and a synchronous "
                                                                 "repaint of the list panel")));
    for (Figure *f : {plain, painted}) {
        const bool paint = f == painted;
        benchmark::RegisterBenchmark(
            paint ? "DRAWMENU2/hover/painted" : "DRAWMENU2/hover",
            [this, f, wi, paint](benchmark::State &state) {
            Guarded(state, [&] {
                BenchWindow &w = window(wi);
                // An empty search text and an activation give the full list, which must fill
                // exactly 21 rows of RecipeList::ROWPITCH.
                w.list.RECIPEMENU.SEARCHTEXT.clear();
                w.activate();
                if (w.list.listImage->height() != 21 * RecipeList::ROWPITCH)
                    throw std::runtime_error("the list picture does not hold 21 rows");
                FlushEvents();
                // Paints made while setting up are not counted.
                w.listPaints.count = 0;
                f->subject.clear();
                int step = 0;
                for (auto _ : state) {
                    // Cycles through rows 0 to 19, so each step lands on a different row than the
                    // one before, including the wrap from 19 back to 0. Step 25 hovers row 5. Row
                    // 20 is never hovered.
                    const int row = step++ % 20;
                    // The point is 10 pixels into the row and 100 pixels from the left edge.
                    const TPoint P{100, row * RecipeList::ROWPITCH + 10};
                    f->record(state, TimeIt([&] {
                                  w.list.listImageMouseMove(P);
                                  if (paint) {
                                      FlushEvents();
                                      w.paintList();
                                  }
                              }));
                    // MOVINDEX must name the hovered row, or the hover did not reach the list.
                    if (w.list.view().MOVINDEX != row)
                        throw std::runtime_error("the hover did not reach the row");
                    FlushEvents();
                }
                if (paint && w.listPaints.count < state.iterations())
                    throw std::runtime_error("the list was not painted");
                f->publish(state);
            });
            })
            ->UseManualTime()
            ->Iterations(iterations(401))
            ->Unit(benchmark::kMillisecond);
    }
}

// Times RECIPETOJPG against libjpeg encoding of the same page picture at quality 75, with the
// ratio target at 2.
void Suite::addRecipeToJpg(const DataSet &set, size_t wi)
{
    Figure *f = &m_report.add(Figure(QStringLiteral("`RECIPETOJPG`"))
                                  .ranked(70)
                                  .against(QStringLiteral("libjpeg encode of the 768 × 1086 picture, quality 75"))
                                  .ratioTarget(2.0));
    const QString id = FullRecipe(set.recipes, m_seed).id;
    const QString target = m_scratch + QStringLiteral("/page.jpg");
    addPaired(f, QStringLiteral("RECIPETOJPG"), 31, [this, wi, set, id, target] {
        BenchWindow &w = window(wi);
        OpenOnPage(w, set, id);
        FlushEvents();
        // The page picture is converted to RGB888 for the libjpeg floor. Its size must be 768 ×
        // 1086, the size the figure names.
        const QImage picture = w.output.pagePicture().convertToFormat(QImage::Format_RGB888);
        if (picture.size() != QSize(768, 1086))
            throw std::runtime_error("the page picture is not 768 x 1086");
        Paired p;
        // The floor captures its own copy of the picture, so it stays valid after setup returns.
        p.floor = [picture] { benchmark::DoNotOptimize(datagen::EncodeJpegLibjpeg(picture, 75)); };
        // The window is held by reference. It lives in m_windows for the whole suite, so it
        // outlives the benchmark.
        p.subject = [&w, target] { w.output.RECIPETOJPG(target); };
        return p;
    });
}

// Times SAVERECIPE with a 4000 × 3000 photo. When encode is false, the photo comes from a JPEG
// file. When it is true, the photo is a picture with no file bytes, so the save must encode it.
// Both variants are set against a libjpeg encode at quality 75.
void Suite::addSaveRecipe(const DataSet &set, bool encode)
{
    Figure *f = &m_report.add(
        Figure(encode ? QStringLiteral("`SAVERECIPE`, a changed 4000 × 3000 photo (encoded)")
                      : QStringLiteral("`SAVERECIPE`, a new 4000 × 3000 JPEG photo"),
               set.recipes)
            .against(QStringLiteral("libjpeg encode of the same 4000 × 3000 picture, quality 75"))
            .ratioTarget(1.5)
            .ranked(encode ? 61 : 60)
            .withNote(encode ? QStringLiteral("the photo's picture was replaced in memory, so the save must encode it")
                             : QStringLiteral("the photo was loaded from a JPEG file (`OPENIMAGEJPG`, not timed); "
                                              "a later save of a stored recipe, whose index has all the "
                                              "collection's lines")));
    // Each variant has its own scratch folder, so neither removes the other's files.
    const QString scratch = m_scratch + (encode ? QStringLiteral("/save-encode") : QStringLiteral("/save-file"));
    const QString id = FullRecipe(set.recipes, m_seed).id;
    benchmark::RegisterBenchmark(
        Name(encode ? QStringLiteral("SAVERECIPE/encoded") : QStringLiteral("SAVERECIPE/new-jpeg"), set.recipes)
            .toStdString()
            .c_str(),
        [this, f, set, id, scratch, encode](benchmark::State &state) {
        Guarded(state, [&] {
            // A stored recipe in an installation of its own, whose index is a
            // copy of the collection's, so the save rewrites an index of that
            // size.
            QDir(scratch).removeRecursively();
            // The scratch installation needs a DATA folder before a window is made on it.
            if (!QDir().mkpath(scratch + QStringLiteral("/DATA")))
                throw std::runtime_error("cannot make " + scratch.toStdString());
            BenchWindow w(scratch);
            // A copy of the collection's index makes the save rewrite an index with all the
            // collection's lines.
            if (!QFile::copy(DataFolder(set) + QStringLiteral("VeDividi.idx"), w.folders.INDEXFILENAME))
                throw std::runtime_error("cannot copy the index");
            // The recipe is read from the collection's own folder, by path.
            OpenOnPage(w, set, id);

            // The photo picture is generated from the suite's seed. It is written once as a
            // quality 92 JPEG for OPENIMAGEJPG to load.
            const QImage picture = datagen::PhotoPicture(4000, 3000, m_seed);
            const QString photoFile = scratch + QStringLiteral("/photo-4000x3000.jpg");
            {
                QFile out(photoFile);
                if (!out.open(QIODevice::WriteOnly) || out.write(datagen::EncodeJpegLibjpeg(picture, 92)) < 0)
                    throw std::runtime_error("cannot write the photo");
            }
            // Runs before every save. It loads the photo file again and marks the page changed, so
            // every save has the same work to do.
            auto prepare = [&] {
                w.store.OPENIMAGEJPG(photoFile);
                if (encode) {
                    // A picture of no file: the save encodes it.
                    Recipe shown = w.page.held();
                    // Clearing the file bytes leaves only the picture, which is what forces the
                    // save to encode.
                    shown.PHOTO = picture;
                    shown.PHOTOFILEBYTES.clear();
                    w.page.showPhoto(shown);
                }
                w.page.setChanged(true);
            };
            // One untimed save first. It checks that the save works and that the photo box came
            // out landscape, 340 × 255.
            prepare();
            if (!w.store.SAVERECIPE(false))
                throw std::runtime_error("SAVERECIPE did not save");
            if (w.page.held().photoBox.width() != 340 || w.page.held().photoBox.height() != 255)
                throw std::runtime_error("the photo box is not 340 x 255");
            f->subject.clear();
            f->floor.clear();
            for (auto _ : state) {
                // The preparation and any events it posted are kept out of the save's time.
                prepare();
                FlushEvents();
                // The floor encodes at quality 75, against the 92 of the photo file, as the
                // figure's comparison states.
                const double floor = TimeIt([&] { benchmark::DoNotOptimize(datagen::EncodeJpegLibjpeg(picture, 75)); });
                bool saved = false;
                const double t = TimeIt([&] { saved = w.store.SAVERECIPE(false); });
                if (!saved)
                    throw std::runtime_error("SAVERECIPE did not save");
                f->record(state, t, floor);
            }
            f->publish(state);
        });
        // This runs after Guarded has caught any error, so the scratch folder is removed whether
        // the benchmark finished or was skipped.
        QDir(scratch).removeRecursively();
        })
        ->UseManualTime()
        ->Iterations(iterations(9))
        ->Unit(benchmark::kMillisecond);
}

// Times a full index rebuild without its cache against a plain readdir floor that writes the same
// kind of lines. The ratio target is 1.3 at 10,000 recipes.
void Suite::addResetIndex(const DataSet &set, size_t wi)
{
    Figure *f = &m_report.add(
        Figure(QStringLiteral("`RESETINDEXFILE`"), set.recipes)
            .against(QStringLiteral("readdir of `DATA`, first 4 KB of each \"VeDividi.ini\", lines written"))
            .ratioTarget(1.3, 10000)
            .ranked(10));
    // The floor's output file is kept inside the set's installation folder.
    const std::string floorOut = (set.appFolder + QStringLiteral("/floor.idx")).toStdString();
    addPaired(f, Name(QStringLiteral("RESETINDEXFILE"), set.recipes), CollectionIterations(set.recipes),
              [this, wi, floorOut] {
        BenchWindow &w = window(wi);
        // Every settings file read, as a first rebuild without a cache.
        w.index.setRebuildCacheUsed(false);
        Paired p;
        p.floor = [data = w.folders.DATA_FOLDER.toStdString(), floorOut] { ReaddirFloor(data, floorOut); };
        p.subject = [&w] { w.index.RESETINDEXFILE(w.folders.INDEXFILENAME); };
        p.after = [&w] { w.index.setRebuildCacheUsed(true); };
        return p;
    });
}

// Times a rebuild where nothing has changed, against a floor of readdir plus one fstatat per
// settings file.
void Suite::addResetIndexUnchanged(const DataSet &set, size_t wi)
{
    Figure *f =
        &m_report.add(Figure(QStringLiteral("`RESETINDEXFILE`, nothing changed (from the cache)"), set.recipes)
                          .against(QStringLiteral("readdir of `DATA` and one `fstatat` of each \"VeDividi.ini\""))
                          .ratioTarget(1.5, 100000)
                          .ranked(11));
    // The generated files are older than the settle time: the warm-up's
    // rebuild fills the cache.
    addPaired(f, Name(QStringLiteral("RESETINDEXFILE/unchanged"), set.recipes), CollectionIterations(set.recipes),
              [this, wi] {
        BenchWindow &w = window(wi);
        Paired p;
        // The floor only looks at each file's metadata, which is the least a rebuild from the
        // cache must do.
        p.floor = [data = w.folders.DATA_FOLDER.toStdString()] { StatFloor(data); };
        p.subject = [&w] { w.index.RESETINDEXFILE(w.folders.INDEXFILENAME); };
        return p;
    });
}

// Times OPENINDEX on a new RecipeIndex every iteration, against GNU sort with the locale
// SortLocale reports.
void Suite::addOpenIndexCold(const DataSet &set, size_t wi)
{
    Figure *f = &m_report.add(
        Figure(QStringLiteral("`OPENINDEX`, first call (no sort keys kept yet)"), set.recipes)
            .against(QStringLiteral("GNU `sort -f -u` of the index (%1)").arg(QString::fromStdString(SortLocale())))
            .ratioTarget(1.0, 100000)
            .ranked(21));
    addPaired(f, Name(QStringLiteral("OPENINDEX/cold"), set.recipes), CollectionIterations(set.recipes), [this, wi] {
        BenchWindow &w = window(wi);
        // A new index each time, as in a new process: every line needs its key.
        auto fresh = std::make_shared<std::optional<RecipeIndex>>();
        Paired p;
        p.floor = [indexFile = w.folders.INDEXFILENAME.toStdString()] { SortFloor(indexFile); };
        p.before = [&w, fresh] {
            // The previous index is destroyed before the new one is made, so two indexes never
            // exist at once.
            fresh->reset();
            fresh->emplace(w.folders, w.desktop);
        };
        // Only OPENINDEX is timed; making the index happens in the before step.
        p.subject = [fresh] { (*fresh)->OPENINDEX(QString()); };
        return p;
    });
}

// Times OPENINDEX on the window's own index, which keeps its state between calls, unlike the cold
// figure. The floor is the same sort.
void Suite::addOpenIndex(const DataSet &set, size_t wi)
{
    Figure *f = &m_report.add(
        Figure(QStringLiteral("`OPENINDEX` (read, sort, drop equal lines, filter)"), set.recipes)
            .against(QStringLiteral("GNU `sort -f -u` of the index (%1)").arg(QString::fromStdString(SortLocale())))
            .ratioTarget(1.0, 100000)
            .ranked(20));
    addPaired(f, Name(QStringLiteral("OPENINDEX"), set.recipes), CollectionIterations(set.recipes), [this, wi] {
        BenchWindow &w = window(wi);
        // Name-part search with the text left as it is.
        w.list.RECIPEMENU.SEARCHTYPE = SearchType::NamePart;
        Paired p;
        p.floor = [indexFile = w.folders.INDEXFILENAME.toStdString()] { SortFloor(indexFile); };
        p.subject = [&w] { w.index.OPENINDEX(QString()); };
        return p;
    });
}

// Times a whole activation of the list view followed by its repaint. The floor is the readdir
// rebuild plus the sort added together.
void Suite::addActivation(const DataSet &set, size_t wi)
{
    Figure figure = Figure(QStringLiteral("one activation in the list view"), set.recipes)
                        .against(QStringLiteral("the two floors above added"))
                        .ranked(30)
                        .withNote(QStringLiteral("`RESETINDEXFILE`, `OPENINDEX`, `DESIGNMENU`, `DRAWMENU2` and the "
                                                 "synchronous repaint of the list panel"));
    // Under 100 ms at 10,000; within 1.5 times the floors at 100,000.
    if (set.recipes >= 100000)
        figure.ratioTarget(1.5, 100000);
    else
        figure.msTarget(100, 10000);
    Figure *f = &m_report.add(figure);
    const std::string floorOut = (set.appFolder + QStringLiteral("/floor.idx")).toStdString();
    benchmark::RegisterBenchmark(
        Name(QStringLiteral("activation"), set.recipes).toStdString().c_str(),
        [this, f, wi, floorOut](benchmark::State &state) {
        Guarded(state, [&] {
            BenchWindow &w = window(wi);
            const std::string data = w.folders.DATA_FOLDER.toStdString();
            const std::string indexFile = w.folders.INDEXFILENAME.toStdString();
            // An empty search text and the name-part type make each activation list every recipe.
            w.list.RECIPEMENU.SEARCHTEXT.clear();
            w.list.RECIPEMENU.SEARCHTYPE = SearchType::NamePart;
            // One activation and paint before the loop, so the first timed one does not pay for a
            // cold list. The paint count is zeroed after it.
            w.activate();
            w.paintList();
            w.listPaints.count = 0;
            f->subject.clear();
            f->floor.clear();
            for (auto _ : state) {
                // The floor is the two separate floors run back to back, timed as one.
                const double floor = TimeIt([&] {
                    ReaddirFloor(data, floorOut);
                    SortFloor(indexFile);
                });
                // Events left by the previous iteration are delivered before the activation is
                // timed.
                FlushEvents();
                const double t = TimeIt([&] {
                    w.activate();
                    w.paintList();
                });
                f->record(state, t, floor);
            }
            // Each iteration must have painted the list at least once.
            if (w.listPaints.count < state.iterations())
                throw std::runtime_error("the list was not painted");
            f->publish(state);
        });
        })
        ->UseManualTime()
        ->Iterations(iterations(CollectionIterations(set.recipes)))
        ->Unit(benchmark::kMillisecond);
}

// One benchmark feeds two figures. Each iteration times a search for one word from the full list,
// then clearing it back to the full list, both including the list's repaint.
void Suite::addSearch(const DataSet &set, size_t wi)
{
    Figure *search =
        &m_report.add(Figure(QStringLiteral("a search from the Enter key to the painted list"), set.recipes)
                          .msTarget(30, 100000)
                          .ranked(80)
                          .withNote(QStringLiteral("\"カレー\" by part of the name, from the full list: "
                                                   "`searchEditKeyUp` (`OPENINDEX`, `DESIGNMENU`, `DRAWMENU2`) and "
                                                   "the repaint of the list panel")));
    Figure *clear =
        &m_report.add(Figure(QStringLiteral("clearing the search back to the full list, painted"), set.recipes)
                          .msTarget(30, 100000)
                          .ranked(81)
                          .withNote(QStringLiteral("the search box emptied and Enter: the whole list laid out, "
                                                   "its first rows drawn and the panel repainted")));
    benchmark::RegisterBenchmark(
        Name(QStringLiteral("search"), set.recipes).toStdString().c_str(),
        [this, search, clear, wi](benchmark::State &state) {
        Guarded(state, [&] {
            BenchWindow &w = window(wi);
            w.list.RECIPEMENU.SEARCHTYPE = SearchType::NamePart;
            // The text is set outside the timing. Only the Return key handling and the paint are
            // timed.
            auto enter = [&](const QString &text) {
                w.searchEdit->setText(text);
                return TimeIt([&] {
                    w.list.searchEditKeyUp(Qt::Key_Return);
                    w.paintList();
                });
            };
            // One untimed search and clear before the loop. It warms up and learns both counts,
            // and the search must list at least one recipe and fewer than all.
            enter(QStringLiteral("カレー"));
            const qint32 found = w.list.RECIPEMENU.COUNT;
            enter(QString());
            const qint32 all = w.list.RECIPEMENU.COUNT;
            if (found < 1 || found >= all)
                throw std::runtime_error("the search does not narrow the list");
            w.listPaints.count = 0;
            search->subject.clear();
            clear->subject.clear();
            for (auto _ : state) {
                FlushEvents();
                const double t = enter(QStringLiteral("カレー"));
                // Every search must find the same count as the warm-up, or the timings would not
                // be of the same work.
                if (w.list.RECIPEMENU.COUNT != found)
                    throw std::runtime_error("the search found another list");
                FlushEvents();
                // The clear's time goes straight into its figure's list; only the search goes
                // through record.
                clear->subject.push_back(enter(QString()));
                if (w.list.RECIPEMENU.COUNT != all)
                    throw std::runtime_error("the cleared search does not list every recipe");
                search->record(state, t);
            }
            // Two paints per iteration are expected, one for the search and one for the clear.
            if (w.listPaints.count < 2 * state.iterations())
                throw std::runtime_error("the list was not painted");
            search->publish(state);
            clear->publish(state);
        });
        })
        ->UseManualTime()
        ->Iterations(iterations(CollectionIterations(set.recipes)))
        ->Unit(benchmark::kMillisecond);
}

// Activation as the window does it: the rebuild starts on a worker and the
// window's thread returns at once; the result comes back through the event
// loop and the list is read again only when the index file changed.
void Suite::addPlanTab(const DataSet &set, size_t wi)
{
    // Times opening the plan tab from the list view, with a week of 21 dishes taken from the
    // list's first recipes.
    Figure *f = &m_report.add(Figure(QStringLiteral("the plan's tab opened on a week of 21 dishes"), set.recipes)
                                  .msTarget(50, 100000)
                                  .ranked(82)
                                  .withNote(QStringLiteral("`showPlan` from the list view: the week's file read, "
                                                           "each dish's title, the panel laid out and painted")));
    benchmark::RegisterBenchmark(
        Name(QStringLiteral("plan/open"), set.recipes).toStdString().c_str(),
        [this, f, wi](benchmark::State &state) {
        Guarded(state, [&] {
            BenchWindow &w = window(wi);
            w.list.RECIPEMENU.SEARCHTEXT.clear();
            // The full list is needed first, so that at least 21 rows can be taken from it.
            w.activate();
            // Three dishes a day for this week, from the first recipes of the list.
            const MealPlanStore plans(w.folders.DATA_FOLDER);
            WeekPlan week;
            // The plan is for the week that contains the desktop's current date.
            week.monday = MealPlanStore::mondayOf(w.desktop.now().date());
            const Meal meals[] = {Meal::Breakfast, Meal::Lunch, Meal::Dinner};
            // Takes the first 21 rows of the list. Day i / 3 and meal i % 3 give three meals a day
            // for seven days, and each row's folder and name are used.
            for (int i = 0; i < 21 && i < w.list.RECIPEMENU.COUNT; ++i)
                week.dishes << PlannedRecipe{week.monday.addDays(i / 3), meals[i % 3],
                                             w.list.RECIPEMENU.RECIPEDIR.value(i), Fraction{1, 1},
                                             w.list.RECIPEMENU.NAME.value(i)};
            if (week.dishes.size() != 21)
                throw std::runtime_error("the collection has fewer than 21 recipes");
            plans.save(week);
            // The plan goes again, and its folder with it: the collection's
            // size is counted by the folders of DATA.
            const auto removePlan = qScopeGuard([&] {
                plans.save(WeekPlan{week.monday, {}, {}, {}});
                QDir(w.folders.DATA_FOLDER).rmdir(MealPlanStore::folderName());
            });
            // The plan view is built on the window's tabs, list, folders and dialogs, so showPlan
            // on those tabs reaches this view.
            PlanView plan(&w.window, w.tabs, w.list, w.folders, w.dialogs, w.desktop);
            f->subject.clear();
            for (auto _ : state) {
                const double t = TimeIt([&] {
                    // The timing covers the tab switch, the events it posts and a synchronous
                    // repaint of the plan.
                    w.tabs.showPlan();
                    FlushEvents();
                    plan.repaint();
                });
                // Each iteration must end in the plan view showing all 21 dishes.
                if (w.tabs.view() != View::Plan || plan.shown().dishes.size() != 21)
                    throw std::runtime_error("the plan did not show the week");
                f->record(state, t);
                // Switches back to the list outside the timing, so the next iteration starts from
                // the list view again.
                w.tabs.showList();
                FlushEvents();
            }
            f->publish(state);
        });
        })
        ->UseManualTime()
        ->Iterations(iterations(CollectionIterations(set.recipes)))
        ->Unit(benchmark::kMillisecond);
}

// Runs the rebuild on its worker while nothing has changed. The busy figure gets the time the
// window's thread spends starting it and handling the result. The behind figure gets the whole
// time from the start to the handled result, set against a floor of one readdir and stat pass.
void Suite::addBackgroundActivation(const DataSet &set, size_t wi)
{
    Figure *busy = &m_report.add(
        Figure(QStringLiteral("activation, nothing changed: the window's thread busy"), set.recipes)
            .msTarget(16, 100000)
            .ranked(31)
            .withNote(QStringLiteral("the start of the rebuild on its worker, and the window's handling of its "
                                     "result (the list left as it is); the thread sleeps in its event loop "
                                     "meanwhile")));
    Figure *behind =
        &m_report.add(Figure(QStringLiteral("activation, nothing changed: the rebuild on its worker"), set.recipes)
                          .against(QStringLiteral("readdir of `DATA` and one `fstatat` of each \"VeDividi.ini\""))
                          .ratioTarget(1.5, 100000)
                          .ranked(32)
                          .withNote(QStringLiteral("from the start to the result taken in on the window's thread")));
    benchmark::RegisterBenchmark(
        Name(QStringLiteral("activation/background"), set.recipes).toStdString().c_str(),
        [this, busy, behind, wi](benchmark::State &state) {
        Guarded(state, [&] {
            BenchWindow &w = window(wi);
            const std::string data = w.folders.DATA_FOLDER.toStdString();
            w.list.RECIPEMENU.SEARCHTEXT.clear();
            w.activate();
            // A rebuild object of its own, on the shared window's index and folders.
            BackgroundRebuild rebuild(w.index, w.folders);
            int reread = 0;
            double handled = 0; // seconds the window's thread spent on the result
            std::function<void()> quit;
            // Handles the result as the window does. Only when the index says its listing is out
            // of date is the list refreshed, and that is counted in reread. This handling is timed
            // and added to handled.
            rebuild.finished = [&] {
                // What the window does with the result.
                handled += TimeIt([&] {
                    if (!w.index.listingCurrent()) {
                        ++reread;
                        w.list.refreshInPlace();
                    }
                });
                // quit is set only while the loop below runs; otherwise finishing quits nothing.
                if (quit)
                    quit();
            };
            QString error;
            // A failure message is kept and reported after the loop, and any waiting loop is
            // ended.
            rebuild.failed = [&](const QString &message) {
                error = message;
                if (quit)
                    quit();
            };
            // The first rebuild is awaited directly and not timed. It brings the index file and
            // cache up to date.
            rebuild.start();
            rebuild.waitUntilDone();
            // Reading the index once more makes the listing current after the rebuild.
            w.index.OPENINDEX(QString());
            if (!w.index.listingCurrent()) {
                // An index file written just now is trusted once it has
                // settled, as in the window.
                std::this_thread::sleep_for(std::chrono::nanoseconds(w.index.settleTime() + 100000000));
                w.index.OPENINDEX(QString());
            }
            // If the listing is still not current, the rebuilds in the loop would reread it every
            // time, so the run stops here.
            if (!w.index.listingCurrent())
                throw std::runtime_error("the index file keeps changing");
            // Counts only the rereads that happen inside the timed loop.
            reread = 0;
            busy->subject.clear();
            behind->subject.clear();
            behind->floor.clear();
            for (auto _ : state) {
                const double floor = TimeIt([&] { StatFloor(data); });
                FlushEvents();
                handled = 0;
                const auto begin = std::chrono::steady_clock::now();
                // Starting the rebuild is the first part of the window thread's time.
                double windowThread = TimeIt([&] { rebuild.start(); });
                // The window's event loop, asleep until the result comes.
                QEventLoop loop;
                quit = [&loop] { loop.quit(); };
                // If the rebuild has already ended, the loop is not entered. Nothing would call
                // quit, and exec would wait until the benchmark hangs.
                if (rebuild.running())
                    loop.exec();
                quit = nullptr;
                // The loop can only end through finished or failed, so a rebuild still running
                // here means the loop ended some other way.
                if (rebuild.running())
                    throw std::runtime_error("the rebuild did not end");
                // The start plus the handling of the result is the window thread's share. The rest
                // of the total is time it spent asleep.
                windowThread += handled;
                const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
                behind->record(state, total, floor);
                busy->subject.push_back(windowThread);
            }
            if (!error.isEmpty())
                throw std::runtime_error(error.toStdString());
            // With nothing changed, the result must never make the list read again.
            if (reread > 0)
                throw std::runtime_error("an unchanged index was read again");
            busy->publish(state);
            behind->publish(state);
        });
        })
        ->UseManualTime()
        ->Iterations(iterations(CollectionIterations(set.recipes)))
        ->Unit(benchmark::kMillisecond);
}

// `kitchora-tool list` as a whole process against the least a program can
// do for the same listing: the rebuild done plainly in C and GNU sort.
void Suite::addToolList(const DataSet &set)
{
    // Times a whole list run of the tool as a process. The floor is the plain C rebuild of the
    // same data, followed by the sort of its output.
    Figure *f = &m_report.add(
        Figure(QStringLiteral("`kitchora-tool list`, as a process"), set.recipes)
            .against(QStringLiteral("the plain C rebuild (readdir, first 4 KB of each \"VeDividi.ini\") and GNU "
                                    "`sort -f -u` (%1) of its lines")
                         .arg(QString::fromStdString(SortLocale())))
            .ratioTarget(1.5, 10000)
            .ranked(35)
            .withNote(QStringLiteral("`kitchora-tool --data DATA list`, its output thrown away; the index and "
                                     "its cache as the last run left them")));
    const std::string data = DataFolder(set).toStdString();
    // Each set has its own floor output file under the scratch folder, named by its recipe count.
    const std::string floorOut = (m_scratch + QStringLiteral("/list-floor-%1.idx").arg(set.recipes)).toStdString();
    // The warm-up's run leaves the cache as a last run leaves it.
    addPaired(f, Name(QStringLiteral("tool-list"), set.recipes), CollectionIterations(set.recipes), [data, floorOut] {
        const std::string tool =
            (QCoreApplication::applicationDirPath() + QStringLiteral("/kitchora-tool")).toStdString();
        Paired p;
        // The floor sorts the file that its own rebuild just wrote, so both steps work on the same
        // lines.
        p.floor = [data, floorOut] {
            ReaddirFloor(data, floorOut);
            SortFloor(floorOut);
        };
        // The tool runs on the set's data folder with its output dropped, leaving its index and
        // cache as it found them for the next run.
        p.subject = [tool, data] { RunQuiet({tool, "--data", data, "list"}); };
        return p;
    });
}

void Suite::addTextSearch(const DataSet &set, size_t wi)
{
    // A query for the benchmark name and the words typed into the search box.
    struct Query {
        const char *name;
        const char16_t *words;
    };
    // One, two and three characters, and two words, all common in the
    // generated recipes.
    static const Query queries[] = {
        {"one", u"卵"}, {"two", u"醤油"}, {"three", u"玉ねぎ"}, {"two-words", u"玉ねぎ 醤油"}};
    // The four queries get consecutive ranks from 82 upward.
    int rank = 82;
    for (const Query &q : queries) {
        // The words are built from UTF-16 into the text the search box receives.
        const QString words = QString::fromUtf16(q.words);
        Figure *f = &m_report.add(
            Figure(
                QStringLiteral("a search of the text (本文) from the Enter key to the painted list: \"%1\"").arg(words),
                set.recipes)
                .msTarget(50, 100000)
                .ranked(rank++)
                .withNote(QStringLiteral("`searchEditKeyUp` with the text index warm: its worker's check, "
                                         "`OPENINDEX`, `DESIGNMENU`, `DRAWMENU2` with the matching lines, "
                                         "and the repaint")));
        benchmark::RegisterBenchmark(
            Name(QStringLiteral("text-search/") + QString::fromUtf8(q.name), set.recipes).toStdString().c_str(),
            [this, f, wi, words](benchmark::State &state) {
            Guarded(state, [&] {
                BenchWindow &w = window(wi);
                // Text search is switched on only for this benchmark. The guard below switches
                // back to name-part search and clears the search, so the following benchmarks find
                // the full list.
                w.list.RECIPEMENU.SEARCHTYPE = SearchType::Text;
                const auto back = qScopeGuard([&w] {
                    w.list.RECIPEMENU.SEARCHTYPE = SearchType::NamePart;
                    w.searchEdit->clear();
                    w.list.searchEditKeyUp(Qt::Key_Return);
                });
                auto enter = [&] {
                    w.searchEdit->setText(words);
                    return TimeIt([&] {
                        w.list.searchEditKeyUp(Qt::Key_Return);
                        // The search runs on a worker, so events are processed in slices of at
                        // most 1 ms until it ends. Only after that is the list painted.
                        while (w.tabs.searchRunning())
                            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
                        w.paintList();
                    });
                };
                // The first search builds the text index, so it is kept out of the figures.
                enter(); // the index's first build, untimed
                const qint32 found = w.list.RECIPEMENU.COUNT;
                if (found < 1)
                    throw std::runtime_error("the search of the text found nothing");
                f->subject.clear();
                for (auto _ : state) {
                    FlushEvents();
                    const double t = enter();
                    // Each timed search must find the same count as the first one.
                    if (w.list.RECIPEMENU.COUNT != found)
                        throw std::runtime_error("the search of the text found another list");
                    f->record(state, t);
                }
                f->publish(state);
            });
            })
            ->UseManualTime()
            ->Iterations(iterations(CollectionIterations(set.recipes)))
            ->Unit(benchmark::kMillisecond);
    }
}

void Suite::addToolTextList(const DataSet &set)
{
    // Times a text listing by the tool as a process against a warm recursive grep for the same
    // word. The target is under a fifth of grep's time at 100,000.
    Figure *f = &m_report.add(
        Figure(QStringLiteral("`kitchora-tool list --text 玉ねぎ`, as a process"), set.recipes)
            .against(QStringLiteral("a warm `grep -rlF 玉ねぎ` over the recipe folders"))
            .ratioTarget(0.2, 100000)
            .ranked(36)
            .withNote(QStringLiteral("the index, its cache and the text index as the last run left them")));
    const std::string data = DataFolder(set).toStdString();
    addPaired(f, Name(QStringLiteral("tool-list-text"), set.recipes), CollectionIterations(set.recipes), [data] {
        const std::string tool =
            (QCoreApplication::applicationDirPath() + QStringLiteral("/kitchora-tool")).toStdString();
        Paired p;
        // grep reads every file under the data folder for a fixed string, which is the least a
        // search without an index must do.
        p.floor = [data] { RunQuiet({"grep", "-rlF", "玉ねぎ", data}); };
        p.subject = [tool, data] { RunQuiet({tool, "--data", data, "list", "--text", "玉ねぎ"}); };
        return p;
    });
}

void Suite::addTextIndexBuild(const DataSet &set)
{
    // Times building the text index from nothing against a floor that reads every memo file once,
    // with a ratio target of 2 at 100,000. The usual count is 3 iterations.
    Figure *f = &m_report.add(Figure(QStringLiteral("the text index's first build"), set.recipes)
                                  .against(QStringLiteral("one read of every memo file"))
                                  .ratioTarget(2, 100000)
                                  .ranked(37)
                                  .withNote(QStringLiteral("`TextIndex::refresh` without its file: every memo "
                                                           "file read, decoded and folded, and the file written")));
    const QString data = DataFolder(set);
    // The text index file is named from the recipe index file.
    const QString index = AppFolders::under(set.appFolder).INDEXFILENAME;
    addPaired(f, Name(QStringLiteral("text-index-build"), set.recipes), 3, [data, index] {
        Paired p;
        p.floor = [data] {
            // The floor reads Memo1 to Memo4 in each recipe folder. Files that cannot be opened
            // are skipped, and the byte count is kept alive so the reads are not optimised away.
            qint64 bytes = 0;
            for (const QByteArray &folder : ListRecipeFolders(data))
                for (int n = 1; n <= 4; ++n) {
                    QFile file(data + QFile::decodeName(folder) + QStringLiteral("/Memo%1.txt").arg(n));
                    if (file.open(QIODevice::ReadOnly))
                        bytes += file.readAll().size();
                }
            benchmark::DoNotOptimize(bytes);
        };
        p.subject = [data, index] {
            // Removing the text index file first makes every refresh a first build.
            QFile::remove(TextIndexFileFor(index));
            TextIndex text(data, index);
            // A build that read no memo file would time nothing, so it throws.
            if (text.refresh().read == 0)
                throw std::runtime_error("the text index read nothing");
        };
        return p;
    });
}

// Importing 1,000 archives with `kitchora-tool import` in one process: into
// an empty collection against unpacking them with `unzip` and one `sync` of
// each recipe folder, and into the largest collection against into none.
void Suite::addImport(const DataSet &source, const DataSet &large)
{
    // Times one tool process importing 1,000 archives in each iteration. The first figure compares
    // an empty collection with unzip and sync per archive. The second compares the time per recipe
    // into a copy of the large collection's index with the time per recipe into an empty one.
    constexpr int kArchives = 1000;
    Figure *empty =
        &m_report.add(Figure(QStringLiteral("`kitchora-tool import` of 1,000 archives into an empty collection"))
                          .against(QStringLiteral("`unzip -q` of each archive and one `sync` of its recipe folder"))
                          .ratioTarget(3.0)
                          .ranked(36)
                          .withNote(QStringLiteral("one process for all 1,000 \".kch\" files; the floor runs "
                                                   "`unzip` and `sync` once per archive")));
    Figure *perRecipe = &m_report.add(
        Figure(QStringLiteral("`kitchora-tool import`, per recipe, into a large collection"), large.recipes)
            .against(QStringLiteral("the same per recipe into an empty collection"))
            .ratioTarget(1.2)
            .ranked(37)
            .withNote(QStringLiteral("the 1,000 archives imported into a data folder whose index "
                                     "holds the collection's lines (a copy of its \"VeDividi.idx\")")));
    const QString root = m_scratch + QStringLiteral("/import");
    const QString sourceData = DataFolder(source);
    const QString largeIndex = DataFolder(large) + QStringLiteral("VeDividi.idx");
    benchmark::RegisterBenchmark(
        "import/1000",
        [this, empty, perRecipe, root, sourceData, largeIndex](benchmark::State &state) {
        Guarded(state, [&] {
            // The archives, made once from the first recipes of the source.
            QDir(root).removeRecursively();
            // The archives are made once per benchmark run, outside the loop.
            const QString archives = root + QStringLiteral("/archives");
            QDir().mkpath(archives);
            // Recipe folders are taken in name order and only the first 1,000 are used.
            QStringList ids = QDir(sourceData).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
            ids = ids.mid(0, kArchives);
            if (ids.size() < kArchives)
                throw std::runtime_error("the collection has fewer than 1,000 recipes");
            // The archives are written from the source's data folder alone, with no window.
            AppFolders from;
            from.DATA_FOLDER = sourceData;
            QtDesktop desktop;
            RecipeArchive archive(from, desktop);
            std::vector<std::string> files;
            for (const QString &id : std::as_const(ids)) {
                const QString file = archives + QLatin1Char('/') + id + QStringLiteral(".kch");
                archive.SAVERECIPEZIPFILE(id, file);
                files.push_back(file.toStdString());
            }
            // Makes an empty installation with DATA and TEMP and returns the DATA path. With
            // withLargeIndex, the large collection's index is copied in, so the import adds to an
            // index of that size.
            auto fresh = [&](const QString &name, bool withLargeIndex) {
                const QString app = root + QLatin1Char('/') + name;
                QDir(app).removeRecursively();
                QDir().mkpath(app + QStringLiteral("/DATA"));
                QDir().mkpath(app + QStringLiteral("/TEMP"));
                if (withLargeIndex && !QFile::copy(largeIndex, app + QStringLiteral("/DATA/VeDividi.idx")))
                    throw std::runtime_error("cannot copy the large collection's index");
                return (app + QStringLiteral("/DATA")).toStdString();
            };
            // All archive paths go on one command line, so the import is a single process.
            auto import = [&](const std::string &data) {
                std::vector<std::string> argv{
                    (QCoreApplication::applicationDirPath() + QStringLiteral("/kitchora-tool")).toStdString(), "--data",
                    data, "import"};
                argv.insert(argv.end(), files.begin(), files.end());
                return TimeIt([&] { RunQuiet(argv); });
            };
            empty->subject.clear();
            empty->floor.clear();
            perRecipe->subject.clear();
            perRecipe->floor.clear();
            for (auto _ : state) {
                // All three installations are made again before each iteration, outside the
                // timing, so every import starts from an empty or freshly copied collection.
                state.PauseTiming();
                const std::string peer = fresh(QStringLiteral("peer"), false);
                const std::string none = fresh(QStringLiteral("none"), false);
                const std::string many = fresh(QStringLiteral("many"), true);
                state.ResumeTiming();
                const double floor = TimeIt([&] {
                    for (qsizetype i = 0; i < ids.size(); ++i) {
                        // unzip's exit status 1 is accepted as success. -o overwrites without
                        // asking.
                        RunQuiet({"unzip", "-q", "-o", files[size_t(i)], "-d", peer}, {}, 1);
                        // sync is given the recipe's folder, one call per archive, as the floor's
                        // description says.
                        RunQuiet({"sync", peer + "/" + ids.at(i).toStdString()});
                    }
                });
                const double intoNone = import(none);
                const double intoMany = import(many);
                // The empty collection must hold exactly 1,000 recipe folders after the import.
                if (QDir(QString::fromStdString(none)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() != kArchives)
                    throw std::runtime_error("the import did not add 1,000 recipes");
                empty->record(state, intoNone, floor);
                // Both figures are per recipe. For example, 12 s for the 1,000 archives into the
                // large collection gives 0.012 s.
                perRecipe->subject.push_back(intoMany / kArchives);
                perRecipe->floor.push_back(intoNone / kArchives);
            }
            QDir(root).removeRecursively();
            empty->publish(state);
            perRecipe->publish(state);
        });
        })
        ->UseManualTime()
        ->Iterations(iterations(3))
        ->Unit(benchmark::kMillisecond);
}

// Times whole runs of the startup probe on the set's installation, headless or on the suite's
// display. Each run gives the time to the first painted list, the time until the whole list is
// held and, when headless, the peak resident memory.
void Suite::addStartup(const DataSet &set, bool onDisplay)
{
    Figure timeFigure(onDisplay ? QStringLiteral("start of the program to the first painted list, under Xvfb")
                                : QStringLiteral("start of the program to the first painted list"),
                      set.recipes);
    timeFigure.ranked(onDisplay ? 91 : 90)
        .withNote(onDisplay ? QStringLiteral("kitchora-startup on an X server (Xvfb), as the program starts: the "
                                             "list from the last run's index, the rebuild behind it; timed from "
                                             "just before the process starts to the first paint of the list")
                            : QStringLiteral("kitchora-startup: the main window started as the program starts it, "
                                             "without a display, timed from just before the process starts"));
    // Under 250 ms at 10,000 and under 400 ms at 100,000.
    if (set.recipes >= 100000)
        timeFigure.msTarget(400, 100000);
    else
        timeFigure.msTarget(250, 10000);
    Figure *time = &m_report.add(timeFigure);
    // The start's first paint may show only the first rows; the rest of
    // the list is read behind them.
    Figure *whole = &m_report.add(
        Figure(onDisplay ? QStringLiteral("start of the program to the whole list held, under Xvfb")
                         : QStringLiteral("start of the program to the whole list held"),
               set.recipes)
            .ranked(onDisplay ? 93 : 92)
            .withNote(QStringLiteral("kitchora-startup, from just before the process starts until the rebuild "
                                     "behind the first list is taken in and every row of the list is held; no "
                                     "target")));
    // Memory is measured only in the headless run, so the display run has no memory figure.
    Figure *memory = onDisplay
                         ? nullptr
                         : &m_report.add(Figure(QStringLiteral("peak memory (resident) in the list view"), set.recipes)
                                             .inMegabytes(120, 100000)
                                             .ranked(100)
                                             .withNote(QStringLiteral("VmHWM of kitchora-startup once the "
                                                                      "whole list is held")));
    // The probe program is expected next to the running benchmark program.
    const std::string probe =
        (QCoreApplication::applicationDirPath() + QStringLiteral("/kitchora-startup")).toStdString();
    const std::string folder = set.appFolder.toStdString();
    const std::string errors = (m_scratch + QStringLiteral("/startup-stderr.txt")).toStdString();
    // An empty display string means no display for the probe.
    const std::string display = onDisplay ? m_display.toStdString() : std::string();
    benchmark::RegisterBenchmark(
        Name(onDisplay ? QStringLiteral("startup/xvfb") : QStringLiteral("startup"), set.recipes).toStdString().c_str(),
        [time, whole, memory, probe, folder, errors, display, set](benchmark::State &state) {
        Guarded(state, [&] {
            // One untimed run warms the file cache and the probe's own loading.
            RunStartupProbe(probe, folder, errors, display); // warm-up
            time->subject.clear();
            whole->subject.clear();
            if (memory)
                memory->subject.clear();
            for (auto _ : state) {
                const StartupResult r = RunStartupProbe(probe, folder, errors, display);
                // The started window must list every recipe of the set; otherwise the times are
                // not of the whole collection.
                if (r.recipes != set.recipes)
                    throw std::runtime_error("the started window lists " + std::to_string(r.recipes) + " recipes");
                time->record(state, r.seconds);
                // The whole-list time and the peak memory go straight into their figures' lists;
                // only the first-paint time goes through record.
                whole->subject.push_back(r.wholeSeconds);
                if (memory)
                    memory->subject.push_back(r.peakMb);
            }
            time->publish(state);
            if (memory)
                memory->publish(state);
        });
        })
        ->UseManualTime()
        ->Iterations(iterations(set.recipes >= 100000 ? 5 : 9))
        ->Unit(benchmark::kMillisecond);
}

} // namespace bench

namespace bench {

namespace {

// The tool program is expected next to the running benchmark program.
std::string ToolPath()
{
    return (QCoreApplication::applicationDirPath() + QStringLiteral("/kitchora-tool")).toStdString();
}

// Iterations for a figure that writes the whole collection again.
int ArchiveIterations(int recipes)
{
    // Writing the whole collection costs more than reading it, so there are fewer iterations. Up
    // to 2000 recipes get 9, up to 20000 get 5, and more get 3.
    return recipes <= 2000 ? 9 : recipes <= 20000 ? 5 : 3;
}

// A command line, run as a whole process with its output dropped.
struct Command {
    // The program and its arguments, the first being the program itself.
    std::vector<std::string> argv;
    // The folder to run in. An empty string leaves the current folder as it is.
    std::string cwd;
    // The exit status that counts as success.
    int okStatus = 0;
};

// kitchora-tool against a peer program doing the same work on the same
// files, both timed as whole processes in the same iteration. prepare runs
// once before the iterations, reset before each (untimed), finish once
// after them.
struct ProcessPair {
    std::function<void()> prepare;
    std::function<void()> reset;
    Command peer;
    Command ours;
    std::function<void()> finish;
};

// The pair is moved into the registered lambda, so its commands and steps live as long as the
// benchmark.
void RegisterProcessPair(Figure *f, const QString &name, int iterations, ProcessPair pair)
{
    benchmark::RegisterBenchmark(
        name.toStdString().c_str(),
        [f, pair = std::move(pair)](benchmark::State &state) {
        Guarded(state, [&] {
            if (pair.prepare)
                pair.prepare();
            f->subject.clear();
            f->floor.clear();
            for (auto _ : state) {
                if (pair.reset)
                    pair.reset();
                // Each iteration runs the peer first and the tool second, on the same files, after
                // the reset step.
                const double floor = TimeIt([&] { RunQuiet(pair.peer.argv, pair.peer.cwd, pair.peer.okStatus); });
                const double t = TimeIt([&] { RunQuiet(pair.ours.argv, pair.ours.cwd, pair.ours.okStatus); });
                f->record(state, t, floor);
            }
            // finish runs only when the loop ends without an exception.
            if (pair.finish)
                pair.finish();
            f->publish(state);
        });
        })
        ->UseManualTime()
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
}

// What the backup row runs: kitchora-tool writing the collection DATA into
// one archive in ROOT, against zip doing the same.
ProcessPair BackupPair(const std::string &data, const QString &root)
{
    // The tool's archive path. It is not removed between iterations.
    const QString ours = root + QStringLiteral("/backup.zip");
    const QString peer = root + QStringLiteral("/peer.zip");
    ProcessPair pair;
    // zip adds to an archive that is there; each run starts without one.
    pair.reset = [peer] { QFile::remove(peer); };
    // zip runs inside the data folder on ".", so the entries are stored relative to the data
    // folder.
    pair.peer = {{"zip", "-q", "-r", peer.toStdString(), "."}, data, 0};
    pair.ours = {{ToolPath(), "--data", data, "backup", ours.toStdString()}, {}, 0};
    return pair;
}

// What the restore row runs: a backup of DATA, made once in ROOT, unpacked
// into an empty data folder by kitchora-tool and by unzip.
ProcessPair RestorePair(const std::string &data, const QString &root)
{
    // The archive both programs unpack, made by the tool once in the prepare step.
    const std::string archive = (root + QStringLiteral("/backup.zip")).toStdString();
    const QString ours = root + QStringLiteral("/ours");
    const QString peer = root + QStringLiteral("/peer");
    ProcessPair pair;
    pair.prepare = [data, archive] { RunQuiet({ToolPath(), "--data", data, "backup", archive}); };
    // Both targets are emptied and get fresh DATA and TEMP folders before every iteration, so each
    // restore starts empty.
    pair.reset = [ours, peer] {
        for (const QString &folder : {ours, peer}) {
            QDir(folder).removeRecursively();
            QDir().mkpath(folder + QStringLiteral("/DATA"));
            QDir().mkpath(folder + QStringLiteral("/TEMP"));
        }
    };
    // unzip warns about the archive's backslashes with status 1.
    pair.peer = {{"unzip", "-q", archive, "-d", (peer + QStringLiteral("/DATA")).toStdString()}, {}, 1};
    // The tool restores the same archive into its own empty DATA folder.
    pair.ours = {{ToolPath(), "--data", (ours + QStringLiteral("/DATA")).toStdString(), "restore", archive}, {}, 0};
    return pair;
}

// The rows of the whole notebook in one file: each against its peer program
// on the same files, in the same run.
struct ArchiveRow {
    // The benchmark name, also used for the row's scratch folder.
    const char *name;
    const char *title;
    const char *against;
    int rank;
    const char *note;
    // Builds the row's commands from the set's data folder and the row's scratch folder.
    ProcessPair (*pair)(const std::string &data, const QString &root);
};

// The backup and restore rows. Each figure's ratio target is 1.5 at 10,000 recipes.
constexpr ArchiveRow kArchiveRows[] = {
    {"backup", "backup of every recipe into one file", "`zip -q -r` of the data folder", 95,
     "`kitchora-tool --data DATA backup FILE.zip`, as a process", BackupPair},
    {"restore", "restore of a backup into an empty data folder", "`unzip -q` of the same archive", 96,
     "`kitchora-tool --data DATA restore FILE.zip`, as a process: every entry checked, unpacked, synced to the "
     "disk, moved in, and the index rebuilt",
     RestorePair},
};

} // namespace

// Registers each archive row for this set, with the row's own scratch folder and its
// ArchiveIterations count.
void Suite::addArchiveRows(const DataSet &set)
{
    for (const ArchiveRow &row : kArchiveRows) {
        Figure *f = &m_report.add(Figure(QString::fromUtf8(row.title), set.recipes)
                                      .against(QString::fromUtf8(row.against))
                                      .ratioTarget(1.5, 10000)
                                      .ranked(row.rank)
                                      .withNote(QString::fromUtf8(row.note)));
        // Each row works in a scratch folder of its own, made before the
        // iterations and removed after them.
        const QString root = m_scratch + QStringLiteral("/%1-%2").arg(QLatin1String(row.name)).arg(set.recipes);
        ProcessPair pair = row.pair(DataFolder(set).toStdString(), root);
        // The row's own prepare step runs after the folder is emptied. The restore row's backup is
        // written into this folder, so emptying it afterwards would remove the archive.
        pair.prepare = [root, prepare = std::move(pair.prepare)] {
            QDir(root).removeRecursively();
            QDir().mkpath(root);
            if (prepare)
                prepare();
        };
        // Removes the row's folder once the iterations are done.
        pair.finish = [root] { QDir(root).removeRecursively(); };
        RegisterProcessPair(f, Name(QLatin1String(row.name), set.recipes), iterations(ArchiveIterations(set.recipes)),
                            std::move(pair));
    }
}

} // namespace bench
