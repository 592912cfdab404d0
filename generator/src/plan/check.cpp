// SPDX-License-Identifier: MIT
// check.cpp - the skeleton check: the encoding first (UTF-16, a byte-order mark, UTF-8 letters),
// text mode, then the scanner's automaton token by token, with plain text passed over in bulk, and
// at each place where the automaton falls short of a token that the author probably meant, a
// finding.
#include "plan/front_end.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>

#include "bytes/byte_blocks.hpp"
#include "io/file_names.hpp"
#include "language/automaton.hpp"
#include "language/rules.hpp"
#include "plan/check_words.hpp"
#include "scan/scanner.hpp"
#include "scan/text_scan.hpp"

namespace strandel {

namespace {

using strandel::Action;
using strandel::Rule;
using strandel::StartState;
using strandel::automaton::kDead;
using strandel::automaton::kTables;

constexpr unsigned char kCtrlZ = 0x1A;
// The longest file name the generator opens.
constexpr std::size_t kLongestName = strandel::Scanner::kFileNameBuffer - 1;
// Longer quotes are cut, so that a line of megabytes does not make a message of megabytes.
constexpr std::size_t kLongestQuote = 40;
constexpr std::size_t kNamesListed = 8;

// --- what the rule table says

constexpr std::size_t countPlaceholders() {
    std::size_t n = 0;
    for (const Rule& r : strandel::kRules)
        n += r.pattern == strandel::Pattern::Literal && r.action == Action::WriteField ? 1U : 0U;
    return n;
}

// The literals that write a value, in rule order.
constexpr std::array<std::string_view, countPlaceholders()> makePlaceholders() {
    std::array<std::string_view, countPlaceholders()> p{};
    std::size_t n = 0;
    for (const Rule& r : strandel::kRules)
        if (r.pattern == strandel::Pattern::Literal && r.action == Action::WriteField) p[n++] = r.text;
    return p;
}
constexpr auto kPlaceholders = makePlaceholders();

constexpr std::string_view findDirective() {
    for (const Rule& r : strandel::kRules)
        if (r.pattern == strandel::Pattern::Literal && r.action == Action::EnterFileName) return r.text;
    return {};
}
constexpr std::string_view kDirective = findDirective();
static_assert(kDirective.size() >= 2, "the check looks for a directive's first bytes and its last");

constexpr bool placeholdersAreDelimited() {
    for (std::string_view p : kPlaceholders)
        if (p.size() < 3) return false;
    return true;
}
static_assert(placeholdersAreDelimited(), "a placeholder is a name between two delimiters");

// The name between a placeholder's delimiters.
constexpr std::string_view nameOf(std::string_view placeholder) {
    return placeholder.substr(1, placeholder.size() - 2);
}

// The bytes the text state cannot pass over as plain text, and NUL, which is reported. Line ends
// are counted only where a finding needs its place.
struct Stops {
    std::array<bool, 256> stop{};
    strandel::StopBytes listed;
    bool isListed = false;
};

constexpr Stops makeStops() {
    Stops s;
    std::array<unsigned char, 4> few{};
    std::size_t count = 0;
    for (int c = 0; c < 256; ++c) {
        const auto b = static_cast<std::size_t>(c);
        s.stop[b] = !kTables.single[0][b] || c == 0;
        if (!s.stop[b]) continue;
        if (count < few.size()) few[count] = static_cast<unsigned char>(c);
        ++count;
    }
    s.isListed = count > 0 && count <= few.size();
    for (std::size_t k = count; s.isListed && k < few.size(); ++k) few[k] = few[0];
    s.listed = strandel::StopBytes(few[0], few[1], few[2], few[3]);
    return s;
}
constexpr Stops kStops = makeStops();

// The bytes where a literal of the text state may begin.
bool isLiteralStart(unsigned char c) {
    const auto& starts = strandel::text_scan::kTables.starts;
    return c == starts[0].first || c == starts[1].first;
}

constexpr std::ptrdiff_t kNear = 16;

// --- bytes and words

constexpr std::array<bool, 256> kWordBytes = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[static_cast<std::size_t>(c)] = isCheckWordByte(static_cast<unsigned char>(c));
    return t;
}();
bool isWordByte(unsigned char c) {
    return kWordBytes[c];
}
bool isBlank(unsigned char c) {
    return c == ' ' || c == '\t';
}
char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}
std::string upperCase(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = upper(c);
    return u;
}
std::string lowerCase(std::string_view s) {
    std::string l(s);
    for (char& c : l) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return l;
}

