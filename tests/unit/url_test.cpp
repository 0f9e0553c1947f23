#include "shell/url.h"

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace kovalin {
namespace {

using namespace std::string_view_literals;

struct Accepted {
  std::string_view input;
  std::string_view href;
  std::optional<std::string_view> host;
  std::optional<std::uint16_t> port = std::nullopt;
};

std::string describe(std::string_view input) {
  std::string out;
  for (const char c : input) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

void expect_accepted(const std::vector<Accepted>& cases) {
  for (const Accepted& c : cases) {
    SCOPED_TRACE(describe(c.input));
    const auto url = Url::parse(c.input);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->href(), c.href);
    EXPECT_EQ(url->host(), c.host);
    EXPECT_EQ(url->port(), c.port);
    // What we write out must read back as the same address.
    const auto again = Url::parse(url->href());
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->href(), url->href());
  }
}

void expect_refused(const std::vector<std::string_view>& inputs) {
  for (const std::string_view input : inputs) {
    SCOPED_TRACE(describe(input));
    const auto url = Url::parse(input);
    EXPECT_FALSE(url.has_value()) << "read as " << url->href();
  }
}

TEST(UrlTest, AcceptsAddressesAsBrowsersWriteThem) {
  expect_accepted({
      {"https://kovalin.app/", "https://kovalin.app/", "kovalin.app"},
      {"https://kovalin.app/channel/42?tab=members#latest",
       "https://kovalin.app/channel/42?tab=members#latest", "kovalin.app"},
      {"https://eu.api.kovalin.app/v2?since=2024-01-01T00:00:00Z",
       "https://eu.api.kovalin.app/v2?since=2024-01-01T00:00:00Z", "eu.api.kovalin.app"},
      {"http://ipc.localhost/invoke", "http://ipc.localhost/invoke", "ipc.localhost"},
      {"http://127.0.0.1:5173/", "http://127.0.0.1:5173/", "127.0.0.1", 5173},
      {"http://[::1]:3000/", "http://[::1]:3000/", "[::1]", 3000},
      {"https://example.com./", "https://example.com./", "example.com."},
      {"https://user:secret@example.com/", "https://user:secret@example.com/", "example.com"},
      {"https://example.com/%E2%9C%93?q=%E2%9C%93", "https://example.com/%E2%9C%93?q=%E2%9C%93",
       "example.com"},
      {"https://example.com/?q=a+b&s=~!$'()*,;=:@/?[]{}|^`\\",
       "https://example.com/?q=a+b&s=~!$%27()*,;=:@/?[]{}|^`\\", "example.com"},
      {"https://example.com/?#", "https://example.com/?#", "example.com"},
      {"https://example.com:65535/", "https://example.com:65535/", "example.com", 65535},
      {"wss://example.com/socket", "wss://example.com/socket", "example.com"},
      {"https://xn--mnchen-3ya.de/", "https://xn--mnchen-3ya.de/", "xn--mnchen-3ya.de"},
      {"https://xn--e1afmkfd.xn--p1ai/", "https://xn--e1afmkfd.xn--p1ai/", "xn--e1afmkfd.xn--p1ai"},
      {"http://a_b.example/", "http://a_b.example/", "a_b.example"},
  });
}

TEST(UrlTest, NormalisesCaseSlashesAndDefaultPorts) {
  expect_accepted({
      {"HTTPS://KOVALIN.APP/PATH?QUERY#FRAGMENT", "https://kovalin.app/PATH?QUERY#FRAGMENT",
       "kovalin.app"},
      {"http://%6B%4fvalin.app/", "http://kovalin.app/", "kovalin.app"},
      {"http://kovalin%2eapp/", "http://kovalin.app/", "kovalin.app"},
      {"http://kovalin.app", "http://kovalin.app/", "kovalin.app"},
      {"http://kovalin.app?x", "http://kovalin.app/?x", "kovalin.app"},
      {"https:kovalin.app", "https://kovalin.app/", "kovalin.app"},
      {"https:\\\\kovalin.app\\a\\b", "https://kovalin.app/a/b", "kovalin.app"},
      {"https:///kovalin.app", "https://kovalin.app/", "kovalin.app"},
      {"http://kovalin.app:80/", "http://kovalin.app/", "kovalin.app"},
      {"http://kovalin.app:0080/", "http://kovalin.app/", "kovalin.app"},
      {"https://kovalin.app:443/", "https://kovalin.app/", "kovalin.app"},
      {"ws://kovalin.app:80/", "ws://kovalin.app/", "kovalin.app"},
      {"wss://kovalin.app:443/", "wss://kovalin.app/", "kovalin.app"},
      {"ftp://kovalin.app:21/", "ftp://kovalin.app/", "kovalin.app"},
      // A port is only dropped for its own scheme.
      {"https://kovalin.app:80/", "https://kovalin.app:80/", "kovalin.app", 80},
      {"http://kovalin.app:443/", "http://kovalin.app:443/", "kovalin.app", 443},
      {"http://kovalin.app:0/", "http://kovalin.app:0/", "kovalin.app", 0},
      {"http://kovalin.app:/", "http://kovalin.app/", "kovalin.app"},
      {"foo://kovalin.app:80/", "foo://kovalin.app:80/", "kovalin.app", 80},
      // Surrounding controls and spaces go, and so do tabs and newlines anywhere.
      {"\x01  https://kovalin.app/ \x1f", "https://kovalin.app/", "kovalin.app"},
      {"ht\ttp://koval\nin.app/pa\r\nth", "http://kovalin.app/path", "kovalin.app"},
      {"http://kovalin.app:8\n0/", "http://kovalin.app/", "kovalin.app"},
  });
}

TEST(UrlTest, FindsTheHostBehindUserInformation) {
  expect_accepted({
      {"http://kovalin.app@evil.com/", "http://kovalin.app@evil.com/", "evil.com"},
      {"http://kovalin.app:443@evil.com/", "http://kovalin.app:443@evil.com/", "evil.com"},
      {"http://evil.com#@kovalin.app/", "http://evil.com/#@kovalin.app/", "evil.com"},
      {"http://evil.com?@kovalin.app/", "http://evil.com/?@kovalin.app/", "evil.com"},
      {"http://evil.com\\@kovalin.app/", "http://evil.com/@kovalin.app/", "evil.com"},
      {"http://a:b@c:d@e/", "http://a:b%40c%3Ad@e/", "e"},
      {"http://@kovalin.app/", "http://kovalin.app/", "kovalin.app"},
      {"http://:@kovalin.app/", "http://kovalin.app/", "kovalin.app"},
      {"http://:pass@kovalin.app/", "http://:pass@kovalin.app/", "kovalin.app"},
      {"http://us er:p\"<>`{}|^;=[]@kovalin.app/",
       "http://us%20er:p%22%3C%3E%60%7B%7D%7C%5E%3B%3D%5B%5D@kovalin.app/", "kovalin.app"},
      {"http://\xC3\xBC:\xF0\x9F\x99\x82@kovalin.app/", "http://%C3%BC:%F0%9F%99%82@kovalin.app/",
       "kovalin.app"},
      {"http://kovalin.app@[::1]/", "http://kovalin.app@[::1]/", "[::1]"},
  });
}

TEST(UrlTest, ReadsIpv4AddressesInEveryNumberForm) {
  expect_accepted({
      {"http://127.1/", "http://127.0.0.1/", "127.0.0.1"},
      {"http://127.0.1/", "http://127.0.0.1/", "127.0.0.1"},
      {"http://2130706433/", "http://127.0.0.1/", "127.0.0.1"},
      {"http://017700000001/", "http://127.0.0.1/", "127.0.0.1"},
      {"http://0x7f.1/", "http://127.0.0.1/", "127.0.0.1"},
      {"http://0X7F.0x0.0.01/", "http://127.0.0.1/", "127.0.0.1"},
      {"http://0177.0.0.1/", "http://127.0.0.1/", "127.0.0.1"},
      {"http://00000000000000000000000177.0.0.1/", "http://127.0.0.1/", "127.0.0.1"},
      {"http://0x/", "http://0.0.0.0/", "0.0.0.0"},
      {"http://4294967295/", "http://255.255.255.255/", "255.255.255.255"},
      {"http://1.16777215/", "http://1.255.255.255/", "1.255.255.255"},
      {"http://1.2.3.4./", "http://1.2.3.4/", "1.2.3.4"},
      {"http://%31%32%37.0.0.1/", "http://127.0.0.1/", "127.0.0.1"},
      {"http://127.0.0.1:80/", "http://127.0.0.1/", "127.0.0.1"},
      // Only a number in the last label makes the host an address.
      {"http://1.example/", "http://1.example/", "1.example"},
      {"http://1.2.3.4../", "http://1.2.3.4../", "1.2.3.4.."},
      {"http://1e2/", "http://1e2/", "1e2"},
  });
}

TEST(UrlTest, WritesIpv6AddressesInTheirShortestForm) {
  expect_accepted({
      {"http://[0:0:0:0:0:0:0:1]/", "http://[::1]/", "[::1]"},
      {"http://[0:0:0:0:0:0:0:0]/", "http://[::]/", "[::]"},
      {"http://[1:0:0:0:0:0:0:0]/", "http://[1::]/", "[1::]"},
      {"http://[2001:DB8::ABCD]/", "http://[2001:db8::abcd]/", "[2001:db8::abcd]"},
      {"http://[0001:0002:0003:0004:0005:0006:0007:0008]/", "http://[1:2:3:4:5:6:7:8]/",
       "[1:2:3:4:5:6:7:8]"},
      // The first of two equally long runs of zeros is the one compressed.
      {"http://[1:0:0:1:0:0:1:1]/", "http://[1::1:0:0:1:1]/", "[1::1:0:0:1:1]"},
      // The longest run wins over an earlier, shorter one.
      {"http://[1:0:0:1:0:0:0:1]/", "http://[1:0:0:1::1]/", "[1:0:0:1::1]"},
      // A single zero piece is never compressed.
      {"http://[1:0:1:0:1:0:1:0]/", "http://[1:0:1:0:1:0:1:0]/", "[1:0:1:0:1:0:1:0]"},
      {"http://[1:2:3:4:5:6:7::]/", "http://[1:2:3:4:5:6:7:0]/", "[1:2:3:4:5:6:7:0]"},
      {"http://[::1:2:3:4:5:6:7]/", "http://[0:1:2:3:4:5:6:7]/", "[0:1:2:3:4:5:6:7]"},
      {"http://[::ffff:127.0.0.1]/", "http://[::ffff:7f00:1]/", "[::ffff:7f00:1]"},
      {"http://[1:2:3:4:5:6:1.2.3.4]/", "http://[1:2:3:4:5:6:102:304]/", "[1:2:3:4:5:6:102:304]"},
      {"http://[::1]:80/", "http://[::1]/", "[::1]"},
      {"http://[::1]:8080/x", "http://[::1]:8080/x", "[::1]", 8080},
      {"foo://[::1]:99/x", "foo://[::1]:99/x", "[::1]", 99},
  });
}

TEST(UrlTest, ResolvesDotSegments) {
  expect_accepted({
      {"http://kovalin.app/a/./b/../c", "http://kovalin.app/a/c", "kovalin.app"},
      {"http://kovalin.app/a/b/../../..", "http://kovalin.app/", "kovalin.app"},
      {"http://kovalin.app/../a", "http://kovalin.app/a", "kovalin.app"},
      {"http://kovalin.app/a/..", "http://kovalin.app/", "kovalin.app"},
      {"http://kovalin.app/a/.", "http://kovalin.app/a/", "kovalin.app"},
      {"http://kovalin.app/a/%2e", "http://kovalin.app/a/", "kovalin.app"},
      {"http://kovalin.app/a/b/%2E%2e", "http://kovalin.app/a/", "kovalin.app"},
      {"http://kovalin.app/a/.%2e/b", "http://kovalin.app/b", "kovalin.app"},
      {"http://kovalin.app/a/%2e./b", "http://kovalin.app/b", "kovalin.app"},
      {"http://kovalin.app/a/%2e%2e/%2e%2e/%2e%2e/etc/passwd", "http://kovalin.app/etc/passwd",
       "kovalin.app"},
      {"http://kovalin.app/a\\..\\b", "http://kovalin.app/b", "kovalin.app"},
      {"http://kovalin.app/a/..?x", "http://kovalin.app/?x", "kovalin.app"},
      {"http://kovalin.app/a/.#x", "http://kovalin.app/a/#x", "kovalin.app"},
      // Not dot segments: an encoded slash, three dots, dots with other text.
      {"http://kovalin.app/a/%2e%2e%2f/b", "http://kovalin.app/a/%2e%2e%2f/b", "kovalin.app"},
      {"http://kovalin.app/a/.../b", "http://kovalin.app/a/.../b", "kovalin.app"},
      {"http://kovalin.app//a//b//", "http://kovalin.app//a//b//", "kovalin.app"},
      // Backslashes separate segments only in special schemes.
      {"foo://host/a\\..\\b", "foo://host/a\\..\\b", "host"},
      {"foo://host/a/../b", "foo://host/b", "host"},
      // A path that starts with an empty segment keeps "/." so it cannot read back as a host.
      {"foo:/..//x", "foo:/.//x", std::nullopt},
      {"foo:/a/./b", "foo:/a/b", std::nullopt},
  });
}

TEST(UrlTest, PercentEncodesEachPartWithItsOwnSet) {
  expect_accepted({
      {"http://kovalin.app/ !\"$&'()*+,-.:;<=>@[\\]^_`{|}~",
       "http://kovalin.app/%20!%22$&'()*+,-.:;%3C=%3E@[/]%5E_%60%7B|%7D~", "kovalin.app"},
      {"http://kovalin.app/?:;<=>?@[\\]^_`{|}~ !\"$%&'()*+,-./",
       "http://kovalin.app/?:;%3C=%3E?@[\\]^_`{|}~%20!%22$%&%27()*+,-./", "kovalin.app"},
      {"http://kovalin.app/#:;<=>?@[\\]^_`{|}~ !\"#$%&'()*+,-./",
       "http://kovalin.app/#:;%3C=%3E?@[\\]^_%60{|}~%20!%22#$%&'()*+,-./", "kovalin.app"},
      // Only special schemes encode "'" in the query.
      {"foo://host/?'\"", "foo://host/?'%22", "host"},
      // Malformed escapes are left as they are; well-formed ones are not decoded.
      {"http://kovalin.app/%zz%2%", "http://kovalin.app/%zz%2%", "kovalin.app"},
      {"http://kovalin.app/%c3%bc", "http://kovalin.app/%c3%bc", "kovalin.app"},
      {"http://kovalin.app/\xC3\xBC?\xC3\xBC#\xC3\xBC", "http://kovalin.app/%C3%BC?%C3%BC#%C3%BC",
       "kovalin.app"},
      {"http://kovalin.app/\x01\x7f?\x01#\x01x", "http://kovalin.app/%01%7F?%01#%01x",
       "kovalin.app"},
      {"http://kovalin.app/a\0b"sv, "http://kovalin.app/a%00b", "kovalin.app"},
  });
}

TEST(UrlTest, KeepsOpaqueAndCustomSchemes) {
  expect_accepted({
      {"mailto:someone@kovalin.app?subject=Hello World",
       "mailto:someone@kovalin.app?subject=Hello%20World", std::nullopt},
      {"MAILTO:Someone <someone@kovalin.app>", "mailto:Someone <someone@kovalin.app>",
       std::nullopt},
      {"tel:+1-555-0100", "tel:+1-555-0100", std::nullopt},
      {"data:text/plain,hello world", "data:text/plain,hello world", std::nullopt},
      {"data:text/plain,\xC3\xBC\x01\x7f", "data:text/plain,%C3%BC%01%7F", std::nullopt},
      // A space right before the query or fragment is encoded; others stay.
      {"data:text/plain,a  ?x", "data:text/plain,a %20?x", std::nullopt},
      {"mailto:a  #x", "mailto:a %20#x", std::nullopt},
      {"about:blank", "about:blank", std::nullopt},
      {"ABOUT:BLANK", "about:BLANK", std::nullopt},
      {"javascript:alert(1)", "javascript:alert(1)", std::nullopt},
      {"javascript://kovalin.app/%0aalert(1)", "javascript://kovalin.app/%0aalert(1)",
       "kovalin.app"},
      {"blob:https://kovalin.app/8d7c2b1e", "blob:https://kovalin.app/8d7c2b1e", std::nullopt},
      {"ipc://localhost/invoke", "ipc://localhost/invoke", "localhost"},
      {"ipc://localhost", "ipc://localhost", "localhost"},
      {"ipc:invoke", "ipc:invoke", std::nullopt},
      {"x-Custom+scheme.v1://HoSt/Path", "x-custom+scheme.v1://HoSt/Path", "HoSt"},
      {"foo://h\xC3\xBCst/", "foo://h%C3%BCst/", "h%C3%BCst"},
      {"foo://a%zz/", "foo://a%zz/", "a%zz"},
      {"foo://", "foo://", ""},
      {"foo:///x", "foo:///x", ""},
      {"foo:", "foo:", std::nullopt},
      {"foo:?#", "foo:?#", std::nullopt},
  });
}

TEST(UrlTest, ReadsFileAddresses) {
  expect_accepted({
      {"file:///home/user/file.txt", "file:///home/user/file.txt", ""},
      {"file://localhost/etc/hosts", "file:///etc/hosts", ""},
      {"file://LOCALHOST/x", "file:///x", ""},
      {"file://localhost./x", "file://localhost./x", "localhost."},
      {"file://server/share/file", "file://server/share/file", "server"},
      {"file://0x7f.1/x", "file://127.0.0.1/x", "127.0.0.1"},
      {"file:\\\\server\\share", "file://server/share", "server"},
      {"file:", "file:///", ""},
      {"file:x", "file:///x", ""},
      {"file:?x", "file:///?x", ""},
      {"file:///a/b/../../../c", "file:///c", ""},
      // A drive letter stays at the start of the path, and ".." cannot climb above it.
      {"file:///C:/Users/file.txt", "file:///C:/Users/file.txt", ""},
      {"file:///c|/x", "file:///c:/x", ""},
      {"file://C|/x", "file:///C:/x", ""},
      {"file:c:/x", "file:///c:/x", ""},
      {"file:///C:/../..", "file:///C:/", ""},
      {"file:///ab:/x", "file:///ab:/x", ""},
  });
}

TEST(UrlTest, RefusesWhatIsNotAnAbsoluteUrl) {
  expect_refused({
      "",
      " \t\n",
      "/path",
      "//kovalin.app/",
      "?x",
      "#x",
      "kovalin.app",
      "kovalin.app/path",
      "1http://x/",
      "+http://x/",
      "h ttp://x/",
      "http//x/",
      ":",
      "://x",
      "http",
      "ht%74p://x/",
      "\xC3\xBC://x/",
      "\xEF\xBB\xBFhttp://x/",
  });
}

TEST(UrlTest, RefusesBrokenAuthorities) {
  expect_refused({
      "http://",
      "http:///",
      "http://?x",
      "http://:80/",
      "http://user@/",
      "http://user@:80/",
      "foo://:80/",
      "foo://u@/",
      "file://user@host/",
      "file://host:80/",
      // Ports.
      "http://kovalin.app:65536/",
      "http://kovalin.app:4294967376/",
      "http://kovalin.app:99999999999999999999999999/",
      "http://kovalin.app:-1/",
      "http://kovalin.app:+80/",
      "http://kovalin.app: 80/",
      "http://kovalin.app:8a/",
      "http://kovalin.app:0x50/",
      "http://kovalin.app:80:80/",
      "http://kovalin.app:\xEF\xBC\x98\xEF\xBC\x90/",
  });
}

TEST(UrlTest, RefusesHostsABrowserWouldNotUse) {
  expect_refused({
      "http://kova lin.app/",
      "http://kova<lin.app/",
      "http://kova^lin.app/",
      "http://kova|lin.app/",
      "http://kova%lin.app/",
      "http://kova%25lin.app/",
      "http://kova%20lin.app/",
      "http://kova%00lin.app/",
      "http://kova%2flin.app/",
      "http://kova%40lin.app/",
      "http://kova\x7flin.app/",
      "http://kova\x01lin.app/",
      "http://kovalin[.]app/",
      "http://%5B::1%5D/",
      "foo://a b/",
      "foo://a<b/",
      "foo://a^b/",
      "file://a b/x",
      // Invalid IPv4 addresses: once the last label is a number, the host must be an address.
      "http://1.2.3.4.5/",
      "http://1.2.3.256/",
      "http://1.2.65536/",
      "http://1.16777216/",
      "http://4294967296/",
      "http://256.1.1.1/",
      "http://999999999999999999999999/",
      "http://08/",
      "http://09.1/",
      "http://0x7g.1/",
      "http://a.1.2.3/",
      "http://example.0x1/",
      "http://example.09/",
      // Invalid IPv6 addresses.
      "http://[/",
      "http://]/",
      "http://[kovalin.app]/",
      "http://[1:2:3:4:5:6:7:8:9]/",
      "http://[1:2:3:4:5:6:7]/",
      "http://[1:2:3:4:5:6:7:8::]/",
      "http://[1::2::3]/",
      "http://[:::1]/",
      "http://[:1]/",
      "http://[1:]/",
      "http://[00001::]/",
      "http://[::ffff:127.0.0.1.5]/",
      "http://[::ffff:127.0.0]/",
      "http://[::ffff:127.0.0.01]/",
      "http://[::ffff:127.0.0.256]/",
      "http://[1:2:3:4:5:6:7:1.2.3.4]/",
      "http://[::.1.2.3]/",
      "http://[::1%25eth0]/",
      "http://[::1]x/",
      "http://[::1]]/",
      "http://[::g]/",
      "http://[ ::1]/",
      "http://[::1/",
      "http://::1/",
      "foo://[1.2.3.4]/",
  });
}

TEST(UrlTest, RefusesInternationalHostsItCannotCheck) {
  expect_refused({
      // Hosts written in Unicode (or its escapes) rather than in their "xn--" form.
      "http://m\xC3\xBCnchen.de/",
      "http://m%C3%BCnchen.de/",
      "http://\xEF\xBD\x8B\xEF\xBD\x8F.app/",  // full-width letters
      "http://kovalin\xE3\x80\x82"
      "app/",  // ideographic full stop
      // Encoded labels that are malformed, or decode to text outside the scripts we check.
      "http://xn--/",
      "http://xn--a/",
      "http://xn--abc-/",
      "http://xn--zz.example/",
      "http://xn--mnchen-3ya_.de/",
      "http://xn--mnchen-3ya~.de/",
      "http://xn--99999999999.example/",
      "http://xn--mgbh0fb.xn--kgbechtv/",  // right-to-left, needs direction rules
      "http://xn--ls8h.example/",          // an emoji
      "http://xn--xn--mnchen-3ya-9ib.de/",
  });
}

TEST(UrlTest, RefusesMalformedUtf8) {
  expect_refused({
      "http://kovalin.app/\xFF",
      "http://kovalin.app/\xC3",
      "http://kovalin.app/\xC0\xAF",          // overlong "/"
      "http://kovalin.app/\xED\xA0\x80",      // a surrogate
      "http://kovalin.app/\xF4\x90\x80\x80",  // above U+10FFFF
      "http://kovalin.app/?\x80",
      "mailto:\xE2\x82",
  });
}

TEST(UrlTest, SplitsIntoItsParts) {
  struct Parts {
    std::string_view input;
    std::string_view scheme;
    std::string_view username;
    std::string_view password;
    std::string_view path;
    std::optional<std::string_view> query;
    std::optional<std::string_view> fragment;
    bool special;
  };
  const Parts cases[] = {
      {"https://u:p@kovalin.app:8443/a/b?c=d#e", "https", "u", "p", "/a/b", "c=d", "e", true},
      {"http://kovalin.app", "http", "", "", "/", std::nullopt, std::nullopt, true},
      {"http://kovalin.app/?#", "http", "", "", "/", "", "", true},
      {"http://:p@kovalin.app/", "http", "", "p", "/", std::nullopt, std::nullopt, true},
      {"http://u:@kovalin.app/", "http", "u", "", "/", std::nullopt, std::nullopt, true},
      {"mailto:a@b?subject=x#y", "mailto", "", "", "a@b", "subject=x", "y", false},
      {"foo:/..//x", "foo", "", "", "//x", std::nullopt, std::nullopt, false},
      {"foo://host", "foo", "", "", "", std::nullopt, std::nullopt, false},
      {"file:///C:/x", "file", "", "", "/C:/x", std::nullopt, std::nullopt, true},
  };
  for (const Parts& c : cases) {
    SCOPED_TRACE(c.input);
    const auto url = Url::parse(c.input);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->scheme(), c.scheme);
    EXPECT_EQ(url->username(), c.username);
    EXPECT_EQ(url->password(), c.password);
    EXPECT_EQ(url->path(), c.path);
    EXPECT_EQ(url->query(), c.query);
    EXPECT_EQ(url->fragment(), c.fragment);
    EXPECT_EQ(url->is_special(), c.special);
  }
}

