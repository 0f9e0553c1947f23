// Reads one JSON string per line on standard input, parses each with kovalin::Url and writes one
// JSON object per line: {"accepted", "href", "scheme", "host", "port"}. The differential test
// compares these lines with what the reference parser makes of the same inputs.
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/url.h"

int main() {
  std::ios::sync_with_stdio(false);
  std::string line;
  std::size_t line_number = 0;
  while (std::getline(std::cin, line)) {
    ++line_number;
    nlohmann::json input;
    try {
      input = nlohmann::json::parse(line);
    } catch (const nlohmann::json::exception& e) {
      std::cerr << "url-diff-probe: line " << line_number << " is not JSON: " << e.what() << '\n';
      return 2;
    }
    if (!input.is_string()) {
      std::cerr << "url-diff-probe: line " << line_number << " is not a JSON string\n";
      return 2;
    }
    const auto url = kovalin::Url::parse(input.get<std::string>());
    nlohmann::json result = {{"accepted", url.has_value()}};
    if (url) {
      result["href"] = url->href();
      result["scheme"] = std::string(url->scheme());
      result["host"] = url->host() ? nlohmann::json(std::string(*url->host())) : nullptr;
      result["port"] = url->port() ? nlohmann::json(*url->port()) : nullptr;
    }
    std::cout << result.dump() << '\n';
  }
  return 0;
}
