/*
 * Collects results while the benchmarks run and prints them afterwards as a comparison table.
 * ReportRuns passes each batch on to the console and stores times and counters under a name;
 * median looks them up and print sets them side by side. Printing therefore has to follow the run.
 */
#include "BenchSummary.h"

#include <cstdio>

void BenchSummary::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
        // Keeps the plain result of an unrepeated benchmark, or just the median aggregate of a
        // repeated one.
        if (!single && (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median")) continue;
        std::string name = run.run_name.function_name;
        if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
        // Dividing by units per second gives seconds, then milliseconds: 2500 us / 1e6 * 1e3 =
        // 2.5.
        m_medians[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
        for (const auto& [counter, value] : run.counters) m_counters[name][counter] = value.value;
    }
}

double BenchSummary::median(const std::string& name) const {
    // The first colon parts run from counter: "BM_Keystroke/10000:results" reads counter "results"
    // of "BM_Keystroke/10000".
    const auto colon = name.find(':');
    if (colon != std::string::npos) {
        const auto run = m_counters.find(name.substr(0, colon));
        if (run == m_counters.end()) return -1;
        const auto value = run->second.find(name.substr(colon + 1));
        return value == run->second.end() ? -1 : value->second;
    }
    const auto found = m_medians.find(name);
    return found == m_medians.end() ? -1 : found->second;
}

void BenchSummary::print(const std::string& title, const std::vector<Line>& lines) const {
    std::printf("\n%s (medians of this run)\n", title.c_str());
    std::printf("%-58s %12s   %-36s %12s %8s   %s\n", "figure", "measured", "baseline", "baseline", "ratio", "target");
    for (const Line& line : lines) {
        const double measured = median(line.measured);
        const double baseline = line.baseline.empty() ? -1 : median(line.baseline);
        const bool isTime = line.measured.find(':') == std::string::npos;
        if (measured < 0) {
            std::printf("%-58s %12s\n", line.figure.c_str(), "(not run)");
            continue;
        }
        // The baseline and ratio start empty, so a baseline that is missing or zero leaves blank
        // columns and is never divided by.
        char value[32], base[32] = "", ratio[16] = "";
        const auto format = [](char* out, size_t size, double v, bool time) {
            // Counters lose decimals from 100 up: 99.5 prints as 99.500, 250 as 250.0.
            std::snprintf(out, size, time ? "%.3f ms" : v < 100 ? "%.3f" : "%.1f", v);
        };
        format(value, sizeof value, measured, isTime);
        if (baseline > 0) {
            format(base, sizeof base, baseline, line.baseline.find(':') == std::string::npos);
            std::snprintf(ratio, sizeof ratio, "%.2fx", measured / baseline);
        }
        std::printf("%-58s %12s   %-36s %12s %8s   %s\n", line.figure.c_str(), value, line.baseline.c_str(), base, ratio,
                    line.target.c_str());
    }
    std::fflush(stdout);
}

// The ratio is value over baseline, 12 against 4 giving 3.00x; a baseline of zero or less prints
// 0.00x.
void BenchSummary::printValue(const std::string& figure, double value, const std::string& unit, double baseline,
                              const std::string& baselineName, const std::string& target) {
    std::printf("%-58s %9.2f %-3s   %-36s %9.2f %-3s %6.2fx   %s\n", figure.c_str(), value, unit.c_str(), baselineName.c_str(),
                baseline, unit.c_str(), baseline > 0 ? value / baseline : 0.0, target.c_str());
    std::fflush(stdout);
}
