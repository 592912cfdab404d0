// SPDX-License-Identifier: MIT
// naive_model.hpp - a deliberately plain model of the skeleton language, the oracle of the scanner
// tests and of the differential fuzz target. It shares no code or table with the library: it
// applies text mode to the whole input first, then at every position tries the text of every
// rule of the current state and takes the longest, the lower rule on a tie.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "io/file_names.hpp"
#include "placeholders.hpp"
#include "strandel.h"

namespace strandel::testing {

// What runs leave behind, in the terms a user sees.
struct Observed {
    std::string out;
    std::string err;
    std::map<std::string, std::string> files;
    std::set<std::string> openFiles;
    std::optional<std::string> fatal;  // the message of a fatal exit
    bool operator==(const Observed&) const = default;
};

class NaiveModel {
public:
    using NamePredicate = std::function<bool(const std::string&)>;

    // refusesOpen: names whose file cannot be created; refusesWrite: files that take no bytes.
    explicit NaiveModel(const MYTPLOPTS& record, NamePredicate refusesOpen = nullptr,
                        NamePredicate refusesWrite = nullptr)
        : record_(record), refusesOpen_(std::move(refusesOpen)), refusesWrite_(std::move(refusesWrite)) {}

    // One scan of one input stream, state and output carried over from the previous one.
    // Returns false when the scan ended the process.
    bool run(std::string_view raw, bool interactive = false, bool lastReadFails = false) {
        bool fails = lastReadFails;
        const std::string data = readText(raw, interactive, fails);
        const std::string_view text = data;
        if (current_ == Current::StandardOutput) seen_.out.reserve(seen_.out.size() + text.size());
        // Bytes that rules 8 and 9 copy are written together, as one piece, before the next
        // match that is not a copy acts; the output is the same as byte by byte, only cheaper.
        std::size_t copyFrom = 0;
        std::size_t at = 0;
        while (at < text.size()) {
            const std::string_view rest = text.substr(at);
            // A read that fails leaves the token it would have completed unfinished.
            if (fails && couldGrow(rest)) break;
            const auto [rule, length] = longestMatch(rest);
            if (!isCopy(rule)) {
                write(text.substr(copyFrom, at - copyFrom));
                act(rule, rest.substr(0, length));
                copyFrom = at + length;
            }
            at += length;
        }
        write(text.substr(copyFrom, at - copyFrom));
        flushCurrent();
        if (fails) {
            seen_.err += "input in flex scanner failed\n";
            seen_.fatal = "input in flex scanner failed";
            return false;
        }
        return true;
    }

    Observed observed() const& {
        Observed o = seen_;
        if (current_ == Current::File) o.openFiles.insert(fileName_);
        return o;
    }
    // The same, for a model that is done with.
    Observed observed() && {
        Observed o = std::move(seen_);
        if (current_ == Current::File) o.openFiles.insert(fileName_);
        return o;
    }

private:
    enum class Current { StandardOutput, None, File };

    static constexpr std::string_view kDirective = "+File:";
    static constexpr std::size_t kLongestName = 259;
    static constexpr int kDirectiveRule = static_cast<int>(kPlaceholders.size()) + 1;

