/*
 * Measures the rows that the suites add and prints them as a table. Suite objects register their
 * functions before main starts; main then picks suites by its arguments, and each gets a Table
 * that measures and prints a row at once. Speed is compared in alternating turns, while time and
 * memory limits are checked on our side alone. A missed target is remembered up to the exit
 * status, but failed work ends the program.
 */
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <vector>

#include "Bench.h"
#include "Util/Format.h"
#include "support/peers/Libcrypto.h"
#include "support/peers/Process.h"

namespace Halyard::bench {
namespace {

constexpr int kTurns = 9;
constexpr double kTurnSeconds = 0.03;

/// OpenSSL reads this when it is loaded, so a row that needs it is measured by another run of this program.
constexpr const char* kCapabilities = "OPENSSL_ia32cap";
// OpenSSL clears the bits after the tilde. The colon leaves the first capability word alone and
// applies the mask to the next, where bit 21 is AVX-512 IFMA.
constexpr const char* kAllButIfma = ":~0x200000";

// The map is a local static because Suite constructors in other files run in no fixed order before
// main; the first one creates it. Suites run sorted by name, and files may share one.
std::multimap<std::string, void (*)(Table&)>& suites() {
    static std::multimap<std::string, void (*)(Table&)> registered;
    return registered;
}

// Counts the processor time of all threads of this process, but neither waiting nor child
// processes.
double processorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

double secondsPerCall(const Work& work, int calls) {
    const double start = processorSeconds();
    for (int i = 0; i < calls; ++i) work();
    return (processorSeconds() - start) / calls;
}

/// One side of a comparison.
class Contender {
public:
    // Doubles the calls until a turn lasts at least 0.03 s: work of 1 ms ends at 32 calls, work of
    // 50 ms stays at one. The last trial is the first best time. The work is kept by reference and
    // has to outlive this object.
    explicit Contender(const Work& work) : m_work(work) {
        while ((m_best = secondsPerCall(work, m_calls)) * m_calls < kTurnSeconds) m_calls *= 2;
    }

    // Interruptions only add time, so the least is the closest to the true cost.
    void takeTurn() { m_best = std::min(m_best, secondsPerCall(m_work, m_calls)); }
    double callsPerSecond() const { return 1 / m_best; }

    // One MiB in 0.5 ms gives "2000 MiB/s"; without bytes, rates below 100 calls a second keep one
    // decimal.
    std::string rate(size_t bytes) const {
        if (bytes) return formatText("%.0f MiB/s", callsPerSecond() * bytes / kMiB);
        return formatText("%.*f/s", callsPerSecond() < 100 ? 1 : 0, callsPerSecond());
    }

private:
    const Work& m_work;
    int m_calls = 1;
    double m_best = 0;
};

/// A size from /proc/self/status.
double memoryBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word && word != field) continue;
    double kibibytes = 0;
    // Also fails when the field was not found, as the stream is then at its end. The name has to
    // include its colon.
    require(static_cast<bool>(status >> kibibytes));
    return kibibytes * kKiB;
}

// An empty suite name selects every suite, and an empty filter every row. A suite's setup runs
// even if the filter then skips all its rows.
bool runSuites(const std::string& suiteName, const std::string& filter) {
    bool allMet = true;
    for (const auto& [name, addRows] : suites()) {
        if (!suiteName.empty() && name != suiteName) continue;
        Table table(name, filter);
        addRows(table);
        allMet &= table.allMet();
    }
    return allMet;
}

}  // namespace

struct Table::Cells {
    std::string work, ours, openssl, ratio, target;
    bool met = false;
};

void Table::print(const Cells& cells) {
    std::printf("| %s | %s | %s | %s | %s%s |\n", cells.work.c_str(), cells.ours.c_str(), cells.openssl.c_str(),
                cells.ratio.c_str(), cells.target.c_str(), cells.met ? "" : " **missed**");
    std::fflush(stdout);
    m_allMet &= cells.met;
}

