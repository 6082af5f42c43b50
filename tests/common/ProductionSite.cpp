/*
 * Turns the shipped site file into a template for a loopback run by a chain of text replacements,
 * leaving "@PORT0@", "@PORT1@" and "@DIR@" for NginxServer::Start to fill. A pattern that finds no
 * match changes nothing.
 */
#include "tests/common/ProductionSite.h"

#include <fstream>
#include <regex>
#include <sstream>

std::string ProductionSiteFile(const std::string& sourceDir, const std::vector<int>& serverPorts,
                               const TestCa::Issued& cert, const std::string& staticDir, const std::string& snippet) {
  std::ifstream in(sourceDir + "/packaging/nginx/brondel.conf");
  std::stringstream text;
  text << in.rdbuf();
  std::string site = text.str();
  std::string upstream;
  for (int port : serverPorts)
    upstream += "    server 127.0.0.1:" + std::to_string(port) + " max_fails=3 fail_timeout=10s;\n";
  // A run of adjacent server lines is one match, so two lines in the file and three ports give
  // three lines, not six.
  site = std::regex_replace(site, std::regex(R"(( *server 10\.0\.0\.\d+:8765[^\n]*\n)+)"), upstream);
  site = std::regex_replace(site, std::regex(R"( *listen \[::\][^\n]*\n)"), "");
  site = std::regex_replace(site, std::regex(R"(listen 80;)"), "listen 127.0.0.1:@PORT1@;");
  site = std::regex_replace(site, std::regex(R"(listen 443 ssl)"), "listen 127.0.0.1:@PORT0@ ssl");
  site = std::regex_replace(site, std::regex(R"(/etc/ssl/brondel/fullchain\.pem)"), cert.certFile);
  site = std::regex_replace(site, std::regex(R"(/etc/ssl/brondel/privkey\.pem)"), cert.keyFile);
  site = std::regex_replace(site, std::regex(R"(/usr/share/brondel-server/static/)"), staticDir + "/");
  site = std::regex_replace(site, std::regex(R"(/etc/nginx/snippets/brondel-proxy\.conf)"), snippet);
  site = std::regex_replace(site, std::regex(R"(/var/cache/nginx/brondel)"), "@DIR@/cache");
  return site;
}
