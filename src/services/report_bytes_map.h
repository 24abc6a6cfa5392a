#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

// Hashes a text's UTF-8 bytes, so that a map keyed by std::string is looked up with a string_view
// of a row's column, without making a string per row.
struct ReportBytesHash {
    using is_transparent = void;
    size_t operator()(std::string_view bytes) const noexcept { return std::hash<std::string_view>{}(bytes); }
};

// Maps keyed by a text's UTF-8 bytes, looked up without making a string per row.
template <typename Value>
using ReportBytesMap = std::unordered_map<std::string, Value, ReportBytesHash, std::equal_to<>>;