// At most one letter missing, added, changed, or swapped with its neighbour.
bool withinOneEdit(std::string_view a, std::string_view b) {
    if (a.size() < b.size()) std::swap(a, b);
    if (a.size() - b.size() > 1) return false;
    std::size_t i = 0;
    while (i < b.size() && a[i] == b[i]) ++i;
    if (i == b.size()) return true;  // equal, or one added at the end
    if (a.size() != b.size()) return a.substr(i + 1) == b.substr(i);
    if (a.substr(i + 1) == b.substr(i + 1)) return true;
    return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] && a.substr(i + 2) == b.substr(i + 2);
}

// The placeholder a word between delimiters probably meant, if one is close.
std::optional<std::string_view> closestPlaceholder(std::string_view word) {
    for (std::string_view p : kPlaceholders)
        if (sameIgnoringCase(word, nameOf(p))) return p;
    const std::string w = upperCase(word);
    for (std::string_view p : kPlaceholders)
        if (withinOneEdit(w, upperCase(nameOf(p)))) return p;
    return std::nullopt;
}

// --- encodings

// The length of the UTF-8 sequence at the start of `s`, or 0 when none starts there: strict, with
// no overlong form, surrogate or code point past U+10FFFF.
std::size_t utf8Sequence(const unsigned char* s, std::size_t n) {
    const unsigned char c = s[0];
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (n < length || s[1] < low || s[1] > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if ((s[i] & 0xC0) != 0x80) return 0;
    return length;
}

struct Utf8Look {
    bool valid = true;                 // every byte above ASCII is part of a UTF-8 sequence
    std::optional<std::size_t> first;  // where the first sequence starts
};

// Whether the bytes above ASCII from `from` on all form UTF-8 sequences, and where the first one
// is. Plain ASCII is passed over eight bytes at a time.
Utf8Look lookForUtf8(std::string_view data, std::size_t from) {
    const auto* d = reinterpret_cast<const unsigned char*>(data.data());
    const std::size_t n = data.size();
    Utf8Look look;
    for (std::size_t i = from; i < n;) {
        for (std::uint64_t word; i + 8 <= n; i += 8) {
            std::memcpy(&word, d + i, 8);
            if (word & 0x8080808080808080ULL) break;
        }
        while (i < n && d[i] < 0x80) ++i;
        if (i == n) break;
        const std::size_t length = utf8Sequence(d + i, n - i);
        if (length == 0) return {false, std::nullopt};
        if (!look.first) look.first = i;
        i += length;
    }
    return look;
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

struct Utf16Look {
    bool found = false;
    bool bigEndian = false;
    bool marked = false;
};

// A skeleton saved as UTF-16 ("Unicode" in Windows' editors): by its byte-order mark, or by a NUL
// beside nearly every character at its start.
Utf16Look lookForUtf16(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE")) return {true, false, true};
    if (bytes.starts_with("\xFE\xFF")) return {true, true, true};
    const std::size_t pairs = std::min<std::size_t>(bytes.size(), 512) / 2;
    if (pairs < 2) return {};
    std::size_t little = 0, big = 0;
    for (std::size_t k = 0; k < pairs; ++k) {
        const bool even = bytes[2 * k] == 0, odd = bytes[2 * k + 1] == 0;
        little += odd && !even ? 1U : 0U;
        big += even && !odd ? 1U : 0U;
    }
    if (little * 4 >= pairs * 3) return {true, false, false};
    if (big * 4 >= pairs * 3) return {true, true, false};
    return {};
}

// Skeleton bytes as their characters, control bytes as \xNN. In a skeleton that looks like UTF-8,
// a UTF-8 sequence is quoted as it stands, as the author typed it; any other byte as the
// generator reads it, a Windows-1252 character.
void appendCharacters(std::string& out, std::string_view bytes, bool utf8 = false) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Printable ASCII is the same in the code page and in UTF-8: taken a run at a time.
        std::size_t run = i;
        while (run < bytes.size() && static_cast<unsigned char>(bytes[run]) >= 0x20 &&
               static_cast<unsigned char>(bytes[run]) < 0x7F)
            ++run;
        out.append(bytes.substr(i, run - i));
        if (run == bytes.size()) return;
        const auto b = static_cast<unsigned char>(bytes[run]);
        const std::size_t sequence =
            utf8 && b >= 0x80
                ? utf8Sequence(reinterpret_cast<const unsigned char*>(bytes.data()) + run, bytes.size() - run)
                : 0;
        if (sequence != 0) {
            out.append(bytes.substr(run, sequence));
            i = run + sequence;
            continue;
        }
        if (b < 0x80) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", b);
            out += escaped;
        } else {
            out += strandel::diskName(bytes.substr(run, 1));
        }
        i = run + 1;
    }
}

