#include "My/Script/Manager/ReplayUploader.h"

#include <algorithm>

#include "My/Script/Manager/ReplayRecorder.h"
#include "My/Script/Manager/WebRequestManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Deflate.h"

namespace {
ReplayUploader* instance = nullptr;

// The server's answers that mean "not now": a server failure, too many requests, a rand it saw
// (a new one goes with the next try), a full queue.
constexpr int ServerFailure = 6, TooManyRequests = 7, ReplayedRand = 2, QueueFull = 10;
}  // namespace

ReplayUploader* ReplayUploader::Instance() {
  return instance;
}

void ReplayUploader::Awake() {
  if (instance && instance != this) {
    Destroy(*this);
    return;
  }
  instance = this;
}

void ReplayUploader::OnDestroy() {
  if (instance == this) instance = nullptr;
}

std::string ReplayUploader::Encode(const ReplayRecord& record) {
  return engine::Base64UrlEncode(engine::Deflate(EncodeReplay(record)));
}

bool ReplayUploader::WorthRetrying(const WebRequestData* answer) {
  if (!answer) return true;
  return answer->errcd == ServerFailure || answer->errcd == TooManyRequests || answer->errcd == ReplayedRand ||
         answer->errcd == QueueFull;
}

void ReplayUploader::Send(const std::string& uid, const ReplayRecord& record) {
  if (uid.empty()) return;
  queue_.push_back({uid, Encode(record)});
  if (queue_.size() > MaxWaiting) queue_.pop_front();
  if (!busy_) SendFirst();
}

void ReplayUploader::SendLastPlay(const std::string& uid) {
  ReplayUploader* uploader = Instance();
  const ReplayRecorder* recorder = ReplayRecorder::Current();
  if (!uploader || !recorder || !recorder->finished()) return;
  if (recorder->finishedCount() == uploader->lastSentPlay_) return;
  uploader->lastSentPlay_ = recorder->finishedCount();
  uploader->Send(uid, *recorder->finished());
}

void ReplayUploader::SendFirst() {
  if (queue_.empty()) return;
  // The request layer lives on the same object (the application's).
  WebRequestManager* web = GetComponent<WebRequestManager>();
  if (!web) return;
  busy_ = true;
  web->SendReplay(queue_.front().uid, queue_.front().replay,
                  engine::BindToLife<const WebRequestData*>(*this, [this](const WebRequestData* a) { Answered(a); }));
}

void ReplayUploader::Answered(const WebRequestData* answer) {
  if (WorthRetrying(answer)) {
    // Real time: a paused game or a long result screen still counts down to the next try.
    engine::Engine::Current()
        .tweens()
        .DelayedCall(retryDelay_,
                     [this] {
                       busy_ = false;
                       SendFirst();
                     })
        .SetUpdate(true)
        .SetLink(*this);
    retryDelay_ = std::min(retryDelay_ * 2.0, LongestRetrySeconds);
    return;
  }
  if (answer->errcd == 0) {
    ++uploaded_;
  } else {
    engine::Log::Warning("replay record refused by the server: errcd " + std::to_string(answer->errcd) + " " +
                         answer->msg);
  }
  if (!queue_.empty()) queue_.pop_front();
  retryDelay_ = FirstRetrySeconds;
  busy_ = false;
  SendFirst();
}
