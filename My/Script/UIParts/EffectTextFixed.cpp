/*
 * Passes text, colour, outline and animation calls on to one AnimatedText, either assigned
 * beforehand or found in Awake. Without it, each call is silently skipped.
 */
#include "My/Script/UIParts/EffectTextFixed.h"

#include "engine/core/GameObject.h"
#include "engine/ui/AnimatedText.h"

void EffectTextFixed::Awake() {
  if (!animText) animText = GetComponent<engine::AnimatedText>();
}

// Changes the words without starting a pop; PlayAnimeNoReset does both, setting the text first.
void EffectTextFixed::ChangeText(const std::string& txt) {
  if (engine::AnimatedText* a = animText.Get()) a->SetText(txt);
}

void EffectTextFixed::ChangeColor(const glm::vec4& color) {
  if (engine::AnimatedText* a = animText.Get()) a->SetColor(color);
}

void EffectTextFixed::SetOutline(bool isOn) {
  if (engine::AnimatedText* a = animText.Get()) a->SetOutline(isOn);
}

void EffectTextFixed::PlayAnimeNoReset(const std::string& txt) {
  engine::AnimatedText* a = animText.Get();
  if (!a) return;
  a->SetText(txt);
  a->PlayNoReset();
}

void EffectTextFixed::RestAnime() {
  // A fixed text rests in view: the reset ends its pop, it never hides it.
  if (engine::AnimatedText* a = animText.Get()) a->Settle();
}
