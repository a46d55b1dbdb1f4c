// The sound device: effect channels and one music channel on OpenAL.
#pragma once

namespace audio {

class drvAudio {
public:
    virtual ~drvAudio() = default;
    // Pauses every playing channel while the game is suspended; Resume plays them on.
    virtual void Suspend() {}
    virtual void Resume() {}
    virtual void SetMusicVolume(float /*volume*/) {}
    virtual void StopMusic() {}
};

}  // namespace audio
