#pragma once

#include <string_view>

#include "shell/url.h"

// The two pattern languages of the access table's grants.
namespace kovalin::bridge {

// Matches a window or web view label against a glob pattern. The whole label must match.
//   "*"       any run of characters, the empty run included;
//   "?"       exactly one character;
//   "[abc]"   one of the listed characters; "a-z" inside the brackets is a range, a "!" or "^"
//             right after "[" negates the set, and a "]" right after "[" (or after the negation
//             mark) is a member rather than the end;
//   anything else, "\" included, stands for itself. "[*]", "[?]" and "[[]" match the
//             characters that otherwise have a meaning of their own.
// A "[" without its closing "]" stands for itself. Characters are Unicode code points read from
// UTF-8; each byte of an invalid sequence counts as a character of its own.
bool glob_match(std::string_view pattern, std::string_view label);

// Matches the address of a calling document against a remote grant's URL pattern. A pattern is
// written as an address, "scheme://host[:port][path]", and is matched part by part, never as one
// string, so that no pattern can be satisfied by a host that merely begins with the wanted one:
//   scheme  a glob (above) over the address's scheme, compared in lower case;
//   host    a glob over the address's host as it is serialised (lower case for http and https;
//           bracketed for IPv6), the pattern compared in lower case; "*.kovalin.app" matches
//           every subdomain but not "kovalin.app" itself; a bracketed IPv6 address in the
//           pattern is compared as it stands, not as a glob;
//   port    absent: the address must have no port other than its scheme's default; "*": any
//           port or none; digits: exactly that port;
//   path    absent: any path and query; present (it starts with "/"): a glob over the
//           address's path followed, when the address has a query, by "?" and the query (in
//           the glob "?" is any one character; "[?]" is the question mark itself).
// The fragment and the user name and password are ignored. A pattern that does not have this
// form matches nothing: a grant that cannot be read grants nothing.
bool url_pattern_match(std::string_view pattern, const Url& url);

}  // namespace kovalin::bridge
