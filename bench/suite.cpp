#include "suite.h"

#include "benchwindow.h"
#include "datagen/datagen.h"
#include "datagen/pictures.h"
#include "floors.h"
#include "probe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <set>

namespace bench {

namespace {

QString DataFolder(const DataSet &set)
{
    return AppFolders::under(set.appFolder).DATA_FOLDER;
}

QString Name(const QString &what, int recipes)
{
    return recipes > 0 ? QStringLiteral("%1/%2").arg(what).arg(recipes) : what;
}

// Iterations for a figure that reads the whole collection: enough for a
// stable median, few enough for the suite to stay short.
int CollectionIterations(int recipes)
{
    return recipes <= 2000 ? 31 : recipes <= 20000 ? 15 : 7;
}

// The recipe with the most text among the first ones: a full page.
datagen::GeneratedRecipe FullRecipe(int recipes, quint64 seed)
{
    const std::vector<datagen::GeneratedRecipe> all = datagen::MakeRecipes(std::min(recipes, 500), seed);
    auto lines = [](const datagen::GeneratedRecipe &r) {
        qsizetype n = 0;
        for (const QStringList &m : r.memo)
            n += m.size();
        return n;
    };
    return *std::max_element(all.begin(), all.end(), [&](const auto &a, const auto &b) {
        return lines(a) < lines(b) || (lines(a) == lines(b) && a.portrait && !b.portrait);
    });
}

// Opens a generated recipe on the page, as a click in the list does.
void OpenOnPage(BenchWindow &w, const DataSet &set, const QString &id)
{
    if (!w.store.OPENRECIPE(DataFolder(set) + id))
        throw std::runtime_error("cannot open recipe " + id.toStdString());
    w.page.CURRECIPEDIR = id;
    w.page.DRAWRECIPE();
    w.page.DATACHANGED = false;
}

// Runs the body of a benchmark, turning an exception into a skipped
// benchmark with its message.
template <typename F> void Guarded(benchmark::State &state, F &&body)
{
    try {
        body();
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}

void FlushEvents()
{
    QCoreApplication::sendPostedEvents();
}

} // namespace

Suite::Suite(std::vector<DataSet> dataSets, QString scratchFolder, quint64 seed, int iterationsOverride)
    : m_sets(std::move(dataSets)), m_scratch(std::move(scratchFolder)), m_seed(seed),
      m_iterationsOverride(iterationsOverride)
{
    m_windows.resize(m_sets.size());
}

Suite::~Suite() = default;

int Suite::iterations(int usual) const
{
    return m_iterationsOverride > 0 ? m_iterationsOverride : usual;
}

BenchWindow &Suite::window(size_t dataSet)
{
    if (!m_windows[dataSet])
        m_windows[dataSet] = std::make_unique<BenchWindow>(m_sets[dataSet].appFolder);
    return *m_windows[dataSet];
}

bool Suite::checkData() const
{
    for (const DataSet &set : m_sets) {
        const std::vector<datagen::GeneratedRecipe> recipes = datagen::MakeRecipes(set.recipes, m_seed);
        BenchWindow w(set.appFolder);

        // The rebuilt index holds exactly the generated lines.
        w.index.RESETINDEXFILE(w.folders.INDEXFILENAME);
        QFile file(w.folders.INDEXFILENAME);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "check: no index after the rebuild in %s\n", qPrintable(set.appFolder));
            return false;
        }
        const QStringList rebuilt = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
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
        const QImage thumbnail(DataFolder(set) + w.list.RECIPEMENU.RECIPEDIR.value(0) +
                               QStringLiteral("/Thumbnail.bmp"));
        const QImage &listPicture = w.list.listImage->picture();
        if (thumbnail.isNull() || listPicture.isNull() ||
            listPicture.pixel(2 + thumbnail.width() / 2, 1 + thumbnail.height() / 2) !=
                thumbnail.pixel(thumbnail.width() / 2, thumbnail.height() / 2)) {
            std::fprintf(stderr, "check: the list does not show the thumbnail of its first recipe\n");
            return false;
        }

