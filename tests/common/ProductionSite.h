#pragma once

#include <string>
#include <vector>

#include "tests/common/TestCa.h"

// The shipped nginx site file (packaging/nginx/brondel.conf) with a loopback run's ports, files
// and folders in place of a real host's: the upstream lists `serverPorts`, HTTPS listens on
// NginxServer's "@PORT0@" and plain HTTP on "@PORT1@", with `cert`, the media from `staticDir`
// and the proxy snippet from `snippet` (a copy of the shipped one, or the shipped one itself).
// `sourceDir` is the source tree the files come from.
std::string ProductionSiteFile(const std::string& sourceDir, const std::vector<int>& serverPorts,
                               const TestCa::Issued& cert, const std::string& staticDir, const std::string& snippet);
