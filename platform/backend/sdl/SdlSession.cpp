#include "platform/backend/sdl/SdlSession.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

namespace platform::sdl {

namespace {
// SDL itself is one per process, so this is the one piece of process-wide state here.
bool sessionOpen = false;
}  // namespace

std::unique_ptr<SdlSession> SdlSession::open(Log& log, std::string& error) {
    if (sessionOpen) {
        error = "the desktop back end is already open in this process (one window per process)";
        return nullptr;
    }
    SDL_SetMainReady();
    // A click into an unfocused window is a tap, and fullscreen stays up when focus leaves.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The frame is drawn on the CPU and copied into the window: no graphics context, which
    // would cost tens of megabytes for nothing.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError() +
                " (no display? run with --headless, or under xvfb-run)";
        return nullptr;
    }
    std::unique_ptr<SdlSession> s(new SdlSession());
    sessionOpen = true;
    if (TTF_Init() == 0)
        s->fonts_ = true;
    else
        log.error(std::string("fonts: cannot start SDL_ttf: ") + TTF_GetError());
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0)
        s->image_ = true;
    else
        log.warning(std::string("images: PNG support missing: ") + IMG_GetError());

    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        s->audio_ = true;
        if (Mix_OpenAudio(kSampleRate, MIX_DEFAULT_FORMAT, kChannels, kChunkBytes) == 0) {
            Mix_Init(MIX_INIT_OGG);
            Mix_AllocateChannels(kMixerChannels);
            s->mixer_ = true;
        } else {
            log.warning(std::string("sound is off: cannot open the audio device: ") +
                        Mix_GetError());
        }
    } else {
        log.warning(std::string("sound is off: no audio: ") + SDL_GetError());
    }
    return s;
}

SdlSession::~SdlSession() {
    if (mixer_) {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        Mix_Quit();
    }
    if (audio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (image_) IMG_Quit();
    if (fonts_) TTF_Quit();
    SDL_Quit();
    sessionOpen = false;
}

}  // namespace platform::sdl