TEST(UrlTest, ComparesBySerialisation) {
  EXPECT_EQ(Url::parse("HTTP://Kovalin.App:80/a/../b"), Url::parse("http://kovalin.app/b"));
  EXPECT_NE(Url::parse("http://kovalin.app/b"), Url::parse("http://kovalin.app/b/"));
  EXPECT_NE(Url::parse("http://kovalin.app/"), Url::parse("https://kovalin.app/"));
}

TEST(UrlTest, HandlesLongInput) {
  const std::string long_path =
      "https://kovalin.app/" + std::string(1 << 18, 'a') + "?" + std::string(1 << 18, ' ') + "x";
  const auto url = Url::parse(long_path);
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->path().size(), (1u << 18) + 1);
  EXPECT_EQ(url->query()->size(), (3u << 18) + 1);

  // A very long encoded label is refused without decoding it.
  const std::string long_label = "http://xn--" + std::string(1 << 18, 'a') + ".example/";
  EXPECT_FALSE(Url::parse(long_label).has_value());
  const std::string many_labels = "http://" + std::string(1 << 18, '.') + "1/";
  EXPECT_FALSE(Url::parse(many_labels).has_value());
}

// Random byte strings built from the characters that steer the parser, plus bytes that are not
// UTF-8. Nothing may crash (the sanitizer build watches memory), and whatever is accepted must
// read back as itself.
TEST(UrlTest, SurvivesArbitraryBytes) {
  const std::vector<std::string> pieces = {
      "http:",    "https:",
      "file:",    "foo:",
      "//",       "/",
      "\\",       ".",
      "..",       "%2e",
      "%",        "%4",
      "%41",      ":",
      "@",        "[",
      "]",        "::",
      "?",        "#",
      " ",        "\t",
      "\n",       "0x",
      "0",        "9",
      "255",      "a",
      "Z",        "xn--",
      "-",        "|",
      "\x00",     "\x7f",
      "\xC3\xBC", "\xFF",
      "\xE2\x82", "\xF0\x9F\x99\x82",
  };
  std::mt19937 random(20240611);
  for (int round = 0; round < 20000; ++round) {
    std::string input;
    const auto length = random() % 12;
    for (unsigned i = 0; i < length; ++i)
      input += pieces[random() % pieces.size()];
    SCOPED_TRACE(describe(input));
    const auto url = Url::parse(input);
    if (!url)
      continue;
    const auto again = Url::parse(url->href());
    ASSERT_TRUE(again.has_value());
    ASSERT_EQ(again->href(), url->href());
  }
}

TEST(UrlTest, PercentDecodesAndKeepsStrayPercentSigns) {
  struct Case {
    std::string_view encoded;
    std::string_view decoded;
  };
  const std::vector<Case> cases = {
      {"plugin%3Aopener%7Copen_url", "plugin:opener|open_url"},
      {"plugin%3aopener%7copen_url", "plugin:opener|open_url"},
      {"a%20b", "a b"},
      {"100%", "100%"},
      {"%4", "%4"},
      {"%zz", "%zz"},
      {"%%41", "%A"},
      {"%2541", "%41"},
      {"%E2%9C%93", "\xE2\x9C\x93"},
      {"%00", std::string_view("\0", 1)},
      {"plain", "plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.encoded));
    EXPECT_EQ(percent_decode(c.encoded), c.decoded);
  }
}

}  // namespace
}  // namespace kovalin
