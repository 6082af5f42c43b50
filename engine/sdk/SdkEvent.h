#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace engine::sdk {

// An SDK event with any number of subscribers, the way the SDKs let an app "subscribe" to their
// events. Handlers run in subscription order; a handler added while the event runs waits for the
// next one.
template <class... Args>
class SdkEvent {
 public:
  using Handler = std::function<void(Args...)>;
  int Subscribe(Handler handler) {
    handlers_.emplace_back(++lastId_, std::move(handler));
    return lastId_;
  }
  void Unsubscribe(int id) {
    std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
  }
  void Clear() { handlers_.clear(); }
  bool empty() const { return handlers_.empty(); }
  void Invoke(Args... args) const {
    const auto copy = handlers_;
    for (const auto& [id, handler] : copy)
      if (handler) handler(args...);
  }

 private:
  std::vector<std::pair<int, Handler>> handlers_;
  int lastId_ = 0;
};

}  // namespace engine::sdk