    // Text mode: a file's data ends at its first Ctrl-Z, and CR LF reads as LF. A CR that is the
    // last byte before a failed read cannot be told from the first half of a CR LF, so it is
    // never delivered.
    static std::string readText(std::string_view raw, bool interactive, bool& fails) {
        if (!interactive) {
            const std::size_t z = raw.find('\x1a');
            if (z != std::string_view::npos) {
                raw = raw.substr(0, z);
                fails = false;  // nothing behind the Ctrl-Z is read, so no read can fail
            }
        }
        if (fails && !raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        std::string text;
        text.reserve(raw.size());
        for (std::size_t i = 0; i < raw.size();) {
            // Up to the next CR, then the CR itself unless a LF follows it.
            std::size_t cr = raw.find('\r', i);
            if (cr == std::string_view::npos) cr = raw.size();
            text.append(raw.substr(i, cr - i));
            if (cr < raw.size() && !(cr + 1 < raw.size() && raw[cr + 1] == '\n')) text.push_back('\r');
            i = cr + 1;
        }
        return text;
    }

    static bool isNameChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.'; }

    static std::size_t nameRun(std::string_view s) {
        std::size_t n = 0;
        while (n < s.size() && isNameChar(s[n])) ++n;
        return n;
    }

    // Whether text begins with literal, compared byte by byte.
    static bool startsWith(std::string_view text, std::string_view literal) {
        if (text.size() < literal.size()) return false;
        for (std::size_t i = 0; i < literal.size(); ++i)
            if (text[i] != literal[i]) return false;
        return true;
    }

    // Rules are numbered in priority order: the placeholders first, then "+File:", the newline
    // and any other byte; on a directive line a run of name characters, the newline and any other
    // byte. Every rule of the state is tried, in order, and a later one wins only with a strictly
    // longer match. A literal whose first byte is not the one at hand cannot match and is passed
    // over at once.
    std::pair<int, std::size_t> longestMatch(std::string_view rest) const {
        std::pair<int, std::size_t> best{0, 0};
        const auto consider = [&](int rule, std::size_t length) {
            if (length > best.second) best = {rule, length};
        };
        if (!inFileName_) {
            if (startsSomeLiteral(rest[0])) {
                for (std::size_t r = 0; r < kPlaceholders.size(); ++r)
                    if (startsWith(rest, kPlaceholders[r].text))
                        consider(int(r) + 1, kPlaceholders[r].text.size());
                if (startsWith(rest, kDirective)) consider(kDirectiveRule, kDirective.size());
            }
            if (rest[0] == '\n') consider(kDirectiveRule + 1, 1);
            if (rest[0] != '\n') consider(kDirectiveRule + 2, 1);
        } else {
            consider(kDirectiveRule + 3, nameRun(rest));
            if (rest[0] == '\n') consider(kDirectiveRule + 4, 1);
            if (rest[0] != '\n') consider(kDirectiveRule + 5, 1);
        }
        return best;
    }

    // Whether some placeholder or the directive begins with byte c.
    static bool startsSomeLiteral(char c) {
        static const std::array<bool, 256> starts = [] {
            std::array<bool, 256> table{};
            for (const Placeholder& p : kPlaceholders) table[static_cast<unsigned char>(p.text[0])] = true;
            table[static_cast<unsigned char>(kDirective[0])] = true;
            return table;
        }();
        return starts[static_cast<unsigned char>(c)];
    }

    // Whether more input could still make a longer match here.
    bool couldGrow(std::string_view rest) const {
        if (inFileName_) return nameRun(rest) == rest.size();
        for (const Placeholder& p : kPlaceholders)
            if (rest.size() < p.text.size() && startsWith(p.text, rest)) return true;
        return rest.size() < kDirective.size() && startsWith(kDirective, rest);
    }

    static bool isCopy(int rule) { return rule == kDirectiveRule + 1 || rule == kDirectiveRule + 2; }

    void act(int rule, std::string_view text) {
        if (rule >= 1 && rule < kDirectiveRule) {
            write(placeholderValue(kPlaceholders[std::size_t(rule - 1)], record_));
        } else if (rule == kDirectiveRule) {
            inFileName_ = true;
        } else if (rule == kDirectiveRule + 1 || rule == kDirectiveRule + 2) {
            write(text);
        } else if (rule == kDirectiveRule + 3) {
            openNext(text);
        } else if (rule == kDirectiveRule + 4) {
            inFileName_ = false;
        }
    }

    // A newline bound for a file is stored as CR LF.
    void write(std::string_view text) {
        if (text.empty()) return;
        if (current_ == Current::StandardOutput) {
            seen_.out.append(text);
        } else if (current_ == Current::File && !fileRefusesWrites_) {
            for (char c : text) {
                if (c == '\n') file_->push_back('\r');
                file_->push_back(c);
            }
        }
    }

    // A file that takes no bytes says so once, the first time its bytes are pushed out.
    void flushCurrent() {
        if (current_ == Current::File && fileRefusesWrites_ && !writeFailureReported_) {
            seen_.err += "could not write " + strandel::diskName(fileName_) + "\n";
            writeFailureReported_ = true;
        }
    }

    void openNext(std::string_view suffix) {
        flushCurrent();
        const std::string name =
            std::string(placeholderValue(placeholderFor("NAME_SHORT"), record_)) + std::string(suffix);
        if (name.size() > kLongestName || (refusesOpen_ && refusesOpen_(name))) {
            seen_.err += "could not open " + strandel::diskName(name) + "\n";
            current_ = Current::None;
            return;
        }
        file_ = &seen_.files[name];
        file_->clear();
        current_ = Current::File;
        fileName_ = name;
        fileRefusesWrites_ = refusesWrite_ && refusesWrite_(name);
        writeFailureReported_ = false;
    }

    MYTPLOPTS record_;
    NamePredicate refusesOpen_;
    NamePredicate refusesWrite_;
    bool inFileName_ = false;
    Current current_ = Current::StandardOutput;
    std::string fileName_;
    std::string* file_ = nullptr;  // the text of the file named fileName_, in seen_.files
    bool fileRefusesWrites_ = false;
    bool writeFailureReported_ = false;
    Observed seen_;
};

}  // namespace strandel::testing
