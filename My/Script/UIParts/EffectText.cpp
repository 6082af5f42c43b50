/*
 * Plays a text animation on the AnimatedText set beforehand or found on its own object; without
 * one, PlayAnime does nothing.
 */
#include "My/Script/UIParts/EffectText.h"

#include "engine/core/GameObject.h"
#include "engine/ui/AnimatedText.h"

void EffectText::Awake() {
  if (!animText) animText = GetComponent<engine::AnimatedText>();
}

void EffectText::PlayAnime(const std::string& txt) {
  engine::AnimatedText* a = animText.Get();
  if (!a) return;
  if (!txt.empty()) a->SetText(txt);
  a->Play();
}
