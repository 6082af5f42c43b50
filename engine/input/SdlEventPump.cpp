/*
 * Drains SDL's event queue and hands the events it knows to the engine's Input, or to the Engine
 * itself for quit and pause. Mouse and touch positions both become bottom-left drawable pixels on
 * the way, so later code need not ask which device they came from. Mouse events carry pointer id
 * -1, touches an id made from their finger's. The one state kept between events is background_,
 * which pairs up pause and resume.
 */
#include "engine/input/SdlEventPump.h"

#include <SDL.h>

#include "engine/core/Engine.h"

namespace engine {
namespace {
// SDL gives top-left window coordinates; the engine counts from the bottom left of the
// drawable, which differs from the window size on high-density screens.
glm::vec2 ToScreen(SDL_Window* window, int x, int y) {
  int w = 0, h = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window, &w, &h);
  SDL_GL_GetDrawableSize(window, &dw, &dh);
  // Without a usable drawable size the window size stands in, which makes both scales 1.
  if (dw <= 0 || dh <= 0) {
    dw = w;
    dh = h;
  }
  const float sx = w > 0 ? static_cast<float>(dw) / w : 1.0f;
  const float sy = h > 0 ? static_cast<float>(dh) / h : 1.0f;
  // A click at y 150 in a 600 high window with a 1200 high drawable gives 1200 - 150 * 2 = 900.
  return {x * sx, static_cast<float>(dh) - y * sy};
}
}  // namespace

void SdlEventPump::Poll() {
  Input& input = engine_.input();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        engine_.RequestQuit();
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) {
          SDL_Window* w = SDL_GetWindowFromID(e.button.windowID);
          input.Push({e.type == SDL_MOUSEBUTTONDOWN ? PointerAction::Down : PointerAction::Up,
                      ToScreen(w, e.button.x, e.button.y), -1});
        }
        break;
      case SDL_MOUSEMOTION: {
        SDL_Window* w = SDL_GetWindowFromID(e.motion.windowID);
        input.Push({PointerAction::Move, ToScreen(w, e.motion.x, e.motion.y), -1});
        break;
      }
      case SDL_MOUSEWHEEL: {
        // A flipped wheel ("natural" scrolling) reports both axes negated; undoing that keeps the
        // sign's meaning the same under either setting.
        const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        input.PushScroll({flip * static_cast<float>(e.wheel.x), flip * static_cast<float>(e.wheel.y)});
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION: {
        int dw = 0, dh = 0;
        if (SDL_Window* w = SDL_GetMouseFocus()) SDL_GL_GetDrawableSize(w, &dw, &dh);
        // SDL gives finger positions as fractions from the top left, so y 0.25 on a 1200 high
        // drawable becomes 900.
        const glm::vec2 p{e.tfinger.x * dw, (1.0f - e.tfinger.y) * dh};
        const PointerAction a = e.type == SDL_FINGERDOWN ? PointerAction::Down
                                : e.type == SDL_FINGERUP ? PointerAction::Up
                                                         : PointerAction::Move;
        // Keeping the low 31 bits makes the id non-negative, so a finger cannot be mistaken for
        // the mouse's -1.
        input.Push({a, p, static_cast<int>(e.tfinger.fingerId & 0x7fffffff)});
        break;
      }
      case SDL_TEXTINPUT:
        input.PushText(e.text.text);
        break;
      case SDL_TEXTEDITING:
        input.PushComposition(e.edit.text);
        break;
      case SDL_KEYDOWN:
        // Enter and Backspace are pushed before the repeat check, so holding them goes on acting
        // on text; onKeyDown and PushKey get the first press alone.
        if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) input.PushEnter();
        if (e.key.keysym.sym == SDLK_BACKSPACE) input.PushBackspace();
        if (onKeyDown && !e.key.repeat) onKeyDown(e.key.keysym.sym);
        if (e.key.repeat) break;  // a held key acts once
        switch (e.key.keysym.sym) {
          case SDLK_ESCAPE:
          case SDLK_AC_BACK:
            input.PushKey(Key::Escape);
            break;
          case SDLK_RETURN:
          case SDLK_KP_ENTER:
            input.PushKey(Key::Return);
            break;
          case SDLK_SPACE:
            input.PushKey(Key::Space);
            break;
          case SDLK_F3:
            input.PushKey(Key::F3);
            break;
          case SDLK_F11:
            input.PushKey(Key::F11);
            break;
          default:
            break;
        }
        break;
      case SDL_WINDOWEVENT: {
        const bool toBackground =
            e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED;
        const bool toForeground =
            e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_RESTORED;
        // Minimising can bring both a focus loss and a minimise event; the flag lets the first
        // through, so pause and resume calls strictly alternate.
        if (toBackground && !background_) {
          background_ = true;
          engine_.NotifyApplicationPause(true);
        } else if (toForeground && background_) {
          background_ = false;
          engine_.NotifyApplicationPause(false);
        }
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace engine
