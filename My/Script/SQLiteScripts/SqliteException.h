#pragma once

#include <stdexcept>
#include <string>

// A failure of the play-log database layer; its callers catch it and carry on.
class SqliteException : public std::runtime_error {
 public:
  explicit SqliteException(const std::string& message, bool damaged = false)
      : std::runtime_error(message), damaged_(damaged) {}
  // The file is not a database, or a damaged one: no statement will ever run on it.
  bool damaged() const { return damaged_; }

 private:
  bool damaged_ = false;
};
