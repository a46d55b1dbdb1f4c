// URL parsing: which part of the text becomes scheme, user, domain, port, path, query, fragment.
#include "net/Url.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// One row of the table: the text to parse and what each accessor must return for it, with the port
// as a number and every other part compared as UTF-8 text.
struct UrlCase {
    const char* url;
    const char* scheme;
    const char* username;
    const char* password;
    const char* domain;
    int port;
    const char* path;
    const char* query;
    const char* fragment;
    const char* fullPath;
};

// Lets a failing case print as its quoted input rather than as a dump of the struct's bytes.
void PrintTo(const UrlCase& c, std::ostream* out) { *out << '"' << c.url << '"'; }

class UrlTest : public testing::TestWithParam<UrlCase> {};

TEST_P(UrlTest, SplitsTheText) {
    const UrlCase& c = GetParam();
    // Every case parses with default scheme "http" and default port 80, so text without them shows
    // those values, as "example.org/x" gives http and 80.
    net::Url url(c.url, "http", 80);
    EXPECT_EQ(url.Scheme().ToUtf8(), c.scheme);
    EXPECT_EQ(url.Username().ToUtf8(), c.username);
    EXPECT_EQ(url.Password().ToUtf8(), c.password);
    EXPECT_EQ(url.Domain().ToUtf8(), c.domain);
    EXPECT_EQ(url.Port(), c.port);
    EXPECT_EQ(url.Path().ToUtf8(), c.path);
    EXPECT_EQ(url.Query().ToUtf8(), c.query);
    EXPECT_EQ(url.Fragment().ToUtf8(), c.fragment);
    EXPECT_EQ(url.FullPath().ToUtf8(), c.fullPath);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlTest,
    testing::Values(
        UrlCase{"http://h:8080/a/b?x=1#f", "http", "", "", "h", 8080, "/a/b", "x=1", "f", "/a/b?x=1#f"},
        UrlCase{"http://example.org", "http", "", "", "example.org", 80, "/", "", "", "/"},
        UrlCase{"example.org/x", "http", "", "", "example.org", 80, "/x", "", "", "/x"},
        UrlCase{"ftp://u:p@h:21/f", "ftp", "u", "p", "h", 21, "/f", "", "", "/f"},
        UrlCase{"http://user@h/", "http", "user", "", "h", 80, "/", "", "", "/"},
        // ":" and "@" after the "?" belong to the query only
        UrlCase{"http://h/s.php?a=b:c@d", "http", "", "", "h", 80, "/s.php", "a=b:c@d", "", "/s.php?a=b:c@d"},
        UrlCase{"http://h?u@v:9", "http", "", "", "h", 80, "/", "u@v:9", "", "/?u@v:9"},
        // a colon inside the path is no port
        UrlCase{"http://h/a:b", "http", "", "", "h", 80, "/a:b", "", "", "/a:b"},
        // a "?" after the "#" belongs to the fragment
        UrlCase{"http://h/p#f?q", "http", "", "", "h", 80, "/p", "", "f?q", "/p#f?q"},
        UrlCase{"h:99", "http", "", "", "h", 99, "/", "", "", "/"},
        UrlCase{"http://h:x/", "http", "", "", "h", 0, "/", "", "", "/"},
        UrlCase{"", "http", "", "", "", 80, "/", "", "", "/"},
        UrlCase{"http://127.0.0.1:8514/Scores.php?Game=0514&Score=a*!U!*b", "http", "", "", "127.0.0.1", 8514,
                "/Scores.php", "Game=0514&Score=a*!U!*b", "", "/Scores.php?Game=0514&Score=a*!U!*b"}));

// Set parses again from scratch: the old scheme, user, password, port and path all go, and the
// constructor's defaults of http and 80 come back.
TEST(UrlSetTest, SetResetsEveryPart) {
    net::Url url("https://u:p@h:1/p?q#f", "http", 80);
    url.Set("other");
    EXPECT_EQ(url.Scheme().ToUtf8(), "http");
    EXPECT_EQ(url.Username().Length() + url.Password().Length(), 0);
    EXPECT_EQ(url.Domain().ToUtf8(), "other");
    EXPECT_EQ(url.Port(), 80);
    EXPECT_EQ(url.FullPath().ToUtf8(), "/");
}

}  // namespace
