#pragma once

#include <string>

// Where a tap on the maker's own promotion leads: a web address opens in the browser; any other
// jump target names one of the maker's apps, whose store page opens.
void OpenMyAdJump(const std::string& jumpURL);
// The store page a store jump opens on Android (and on the desktop, which follows Android).
std::string MyAdStorePageURL(const std::string& jumpURL);
