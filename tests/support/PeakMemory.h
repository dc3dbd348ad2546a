#pragma once

#include <malloc.h>

#include <fstream>
#include <stdexcept>
#include <string>

namespace Halyard::test {

/// The peak of this process's resident memory from start() on, above what was resident then. Linux keeps the peak in
/// VmHWM, which writing 5 to clear_refs brings down to the present (proc(5)). A fixed threshold keeps every large
/// block mapped on its own, so that it leaves the resident memory as it is freed (mallopt(3)). Linux only.
class PeakMemory {
public:
    PeakMemory() {
        mallopt(M_MMAP_THRESHOLD, kMappedFrom);
        start();
    }
    void start() {
        std::ofstream("/proc/self/clear_refs") << "5";
        m_start = status("VmRSS:");
    }
    double timesOf(size_t size) const { return static_cast<double>(status("VmHWM:") - m_start) / size; }

private:
    /// In octets.
    static size_t status(const std::string& field) {
        std::ifstream file("/proc/self/status");
        for (std::string line; std::getline(file, line);) {
            if (line.starts_with(field)) return std::stoul(line.substr(field.size())) << 10;
        }
        throw std::runtime_error("/proc/self/status lacks " + field);
    }

    static constexpr int kMappedFrom = 256 << 10;
    size_t m_start = 0;
};

}  // namespace Halyard::test
