/*
 * Works out how many processors the process can keep busy, from the scheduler's affinity mask and
 * the CPU quotas of its cgroups. UsableProcessorCount takes the size of the mask and lowers it to
 * the quota CgroupCpuQuota finds. That function reads the process's cgroup lines, looks up the
 * mounts of the matching hierarchy and climbs from the process's group to the top of each mount,
 * reading a quota at every level. Throughout, 0 means no limit, so a file that cannot be read
 * drops out of the minimum instead of becoming it.
 */
#include "platform/usable_processors.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Empty parts between separators are kept, so "a,,b" gives three; empty text gives none, and a
// separator at the very end adds no empty part.
std::vector<std::string> Split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, by);) parts.push_back(part);
    return parts;
}

// Compares whole items: "cpu" is found in "cpu,cpuacct" but not in "cpuacct,cpuset".
bool HasItem(const std::string& list, const std::string& item) {
    for (const std::string& part : Split(list, ','))
        if (part == item) return true;
    return false;
}

// A quota over a period, in processors; 0 for none ("max", -1, unreadable).
double Ratio(const std::string& quota, const std::string& period) {
    // stod throws on text that is no number or is out of range, which lands in the catch and
    // counts as no quota. 150000 over 100000 gives 1.5.
    try {
        const double q = std::stod(quota), p = std::stod(period);
        return q > 0 && p > 0 ? q / p : 0.0;
    } catch (...) {
        return 0.0;
    }
}

double V2Quota(const std::string& dir) {
    std::ifstream in(dir + "/cpu.max");
    std::string quota, period;
    if (!(in >> quota >> period) || quota == "max") return 0.0;
    return Ratio(quota, period);
}

double V1Quota(const std::string& dir) {
    std::ifstream q(dir + "/cpu.cfs_quota_us"), p(dir + "/cpu.cfs_period_us");
    std::string quota, period;
    if (!(q >> quota) || !(p >> period)) return 0.0;
    return Ratio(quota, period);
}

// A cgroup mount: where the hierarchy's root `mounted` (a cgroup path) is seen in the file system.
struct Mount {
    std::string mounted;
    std::string at;
};

// The mounts of cgroup v2 (`v2`) or of v1's cpu controller, from /proc/self/mountinfo.
std::vector<Mount> CgroupMounts(const std::string& root, bool v2) {
    std::vector<Mount> mounts;
    for (const std::string& line : Lines(root + "/proc/self/mountinfo")) {
        // The number of optional fields before the dash varies from line to line, so the file
        // system type and the options can only be counted from the dash.
        const size_t dash = line.find(" - ");
        if (dash == std::string::npos) continue;
        const std::vector<std::string> before = Split(line.substr(0, dash), ' ');
        const std::vector<std::string> after = Split(line.substr(dash + 3), ' ');
        if (before.size() < 5 || after.size() < 3) continue;
        if (v2 ? after[0] != "cgroup2" : (after[0] != "cgroup" || !HasItem(after[2], "cpu")))
            continue;
        mounts.push_back({before[3], before[4]});
    }
    return mounts;
}

// The smallest quota on the way from the cgroup `path` up to the top of what `mount` shows.
double QuotaAlong(const std::string& root, const Mount& mount, std::string path, bool v2) {
    // Inside a container the mount may show only the container's own part of the hierarchy.
    if (mount.mounted != "/" && path.compare(0, mount.mounted.size(), mount.mounted) == 0)
        path = path.substr(mount.mounted.size());
    else if (mount.mounted != "/")
        path.clear();
    double least = 0.0;
    while (true) {
        // For "/a/b" this reads "/a/b", then "/a", then the mount point itself. The end is tested
        // after the read, so the top level is included.
        const double quota = v2 ? V2Quota(root + mount.at + path) : V1Quota(root + mount.at + path);
        if (quota > 0 && (least == 0 || quota < least)) least = quota;
        if (path.empty() || path == "/") break;
        const size_t slash = path.rfind('/');
        path = slash == std::string::npos ? std::string() : path.substr(0, slash);
    }
    return least;
}

}  // namespace

double CgroupCpuQuota(const std::string& root) {
    double least = 0.0;
    auto take = [&](double quota) {
        if (quota > 0 && (least == 0 || quota < least)) least = quota;
    };
    for (const std::string& line : Lines(root + "/proc/self/cgroup")) {
        // "0::/path" for v2, "N:cpu,cpuacct:/path" for v1.
        const size_t first = line.find(':');
        const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        // v1 hierarchies without a controller, such as "1:name=systemd:/", carry a number other
        // than 0 and are skipped below.
        const bool v2 = line.compare(0, first, "0") == 0 && controllers.empty();
        if (!v2 && !HasItem(controllers, "cpu")) continue;
        for (const Mount& mount : CgroupMounts(root, v2)) take(QuotaAlong(root, mount, path, v2));
    }
    return least;
}

int UsableProcessorCount() {
    int count = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) count = CPU_COUNT(&set);
    if (count <= 0) count = 1;
    const double quota = CgroupCpuQuota();
    // The quota can only lower the count: with 8 processors in the mask, 2.5 gives 3 and 0.2 gives
    // 1.
    if (quota > 0) count = std::min(count, std::max(1, static_cast<int>(std::ceil(quota))));
    return count;
}
