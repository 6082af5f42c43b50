#pragma once

// What every command-line tool of the project answers before it touches a file: --help and
// --version, and an error for any other option, so that "--help" is never taken for a file name.

#include <cstdio>
#include <cstring>

#ifndef BRONDEL_VERSION
#define BRONDEL_VERSION "0.0.0"
#endif

// -1 when the tool goes on with its arguments, else the exit code to leave with.
inline int AnswerToolOptions(int argc, char** argv, const char* name, const char* usage) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      std::printf("usage: %s %s\n", name, usage);
      return 0;
    }
    if (std::strcmp(arg, "--version") == 0) {
      std::printf("%s %s\n", name, BRONDEL_VERSION);
      return 0;
    }
    // A lone "-" and negative numbers are arguments, not options.
    if (arg[0] == '-' && arg[1] != '\0' && !(arg[1] >= '0' && arg[1] <= '9')) {
      std::fprintf(stderr, "%s: unknown option '%s'\nusage: %s %s\n", name, arg, name, usage);
      return 2;
    }
  }
  return -1;
}
