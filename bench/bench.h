#pragma once
// What every benchmark shares: the small size CI runs it at, and the one machine-readable line per
// figure that scripts/bench turns into its table.
//
// Small size: `--small` on the command line or VESSAR_BENCH_SMALL=1 in the environment (a few
// hundred rows, so a test run proves the benchmark still builds, fills its data and finishes).
// The flag is read from /proc/self/cmdline, so sizes may be chosen where globals are initialised.
//
// Figure line: "BENCH-FIGURE<TAB>benchmark<TAB>case<TAB>ours ms<TAB>raw ms<TAB>target", the target
// "1.5x" (ratio to the raw SQL of the same work), "100ms" (ours at most that long) or "-" (shown
// only). Each benchmark still prints its own "<case> / raw SQL: 1.23x" line for people.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <fstream>
#include <malloc.h>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace bench {

inline bool small()
{
    static const bool value = [] {
        const char* env = std::getenv("VESSAR_BENCH_SMALL");
        if (env && *env && std::strcmp(env, "0") != 0)
            return true;
        std::ifstream in("/proc/self/cmdline", std::ios::binary);
        const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::size_t from = 0;
        while (from < all.size()) {
            const std::size_t end = all.find('\0', from);
            const std::string arg = all.substr(from, end == std::string::npos ? std::string::npos : end - from);
            if (arg == "--small")
                return true;
            if (end == std::string::npos)
                break;
            from = end + 1;
        }
        return false;
    }();
    return value;
}

// `full` normally, `smallSize` at the small size.
inline int sized(int full, int smallSize) { return small() ? smallSize : full; }

// The command-line arguments after the program name, `--small` left out.
inline std::vector<std::string> args(int argc, char** argv)
{
    std::vector<std::string> out;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--small") != 0)
            out.emplace_back(argv[i]);
    return out;
}

// The numeric argument at `index`, or `fallback` when it is absent (or at the small size).
inline int intArg(int argc, char** argv, std::size_t index, int fallback)
{
    const std::vector<std::string> a = args(argc, argv);
    if (small() || index >= a.size())
        return fallback;
    return std::atoi(a[index].c_str());
}

inline void printFigure(const char* what, double oursMs, double rawMs, const std::string& target)
{
    std::printf("BENCH-FIGURE\t%s\t%s\t%.3f\t%.3f\t%s\n", program_invocation_short_name, what, oursMs, rawMs,
                target.c_str());
    std::fflush(stdout);
}

// A case measured against the raw SQL of the same work, with the ratio it must stay within
// (0: shown without a target).
inline void figure(const char* what, double oursMs, double rawMs, double targetRatio = 1.3)
{
    char t[32] = "-";
    if (targetRatio > 0)
        std::snprintf(t, sizeof t, "%gx", targetRatio);
    printFigure(what, oursMs, rawMs, t);
}

// A case that must finish within `limitMs`, shown beside the plain work it is compared with.
inline void figureWithin(const char* what, double oursMs, double rawMs, double limitMs)
{
    char t[32];
    std::snprintf(t, sizeof t, "%gms", limitMs);
    printFigure(what, oursMs, rawMs, t);
}

// One run of `work` in milliseconds (fractions kept).
inline double timed(const std::function<void()>& work)
{
    const auto from = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

// The median of the times (of an even count, the mean of the middle two).
inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Pair {
    double ours = 1e18;
    double raw = 1e18;
};

// Our work and the raw SQL in turns, `before` (untimed: a reset of what the previous side left)
// ahead of each side, and the median of each side's times. The side that goes first alternates
// from turn to turn and the number of turns is even (`runs` rounded up), so each side goes first
// in exactly half of its turns: neither side's median is mostly made of "first" (colder) times
// while the other's is made of "second" ones. The median of an even count is the mean of the
// middle two.
inline Pair medianInTurns(int runs, const std::function<void()>& ours, const std::function<void()>& raw,
                          const std::function<void()>& before = {})
{
    const int turns = std::max(2, runs + runs % 2);
    std::vector<double> o, r;
    auto side = [&](const std::function<void()>& work, std::vector<double>& into) {
        if (before)
            before();
        into.push_back(timed(work));
    };
    for (int i = 0; i < turns; ++i) {
        if (i % 2 == 0) {
            side(ours, o);
            side(raw, r);
        } else {
            side(raw, r);
            side(ours, o);
        }
    }
    return {median(o), median(r)};
}

// Fails the benchmark (exit 1) with a clear message when the two sides' results differ: a ratio
// is only worth printing when both sides did the same work. `ours` and `raw` are lists of the same
// kind (rows, cells or queue entries as texts, std::string or QString), compared in their order.
template <class List>
void requireSame(const char* what, const List& ours, const List& raw)
{
    auto text = [](const auto& item) -> std::string {
        if constexpr (requires { item.toStdString(); })
            return item.toStdString();
        else
            return std::string(item);
    };
    const std::size_t no = static_cast<std::size_t>(ours.size()), nr = static_cast<std::size_t>(raw.size());
    std::size_t at = 0;
    while (at < no && at < nr && ours[at] == raw[at])
        ++at;
    if (at == no && at == nr) {
        std::printf("%s: both sides give the same %zu entries\n", what, no);
        std::fflush(stdout);
        return;
    }
    std::fprintf(stderr, "%s: the two sides differ (ours %zu entries, raw %zu); first difference at %zu:\n  ours: %s\n  raw:  %s\n",
                 what, no, nr, at, at < no ? text(ours[at]).c_str() : "(none)", at < nr ? text(raw[at]).c_str() : "(none)");
    std::fflush(stderr);
    std::exit(1);
}

// Resident memory of the process in MB from /proc/self/status: `field` "VmRSS" (now) or "VmHWM"
// (the peak since the start or the last resetPeakMemory).
inline double memoryMb(const char* field)
{
    std::ifstream in("/proc/self/status");
    const std::string key = std::string(field) + ":";
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::atof(line.c_str() + key.size()) / 1024.0;
    return 0;
}

// The peak resident memory starts again from the memory resident now. What the allocator still
// holds of memory freed by earlier cases is given back first: else it would count as the next
// case's "before" and hide that much of its own growth.
inline void resetPeakMemory()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The memory line of a report case: the peak over its runs, and what it took beyond the memory
// resident before it per laid-out page.
inline void memoryLine(const char* what, int pages, double beforeMb, double peakMb)
{
    std::printf("%s: %d pages, peak resident %.0f MB (%.0f MB before), %.1f KB a page\n", what, pages, peakMb, beforeMb,
                pages > 0 ? (peakMb - beforeMb) * 1024.0 / pages : 0.0);
    std::fflush(stdout);
}

} // namespace bench
