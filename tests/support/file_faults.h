// Calls of the file layer that fail as a full or broken disk would, and a log of every call.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace test {

// Every call the file layer made since the last ResetFileFaults, as "operation name".
const std::vector<std::string>& FileCalls();
// From now on the calls of this operation on this file (an empty text matches any) fail with
// `error`, from the `nth` matching call on (1: the first); `once`: only that one.
void FailFileCalls(std::string_view operation, std::string_view name, int error, int nth = 1,
                   bool once = false);
// Fails the call numbered `n` (1: the first) counted from the last reset, whatever it is.
void FailNthFileCall(std::size_t n, int error);
// Nothing fails, the log is empty; the log goes on.
void ResetFileFaults();

}  // namespace test
