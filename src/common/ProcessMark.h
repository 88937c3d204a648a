// Which process a process id stands for: the id with the process's start time, so that an id
// used again by another program, or a process that has ended but is not yet reaped, never
// counts as the one that wrote it.
#pragma once

#include <cstdint>
#include <string_view>

namespace qavi {

struct ProcessMark {
    long Pid = 0;         // 0: none
    uint64_t Start = 0;   // start time in clock ticks after boot (/proc/<pid>/stat), 0 unknown
    bool operator==(const ProcessMark&) const = default;
};

// This process.
ProcessMark ThisProcess();

// Whether the process of mark still runs: a process of that id that has not ended (a zombie
// has) and, when mark.Start is known, started at that time. Without /proc only the id is
// asked (kill 0).
bool ProcessRuns(const ProcessMark& mark);

// The state letter and start time of a /proc/<pid>/stat text; false when it is none.
bool ParseProcStat(std::string_view stat, char& state, uint64_t& start);

}  // namespace qavi
