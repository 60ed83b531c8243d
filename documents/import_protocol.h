#pragma once

#include <cstdint>

// What `parlance-import` writes on its report descriptor: any number of progress records, then
// one result record. Fields are in the machine's byte order (parent and child are one build).
namespace import_protocol {

constexpr int kReportFd = 3;
constexpr char kProgress = 'P';  // int32 done, int32 total
constexpr char kResult = 'R';    // int32 status, uint64 length, then the UTF-8 text

}  // namespace import_protocol
