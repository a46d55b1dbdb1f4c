// The application object: the one object the host knows of the game. It also receives the
// completion of the score server request it keeps in flight.
#pragma once

#include <memory>

#include "host/App.h"
#include "net/HttpRequest.h"

namespace yorv {

class MyGame final : public app::App, public net::IOnHttpRequestComplete {
public:
    int OnCreate() override;
    int OnResume() override;
    int OnUpdate() override;
    int OnRender() override;

    // Submits identity, name and best scores when a name is set and no request is in flight.
    void SendScores(int mode);
    void GetURL(const rt::String& prefix, const rt::String& text, int escape);
    void OnHttpRequestComplete(net::HttpRequest& request) override;

private:
    std::shared_ptr<net::HttpRequest> request_;  // the request in flight, replaced by each new one
};

}  // namespace yorv