void Table::compare(const Comparison& row) {
    if (!selects(row.work)) return;
    // The variable is set in the second run, which therefore measures the row here instead of
    // starting another.
    if (row.withoutIfma && !std::getenv(kCapabilities)) {
        // The path uses our process number because "self" would mean the process that resolves it,
        // such as a shell. Two arguments make main omit the heading, so the output fits into this
        // table.
        const test::CommandResult result =
            test::tryCommand(formatText("%s=%s /proc/%d/exe %s %s", kCapabilities, kAllButIfma, getpid(),
                                        test::shellQuote(m_suite).c_str(), test::shellQuote(row.work).c_str()));
        std::printf("%s%s", result.output.c_str(), result.errors.c_str());
        m_allMet &= result.status == 0;
        return;
    }

    Contender ours(row.ours), openssl(row.openssl);
    // Taking turns spreads a slow spell of the machine over both sides.
    for (int turn = 0; turn < kTurns; ++turn) {
        ours.takeTurn();
        openssl.takeTurn();
    }
    const double ratio = ours.callsPerSecond() / openssl.callsPerSecond();
    print({row.work, ours.rate(row.bytes), openssl.rate(row.bytes), formatText("%.2f", ratio),
           formatText("at least %.2f", row.required), ratio >= row.required});
}

void Table::time(const Timing& row) {
    if (!selects(row.work)) return;
    std::vector<double> times(row.runs);
    for (double& seconds : times) seconds = secondsPerCall(row.ours, 1);
    std::sort(times.begin(), times.end());
    // Of 9 sorted times this is the one at index 4, the fifth. There has to be at least one run.
    const double median = times[times.size() / 2];
    print({row.work, formatText("%.3f s", median), "", "", formatText("under %g s", row.limitSeconds),
           median < row.limitSeconds});
}

void Table::peakMemory(const Footprint& row) {
    if (!selects(row.work)) return;
    constexpr const char* kResetPeak = "5";
    // Writing this value makes Linux lower VmHWM to the current resident size; otherwise an
    // earlier row's peak would count. The flush brings a failed write to light before the check.
    require(static_cast<bool>(std::ofstream("/proc/self/clear_refs") << kResetPeak << std::flush));
    const double before = memoryBytes("VmRSS:");
    row.ours();
    // The 1 stands for the content, which is resident before the run. With 64 MiB of content, 100
    // MiB before and a peak of 292 MiB, this is 1 + 192 / 64 = 4.
    const double multiple = 1 + (memoryBytes("VmHWM:") - before) / row.contentBytes;
    print({row.work, formatText("%.1f x content", multiple), "", "", formatText("at most %g", row.limit),
           multiple <= row.limit});
}

Suite::Suite(const char* name, void (*addRows)(Table&)) {
    suites().emplace(name, addRows);
}

void require(bool succeeded, const char* file, int line) {
    if (succeeded) return;
    std::fprintf(stderr, "%s:%d: the measured work failed\n", file, line);
    std::exit(EXIT_FAILURE);
}

}  // namespace Halyard::bench

/// lark_bench [SUITE | TEXT] prints the table, or its rows of one suite or with a text in their work.
/// lark_bench SUITE TEXT prints rows without the heading. The status tells whether every target was met.
int main(int argc, char** argv) {
    using namespace Halyard::bench;
    Halyard::test::loadLegacyProvider();
    if (argc > 2) return runSuites(argv[1], argv[2]) ? EXIT_SUCCESS : EXIT_FAILURE;

    std::puts("| work | Larkspur | OpenSSL | ratio | target |\n|---|--:|--:|--:|---|");
    const std::string filter = argc > 1 ? argv[1] : "";
    // An exact suite name wins over a text: "Crypt" runs that suite, while "SHA-256" picks
    // matching rows from all suites.
    const bool allMet = suites().contains(filter) ? runSuites(filter, "") : runSuites("", filter);
    return allMet ? EXIT_SUCCESS : EXIT_FAILURE;
}
