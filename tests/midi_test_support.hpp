#pragma once

#include "midi/rows.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

// A row as one comparable line: "NoteOn:60 C3 100 CH:0 [144 60 100 0]" or "Clock".
inline std::string describe(const midi::Row& row) {
    if (const auto* command = std::get_if<midi::CommandRow>(&row)) {
        return std::string(command->title.view()) + " [" + std::to_string(command->cmd) + " " +
               std::to_string(command->data1) + " " + std::to_string(command->data2) + " " +
               std::to_string(command->channel) + "]";
    }
    return std::string(std::get<midi::MarkerRow>(row).label());
}

inline std::vector<std::string> describe(const midi::RowList& rows) {
    std::vector<std::string> lines;
    for (const auto& row : rows) {
        lines.push_back(describe(row));
    }
    return lines;
}

using Bytes = std::vector<std::uint8_t>;

// gtest parameter names may hold only letters, digits and underscores.
template <typename Case> std::string caseName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// gtest prints each parameter beside its test; a case prints as its name, not as its bytes. The
// unnamed namespace is the one each test file keeps its case structs in, so argument-dependent
// lookup finds this for them.
namespace {
template <typename Case>
requires requires(const Case& entry, std::ostream& out) {
    out << entry.name;
}
void PrintTo(const Case& entry, std::ostream* out) {
    *out << entry.name;
}
} // namespace
