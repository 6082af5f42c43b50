#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// One value of a result column or a statement parameter: nothing, integer, float, text or bytes.
using SqliteValue =
    std::variant<std::monostate, std::int64_t, double, std::string, std::vector<std::uint8_t>>;

// One result row: column name to value. A column that is not there reads as nothing.
class DataRow {
 public:
  const SqliteValue& operator[](const std::string& column) const {
    static const SqliteValue nothing;
    const auto it = values_.find(column);
    return it == values_.end() ? nothing : it->second;
  }
  bool Has(const std::string& column) const { return values_.count(column) != 0; }
  void Set(const std::string& column, SqliteValue value) { values_[column] = std::move(value); }
  // The integer in a column; nullopt when it is absent or holds another type.
  std::optional<std::int64_t> Integer(const std::string& column) const {
    const SqliteValue& v = (*this)[column];
    if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
    return std::nullopt;
  }

 private:
  std::map<std::string, SqliteValue> values_;
};

// The rows of a query, with the column names in result order.
struct DataTable {
  std::vector<std::string> Columns;
  std::vector<DataRow> Rows;
};
