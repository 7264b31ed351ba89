#include "frontends/web/link.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <variant>

#include "display/input/key_script.h"

namespace frontends {

using display::CheckKeyScript;
using display::Failure;
using display::KeyScriptError;
using display::KeyStep;
using display::ParseKeyScript;
using display::PictureRule;
using display::Result;
using display::StringSource;

namespace {

constexpr std::string_view kWhere = "?keys=";
// The longest script of a link: its keys, a few bytes each as the page holds them, stay far
// within the page's memory, which a script of the command line's length would not.
constexpr std::size_t kLongestScript = std::size_t{64} << 10;
constexpr std::string_view kLongestScriptSize = "64 KiB";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The value of the query's first parameter of this name, if any.
std::optional<std::string_view> Parameter(std::string_view query, std::string_view name) {
  if (query.starts_with('?')) query.remove_prefix(1);
  while (!query.empty()) {
    const std::size_t end = std::min(query.find('&'), query.size());
    const std::string_view pair = query.substr(0, end);
    if (pair.size() > name.size() && pair.starts_with(name) && pair[name.size()] == '=') {
      return pair.substr(name.size() + 1);
    }
    query.remove_prefix(std::min(end + 1, query.size()));
  }
  return std::nullopt;
}

// The key strings of a script whose every <Foto> the check refused.
std::deque<std::string> KeysOf(std::deque<KeyStep> steps) {
  std::deque<std::string> keys;
  for (KeyStep& step : steps) {
    if (std::string* key = std::get_if<std::string>(&step)) keys.push_back(std::move(*key));
  }
  return keys;
}

}  // namespace

Result<std::deque<std::string>> LinkKeys(std::string_view query) {
  const std::optional<std::string_view> encoded = Parameter(query, "keys");
  if (!encoded) return std::deque<std::string>{};

  std::string script;
  for (std::size_t at = 0; at < encoded->size(); ++at) {
    if (script.size() == kLongestScript) {
      return Failure{std::string(kWhere) + ": el guion pasa de " + std::string(kLongestScriptSize) +
                     ", lo m\u00e1s largo que se lee en un enlace"};
    }
    const char c = (*encoded)[at];
    if (c != '%') {
      script += c;
      continue;
    }
    const int high = at + 1 < encoded->size() ? HexDigit((*encoded)[at + 1]) : -1;
    const int low = at + 2 < encoded->size() ? HexDigit((*encoded)[at + 2]) : -1;
    if (high < 0 || low < 0) {
      return Failure{std::string(kWhere) + ", car\u00e1cter " + std::to_string(at + 1) +
                     ": \u00ab%\u00bb sin dos cifras hexadecimales detr\u00e1s; para teclear "
                     "\u00ab%\u00bb escriba %25"};
    }
    script += static_cast<char>(high * 16 + low);
    at += 2;
  }
  // Checked as the command line checks a script, for the same message.
  StringSource checked(script);
  const PictureRule no_pictures{
      "no guarda la pantalla en un enlace: use \u00abGuardar imagen\u00bb o Impr Pant"};
  OSC_TRY(CheckKeyScript(checked, kWhere, no_pictures));
  return ScriptKeys(script);
}

Result<std::deque<std::string>> ScriptKeys(std::string_view script) {
  Result<std::deque<KeyStep>, KeyScriptError> steps = ParseKeyScript(script);
  if (!steps) return Failure{steps.failure().message};
  return KeysOf(std::move(*steps));
}

Result<std::optional<Practice>> LinkPractice(std::string_view query) {
  const std::optional<std::string_view> code = Parameter(query, "practica");
  if (!code) return std::optional<Practice>{};
  if (Parameter(query, "keys")) {
    return Failure{
        "?practica= y ?keys= no van en el mismo enlace: una pr\u00e1ctica empieza "
        "sin m\u00e1s teclas que las suyas"};
  }
  OSC_ASSIGN_OR_RETURN(Practice practice, DecodePractice(*code));
  return std::optional<Practice>{practice};
}

}  // namespace frontends
