#include "support/file_faults.h"

#include "core/text_file.h"

namespace test {
namespace {

struct Faults {
    std::vector<std::string> calls;
    std::string operation;
    std::string name;
    int error = 0;
    int nth = 1;
    bool once = false;
    int matched = 0;
    std::size_t fail_call = 0;  // 0: none by number
};

Faults& F() {
    static Faults faults;
    return faults;
}

int Decide(std::string_view operation, std::string_view name) {
    auto& f = F();
    f.calls.push_back(std::string(operation) + " " + std::string(name));
    if (f.fail_call != 0) return f.calls.size() == f.fail_call ? f.error : 0;
    if (f.error == 0) return 0;
    if (!f.operation.empty() && f.operation != operation) return 0;
    if (!f.name.empty() && f.name != name) return 0;
    ++f.matched;
    const bool fails = f.once ? f.matched == f.nth : f.matched >= f.nth;
    return fails ? f.error : 0;
}

}  // namespace

const std::vector<std::string>& FileCalls() { return F().calls; }

void FailFileCalls(std::string_view operation, std::string_view name, int error, int nth,
                   bool once) {
    auto& f = F();
    f.operation = operation;
    f.name = name;
    f.error = error;
    f.nth = nth;
    f.once = once;
    f.matched = 0;
    f.fail_call = 0;
}

void FailNthFileCall(std::size_t n, int error) {
    FailFileCalls({}, {}, error);
    F().fail_call = n;
}

void ResetFileFaults() {
    F() = Faults{};
    SetFileFault(Decide);
}

}  // namespace test
