/*
 * Splits a URL into scheme, user name, password, domain, port, path, query and fragment. Set first
 * resets each part to the defaults given at construction, then cuts the text from the front, so a
 * part that is absent keeps its default. FullPath puts path, query and fragment back together.
 */
#include "net/Url.h"

namespace net {

namespace {
// A position found before end, else -1.
int FindBefore(const rt::String& text, const char* what, int start, int end) {
    int at = text.Find(what, start);
    return at >= 0 && at < end ? at : -1;
}
}  // namespace

Url::Url(const rt::String& url, const rt::String& defaultScheme, int defaultPort)
    : defaultScheme_(defaultScheme), defaultPort_(defaultPort) {
    Set(url);
}

void Url::Set(const rt::String& url) {
    url_ = url;
    scheme_ = defaultScheme_;
    username_ = password_ = domain_ = rt::String();
    port_ = defaultPort_;
    path_ = "/";
    query_ = fragment_ = rt::String();

    int query = url.Find("?");
    int hash = url.Find("#");
    if (query >= 0 && hash >= 0 && query > hash) query = -1;  // the "?" belongs to the fragment
    // Example: in "a.com/p#x?y" the "?" follows the "#", so end is at the "#" and the fragment is
    // "x?y".
    int end = query >= 0 ? query : hash >= 0 ? hash : url.Length();

    int start = 0;
    int schemeEnd = FindBefore(url, "://", 0, end);
    if (schemeEnd >= 0) {
        scheme_ = url.Slice(0, schemeEnd);
        start = schemeEnd + 3;
    }
    int at = FindBefore(url, "@", start, end);
    if (at >= 0) {
        int colon = FindBefore(url, ":", start, at);
        if (colon >= 0) {
            username_ = url.Slice(start, colon);
            password_ = url.Slice(colon + 1, at);
        } else {
            username_ = url.Slice(start, at);
        }
        start = at + 1;
    }
    ParseAuthority(url, start, end);

    if (query >= 0) query_ = hash >= 0 ? url.Slice(query + 1, hash) : url.Slice(query + 1);
    if (hash >= 0) fragment_ = url.Slice(hash + 1);
}

// Domain, port and path between start and end.
void Url::ParseAuthority(const rt::String& url, int start, int end) {
    // Example: "host:8080/x" gives domain "host", port 8080 and path "/x". In "host/a:b" the colon
    // follows the slash, so the domain is "host" and the path is "/a:b".
    int colon = FindBefore(url, ":", start, end);
    int slash = FindBefore(url, "/", start, end);
    if (slash >= 0 && colon > slash) colon = -1;  // the colon is inside the path
    int domainEnd = colon >= 0 ? colon : slash >= 0 ? slash : end;
    domain_ = url.Slice(start, domainEnd);
    if (colon >= 0) port_ = url.Slice(colon + 1, slash >= 0 ? slash : end).ToInt();
    if (slash >= 0) path_ = url.Slice(slash, end);
}

rt::String Url::FullPath() const {
    rt::String path = path_;
    // An empty query or fragment adds no separator.
    if (query_.Length() > 0) path += "?" + query_;
    if (fragment_.Length() > 0) path += "#" + fragment_;
    return path;
}

}  // namespace net
