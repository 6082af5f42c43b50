#pragma once

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace server {

// The thread a piece of work belongs to. Checked in every build (a comparison of two ids):
// work on the wrong thread would race silently, so it stops the process and says where.
class ThreadAffinity {
 public:
  // From now on the work belongs to the calling thread.
  void Claim() { owner_ = std::this_thread::get_id(); }
  bool Here() const { return owner_ == std::this_thread::get_id(); }
  void Check(const char* what) const {
    if (Here()) return;
    std::fprintf(stderr, "brondel-server: %s on the wrong thread\n", what);
    std::abort();
  }

 private:
  std::thread::id owner_;
};

}  // namespace server