// A message put together in one buffer: a skeleton with a slip on every line has hundreds of
// thousands of them.
class Message {
public:
    explicit Message(bool utf8 = false) : text_(own_), utf8_(utf8) {}
    // Put together in a buffer that is kept from one message to the next, and copied out at its
    // size: a reserve per message would leave most of a page unused behind every finding.
    explicit Message(std::string& scratch, bool utf8 = false) : text_(scratch), utf8_(utf8) { text_.clear(); }
    Message& operator<<(std::string_view plain) {
        text_ += plain;
        return *this;
    }
    // Skeleton bytes quoted, a long run cut short.
    Message& quoted(std::string_view bytes) {
        std::size_t keep = std::min(bytes.size(), kLongestQuote);
        // A letter of several bytes is quoted whole or not at all.
        while (utf8_ && keep < bytes.size() && keep > 0 &&
               (static_cast<unsigned char>(bytes[keep]) & 0xC0) == 0x80)
            --keep;
        const bool cut = keep < bytes.size();
        text_.push_back('\'');
        appendCharacters(text_, bytes.substr(0, keep), utf8_);
        text_ += cut ? "...'" : "'";
        return *this;
    }
    // The name of the file a suffix opens.
    Message& file(std::string_view suffix) {
        text_ += "<short>";
        appendCharacters(text_, suffix.substr(0, kLongestQuote));
        if (suffix.size() > kLongestQuote) text_ += "...";
        return *this;
    }
    std::string take() { return &text_ == &own_ ? std::move(own_) : std::string(text_); }

private:
    std::string own_;
    std::string& text_;
    bool utf8_;
};

std::string quote(std::string_view bytes, bool utf8 = false) {
    return Message(utf8).quoted(bytes).take();
}

std::string fileName(std::string_view suffix) {
    return Message().file(suffix).take();
}

// Text mode, as the generator reads a skeleton file: the data ends at the first Ctrl-Z and CR LF
// reads as LF. Returns the data, held in `folded` only when a CR LF had to go.
std::string_view textMode(std::string_view bytes, std::string& folded, std::optional<std::size_t>& ctrlZ) {
    // One pass finds both: most skeletons have neither a Ctrl-Z nor a CR.
    const auto find = strandel::text_scan::functions(strandel::text_scan::best()).find;
    const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* end = begin + bytes.size();
    const unsigned char* p = begin;
    bool crlf = false;
    for (; (p = find(p, end, strandel::StopBytes(kCtrlZ, '\r', '\r', '\r'))) != end; ++p) {
        if (*p == kCtrlZ) {
            end = p;
            break;
        }
        if (p + 1 != end && p[1] == '\n') {
            crlf = true;
            break;
        }
    }
    if (crlf) {
        const void* z = std::memchr(p, kCtrlZ, static_cast<std::size_t>(end - p));
        if (z) end = static_cast<const unsigned char*>(z);
    }
    if (end != begin + bytes.size()) ctrlZ = static_cast<std::size_t>(end - begin);
    bytes = bytes.substr(0, static_cast<std::size_t>(end - begin));
    if (!crlf) return bytes;
    std::size_t cr = static_cast<std::size_t>(p - begin);
    folded.reserve(bytes.size());
    std::size_t from = 0;
    while (cr != std::string_view::npos) {
        folded.append(bytes.substr(from, cr - from)).push_back('\n');
        from = cr + 2;
        cr = bytes.find("\r\n", from);
    }
    folded.append(bytes.substr(from));
    return folded;
}

// --- the walk

struct Match {
    std::uint8_t rule = 0;  // 0: none
    std::size_t length = 0;
};

struct Place {
    std::size_t line = 0;
    std::size_t column = 0;
};

struct Open {
    std::string_view suffix;
    Place at;
};

