#include "tables/rules.hpp"

#include <string_view>
#include <utility>

#include "tables/fastrules.hpp"
#include "tables/letters.hpp"

namespace murtav {
namespace {

constexpr int V = NVERSIONS;
using Forms = std::array<std::array<const char*, V>, NLOWER>;

// Columns are versions 10 to 15; rows follow the canonical letter order.
constexpr Forms forms = {{
    {"A", "A", "A", "A", "A", "A"},        // а
    {"B", "B", "B", "B", "B", "B"},        // б
    {"V", "V", "V", "V", "V", "V"},        // в
    {"G", "G", "G", "G", "G", "G"},        // г
    {"D", "D", "D", "D", "D", "D"},        // д
    {"QE", "E", "E", "E", "E", "E"},       // е
    {"QO", "QO", "XO", "YO", "JO", "JO"},  // ё
    {"W", "W", "W", "ZH", "ZH", "ZH"},     // ж
    {"Z", "Z", "Z", "Z", "Z", "Z"},        // з
    {"I", "I", "I", "I", "I", "I"},        // и
    {"J", "J", "J", "J", "J", "J"},        // й
    {"K", "K", "K", "K", "K", "K"},        // к
    {"L", "L", "L", "L", "L", "L"},        // л
    {"M", "M", "M", "M", "M", "M"},        // м
    {"N", "N", "N", "N", "N", "N"},        // н
    {"O", "O", "O", "O", "O", "O"},        // о
    {"P", "P", "P", "P", "P", "P"},        // п
    {"R", "R", "R", "R", "R", "R"},        // р
    {"S", "S", "S", "S", "S", "S"},        // с
    {"T", "T", "T", "T", "T", "T"},        // т
    {"U", "U", "U", "U", "U", "U"},        // у
    {"F", "F", "F", "F", "F", "F"},        // ф
    {"H", "X", "XK", "KH", "KH", "X"},     // х
    {"C", "C", "XZ", "C", "C", "C"},       // ц
    {"QC", "QC", "C", "CH", "CH", "CH"},   // ч
    {"QH", "QS", "XS", "SH", "SH", "SH"},  // ш
    {"QS", "QW", "XT", "TH", "TH", "TH"},  // щ
    {"QX", "QH", "XH", "XH", "XH", "QH"},  // ъ
    {"Y", "Y", "Y", "Y", "Y", "Y"},        // ы
    {"X", "H", "H", "X", "X", "Q"},        // ь
    {"E", "QE", "XE", "EH", "EH", "EH"},   // э
    {"QU", "QU", "XU", "YU", "JU", "JU"},  // ю
    {"QA", "QA", "Q", "YA", "JA", "JA"},   // я
}};

// Letter indices used below (0-based, small letters).
constexpr int L_A = 0, L_J = 10, L_O = 15, L_U = 20, L_Y = 28, L_EH = 30, L_JU = 31, L_JA = 32;

// A second, two-letter form, written only before о, у and а, where the plain form
// followed by that vowel would read back as ё, ю or я.
struct SecondForm {
  int letter;  // 0-based canonical index of the small letter, -1 when the version has none
  const char* form;
};
constexpr std::array<SecondForm, V> seconds = {
    {{-1, nullptr}, {-1, nullptr}, {-1, nullptr}, {L_Y, "YH"}, {L_J, "JH"}, {L_J, "JH"}}};

constexpr int len(const char* s) { return static_cast<int>(std::string_view(s).size()); }
constexpr char small(char c) { return static_cast<char>(c - 'A' + 'a'); }
constexpr char upper_num(int letter) { return static_cast<char>(letter + 1 + NLOWER); }
constexpr char lower_num(int letter) { return static_cast<char>(letter + 1); }

// One entry of the list of two-letter forms: a letter and its two capitals.
struct TwoLetterForm {
  int letter;
  const char* form;
};
struct PairOrder {
  std::array<TwoLetterForm, NLOWER + 1> p{};
  int n = 0;
  constexpr void add(int letter, const char* form) { p[n++] = {letter, form}; }
};

// Versions 10 to 12 keep the two-letter forms in canonical order. Versions 13 to 15
// put ё, ю, я and э first, then the second form, then the rest in canonical order.
constexpr PairOrder pair_order(int vi, bool with_second) {
  PairOrder o;
  const bool lead_vowels = vi >= 3;
  constexpr int lead[] = {YO, L_JU, L_JA, L_EH};
  auto is_lead = [&](int l) {
    for (int x : lead)
      if (x == l) return true;
    return false;
  };
  if (lead_vowels)
    for (int l : lead)
      if (len(forms[l][vi]) == 2) o.add(l, forms[l][vi]);
  if (with_second && seconds[vi].letter >= 0) o.add(seconds[vi].letter, seconds[vi].form);
  for (int l = 0; l < NLOWER; ++l)
    if (len(forms[l][vi]) == 2 && !(lead_vowels && is_lead(l))) o.add(l, forms[l][vi]);
  return o;
}

constexpr int MAXRULES = 90;
struct RuleStore {
  std::array<std::array<char, 8>, MAXRULES> text{};
  int n = 0;
  constexpr void add(std::string_view key, std::string_view value) {
    auto& t = text[n++];
    int i = 0;
    for (char c : key) t[i++] = c;
    t[i++] = 0;
    for (char c : value) t[i++] = c;
    t[i] = 0;
  }
};

constexpr RuleStore build_dec(int vi) {
  RuleStore s;
  const PairOrder o = pair_order(vi, true);
  for (int i = 0; i < o.n; ++i) {
    const char c1 = o.p[i].form[0], c2 = o.p[i].form[1];
    const char U[] = {upper_num(o.p[i].letter), 0}, u[] = {lower_num(o.p[i].letter), 0};
    const char k1[] = {c1, c2, 0}, k2[] = {c1, small(c2), 0}, k3[] = {small(c1), c2, 0},
               k4[] = {small(c1), small(c2), 0};
    s.add(k1, U);
    s.add(k2, U);
    s.add(k3, U);
    s.add(k4, u);
  }
  for (int l = 0; l < NLOWER; ++l) {
    if (len(forms[l][vi]) != 1) continue;
    const char c = forms[l][vi][0];
    const char kc[] = {c, 0}, ks[] = {small(c), 0};
    const char U[] = {upper_num(l), 0}, u[] = {lower_num(l), 0};
    s.add(kc, U);
    s.add(ks, u);
  }
  return s;
}

constexpr RuleStore build_enc(int vi) {
  RuleStore s;
  if (seconds[vi].letter >= 0) {
    const int P = seconds[vi].letter;
    const char s1 = seconds[vi].form[0], s2 = seconds[vi].form[1];
    for (int vowel : {L_O, L_U, L_A}) {
      const char cap = forms[vowel][vi][0];
      const char k1[] = {upper_num(P), upper_num(vowel), 0}, v1[] = {s1, s2, cap, 0};
      const char k2[] = {upper_num(P), lower_num(vowel), 0}, v2[] = {s1, s2, small(cap), 0};
      const char k3[] = {lower_num(P), upper_num(vowel), 0}, v3[] = {small(s1), small(s2), cap, 0};
      const char k4[] = {lower_num(P), lower_num(vowel), 0}, v4[] = {small(s1), small(s2), small(cap), 0};
      s.add(k1, v1);
      s.add(k2, v2);
      s.add(k3, v3);
      s.add(k4, v4);
    }
  }
  const PairOrder o = pair_order(vi, false);
  for (int i = 0; i < o.n; ++i) {
    const char* f = o.p[i].form;
    const char U[] = {upper_num(o.p[i].letter), 0}, u[] = {lower_num(o.p[i].letter), 0};
    const char sf[] = {small(f[0]), small(f[1]), 0};
    s.add(U, f);
    s.add(u, sf);
  }
  for (int l = 0; l < NLOWER; ++l) {
    const char* f = forms[l][vi];
    if (len(f) != 1) continue;
    const char U[] = {upper_num(l), 0}, u[] = {lower_num(l), 0};
    const char sf[] = {small(f[0]), 0};
    s.add(U, f);
    s.add(u, sf);
  }
  return s;
}

template <int VI>
inline constexpr RuleStore dec_store = build_dec(VI);
template <int VI>
inline constexpr RuleStore enc_store = build_enc(VI);

template <const RuleStore& S>
constexpr std::array<Rule, MAXRULES + 1> pointers() {
  std::array<Rule, MAXRULES + 1> p{};
  for (int i = 0; i < S.n; ++i) p[i] = S.text[i].data();
  return p;
}

template <int VI>
inline constexpr FastRules dec_fast = make_fast(dec_store<VI>.text, dec_store<VI>.n);
template <int VI>
inline constexpr FastRules enc_fast = make_fast(enc_store<VI>.text, enc_store<VI>.n);

template <int VI>
inline constexpr VecRules dec_vec = make_vec(dec_fast<VI>);

template <int VI>
inline constexpr auto dec_list = pointers<dec_store<VI>>();
template <int VI>
inline constexpr auto enc_list = pointers<enc_store<VI>>();

// Every key of two bytes before every key of one byte, and no key twice:
// first match in list order is then the longest key that fits.
constexpr bool well_formed(const RuleStore& s) {
  bool seen_short = false;
  for (int i = 0; i < s.n; ++i) {
    const std::string_view k(s.text[i].data());
    const std::string_view v(s.text[i].data() + k.size() + 1);
    if (k.empty() || k.size() > 2 || v.empty() || v.size() > 3) return false;
    if (k.size() == 1) seen_short = true;
    if (k.size() == 2 && seen_short) return false;
    for (int j = 0; j < i; ++j)
      if (std::string_view(s.text[j].data()) == k) return false;
  }
  return true;
}

// One assertion per list keeps each compile-time evaluation within the compilers' step limits.
#define MURTAV_CHECK_LISTS(VI)               \
  static_assert(well_formed(dec_store<VI>)); \
  static_assert(well_formed(enc_store<VI>)); \
  static_assert(dec_fast<VI>.chainfree && enc_fast<VI>.chainfree);
MURTAV_CHECK_LISTS(0)
MURTAV_CHECK_LISTS(1)
MURTAV_CHECK_LISTS(2)
MURTAV_CHECK_LISTS(3)
MURTAV_CHECK_LISTS(4)
MURTAV_CHECK_LISTS(5)
#undef MURTAV_CHECK_LISTS

}  // namespace

namespace {
// A table indexed by version 10 to 15 (entries below 10 null), filled with f(VI) for VI = 0..5.
template <typename T, typename F, int... VI>
constexpr std::array<T, VERSION_MAX + 1> by_version(F f, std::integer_sequence<int, VI...>) {
  std::array<T, VERSION_MAX + 1> a{};
  ((a[VERSION_MIN + VI] = f(std::integral_constant<int, VI>{})), ...);
  return a;
}
constexpr auto versions = std::make_integer_sequence<int, V>{};
}  // namespace

const std::array<RuleList, VERSION_MAX + 1> decrules =
    by_version<RuleList>([](auto vi) { return dec_list<vi()>.data(); }, versions);
const std::array<RuleList, VERSION_MAX + 1> encrules =
    by_version<RuleList>([](auto vi) { return enc_list<vi()>.data(); }, versions);
const std::array<const FastRules*, VERSION_MAX + 1> fastdec =
    by_version<const FastRules*>([](auto vi) { return &dec_fast<vi()>; }, versions);
const std::array<const FastRules*, VERSION_MAX + 1> fastenc =
    by_version<const FastRules*>([](auto vi) { return &enc_fast<vi()>; }, versions);
const std::array<const VecRules*, VERSION_MAX + 1> vecdec =
    by_version<const VecRules*>([](auto vi) { return &dec_vec<vi()>; }, versions);

}  // namespace murtav
