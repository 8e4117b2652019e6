#pragma once

// What a run that writes over one of its inputs leaves beside it while it
// works, and what the next run in that folder does with what a run that was
// stopped (killed, the machine gone) left there.
//
// A run's files, in one folder, for the run's process P and number N:
//   .wrenfold-conv-P-N             the output, while it is made
//   .wrenfold-conv-P-N.original    the file's contents, kept while the
//                                  output is copied over the file
//   .wrenfold-conv-P-N.replacing   the record: the file's path, and the
//                                  size of the kept contents; made once they
//                                  are complete, before the copy begins, and
//                                  removed after them
// Each is held by its run while it lives (a lock on POSIX, the open file on
// Windows), so that no other run takes it for left over.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace wrenfold::conv {

inline constexpr std::string_view kTemporaryPrefix = ".wrenfold-conv-";
inline constexpr std::string_view kOriginalSuffix = ".original";
inline constexpr std::string_view kRecordSuffix = ".replacing";

// Writes the record of a copy over `target` whose former contents, `size`
// bytes, are kept; false when it cannot be written whole.
bool WriteRecord(std::FILE* record, const std::string& target, std::int64_t size);

// What stopped runs left in `folder` ("" for the current one, else ending
// in a separator): where a copy over a file was under way, the file is put
// back as it was before (a line says so), unless it has been changed since,
// in which case a line says where its former contents are and everything
// stays; an output and kept contents that no record needs are removed,
// since the file they came from is whole. Files that a living run holds, or
// (on POSIX) another user's, stay.
void TidyAfterStoppedRuns(const std::string& folder);

}  // namespace wrenfold::conv