        // A recipe opens with the texts it was written with.
        const datagen::GeneratedRecipe &r = recipes[recipes.size() / 2];
        OpenOnPage(w, set, r.id);
        const int photoWidth = w.page.photoBox.width(), photoHeight = w.page.photoBox.height();
        const bool ok = w.page.dishNameEdit->text() == r.title && w.page.keywordEdit->text() == r.keyword &&
                        w.page.ingredientsMemo->lines() == r.memo[2] && w.page.DATERENEW == r.dateRenew &&
                        w.page.CURIMAGEFILENAME == r.photoFileName() && photoWidth == (r.portrait ? 255 : 340) &&
                        photoHeight == (r.portrait ? 340 : 255);
        if (!ok) {
            std::fprintf(stderr, "check: recipe %s does not open as it was written (title \"%s\", photo %dx%d)\n",
                         qPrintable(r.id), qPrintable(w.page.dishNameEdit->text()), photoWidth, photoHeight);
            return false;
        }
    }
    return true;
}

void Suite::registerAll()
{
    if (m_sets.empty())
        return;
    // Figures that do not depend on the size of the collection run once, on
    // the largest one; the others run on each.
    const size_t largest = static_cast<size_t>(
        std::max_element(m_sets.begin(), m_sets.end(), [](auto &a, auto &b) { return a.recipes < b.recipes; }) -
        m_sets.begin());
    addDrawRecipe(m_sets[largest], largest);
    addHover(largest);
    addRecipeToJpg(m_sets[largest], largest);
    addSaveRecipe(m_sets[largest], false);
    addSaveRecipe(m_sets[largest], true);
    for (size_t i = 0; i < m_sets.size(); ++i) {
        addResetIndex(m_sets[i], i);
        addResetIndexUnchanged(m_sets[i], i);
        addOpenIndex(m_sets[i], i);
        addOpenIndexCold(m_sets[i], i);
        addActivation(m_sets[i], i);
        addSearch(m_sets[i], i);
        addStartup(m_sets[i]);
        addBackup(m_sets[i]);
        addRestore(m_sets[i]);
    }
}