class Checker {
public:
    // `mark`: the length of a byte-order mark at the start; `utf8`: whether the skeleton looks like
    // UTF-8, and so is quoted as such.
    Checker(std::string_view data, const CheckOptions& options, std::size_t mark, bool utf8,
            std::vector<std::string>* opened)
        : data_(data),
          d_(reinterpret_cast<const unsigned char*>(data.data())),
          n_(data.size()),
          shortName_(options.shortNameLength),
          accepted_(options.accepted),
          mark_(mark),
          utf8_(utf8),
          opened_(opened),
          find_(strandel::text_scan::functions(strandel::text_scan::best()).find) {}

    void run() {
        while (pos_ < n_) {
            if (state_ == StartState::Text)
                passText();
            else
                fileNameToken();
        }
        if (directive_) endDirectiveLine();
    }

    // Where the data ended.
    Place end() { return place(n_); }
    bool sawDirective() const { return sawDirective_; }
    std::size_t firstDirective() const { return firstDirective_; }
    void warn(Place at, std::string message) { add(Finding::Kind::Warning, at, at, std::move(message)); }
    // A note of its own, or one that says more about the last warning and stays behind it.
    void note(Place at, std::string message, bool onLastWarning = false) {
        add(Finding::Kind::Note, at, onLastWarning ? lastWarning_ : at, std::move(message));
    }

    // The findings in the order of the skeleton.
    std::vector<Finding> findings() {
        const auto before = [](const Place& p, const Place& q) {
            return p.line != q.line ? p.line < q.line : p.column < q.column;
        };
        if (std::is_sorted(keys_.begin(), keys_.end(), before)) return std::move(findings_);
        std::vector<std::size_t> order(findings_.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return before(keys_[a], keys_[b]); });
        std::vector<Finding> sorted;
        sorted.reserve(order.size());
        for (const std::size_t i : order) sorted.push_back(std::move(findings_[i]));
        return sorted;
    }

