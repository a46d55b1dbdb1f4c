// A parsed URL: scheme://user:password@domain:port/path?query#fragment, every part optional.
// Characters after the first "?" or "#" never affect scheme, user, domain or port.
#pragma once

#include "runtime/String.h"

namespace net {

class Url {
public:
    Url(const rt::String& url, const rt::String& defaultScheme, int defaultPort);

    void Set(const rt::String& url);
    // The path with "?" query and "#" fragment when they are not empty.
    rt::String FullPath() const;

    const rt::String& Text() const { return url_; }
    const rt::String& Scheme() const { return scheme_; }
    const rt::String& Username() const { return username_; }
    const rt::String& Password() const { return password_; }
    const rt::String& Domain() const { return domain_; }
    int Port() const { return port_; }
    const rt::String& Path() const { return path_; }
    const rt::String& Query() const { return query_; }
    const rt::String& Fragment() const { return fragment_; }

private:
    void ParseAuthority(const rt::String& url, int start, int end);

    rt::String defaultScheme_;
    int defaultPort_;
    rt::String url_;
    rt::String scheme_, username_, password_, domain_;
    int port_ = 0;
    rt::String path_, query_, fragment_;
};

}  // namespace net