void Suite::addDrawRecipe(const DataSet &set, size_t wi)
{
    Figure *plain = &m_report.add(Figure(QStringLiteral("`DRAWRECIPE` of a full page")).msTarget(5).ranked(50));
    Figure *painted = &m_report.add(Figure(QStringLiteral("`DRAWRECIPE` of a full page, painted on screen"))
                                        .ranked(51)
                                        .withNote(QStringLiteral("includes the posted layout events and a "
                                                                 "synchronous repaint of the page panel")));
    const QString id = FullRecipe(set.recipes, m_seed).id;
    for (Figure *f : {plain, painted}) {
        const bool paint = f == painted;
        benchmark::RegisterBenchmark(
            paint ? "DRAWRECIPE/painted" : "DRAWRECIPE",
            [this, f, wi, set, id, paint](benchmark::State &state) {
            Guarded(state, [&] {
                BenchWindow &w = window(wi);
                OpenOnPage(w, set, id);
                FlushEvents();
                w.pagePaints.count = 0;
                f->subject.clear();
                for (auto _ : state) {
                    const double t = TimeIt([&] {
                        w.page.DRAWRECIPE();
                        if (paint) {
                            FlushEvents();
                            w.paintPage();
                        }
                    });
                    f->record(state, t);
                    FlushEvents();
                }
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
                w.list.RECIPEMENU.SEARCHTEXT.clear();
                w.activate();
                if (w.list.listImage->height() != 21 * RecipeList::ROWPITCH)
                    throw std::runtime_error("the list picture does not hold 21 rows");
                FlushEvents();
                w.listPaints.count = 0;
                f->subject.clear();
                int step = 0;
                for (auto _ : state) {
                    const int row = step++ % 20;
                    const TPoint P{100, row * RecipeList::ROWPITCH + 10};
                    f->record(state, TimeIt([&] {
                                  w.list.listImageMouseMove(P);
                                  if (paint) {
                                      FlushEvents();
                                      w.paintList();
                                  }
                              }));
                    if (w.list.RECIPEMENU.MOVINDEX != row)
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

void Suite::addRecipeToJpg(const DataSet &set, size_t wi)
{
    Figure *f = &m_report.add(Figure(QStringLiteral("`RECIPETOJPG`"))
                                  .ranked(70)
                                  .against(QStringLiteral("libjpeg encode of the 768 × 1086 picture, quality 75"))
                                  .ratioTarget(2.0));
    const QString id = FullRecipe(set.recipes, m_seed).id;
    const QString target = m_scratch + QStringLiteral("/page.jpg");
    benchmark::RegisterBenchmark(
        "RECIPETOJPG",
        [this, f, wi, set, id, target](benchmark::State &state) {
        Guarded(state, [&] {
            BenchWindow &w = window(wi);
            OpenOnPage(w, set, id);
            FlushEvents();
            const QImage picture = w.output.pagePicture().convertToFormat(QImage::Format_RGB888);
            if (picture.size() != QSize(768, 1086))
                throw std::runtime_error("the page picture is not 768 x 1086");
            w.output.RECIPETOJPG(target);
            f->subject.clear();
            f->floor.clear();
            for (auto _ : state) {
                const double floor = TimeIt([&] { benchmark::DoNotOptimize(datagen::EncodeJpegLibjpeg(picture, 75)); });
                const double t = TimeIt([&] { w.output.RECIPETOJPG(target); });
                f->record(state, t, floor);
            }
            f->publish(state);
        });
        })
        ->UseManualTime()
        ->Iterations(iterations(31))
        ->Unit(benchmark::kMillisecond);
}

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
            if (!QDir().mkpath(scratch + QStringLiteral("/DATA")))
                throw std::runtime_error("cannot make " + scratch.toStdString());
            BenchWindow w(scratch);
            if (!QFile::copy(DataFolder(set) + QStringLiteral("VeDividi.idx"), w.folders.INDEXFILENAME))
                throw std::runtime_error("cannot copy the index");
            OpenOnPage(w, set, id);

            const QImage picture = datagen::PhotoPicture(4000, 3000, m_seed);
            const QString photoFile = scratch + QStringLiteral("/photo-4000x3000.jpg");
            {
                QFile out(photoFile);
                if (!out.open(QIODevice::WriteOnly) || out.write(datagen::EncodeJpegLibjpeg(picture, 92)) < 0)
                    throw std::runtime_error("cannot write the photo");
            }
            auto prepare = [&] {
                w.store.OPENIMAGEJPG(photoFile);
                if (encode) {
                    w.page.setPhoto(picture);
                    w.page.PHOTOFILEBYTES.clear();
                }
                w.page.DATACHANGED = true;
            };
            prepare();
            if (!w.store.SAVERECIPE(false))
                throw std::runtime_error("SAVERECIPE did not save");
            if (w.page.photoBox.width() != 340 || w.page.photoBox.height() != 255)
                throw std::runtime_error("the photo box is not 340 x 255");
            f->subject.clear();
            f->floor.clear();
            for (auto _ : state) {
                prepare();
                FlushEvents();
                const double floor = TimeIt([&] { benchmark::DoNotOptimize(datagen::EncodeJpegLibjpeg(picture, 75)); });
                bool saved = false;
                const double t = TimeIt([&] { saved = w.store.SAVERECIPE(false); });
                if (!saved)
                    throw std::runtime_error("SAVERECIPE did not save");
                f->record(state, t, floor);
            }
            f->publish(state);
        });
        QDir(scratch).removeRecursively();
        })
        ->UseManualTime()
        ->Iterations(iterations(9))
        ->Unit(benchmark::kMillisecond);
}

void Suite::addResetIndex(const DataSet &set, size_t wi)
{
    Figure *f = &m_report.add(
        Figure(QStringLiteral("`RESETINDEXFILE`"), set.recipes)
            .against(QStringLiteral("readdir of `DATA`, first 4 KB of each \"VeDividi.ini\", lines written"))
            .ratioTarget(1.3, 10000)
            .ranked(10));
    const std::string floorOut = (set.appFolder + QStringLiteral("/floor.idx")).toStdString();
    benchmark::RegisterBenchmark(
        Name(QStringLiteral("RESETINDEXFILE"), set.recipes).toStdString().c_str(),
        [this, f, wi, floorOut](benchmark::State &state) {
        Guarded(state, [&] {
            BenchWindow &w = window(wi);
            const std::string data = w.folders.DATA_FOLDER.toStdString();
            ReaddirFloor(data, floorOut);
            // Every settings file read, as a first rebuild without a cache.
            w.index.setRebuildCacheUsed(false);
            const auto cached = qScopeGuard([&] { w.index.setRebuildCacheUsed(true); });
            w.index.RESETINDEXFILE(w.folders.INDEXFILENAME);
            f->subject.clear();
            f->floor.clear();
            for (auto _ : state) {
                const double floor = TimeIt([&] { ReaddirFloor(data, floorOut); });
                const double t = TimeIt([&] { w.index.RESETINDEXFILE(w.folders.INDEXFILENAME); });
                f->record(state, t, floor);
            }
            f->publish(state);
        });
        })
        ->UseManualTime()
        ->Iterations(iterations(CollectionIterations(set.recipes)))
        ->Unit(benchmark::kMillisecond);
}

void Suite::addResetIndexUnchanged(const DataSet &set, size_t wi)
{
    Figure *f =
        &m_report.add(Figure(QStringLiteral("`RESETINDEXFILE`, nothing changed (from the cache)"), set.recipes)
                          .against(QStringLiteral("readdir of `DATA` and one `fstatat` of each \"VeDividi.ini\""))
                          .ratioTarget(1.5, 100000)
                          .ranked(11));
    benchmark::RegisterBenchmark(
        Name(QStringLiteral("RESETINDEXFILE/unchanged"), set.recipes).toStdString().c_str(),
        [this, f, wi](benchmark::State &state) {
        Guarded(state, [&] {
            BenchWindow &w = window(wi);
            const std::string data = w.folders.DATA_FOLDER.toStdString();
            // The generated files are older than the settle time; a first
            // rebuild fills the cache.
            w.index.RESETINDEXFILE(w.folders.INDEXFILENAME);
            StatFloor(data);
            f->subject.clear();
            f->floor.clear();
            for (auto _ : state) {
                const double floor = TimeIt([&] { StatFloor(data); });
                const double t = TimeIt([&] { w.index.RESETINDEXFILE(w.folders.INDEXFILENAME); });
                f->record(state, t, floor);
            }
            f->publish(state);
        });
        })
        ->UseManualTime()
        ->Iterations(iterations(CollectionIterations(set.recipes)))
        ->Unit(benchmark::kMillisecond);
}

void Suite::addOpenIndexCold(const DataSet &set, size_t wi)
{
    Figure *f = &m_report.add(
        Figure(QStringLiteral("`OPENINDEX`, first call (no sort keys kept yet)"), set.recipes)
            .against(QStringLiteral("GNU `sort -f -u` of the index (%1)").arg(QString::fromStdString(SortLocale())))
            .ratioTarget(1.0, 100000)
            .ranked(21));
    benchmark::RegisterBenchmark(
        Name(QStringLiteral("OPENINDEX/cold"), set.recipes).toStdString().c_str(),
        [this, f, wi](benchmark::State &state) {
        Guarded(state, [&] {
            BenchWindow &w = window(wi);
            const std::string indexFile = w.folders.INDEXFILENAME.toStdString();
            SortFloor(indexFile);
            f->subject.clear();
            f->floor.clear();
            for (auto _ : state) {
                const double floor = TimeIt([&] { SortFloor(indexFile); });
                // A new index, as in a new process: every line needs its key.
                RecipeIndex fresh(w.folders, w.desktop);
                const double t = TimeIt([&] { fresh.OPENINDEX(QString()); });
                f->record(state, t, floor);
            }
            f->publish(state);
        });
        })
        ->UseManualTime()
        ->Iterations(iterations(CollectionIterations(set.recipes)))
        ->Unit(benchmark::kMillisecond);
}

void Suite::addOpenIndex(const DataSet &set, size_t wi)
{
    Figure *f = &m_report.add(
        Figure(QStringLiteral("`OPENINDEX` (read, sort, drop equal lines, filter)"), set.recipes)
            .against(QStringLiteral("GNU `sort -f -u` of the index (%1)").arg(QString::fromStdString(SortLocale())))
            .ratioTarget(1.0, 100000)
            .ranked(20));
    benchmark::RegisterBenchmark(
        Name(QStringLiteral("OPENINDEX"), set.recipes).toStdString().c_str(),
        [this, f, wi](benchmark::State &state) {
        Guarded(state, [&] {
            BenchWindow &w = window(wi);
            const std::string indexFile = w.folders.INDEXFILENAME.toStdString();
            w.list.RECIPEMENU.SEARCHTYPE = SearchType::NamePart;
            SortFloor(indexFile);
            w.index.OPENINDEX(QString());
            f->subject.clear();
            f->floor.clear();
            for (auto _ : state) {
                const double floor = TimeIt([&] { SortFloor(indexFile); });
                const double t = TimeIt([&] { w.index.OPENINDEX(QString()); });
                f->record(state, t, floor);
            }
            f->publish(state);
        });
        })
        ->UseManualTime()
        ->Iterations(iterations(CollectionIterations(set.recipes)))
        ->Unit(benchmark::kMillisecond);
}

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
            w.list.RECIPEMENU.SEARCHTEXT.clear();
            w.list.RECIPEMENU.SEARCHTYPE = SearchType::NamePart;
            w.activate();
            w.paintList();
            w.listPaints.count = 0;
            f->subject.clear();
            f->floor.clear();
            for (auto _ : state) {
                const double floor = TimeIt([&] {
                    ReaddirFloor(data, floorOut);
                    SortFloor(indexFile);
                });
                FlushEvents();
                const double t = TimeIt([&] {
                    w.activate();
                    w.paintList();
                });
                f->record(state, t, floor);
            }
            if (w.listPaints.count < state.iterations())
                throw std::runtime_error("the list was not painted");
            f->publish(state);
        });
        })
        ->UseManualTime()
        ->Iterations(iterations(CollectionIterations(set.recipes)))
        ->Unit(benchmark::kMillisecond);
}

