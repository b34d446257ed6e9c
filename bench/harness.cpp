/*
 * Figure gathers one sample per benchmark iteration and turns the samples into medians, a
 * subject-to-floor ratio and a verdict against its target; Report owns the figures and renders
 * them as a Markdown table. Benchmarks call record each iteration and publish once to copy the
 * medians into Google Benchmark counters; table is built after all benchmarks have run.
 */
#include "harness.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace bench {

double Median(std::vector<double> values)
{
    if (values.empty())
        return std::nan("");
    const size_t mid = values.size() / 2;
    // With an even count, nth_element leaves the upper middle at mid and only values not greater
    // than it before mid, so the largest of those is the lower middle. For {4,1,3,2}: mid is 2,
    // upper is 3, the lower middle is 2, and the median is 2.5.
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid), values.end());
    const double upper = values[mid];
    if (values.size() % 2 == 1)
        return upper;
    return (upper + *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid))) / 2;
}

double Figure::ratio() const
{
    return hasFloor() ? Median(subject) / Median(floor) : std::nan("");
}

QString Figure::targetText() const
{
    QString text;
    // A ratio target wins when both targets are set. A ratio of 1.5 from 1000 recipes reads "≤
    // 1.5× at ≥ 1,000", grouped by the locale.
    if (targetRatio > 0)
        text = QStringLiteral("≤ %1×").arg(targetRatio, 0, 'f', 1);
    else if (targetValue > 0)
        text = QStringLiteral("< %1 %2").arg(targetValue).arg(unit);
    else
        return QStringLiteral("—");
    if (targetFrom > 0)
        text += QStringLiteral(" at ≥ %L1").arg(targetFrom);
    return text;
}

QString Figure::verdict() const
{
    if (subject.empty())
        return QStringLiteral("not run");
    // Figures with recipes 0 do not depend on size and are always judged. A NaN ratio, from a
    // floor named but never sampled, fails the comparison and reads "MISSED".
    if (recipes > 0 && recipes < targetFrom)
        return QStringLiteral("—");
    if (targetRatio > 0)
        return ratio() <= targetRatio ? QStringLiteral("met") : QStringLiteral("MISSED");
    if (targetValue > 0)
        return subjectValue() < targetValue ? QStringLiteral("met") : QStringLiteral("MISSED");
    return QStringLiteral("—");
}

void Figure::record(benchmark::State &state, double subjectSeconds, double floorSeconds)
{
    subject.push_back(subjectSeconds);
    // A negative floorSeconds, the default -1, means no floor was measured in this iteration.
    if (floorSeconds >= 0)
        floor.push_back(floorSeconds);
    // The subject's time becomes the iteration time only for benchmarks that use manual timing.
    state.SetIterationTime(subjectSeconds);
}

void Figure::publish(benchmark::State &state) const
{
    const std::string u = unit.toStdString();
    // Counter names carry the unit, such as "median_ms" or "median_MB".
    state.counters["median_" + u] = subjectValue();
    if (hasFloor()) {
        state.counters["floor_" + u] = floorValue();
        state.counters["ratio"] = ratio();
    }
}

Figure &Report::add(const Figure &figure)
{
    // deque::push_back keeps references to earlier elements valid, so the returned reference
    // survives later adds.
    m_figures.push_back(figure);
    return m_figures.back();
}

namespace {

QString Value(double v, const QString &unit)
{
    if (std::isnan(v))
        return QStringLiteral("—");
    // Smaller values get more decimals: 3.14159 gives "3.14 ms", 42.5 gives "42.5 ms" and 512.3
    // gives "512 ms".
    return QStringLiteral("%1 %2").arg(v, 0, 'f', v < 10 ? 2 : v < 100 ? 1 : 0).arg(unit);
}

} // namespace

QString Report::table(const QString &header) const
{
    QString out = header + QStringLiteral("\n\n");
    out += QStringLiteral("| What | Recipes | Median | Floor (same run) | Floor median | Ratio | Target | Result |\n");
    out += QStringLiteral("|---|---:|---:|---|---:|---:|---|---|\n");
    std::vector<const Figure *> order;
    for (const Figure &f : m_figures)
        if (!f.subject.empty())
            order.push_back(&f);
    // Figures that never ran are left out; the rest sort by rank, then by collection size, and
    // ties keep the order they were added in.
    std::stable_sort(order.begin(), order.end(), [](const Figure *a, const Figure *b) {
        return a->rank != b->rank ? a->rank < b->rank : a->recipes < b->recipes;
    });
    for (const Figure *fp : order) {
        const Figure &f = *fp;
        out += QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 |\n")
                   .arg(f.what, f.recipes > 0 ? QStringLiteral("%L1").arg(f.recipes) : QStringLiteral("—"),
                        Value(f.subjectValue(), f.unit), f.hasFloor() ? f.floorName : QStringLiteral("—"),
                        f.hasFloor() ? Value(f.floorValue(), f.unit) : QStringLiteral("—"),
                        f.hasFloor() && !f.subject.empty() ? QStringLiteral("%1×").arg(f.ratio(), 0, 'f', 2)
                                                           : QStringLiteral("—"),
                        f.targetText(), f.verdict());
    }
    bool notes = false;
    QStringList noted;
    for (const Figure *fp : order) {
        const Figure &f = *fp;
        // Each note is printed once per `what`, and the list is set apart from the table by one
        // blank line.
        if (f.note.isEmpty() || noted.contains(f.what))
            continue;
        noted << f.what;
        if (!notes)
            out += QLatin1Char('\n');
        notes = true;
        out += QStringLiteral("- %1: %2\n").arg(f.what, f.note);
    }
    return out;
}

} // namespace bench
