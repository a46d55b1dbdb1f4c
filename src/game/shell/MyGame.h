// The application object: the one object the host knows of the game.
#pragma once

#include "host/App.h"

namespace yorv {

class MyGame final : public app::App {
public:
    int OnCreate() override;
    int OnResume() override;
    int OnUpdate() override;
    int OnRender() override;
};

}  // namespace yorv
