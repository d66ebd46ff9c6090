// vegu_bench: runs the benchmarks as Google Benchmark does, then prints the summary of
// summary.h from the runs it saw. Exit status 0 even when a target is missed: the figures
// depend on the machine, and the summary says which were met.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "summary.h"

namespace {

struct Ratio {
    std::string what, num, den;
    double least, most;
};
struct Figure {
    std::string what, bench, counter;
    double least, most;
};
std::vector<Ratio> &ratios() {
    static std::vector<Ratio> r;
    return r;
}
std::vector<Figure> &figures() {
    static std::vector<Figure> f;
    return f;
}

// What the summary needs of each benchmark run: its time and its counters.
struct Seen {
    double seconds = 0;  // real time per iteration
    std::map<std::string, double> counters;
};

class Recorder : public benchmark::ConsoleReporter {
public:
    std::map<std::string, Seen> seen;
    std::set<std::string> medians;
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            // One run of each benchmark, or with repetitions the median of them.
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.error_occurred || (r.run_type != Run::RT_Iteration && !median)) continue;
            if (!median && medians.contains(r.run_name.str())) continue;
            if (median) medians.insert(r.run_name.str());
            Seen s;
            s.seconds = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
            for (const auto &[name, c] : r.counters) s.counters[name] = c.value;
            // Known by its function's name, as the summary names it, and by its full name
            // without the aggregate's (BM_X/0 for the median of BM_X/0).
            seen[r.run_name.function_name] = s;
            seen[r.run_name.str()] = s;
        }
    }
};

std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string verdict(double v, double least, double most) {
    std::string target;
    if (least > 0) target += "target >= " + number(least);
    if (most > 0) target += (target.empty() ? "" : ", ") + std::string("target <= ") + number(most);
    if (target.empty()) return "";
    const bool met = (least <= 0 || v >= least) && (most <= 0 || v <= most);
    return "(" + target + ": " + (met ? "met" : "MISSED") + ")";
}

const Seen *measured(const Recorder &rec, const std::string &name) {
    const auto it = rec.seen.find(name);
    return it == rec.seen.end() ? nullptr : &it->second;
}

void print_summary(const Recorder &rec) {
    std::printf("\nSummary, measured in this run:\n");
    for (const Ratio &r : ratios()) {
        const Seen *n = measured(rec, r.num), *d = measured(rec, r.den);
        if (!n || !d || d->seconds <= 0) {
            std::printf("  %-50s not measured\n", r.what.c_str());
            continue;
        }
        const double v = n->seconds / d->seconds;
        std::printf("  %-50s %12.4gx  %s\n", r.what.c_str(), v, verdict(v, r.least, r.most).c_str());
    }
    for (const Figure &f : figures()) {
        const Seen *s = measured(rec, f.bench);
        const bool has = s && (f.counter.empty() || s->counters.contains(f.counter));
        if (!has) {
            std::printf("  %-50s not measured\n", f.what.c_str());
            continue;
        }
        const double v = f.counter.empty() ? s->seconds * 1e3 : s->counters.at(f.counter);
        std::printf("  %-50s %12.4g   %s\n", f.what.c_str(), v, verdict(v, f.least, f.most).c_str());
    }
}

}  // namespace

namespace bench {
bool ratio(const char *what, const char *numerator, const char *denominator, double least, double most) {
    ratios().push_back({what, numerator, denominator, least, most});
    return true;
}
bool figure(const char *what, const char *benchmark, const char *counter, double least, double most) {
    figures().push_back({what, benchmark, counter, least, most});
    return true;
}
}  // namespace bench

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Recorder rec;
    benchmark::RunSpecifiedBenchmarks(&rec);
    benchmark::Shutdown();
    print_summary(rec);
    return 0;
}