void Suite::addSearch(const DataSet &set, size_t wi)
{
    Figure *f = &m_report.add(Figure(QStringLiteral("a search from the Enter key to the painted list"), set.recipes)
                                  .msTarget(80, 100000)
                                  .ranked(80)
                                  .withNote(QStringLiteral("\"カレー\" by part of the name: `searchEditKeyUp` "
                                                           "(`OPENINDEX`, `DESIGNMENU`, `DRAWMENU2`) and the repaint "
                                                           "of the list panel")));
    benchmark::RegisterBenchmark(
        Name(QStringLiteral("search"), set.recipes).toStdString().c_str(),
        [this, f, wi](benchmark::State &state) {
        Guarded(state, [&] {
            BenchWindow &w = window(wi);
            w.list.RECIPEMENU.SEARCHTYPE = SearchType::NamePart;
            w.searchEdit->setText(QStringLiteral("カレー"));
            w.list.searchEditKeyUp(Qt::Key_Return);
            if (w.list.RECIPEMENU.COUNT < 1)
                throw std::runtime_error("the search found nothing");
            w.paintList();
            w.listPaints.count = 0;
            f->subject.clear();
            for (auto _ : state) {
                FlushEvents();
                f->record(state, TimeIt([&] {
                              w.list.searchEditKeyUp(Qt::Key_Return);
                              w.paintList();
                          }));
            }
            if (w.listPaints.count < state.iterations())
                throw std::runtime_error("the list was not painted");
            f->publish(state);
            w.searchEdit->clear();
            w.list.RECIPEMENU.SEARCHTEXT.clear();
        });
        })
        ->UseManualTime()
        ->Iterations(iterations(CollectionIterations(set.recipes)))
        ->Unit(benchmark::kMillisecond);
}

