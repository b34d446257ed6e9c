#pragma once
// The benchmarks of kitchora-bench over one or more generated collections.
#include "harness.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace bench {

struct BenchWindow;

struct DataSet {
    QString appFolder; // holds DATA
    int recipes = 0;
};

class Suite {
public:
    // iterationsOverride > 0 runs every benchmark that many times (for
    // profiling and quick checks) instead of its usual count.
    Suite(std::vector<DataSet> dataSets, QString scratchFolder, quint64 seed, int iterationsOverride = 0);
    ~Suite();

    // Checks that the program reads the generated collections as they were
    // written; false, with the reason on stderr, when it does not.
    bool checkData() const;

    // An X server (":99") to time the start-up on as well; none by default.
    void setDisplay(const QString &display) { m_display = display; }

    // Registers every benchmark with Google Benchmark.
    void registerAll();

    const Report &report() const { return m_report; }

private:
    BenchWindow &window(size_t dataSet);
    int iterations(int usual) const;
    // What a row against its floor times, each iteration the floor and then
    // the subject; `before` runs untimed ahead of each subject, `after` once
    // when the row is done (also when it fails).
    struct Paired {
        std::function<void()> floor;
        std::function<void()> subject;
        std::function<void()> before;
        std::function<void()> after;
    };
    // Registers the row NAME of F: SETUP readies it (inside the row's guard,
    // so that a failure is reported as the row's) and returns what to time;
    // both are run once untimed first.
    void addPaired(Figure *f, const QString &name, int usualIterations, std::function<Paired()> setup);
    void addDrawRecipe(const DataSet &set, size_t w);
    void addRecipeToJpg(const DataSet &set, size_t w);
    void addHover(size_t w);
    void addSaveRecipe(const DataSet &set, bool encode);
    void addResetIndex(const DataSet &set, size_t w);
    void addResetIndexUnchanged(const DataSet &set, size_t w);
    void addOpenIndex(const DataSet &set, size_t w);
    void addOpenIndexCold(const DataSet &set, size_t w);
    void addActivation(const DataSet &set, size_t w);
    void addSearch(const DataSet &set, size_t w);
    void addPlanTab(const DataSet &set, size_t w);
    void addBackgroundActivation(const DataSet &set, size_t w);
    void addToolList(const DataSet &set);
    // The search of the text: from Enter to the painted list, kitchora-tool
    // list --text against grep, and the text index's first build against
    // one read of every memo file.
    void addTextSearch(const DataSet &set, size_t w);
    void addToolTextList(const DataSet &set);
    void addTextIndexBuild(const DataSet &set);
    void addImport(const DataSet &set, const DataSet &empty);
    void addStartup(const DataSet &set, bool onDisplay);
    // The backup and the restore of the whole notebook, each against its
    // peer program.
    void addArchiveRows(const DataSet &set);
    // The web import's read of pages at the size limit in hostile shapes.
    void addWebPages();
    // The shopping list of a planned week, from the files to the items.
    void addShoppingList();

    std::vector<DataSet> m_sets;
    QString m_scratch;
    quint64 m_seed;
    int m_iterationsOverride;
    QString m_display;
    Report m_report;
    std::vector<std::unique_ptr<BenchWindow>> m_windows;
};

} // namespace bench