private:
    // Where pos is; pos lies in the current line or after it.
    Place place(std::size_t pos) {
        if (pos > countedTo_) countLines(pos);
        return {line_, pos - lineStart_ + 1};
    }

    void add(Finding::Kind kind, Place at, Place key, std::string message) {
        findings_.push_back({kind, at.line, at.column, std::move(message)});
        keys_.push_back(key);
        if (kind == Finding::Kind::Warning) lastWarning_ = at;
    }

    // Longest match from pos, the lowest rule on a tie, as the scanner takes it; a run of states
    // with one way on each is compared in one go, as the scanner does.
    Match matchAt(std::size_t pos, StartState state) const {
        auto s = strandel::automaton::startOf(state);
        Match m;
        for (std::size_t i = pos; i < n_;) {
            const strandel::automaton::Chain& chain = kTables.chains[s];
            if (chain.length != 0 && n_ - i >= strandel::automaton::kChainBytes) {
                const std::size_t same = strandel::commonPrefix(d_ + i, chain.bytes.data(), chain.length);
                if (same < chain.length) break;
                i += same;
                s = chain.to;
            } else {
                s = kTables.next[s][kTables.classOf[d_[i]]];
                if (s == kDead) break;
                ++i;
            }
            if (kTables.accepts[s] != 0) {
                m = {kTables.accepts[s], i - pos};
                if (kTables.complete[s]) break;
            }
        }
        return m;
    }

    // Counts the line ends up to `to`, sixteen bytes at a time, and finds the last one.
    void countLines(std::size_t to) {
        using Bytes = unsigned char __attribute__((vector_size(16)));
        std::size_t i = countedTo_;
        std::size_t lastHit = SIZE_MAX;  // the block that holds the last line end
        while (to - i >= 16) {
            // Each byte of `ends` counts the line ends in its lane, for up to 255 blocks.
            Bytes ends{};
            const std::size_t stop = i + 16 * std::min<std::size_t>(255, (to - i) / 16);
            for (; i < stop; i += 16) {
                Bytes v;
                std::memcpy(&v, d_ + i, sizeof v);
                const auto hit = reinterpret_cast<Bytes>(v == '\n');
                ends -= hit;
                std::uint64_t halves[2];
                std::memcpy(halves, &hit, sizeof halves);
                lastHit = (halves[0] | halves[1]) != 0 ? i : lastHit;
            }
            std::uint64_t halves[2];
            std::memcpy(halves, &ends, sizeof halves);
            for (std::uint64_t x : halves) {
                x = (x & 0x00FF00FF00FF00FFULL) + ((x >> 8) & 0x00FF00FF00FF00FFULL);
                line_ += static_cast<std::size_t>((x * 0x0001000100010001ULL) >> 48);
            }
        }
        if (lastHit != SIZE_MAX) {
            std::size_t k = lastHit + 16;
            while (d_[k - 1] != '\n') --k;
            lineStart_ = k;
        }
        for (; i < to; ++i)
            if (d_[i] == '\n') {
                ++line_;
                lineStart_ = i + 1;
            }
        countedTo_ = to;
    }

    void passText() {
        // Plain text is copied as it stands: only a byte that may begin a longer token, or a NUL,
        // needs a look.
        namespace ts = strandel::text_scan;
        const unsigned char* p = d_ + pos_;
        const unsigned char* const end = d_ + n_;
        for (;;) {
            // Where tokens lie close together a look at the next few bytes is cheaper than a search.
            const unsigned char* const near = end - p > kNear ? p + kNear : end;
            while (p != near && !kStops.stop[*p]) ++p;
            if (p == near && p != end) {
                if (kStops.isListed) {
                    p = find_(p, end, kStops.listed);
                } else {
                    while (p != end && !kStops.stop[*p]) ++p;
                }
            }
            // A placeholder, the most frequent token after plain text, needs nothing more.
            if (end - p < static_cast<std::ptrdiff_t>(ts::kCompare) || !isLiteralStart(*p)) break;
            const ts::Slot& slot =
                ts::kTables.slots[ts::kTables.slotOf[ts::kTables.groupOf[p[1]]][p[ts::kTables.hashOffset]]];
            if (slot.rule == 0 || strandel::kRules[slot.rule - 1].action != Action::WriteField ||
                strandel::commonPrefix(p, slot.text.data(), slot.length) != slot.length)
                break;
            p += slot.length;
        }
        pos_ = static_cast<std::size_t>(p - d_);
        if (pos_ == n_) return;
        const std::size_t at = pos_;
        if (d_[at] == 0) {
            const Place nul = place(at);
            if (nul.line != nulLine_) warn(nul, "a NUL byte is copied to the output as it stands");
            nulLine_ = nul.line;
        }
        const Match m = take(StartState::Text);
        if (m.rule != 0 && strandel::kRules[m.rule - 1].action == Action::Echo && at != closingAt_)
            nearMiss(at);
    }

    // In the text state, where the bytes that can begin a literal begin exactly one, the scanner's
    // fast path picks that literal by a hash and compares it whole; so does this.
    Match textMatchAt(std::size_t at) const {
        namespace ts = strandel::text_scan;
        if (n_ - at < ts::kCompare) return matchAt(at, StartState::Text);
        const std::uint8_t group = ts::kTables.groupOf[d_[at + 1]];
        const ts::Slot& slot = ts::kTables.slots[ts::kTables.slotOf[group][d_[at + ts::kTables.hashOffset]]];
        if (slot.rule != 0 && strandel::commonPrefix(d_ + at, slot.text.data(), slot.length) == slot.length)
            return {slot.rule, slot.length};
        const auto single =
            kTables.next[strandel::automaton::startOf(StartState::Text)][kTables.classOf[d_[at]]];
        return {kTables.accepts[single], 1};
    }

    // Takes one token in the current state and does what its rule does to the state.
    Match take(StartState state) {
        Match m =
            state == StartState::Text && isLiteralStart(d_[pos_]) ? textMatchAt(pos_) : matchAt(pos_, state);
        const std::size_t at = pos_;
        if (m.rule == 0) m.length = 1;  // the scanner stops with a fatal error: no rule matches
        const std::size_t to = at + m.length;
        if (m.rule != 0) {
            switch (strandel::kRules[m.rule - 1].action) {
                case Action::EnterFileName: beginDirective(at); break;
                case Action::LeaveFileName:
                    endDirectiveLine();
                    state_ = StartState::Text;
                    break;
                case Action::OpenNextOutput: opens_.push_back({data_.substr(at, m.length), place(at)}); break;
                case Action::WriteField:
                case Action::Echo:
                case Action::Ignore: break;
            }
        }
        pos_ = to;
        return m;
    }

    // --- text state

    // A byte that begins no token of its own here: a placeholder or a directive written nearly.
    void nearMiss(std::size_t at) {
        const unsigned char c = d_[at];
        std::size_t w = at + 1;
        while (w < n_ && isWordByte(d_[w])) ++w;
        const std::string_view word = data_.substr(at + 1, w - at - 1);
        for (std::string_view p : kPlaceholders) {
            if (static_cast<unsigned char>(p.front()) != c) continue;
            if (!word.empty() && w < n_ && data_[w] == p.back()) {
                // The closing delimiter may open a real placeholder: then it is not this one's.
                const Match next = matchAt(w, StartState::Text);
                if (next.rule != 0 && strandel::kRules[next.rule - 1].action == Action::WriteField) return;
                closingAt_ = w;
                const auto meant = closestPlaceholder(word);
                // Another tool's name, copied on purpose; a near miss of a placeholder never is.
                if (!meant && std::find(accepted_.begin(), accepted_.end(), word) != accepted_.end()) return;
                Message m(scratch_);
                m.quoted(data_.substr(at, w + 1 - at)) << " is no placeholder and is copied as it stands";
                if (meant) {
                    m << "; did you mean ";
                    m.quoted(*meant) << "?";
                }
                warn(place(at), m.take());
                return;
            }
            if (word == nameOf(p)) {
                Message m(scratch_);
                m.quoted(data_.substr(at, w - at)) << " lacks its closing ";
                m.quoted(p.substr(p.size() - 1)) << " and is copied as it stands; did you mean ";
                m.quoted(p) << "?";
                warn(place(at), m.take());
                return;
            }
        }
        if (static_cast<unsigned char>(kDirective.front()) != c) return;
        const std::string_view head = kDirective.substr(0, kDirective.size() - 1);
        const std::string_view here = data_.substr(at);
        std::size_t after = head.size();
        if (here.size() < after || !sameIgnoringCase(here.substr(0, after), head)) return;
        const bool capitals = here.substr(0, after) != head;
        const std::size_t blanks = after;
        while (after < here.size() && isBlank(static_cast<unsigned char>(here[after]))) ++after;
        if (after == here.size() || here[after] != kDirective.back()) return;
        if (!capitals && after == blanks) return;
        const std::string why = after > blanks
                                    ? "has blanks before its " + quote(kDirective.substr(head.size()))
                                    : "is written in other capitals";
        warn(place(at), quote(here.substr(0, after + 1)) + " " + why +
                            ": it is copied as text and opens no file; " + "the directive is " +
                            quote(kDirective));
    }

    // --- directive lines

    struct Directive {
        Place at;
        std::size_t pos = 0;
    };

    void beginDirective(std::size_t at) {
        if (!sawDirective_) firstDirective_ = at;
        sawDirective_ = true;
        directive_ = Directive{place(at), at};
        opens_.clear();
        ignoredFrom_ = ignoredTo_ = placeholderEnd_ = 0;
        placeholders_.clear();
        // A byte-order mark alone before it is reported as such.
        if (at > lineStart_ && !(lineStart_ == 0 && at == mark_))
            warn(place(lineStart_), "the text before " + quote(kDirective) + " on this line " +
                                        whereTextGoes() + ", not to the file this line opens");
        state_ = StartState::FileName;
    }

    void fileNameToken() {
        const std::size_t at = pos_;
        const unsigned char c = d_[at];
        const Match m = take(StartState::FileName);
        if (m.rule == 0 || strandel::kRules[m.rule - 1].action != Action::Ignore) return;
        if (at < placeholderEnd_) return;
        for (std::string_view p : kPlaceholders)
            if (data_.substr(at).starts_with(p)) {
                placeholders_.push_back({p, place(at)});
                placeholderEnd_ = at + p.size();
                flushIgnored();
                return;
            }
        if (isBlank(c)) return;
        if (ignoredTo_ != at) flushIgnored();
        if (ignoredFrom_ == ignoredTo_) {
            ignoredFrom_ = at;
            ignoredPlace_ = place(at);
        }
        ignoredTo_ = at + m.length;
    }

    // A run of dropped characters is reported once the line is over, with the files it opens.
    void flushIgnored() {
        if (ignoredFrom_ == ignoredTo_) return;
        dropped_.emplace_back(data_.substr(ignoredFrom_, ignoredTo_ - ignoredFrom_), ignoredPlace_);
        ignoredFrom_ = ignoredTo_ = 0;
    }

    std::string opensList() const {
        if (opens_.empty()) return "opens no file";
        if (opens_.size() == 1) return "opens " + fileName(opens_[0].suffix);
        std::string s = "opens " + std::to_string(opens_.size()) + " files (";
        for (std::size_t i = 0; i < opens_.size() && i < kNamesListed; ++i)
            s += (i ? ", " : "") + fileName(opens_[i].suffix);
        if (opens_.size() > kNamesListed)
            s += " and " + std::to_string(opens_.size() - kNamesListed) + " more";
        return s + ")";
    }

    // What becomes of text written now.
    std::string whereTextGoes() const {
        if (!current_) return "goes to standard output";
        if (current_->size() + shortName_ > kLongestName)
            return "is dropped, as the last file named could not be opened";
        return "goes to " + fileName(*current_);
    }

    void endDirectiveLine() {
        flushIgnored();
        const Directive d = *directive_;
        directive_.reset();
        for (const auto& [p, at] : placeholders_)
            warn(at, quote(p) + " is not replaced on a directive line; this line " + opensList());
        for (const auto& [text, at] : dropped_)
            warn(at, quote(text, utf8_) +
                         " on a directive line is part of no file name and is dropped; this line " +
                         opensList());
        dropped_.clear();
        if (opens_.empty())
            warn(d.at,
                 "this directive names no file: none is opened, and the text after it " + whereTextGoes());
        if (opens_.size() > 1)
            warn(d.at, "this directive line " + opensList() + ": each is opened in turn, only the last, " +
                           fileName(opens_.back().suffix) +
                           ", receives the text after it, and the others are left "
                           "empty");
        for (const Open& o : opens_) {
            if (opened_) opened_->emplace_back(o.suffix);
            current_ = o.suffix;
            if (shortName_ + o.suffix.size() > kLongestName) {
                warn(o.at, "the file name " + fileName(o.suffix) + " is " +
                               std::to_string(shortName_ + o.suffix.size()) +
                               " bytes long with a short name of " + std::to_string(shortName_) +
                               "; a name over " + std::to_string(kLongestName) +
                               " bytes cannot be opened, and the text after it is dropped");
                continue;
            }
            const auto [first, added] = firstOpened_.try_emplace(std::string(o.suffix), o.at);
            if (added) {
                // Windows matches file names whatever their case: there two suffixes that differ
                // only in it open one file.
                const auto [other, fresh] =
                    firstFolded_.try_emplace(lowerCase(o.suffix), Open{o.suffix, o.at});
                if (fresh) continue;
                Message clash(scratch_);
                clash.file(o.suffix) << " and ";
                clash.file(other->second.suffix)
                    << " differ only in letter case: on Windows they are one file, and opening it here "
                       "truncates what was written to it before";
                warn(o.at, clash.take());
                Message firstTime(scratch_);
                firstTime.file(other->second.suffix) << " was opened here";
                note(other->second.at, firstTime.take(), true);
                continue;
            }
            Message again(scratch_);
            again.file(o.suffix) << " is opened a second time: what was written to it before is truncated";
            warn(o.at, again.take());
            Message firstTime(scratch_);
            firstTime.file(o.suffix) << " was first opened here";
            note(first->second, firstTime.take(), true);
        }
    }

    std::string_view data_;
    const unsigned char* d_;
    std::size_t n_;
    std::size_t shortName_;
    const std::vector<std::string>& accepted_;
    std::size_t mark_;
    bool utf8_;
    std::vector<std::string>* opened_;
    strandel::text_scan::FindFunction find_;

    StartState state_ = StartState::Text;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
    std::size_t lineStart_ = 0;
    std::size_t countedTo_ = 0;  // line_ and lineStart_ hold for the data before this
    std::size_t nulLine_ = 0;
    std::size_t closingAt_ = SIZE_MAX;  // a delimiter already reported as closing a word

    bool sawDirective_ = false;
    std::size_t firstDirective_ = 0;
    std::optional<Directive> directive_;
    std::vector<Open> opens_;
    std::vector<std::pair<std::string_view, Place>> placeholders_;
    std::vector<std::pair<std::string_view, Place>> dropped_;  // characters of no file name
    std::size_t placeholderEnd_ = 0;
    std::size_t ignoredFrom_ = 0, ignoredTo_ = 0;
    Place ignoredPlace_;
    std::optional<std::string_view> current_;  // the suffix of the output text goes to; none: standard output
    std::unordered_map<std::string, Place> firstOpened_;
    std::unordered_map<std::string, Open> firstFolded_;  // by the suffix in lower case

    std::string scratch_;  // where messages are put together
    std::vector<Finding> findings_;
    std::vector<Place> keys_;  // where each finding sorts
    Place lastWarning_;
};

