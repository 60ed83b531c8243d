#pragma once

#include <string>

/// How many processors this process may keep busy: those of its affinity mask (taskset,
/// cpusets), no more than a cgroup CPU quota allows (rounded up), and at least 1. Every count of
/// processes or threads that work side by side is taken from this.
int UsableProcessorCount();

/// The processors a cgroup CPU quota allows this process, read under `root` ("" for the real
/// file system): cgroup v2 `cpu.max` or v1 `cpu.cfs_quota_us` / `cpu.cfs_period_us` of its own
/// cgroup and every cgroup above it, the smallest. 0 when nothing limits it.
double CgroupCpuQuota(const std::string& root = "");
