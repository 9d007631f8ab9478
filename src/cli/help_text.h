// The command line's help: its usage, then every option and command as it describes itself, and
// the formats from their table, in lines of 90 columns.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

// The group of an option that its command's own line names ("-n and -q as for export"): the
// help does not list it again.
inline constexpr const char* kNotListed = "named by its command";

std::string Help(const CLI::App& app);
