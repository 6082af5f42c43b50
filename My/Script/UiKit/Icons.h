#pragma once

#include "engine/render/Texture.h"

// The game's small pictures, painted here in colour from circles, boxes and rings, as the rest
// of its art is painted in code: a ticket, a gift box, a padlock and a trophy. Each is painted
// once, when first shown, 128 pixels square (drawn in their own colours: give the image white).
namespace ui {

engine::TexturePtr TicketIcon();
engine::TexturePtr GiftIcon();
engine::TexturePtr LockIcon();
engine::TexturePtr TrophyIcon();

}  // namespace ui
