/*
 * Writes the up-or-down gauge in one place, so that each kind of store reports under one name with
 * its own label.
 */
#include "server/ReplayStore.h"

#include "server/Metrics.h"

namespace server {

void WriteReplayStoreUp(MetricsText& out, const char* kind, bool up) {
  out.Family("brondel_replay_store_up", "gauge",
             "Whether the store of seen rands can be used: while it cannot, writes are refused.");
  out.Sample("brondel_replay_store_up", MetricsText::Label("store", kind), up ? 1 : 0);
}

}  // namespace server
