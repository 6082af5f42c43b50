#pragma once

#include <stdexcept>
#include <string>

// A failure of the play-log database layer; its callers catch it and carry on.
class SqliteException : public std::runtime_error {
 public:
  explicit SqliteException(const std::string& message) : std::runtime_error(message) {}
};