void Suite::addStartup(const DataSet &set)
{
    Figure *time = &m_report.add(Figure(QStringLiteral("start of the program to the first painted list"), set.recipes)
                                     .msTarget(400, 10000)
                                     .ranked(90)
                                     .withNote(QStringLiteral("kitchora-startup: the main window started as the "
                                                              "program starts it, without a display, timed from "
                                                              "just before the process starts")));
    Figure *memory = &m_report.add(Figure(QStringLiteral("peak memory (resident) in the list view"), set.recipes)
                                       .inMegabytes(120, 100000)
                                       .ranked(100)
                                       .withNote(QStringLiteral("VmHWM of kitchora-startup once the list is "
                                                                "painted")));
    const std::string probe =
        (QCoreApplication::applicationDirPath() + QStringLiteral("/kitchora-startup")).toStdString();
    const std::string folder = set.appFolder.toStdString();
    const std::string errors = (m_scratch + QStringLiteral("/startup-stderr.txt")).toStdString();
    benchmark::RegisterBenchmark(
        Name(QStringLiteral("startup"), set.recipes).toStdString().c_str(),
        [time, memory, probe, folder, errors, set](benchmark::State &state) {
        Guarded(state, [&] {
            RunStartupProbe(probe, folder, errors); // warm-up
            time->subject.clear();
            memory->subject.clear();
            for (auto _ : state) {
                const StartupResult r = RunStartupProbe(probe, folder, errors);
                if (r.recipes != set.recipes)
                    throw std::runtime_error("the started window lists " + std::to_string(r.recipes) + " recipes");
                time->record(state, r.seconds);
                memory->subject.push_back(r.peakMb);
            }
            time->publish(state);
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

std::string ToolPath()
{
    return (QCoreApplication::applicationDirPath() + QStringLiteral("/kitchora-tool")).toStdString();
}

// Iterations for a figure that writes the whole collection again.
int ArchiveIterations(int recipes)
{
    return recipes <= 2000 ? 9 : recipes <= 20000 ? 5 : 3;
}

// A command line, run as a whole process with its output dropped.
struct Command {
    std::vector<std::string> argv;
    std::string cwd;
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
                const double floor = TimeIt([&] { RunQuiet(pair.peer.argv, pair.peer.cwd, pair.peer.okStatus); });
                const double t = TimeIt([&] { RunQuiet(pair.ours.argv, pair.ours.cwd, pair.ours.okStatus); });
                f->record(state, t, floor);
            }
            if (pair.finish)
                pair.finish();
            f->publish(state);
        });
        })
        ->UseManualTime()
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
}

} // namespace

