#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Google Benchmark's console output, and then each figure beside its baseline, both medians of
// the same run. A figure names a benchmark run ("BM_Keystroke/10000"); its median real time is
// shown in milliseconds, or a counter's median value where a counter is named.
class BenchSummary final : public benchmark::ConsoleReporter {
public:
    struct Line {
        std::string figure;
        std::string measured; // run name, or "run:counter"
        std::string baseline; // run name, or "run:counter"; empty: none
        std::string target;   // what the figure should meet, as text
    };

    void ReportRuns(const std::vector<Run>& runs) override;
    // The median of a run (milliseconds) or of its counter; negative when it did not run.
    double median(const std::string& name) const;
    void print(const std::string& title, const std::vector<Line>& lines) const;
    // Prints a line of figures measured outside Google Benchmark.
    static void printValue(const std::string& figure, double value, const std::string& unit, double baseline,
                           const std::string& baselineName, const std::string& target);

private:
    std::map<std::string, double> m_medians;
    std::map<std::string, std::map<std::string, double>> m_counters;
};
