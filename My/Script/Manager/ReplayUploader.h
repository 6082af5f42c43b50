#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "My/Script/DataClass/ReplayRecord.h"
#include "My/Script/DataClass/WebRequestData.h"
#include "engine/core/Component.h"

// Sends the replay record of each play whose score was posted to the server's replay path, one
// at a time, compressed, with the same secret, "rand" and "ck" as the scripts. A failure (no
// answer, a server failure or a full queue) tries again after 3, 6, 12, ... seconds, at most 300,
// as the configuration's fetch does; a refusal (a record the server will never take) is dropped.
// Nothing of it waits on the player: play goes on, and a record still waiting when the game ends
// is lost (the server decides what an unverified score counts for).
class ReplayUploader : public engine::Component {
 public:
  static constexpr std::size_t MaxWaiting = 8;  // the oldest goes when more wait
  static constexpr double FirstRetrySeconds = 3.0;
  static constexpr double LongestRetrySeconds = 300.0;

  static ReplayUploader* Instance();
  void Awake() override;
  void OnDestroy() override;

  // The record of the play whose score was just posted, for player `uid`.
  void Send(const std::string& uid, const ReplayRecord& record);
  // The recorder's last finished record, once: what a result screen sends after its score post.
  static void SendLastPlay(const std::string& uid);

  std::size_t waiting() const { return queue_.size(); }
  int uploaded() const { return uploaded_; }
  double retryDelay() const { return retryDelay_; }

  // The form's "replay" value: the record, deflated, in base64 of the URL alphabet.
  static std::string Encode(const ReplayRecord& record);
  // Whether an answer asks for the same record again later (errcd of the server's own codes).
  static bool WorthRetrying(const WebRequestData* answer);

 private:
  struct Waiting {
    std::string uid;
    std::string replay;
  };
  void SendFirst();
  void Answered(const WebRequestData* answer);

  std::deque<Waiting> queue_;
  bool busy_ = false;  // a send or a wait for the next try is under way
  double retryDelay_ = FirstRetrySeconds;
  int uploaded_ = 0;
  std::uint64_t lastSentPlay_ = 0;
};
