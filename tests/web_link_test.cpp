// The keys a link to the web page carries in its query.
#include <gtest/gtest.h>

#include "frontends/web/link.h"

namespace {

using namespace std::string_literals;
using Keys = std::deque<std::string>;

// Each query goes through LinkKeys, which undoes the percent escapes and then reads the result as
// a key script, giving one string per key. So `F25%3CEnter%3E` becomes F25<Enter> and four
// entries: F, 2, 5 and a carriage return. Missing and empty parameters succeed with no keys, and
// of two keys parameters the first counts. Arrow keys need the `s` suffix, since a plain literal
// would end at its leading zero byte.
TEST(LinkKeys, TheKeysParameterIsAPercentEncodedKeyScript) {
  struct Case {
    std::string query;
    Keys keys;
  } cases[] = {
      {"", {}},
      {"?", {}},
      {"?other=1", {}},
      {"?keys=", {}},
      {"?keys=F25%3CEnter%3E", {"F", "2", "5", "\r"}},
      {"?keys=%3cleft%3E%3CLeft%3e", {"\0K"s, "\0K"s}},
      // The plus sign and the space are themselves.
      {"?keys=T1e+1%20", {"T", "1", "e", "+", "1", " "}},
      // UTF-8, percent-encoded or not.
      {"?keys=%C3%B1\xC3\xB1", {"\xA4", "\xA4"}},
      {"?a=1&keys=T&keys=F", {"T"}},
      {"keys=T", {"T"}},
      // Only a parameter named keys.
      {"?mykeys=T&keys=F", {"F"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const display::Result<Keys> keys = frontends::LinkKeys(c.query);
    // Fatal on failure, because the next line dereferences the result.
    ASSERT_TRUE(keys.ok()) << keys.failure().message;
    EXPECT_EQ(*keys, c.keys);
  }
}

// Two ways of counting appear in the messages. A broken escape is placed by character in the value
// as the link has it: in `50%` the sign is character 3. Later errors are placed by byte in the
// decoded script: in F2<Nope> the bad name starts at byte 3, and the caret stands below it, after
// two columns of indent and two of text.
TEST(LinkKeys, ABadLinkIsRefusedWithThePlace) {
  struct Case {
    std::string query;
    std::string message;
  } cases[] = {
      // The command line's message, naming the link's parameter.
      {"?keys=F2%3CNope%3E",
       "?keys=, byte 3: nombre de tecla desconocido: <Nope>; se conocen <Esc> <Enter> <BS> "
       "<Tab> <Up> <Down> <Left> <Right> <Home> <End> <PgUp> <PgDn> <Ins> <Del> <F1>\u2026<F12>, "
       "<Space>, <Alt-X> y <Ctrl-X> (X una letra; con Alt tambi\u00e9n una cifra), <Scan-N> (N de "
       "0 a 255), <lt> y <Foto> (guarda la pantalla)\n  F2<Nope>\n    ^"},
      // A link saves no pictures.
      {"?keys=F2<Enter><foto>",
       "?keys=, byte 10: <foto> no guarda la pantalla en un enlace: use \u00abGuardar "
       "imagen\u00bb o Impr Pant\n  F2<Enter><foto>\n           ^"},
      {"?keys=T%E2%82%AC",
       "?keys=, byte 2: el car\u00e1cter \u00ab\u20ac\u00bb (U+20AC) no "
       "existe en la p\u00e1gina de c\u00f3digos 437\n  T\u20ac\n   ^"},
      {"?keys=%FF", "?keys=, byte 1: UTF-8 no v\u00e1lido: byte 0xFF\n  ?\n  ^"},
      {"?keys=50%",
       "?keys=, car\u00e1cter 3: \u00ab%\u00bb sin dos cifras hexadecimales "
       "detr\u00e1s; para teclear \u00ab%\u00bb escriba %25"},
      {"?keys=%4",
       "?keys=, car\u00e1cter 1: \u00ab%\u00bb sin dos cifras hexadecimales "
       "detr\u00e1s; para teclear \u00ab%\u00bb escriba %25"},
      {"?keys=%zz",
       "?keys=, car\u00e1cter 1: \u00ab%\u00bb sin dos cifras hexadecimales "
       "detr\u00e1s; para teclear \u00ab%\u00bb escriba %25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const display::Result<Keys> keys = frontends::LinkKeys(c.query);
    ASSERT_FALSE(keys.ok());
    EXPECT_EQ(keys.failure().message, c.message);
  }
}

// A link's script may be 64 KiB long, in any encoding; a longer one is refused with the limit.
TEST(LinkKeys, AScriptOfALinkHasALimit) {
  // 65536 plain letters, exactly the limit. Each letter is one key, so the number of keys must
  // equal the length.
  const std::string longest(std::size_t{64} << 10, 'a');
  const display::Result<Keys> keys = frontends::LinkKeys("?keys=" + longest);
  ASSERT_TRUE(keys.ok()) << keys.failure().message;
  EXPECT_EQ(keys->size(), longest.size());
  // The escape stands for one more `a`, so the query is two characters longer than the one above
  // but its script is again 65536 bytes: the limit holds for the decoded script.
  const std::string encoded = "?keys=%61" + longest.substr(1);
  EXPECT_TRUE(frontends::LinkKeys(encoded).ok());
  // One letter too many, the same with the excess letter escaped, and a value longer than even a
  // full script with each byte escaped (3 x 65536 = 196608 characters). They share one message,
  // which names no place.
  for (const std::string& query :
       {"?keys=" + longest + "a", encoded + "%61", "?keys=" + std::string(800000, 'a')}) {
    const display::Result<Keys> refused = frontends::LinkKeys(query);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.failure().message,
              "?keys=: el guion pasa de 64 KiB, lo m\u00e1s largo que se lee en un enlace");
  }
}

using Linked = std::optional<frontends::Practice>;

TEST(LinkPractice, ThePracticaParameterIsAPracticesCode) {
  // 2500 Hz and 15e-1 = 1.5 Vpp, 3 % tolerance, starting settings 4 and 5. Each field differs from
  // what `azar` gives, so a lost field would show.
  const frontends::Practice given{{2500, 0}, {15, -1}, 3, 4, 5};
  const std::string code = frontends::EncodePractice(given);
  // What the word `azar` stands for: no signal yet, 5 % tolerance and no starting settings.
  const frontends::Practice random{{}, {}, 5, -1, -1};
  struct Case {
    std::string query;
    Linked practice;
  } cases[] = {
      {"", std::nullopt},
      {"?keys=F", std::nullopt},
      {"?mypractica=azar", std::nullopt},
      {"?practica", std::nullopt},
      {"?practica=azar", random},
      {"practica=AZAR", random},
      {"?a=1&practica=" + code + "&b=2", given},
      {"?practica=" + code + "&practica=nada", given},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    // Success has two forms here: an empty optional when the link asks for no practice, and a
    // practice otherwise. A `practica` without an equals sign counts as absent, while one with an
    // empty value is an error, as the next test shows.
    const display::Result<Linked> practice = frontends::LinkPractice(c.query);
    ASSERT_TRUE(practice.ok()) << practice.failure().message;
    EXPECT_EQ(*practice, c.practice);
  }
}

// A bad code gets its own refusal; keys as well get theirs first, whatever the code.
TEST(LinkPractice, ABadCodeAndKeysAsWellAreRefused) {
  // The mere presence of both parameters is refused: an empty `keys=` is enough, and neither the
  // malformed `%zz` nor the cut code AQAA gets its own message.
  const std::string both =
      "?practica= y ?keys= no van en el mismo enlace: una pr\u00e1ctica empieza sin m\u00e1s "
      "teclas que las suyas";
  struct Case {
    std::string query;
    std::string message;
  } cases[] = {
      {"?practica=AQAA",
       "?practica=: el c\u00f3digo est\u00e1 incompleto: el enlace parece cortado; "
       "c\u00f3pielo de nuevo entero"},
      {"?practica=",
       "?practica=: falta el c\u00f3digo de la pr\u00e1ctica: el enlace parece "
       "cortado; c\u00f3pielo de nuevo entero"},
      {"?keys=F&practica=azar", both},
      {"?practica=azar&keys=", both},
      {"?practica=AQAA&keys=%zz", both},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const display::Result<Linked> practice = frontends::LinkPractice(c.query);
    ASSERT_FALSE(practice.ok());
    EXPECT_EQ(practice.failure().message, c.message);
  }
}

}  // namespace