void Suite::addBackup(const DataSet &set)
{
    Figure *f =
        &m_report.add(Figure(QStringLiteral("backup of every recipe into one file"), set.recipes)
                          .against(QStringLiteral("`zip -q -r` of the data folder"))
                          .ratioTarget(1.5, 10000)
                          .ranked(90)
                          .withNote(QStringLiteral("`kitchora-tool --data DATA backup FILE.zip`, as a process")));
    const std::string data = DataFolder(set).toStdString();
    const QString ours = m_scratch + QStringLiteral("/backup.zip");
    const QString peer = m_scratch + QStringLiteral("/peer.zip");
    ProcessPair pair;
    // zip adds to an archive that is there; each run starts without one.
    pair.reset = [peer] { QFile::remove(peer); };
    pair.peer = {{"zip", "-q", "-r", peer.toStdString(), "."}, data, 0};
    pair.ours = {{ToolPath(), "--data", data, "backup", ours.toStdString()}, {}, 0};
    pair.finish = [ours, peer] {
        QFile::remove(ours);
        QFile::remove(peer);
    };
    RegisterProcessPair(f, Name(QStringLiteral("backup"), set.recipes), iterations(ArchiveIterations(set.recipes)),
                        std::move(pair));
}

void Suite::addRestore(const DataSet &set)
{
    Figure *f = &m_report.add(Figure(QStringLiteral("restore of a backup into an empty data folder"), set.recipes)
                                  .against(QStringLiteral("`unzip -q` of the same archive"))
                                  .ratioTarget(1.5, 10000)
                                  .ranked(91)
                                  .withNote(QStringLiteral("`kitchora-tool --data DATA restore FILE.zip`, as a "
                                                           "process: every entry checked, unpacked, synced to the "
                                                           "disk, moved in, and the index rebuilt")));
    const std::string data = DataFolder(set).toStdString();
    const QString root = m_scratch + QStringLiteral("/restore-%1").arg(set.recipes);
    const std::string archive = (root + QStringLiteral("/backup.zip")).toStdString();
    const QString ours = root + QStringLiteral("/ours");
    const QString peer = root + QStringLiteral("/peer");
    ProcessPair pair;
    pair.prepare = [root, data, archive] {
        QDir(root).removeRecursively();
        QDir().mkpath(root);
        RunQuiet({ToolPath(), "--data", data, "backup", archive});
    };
    pair.reset = [ours, peer] {
        for (const QString &folder : {ours, peer}) {
            QDir(folder).removeRecursively();
            QDir().mkpath(folder + QStringLiteral("/DATA"));
            QDir().mkpath(folder + QStringLiteral("/TEMP"));
        }
    };
    // unzip warns about the archive's backslashes with status 1.
    pair.peer = {{"unzip", "-q", archive, "-d", (peer + QStringLiteral("/DATA")).toStdString()}, {}, 1};
    pair.ours = {{ToolPath(), "--data", (ours + QStringLiteral("/DATA")).toStdString(), "restore", archive}, {}, 0};
    pair.finish = [root] { QDir(root).removeRecursively(); };
    RegisterProcessPair(f, Name(QStringLiteral("restore"), set.recipes), iterations(ArchiveIterations(set.recipes)),
                        std::move(pair));
}

} // namespace bench