// Where a byte lies, found on its own: the walk's own count goes forward only.
Finding findingAt(std::string_view data, std::size_t pos, Finding::Kind kind, std::string message) {
    const std::string_view before = data.substr(0, pos);
    const std::size_t lineStart = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
    const auto lines = static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    return {kind, lines + 1, pos - lineStart + 1, std::move(message)};
}

}  // namespace

std::vector<Finding> checkSkeleton(std::string_view bytes, const CheckOptions& options,
                                   std::vector<std::string>* opened) {
    // A UTF-16 skeleton is no text the generator can use: one finding, and nothing else to say.
    if (const Utf16Look utf16 = lookForUtf16(bytes); utf16.found)
        return {{Finding::Kind::Error, 1, 1,
                 std::string("the skeleton is UTF-16 (") + (utf16.bigEndian ? "big" : "little") +
                     "-endian, " + (utf16.marked ? "with" : "without") +
                     " a byte-order mark): the generator reads each byte as a Windows-1252 character, so "
                     "every character comes with a NUL byte and no " +
                     quote(kDirective) +
                     " is ever found; save it as UTF-8 without a byte-order mark, or as Windows-1252 "
                     "(\"ANSI\")"}};

    std::string folded;
    std::optional<std::size_t> ctrlZ;
    const std::string_view data = textMode(bytes, folded, ctrlZ);
    const std::size_t mark = data.starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0;
    const Utf8Look utf8 = lookForUtf8(data, mark);
    Checker checker(data, options, mark, utf8.valid && (mark != 0 || utf8.first), opened);
    checker.run();
    std::vector<Finding> early;  // found apart from the walk, at the start of the skeleton
    if (mark != 0)
        early.push_back({Finding::Kind::Warning, 1, 1,
                         "the skeleton starts with a UTF-8 byte-order mark: the generator reads it as three "
                         "characters of text, " +
                             quote(kUtf8Mark) +
                             ", and copies them to standard output; save the skeleton as UTF-8 without a "
                             "byte-order mark (\"UTF-8\", not \"UTF-8 with BOM\")"});
    if (utf8.valid && utf8.first) {
        const auto* at = reinterpret_cast<const unsigned char*>(data.data()) + *utf8.first;
        const std::string_view letter = data.substr(*utf8.first, utf8Sequence(at, data.size() - *utf8.first));
        early.push_back(findingAt(data, *utf8.first, Finding::Kind::Note,
                                  "the skeleton looks like UTF-8, but the generator reads each byte as a "
                                  "Windows-1252 character: " +
                                      quote(letter, true) + " is read as " + quote(letter) +
                                      "; text is copied byte for byte, a directive line drops these bytes, "
                                      "and the values are filled in as Windows-1252"));
    }
    if (ctrlZ) {
        const std::size_t rest = bytes.size() - *ctrlZ - 1;
        if (rest > 0)
            checker.warn(checker.end(), "a Ctrl-Z byte ends the skeleton here: the " + std::to_string(rest) +
                                            " bytes after it are never read");
        else
            checker.note(checker.end(), "a Ctrl-Z byte ends the skeleton here; nothing follows it");
    }
    const std::size_t before = checker.sawDirective() ? checker.firstDirective() : data.size();
    if (before > mark)
        checker.note({1, 1}, "the text before the first " + quote(kDirective) + " goes to standard output");
    std::vector<Finding> found = checker.findings();
    if (early.empty()) return found;
    // Each in its place among the others, ahead of those at the same place.
    for (Finding& f : early) {
        const auto place = std::find_if(found.begin(), found.end(), [&](const Finding& g) {
            return g.line != f.line ? g.line > f.line : g.column >= f.column;
        });
        found.insert(place, std::move(f));
    }
    return found;
}

bool isPlaceholderWord(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(),
                                        [](char c) { return isWordByte(static_cast<unsigned char>(c)); });
}

int printFindings(std::FILE* out, std::string_view shownPath, const std::vector<Finding>& findings) {
    int status = 0;
    for (const Finding& f : findings) {
        const char* kind = "note";
        if (f.kind == Finding::Kind::Warning) {
            kind = "warning";
            status = std::max(status, 1);
        } else if (f.kind == Finding::Kind::Error) {
            kind = "error";
            status = 2;
        }
        std::fprintf(out, "%.*s:%zu:%zu: %s: %s\n", static_cast<int>(shownPath.size()), shownPath.data(),
                     f.line, f.column, kind, f.message.c_str());
    }
    return status;
}

}  // namespace strandel
