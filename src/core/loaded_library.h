// A shared library loaded when a feature first needs it rather than linked: linked, it and the
// libraries it brings cost every run of the program, and of each command, memory and start-up.
#pragma once

#include <dlfcn.h>

class LoadedLibrary {
public:
    // Loads `soname` (libzip.so.4); Loaded says whether it is there.
    explicit LoadedLibrary(const char* soname) : handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {}
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;
    // Kept loaded to the end of the process: what it gave out may be in use until then.
    ~LoadedLibrary() = default;

    bool Loaded() const { return handle_ != nullptr; }
    // The library's `name`, or of a library it brought; null where none has it.
    template <typename Function>
    Function Symbol(const char* name) const {
        return handle_ == nullptr ? nullptr : reinterpret_cast<Function>(dlsym(handle_, name));
    }
    // Sets `function` to the library's `name`; false, and the library taken as not there, when
    // it has none.
    template <typename Function>
    bool Find(const char* name, Function& function) {
        function = Symbol<Function>(name);
        if (function == nullptr) handle_ = nullptr;
        return function != nullptr;
    }

private:
    void* handle_;
};
