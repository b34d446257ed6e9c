#pragma once
// What every benchmark of kitchora-bench shares: the figures it collects for
// the final table, and timing one call.
#include <QString>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <deque>
#include <utility>
#include <vector>

namespace bench {

// Seconds taken by one call of f.
template <typename F> double TimeIt(F &&f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values);

// One line of the final table. A benchmark with a floor measures the floor
// and its subject alternately in the same loop, so that both see the same
// machine load; the ratio is the median of the subject over the median of
// the floor.
struct Figure {
    explicit Figure(QString what_, int recipes_ = 0) : what(std::move(what_)), recipes(recipes_) {}
    Figure &against(QString floor_)
    {
        floorName = std::move(floor_);
        return *this;
    }
    Figure &ratioTarget(double ratio_, int from = 0)
    {
        targetRatio = ratio_;
        targetFrom = from;
        return *this;
    }
    Figure &msTarget(double ms, int from = 0)
    {
        targetValue = ms;
        targetFrom = from;
        return *this;
    }
    // A figure of memory: samples are megabytes, not seconds.
    Figure &inMegabytes(double target, int from = 0)
    {
        unit = QStringLiteral("MB");
        scale = 1;
        targetValue = target;
        targetFrom = from;
        return *this;
    }
    Figure &withNote(QString note_)
    {
        note = std::move(note_);
        return *this;
    }
    // Where the figure stands in the table; figures of equal rank are
    // ordered by the size of the collection.
    Figure &ranked(int rank_)
    {
        rank = rank_;
        return *this;
    }

    QString what;
    int recipes = 0; // 0: the figure does not depend on the collection's size
    QString floorName;
    // Target: a ratio to the floor (> 0), or a median below targetValue (in
    // `unit`, > 0), or none; `targetFrom` is the smallest collection the
    // target applies to.
    double targetRatio = 0;
    double targetValue = 0;
    QString unit = QStringLiteral("ms");
    double scale = 1e3; // from a sample to `unit`
    int targetFrom = 0;
    QString note;
    int rank = 0;

    std::vector<double> subject; // one per iteration: seconds (or MB)
    std::vector<double> floor;

    bool hasFloor() const { return !floorName.isEmpty(); }
    double subjectValue() const { return Median(subject) * scale; }
    double floorValue() const { return Median(floor) * scale; }
    double ratio() const;
    QString targetText() const;
    // "met", "MISSED", or "-" when no target applies at this size.
    QString verdict() const;

    // Records one iteration and hands the subject's time to the benchmark.
    void record(benchmark::State &state, double subjectSeconds, double floorSeconds = -1);
    // Puts the medians and the ratio into the benchmark's counters.
    void publish(benchmark::State &state) const;
};

class Report {
public:
    // Figures keep their address: benchmarks hold pointers to them.
    Figure &add(const Figure &figure);
    const std::deque<Figure> &figures() const { return m_figures; }
    // The table, as Markdown, with a header naming the machine and the date.
    QString table(const QString &header) const;

private:
    std::deque<Figure> m_figures;
};

} // namespace bench
