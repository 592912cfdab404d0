// SPDX-License-Identifier: MIT
// make_editors.cpp - writes the editors' highlighting of skeletons from the scanner's rule table,
// at build time, so that an editor marks what the generator will do and nothing else:
//   make_editors OUTPUT_DIR VERSION
// writes, under OUTPUT_DIR,
//   vim/syntax/strandel.vim, vim/ftdetect/strandel.vim     Vim
//   gtksourceview/strandel.lang                             GtkSourceView 4 and 5
//   kate/strandel.xml                                       KSyntaxHighlighting (Kate, Qt Creator)
//   vscode/package.json, vscode/syntaxes/strandel.tmLanguage.json   a TextMate grammar, as a
//                                                           VS Code extension folder
//   mime/strandel.xml                                       the MIME type of *.skl
//
// Five marks, each from the rules: a placeholder (a literal that writes a field), the directive
// (the literal that enters the file-name state) and, on the rest of its line, the suffix
// characters (those that name the next file) and the characters the line drops (those it
// ignores); and an @word@ that is no placeholder, the shape the check reports as a near miss.
// Every editor matches line by line, so the language must keep the shapes they can express: the
// tool refuses a table that leaves them, and the build stops.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "language/rules.hpp"
#include "plan/check_words.hpp"

namespace {

using strandel::Action;
using strandel::isCheckWordByte;
using strandel::kRules;
using strandel::Pattern;
using strandel::Rule;
using strandel::StartState;

using ByteSet = std::array<bool, 256>;

// What an editor needs of the language.
struct Language {
    std::vector<std::string> placeholders;  // longest first, as the scanner's longest match takes them
    std::string directive;
    char open = 0, close = 0;  // the placeholders' delimiters
    ByteSet suffix{};          // a directive line's bytes that name the next file
    ByteSet dropped{};         // the line's other bytes, ignored: all the others but the line end
};

[[noreturn]] void refuse(const std::string& why) {
    std::fprintf(stderr, "make_editors: %s\n", why.c_str());
    std::exit(1);
}

bool matchesByte(const Rule& r, unsigned char c) {
    switch (r.pattern) {
        case Pattern::Literal: return r.text.size() == 1 && static_cast<unsigned char>(r.text[0]) == c;
        case Pattern::AnyButNewline: return c != '\n';
        case Pattern::NameRun: return strandel::isNameChar(c);
    }
    return false;
}

Language readRules() {
    Language lang;
    for (const Rule& r : kRules) {
        if (r.state != StartState::Text) continue;
        if (r.pattern != Pattern::Literal) {
            if (r.action != Action::Echo) refuse("rule " + std::to_string(r.number) + " is no literal");
            continue;
        }
        for (const char c : r.text)
            if (static_cast<unsigned char>(c) >= 0x80 || (c < 0x20 && c != '\n'))
                refuse("rule " + std::to_string(r.number) + " holds a byte outside printable ASCII");
        switch (r.action) {
            case Action::WriteField: lang.placeholders.emplace_back(r.text); break;
            case Action::EnterFileName:
                if (!lang.directive.empty()) refuse("two literals enter the file-name state");
                lang.directive = r.text;
                break;
            case Action::Echo:
                if (r.text != "\n") refuse("rule " + std::to_string(r.number) + " echoes a literal");
                break;
            default: refuse("rule " + std::to_string(r.number) + " does what no text rule did");
        }
    }
    if (lang.placeholders.empty() || lang.directive.empty()) refuse("no placeholder or no directive");
    if (lang.directive.find('\n') != std::string::npos) refuse("the directive spans lines");
    lang.open = lang.placeholders.front().front();
    lang.close = lang.placeholders.front().back();
    for (const std::string& p : lang.placeholders) {
        if (p.size() < 3 || p.front() != lang.open || p.back() != lang.close)
            refuse(p + " is not a name between the placeholders' delimiters");
        for (std::size_t i = 1; i + 1 < p.size(); ++i)
            if (!isCheckWordByte(static_cast<unsigned char>(p[i])))
                refuse(p + " has a byte the check does not take for part of a name");
    }
    std::stable_sort(lang.placeholders.begin(), lang.placeholders.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });

    // Each byte of a directive line goes by the first of the file-name state's rules that takes it
    // alone: an editor colours a character at a time, so no rule there may need more than one.
    for (int c = 0; c < 256; ++c) {
        const auto b = static_cast<unsigned char>(c);
        for (const Rule& r : kRules) {
            if (r.state != StartState::FileName || !matchesByte(r, b)) continue;
            if (r.action == Action::OpenNextOutput && r.pattern == Pattern::NameRun) {
                lang.suffix[b] = true;
            } else if (r.action == Action::Ignore) {
                lang.dropped[b] = true;
            } else if (r.action != Action::LeaveFileName || b != '\n') {
                refuse("rule " + std::to_string(r.number) + " ends a directive line other than at its end");
            }
            break;
        }
    }
    for (const Rule& r : kRules)
        if (r.state == StartState::FileName && r.pattern == Pattern::Literal && r.text.size() != 1)
            refuse("rule " + std::to_string(r.number) + " needs more than one byte of a directive line");
    for (int c = 0; c < 256; ++c)
        if (c != '\n' && !lang.suffix[static_cast<std::size_t>(c)] &&
            !lang.dropped[static_cast<std::size_t>(c)])
            refuse("no rule takes byte " + std::to_string(c) + " on a directive line");
    for (int c = 0x80; c < 256; ++c)
        if (lang.suffix[static_cast<std::size_t>(c)]) refuse("a suffix byte above ASCII");
    return lang;
}

// --- regular expressions, in the two dialects the editors read

enum class Dialect {
    Perl,  // PCRE (GtkSourceView, KSyntaxHighlighting) and Oniguruma (TextMate)
    Vim,   // Vim's patterns with 'magic'
};

std::string hex(unsigned char c) {
    char s[8];
    std::snprintf(s, sizeof s, "\\x%02X", c);
    return s;
}

std::string literal(std::string_view text, Dialect d) {
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (d == Dialect::Perl) {
            if (std::string_view("\\^$.|?*+()[]{}").find(ch) != std::string_view::npos) out += '\\';
            if (c <= 0x20)
                out += hex(c);
            else
                out += ch;
        } else if (isCheckWordByte(c) ||
                   std::string_view("@+:,;!#%&'(){}<>=?|-").find(ch) != std::string_view::npos) {
            out += ch;
        } else if (std::string_view(".*[]~^$\\/").find(ch) != std::string_view::npos) {
            out += '\\';
            out += ch;
        } else {
            out += "\\%d" + std::to_string(c);
        }
    }
    return out;
}

// A bracket expression of the bytes in the set, in ranges; negated, with the line end added to
// the bytes it leaves out.
std::string byteClass(const ByteSet& set, bool negate, Dialect d) {
    const auto one = [d](int c) -> std::string {
        const char ch = static_cast<char>(c);
        if (std::string_view("\\]^-[").find(ch) != std::string_view::npos)
            return d == Dialect::Vim && ch == '[' ? "[" : std::string("\\") + ch;
        if (c < 0x20 || c >= 0x7F)
            return d == Dialect::Perl ? hex(static_cast<unsigned char>(c)) : "\\d" + std::to_string(c);
        return std::string(1, ch);
    };
    std::string out = negate ? "[^" : "[";
    for (int c = 0; c < 256;) {
        if (!set[static_cast<std::size_t>(c)]) {
            ++c;
            continue;
        }
        int last = c;
        while (last + 1 < 256 && set[static_cast<std::size_t>(last + 1)]) ++last;
        out += one(c);
        if (last > c + 1) out += "-";
        if (last > c) out += one(last);
        c = last + 1;
    }
    if (negate && d == Dialect::Perl) out += "\\n";
    return out + "]";
}

// One or more bytes of the set; a negated set never reaches past the line's end.
std::string run(const ByteSet& set, bool negate, Dialect d) {
    return byteClass(set, negate, d) + (d == Dialect::Vim ? "\\+" : "+");
}

// Alternatives in a group that captures nothing.
std::string anyOf(const std::vector<std::string>& texts, Dialect d) {
    std::string out = d == Dialect::Vim ? "\\%(" : "(?:";
    for (std::size_t i = 0; i < texts.size(); ++i)
        out += (i ? (d == Dialect::Vim ? "\\|" : "|") : "") + literal(texts[i], d);
    return out + (d == Dialect::Vim ? "\\)" : ")");
}

std::string placeholderPattern(const Language& lang, Dialect d) {
    return anyOf(lang.placeholders, d);
}

// An @word@ the scanner copies as text. Its closing delimiter may open a real placeholder
// (@ab@TEMPLATE_NAME@): then the word is left alone, as the check leaves it, and the placeholder
// is marked.
std::string noPlaceholderPattern(const Language& lang, Dialect d) {
    ByteSet word{};
    for (int c = 0; c < 256; ++c)
        word[static_cast<std::size_t>(c)] = isCheckWordByte(static_cast<unsigned char>(c));
    std::vector<std::string> rests;
    for (const std::string& p : lang.placeholders) rests.push_back(p.substr(1));
    const std::string open = literal(std::string(1, lang.open), d);
    const std::string close = literal(std::string(1, lang.close), d);
    const std::string ahead = anyOf(rests, d);
    return open + run(word, false, d) + close + (d == Dialect::Vim ? ahead + "\\@!" : "(?!" + ahead + ")");
}

// --- the files

std::string xmlEscaped(std::string_view s) {
    std::string out;
    for (const char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string jsonEscaped(std::string_view s) {
    std::string out;
    for (const char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

constexpr std::string_view kHeader = "made from the strandel generator's rule table; do not edit";

std::string vimSyntax(const Language& lang) {
    const Dialect d = Dialect::Vim;
    std::string s;
    s += "\" Vim syntax file for strandel skeletons (*.skl), " + std::string(kHeader) + ".\n";
    s += "\" The marks follow the generator's scanner: a placeholder, the directive and on the rest of its\n";
    s += "\" line the suffix characters that name the next file and the characters the line drops, and an\n";
    s += "\" @word@ that is no placeholder and is copied as it stands.\n";
    s += "if exists(\"b:current_syntax\")\n  finish\nendif\n";
    s += "let s:cpo_save = &cpo\nset cpo&vim\n\nsyntax case match\n\n";
    // Of two items that match at one place Vim takes the later one: placeholders come after the
    // shape that would take them too.
    s += "syntax match strandelNoPlaceholder \"" + noPlaceholderPattern(lang, d) + "\"\n";
    s += "syntax match strandelPlaceholder \"" + placeholderPattern(lang, d) + "\"\n";
    s += "syntax region strandelDirectiveLine matchgroup=strandelDirective start=\"" +
         literal(lang.directive, d) + "\" end=\"$\" oneline contains=strandelSuffix,strandelDropped\n";
    s += "syntax match strandelSuffix \"" + run(lang.suffix, false, d) + "\" contained\n";
    s += "syntax match strandelDropped \"" + run(lang.suffix, true, d) + "\" contained\n\n";
    s += "highlight default link strandelPlaceholder Identifier\n";
    s += "highlight default link strandelDirective PreProc\n";
    s += "highlight default link strandelSuffix String\n";
    s += "highlight default link strandelDropped Comment\n";
    s += "highlight default link strandelNoPlaceholder WarningMsg\n\n";
    s += "let b:current_syntax = \"strandel\"\nlet &cpo = s:cpo_save\nunlet s:cpo_save\n";
    return s;
}

std::string vimDetect() {
    return "\" Vim file type of strandel skeletons, " + std::string(kHeader) +
           ".\nautocmd BufNewFile,BufRead *.skl setfiletype strandel\n";
}

std::string gtkSourceView(const Language& lang) {
    const Dialect d = Dialect::Perl;
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<!-- GtkSourceView language of strandel skeletons, " + std::string(kHeader) + ". -->\n";
    s += "<language id=\"strandel\" name=\"strandel skeleton\" version=\"2.0\" _section=\"Other\">\n";
    s += "  <metadata>\n";
    s += "    <property name=\"mimetypes\">text/x-strandel-skeleton</property>\n";
    s += "    <property name=\"globs\">*.skl</property>\n";
    s += "  </metadata>\n";
    s += "  <styles>\n";
    s += "    <style id=\"placeholder\" name=\"Placeholder\" map-to=\"def:identifier\"/>\n";
    s += "    <style id=\"directive\" name=\"Directive\" map-to=\"def:preprocessor\"/>\n";
    s += "    <style id=\"suffix\" name=\"File suffix\" map-to=\"def:string\"/>\n";
    s += "    <style id=\"dropped\" name=\"Dropped character\" map-to=\"def:comment\"/>\n";
    s += "    <style id=\"no-placeholder\" name=\"No placeholder\" map-to=\"def:warning\"/>\n";
    s += "  </styles>\n";
    s += "  <default-regex-options case-sensitive=\"true\"/>\n";
    s += "  <definitions>\n";
    // At one place the first context in the list wins: placeholders before the shape that would
    // take them too.
    s += "    <context id=\"placeholder\" style-ref=\"placeholder\" class=\"placeholder\">\n";
    s += "      <match>" + xmlEscaped(placeholderPattern(lang, d)) + "</match>\n";
    s += "    </context>\n";
    s += "    <context id=\"no-placeholder\" style-ref=\"no-placeholder\" class=\"no-placeholder\">\n";
    s += "      <match>" + xmlEscaped(noPlaceholderPattern(lang, d)) + "</match>\n";
    s += "    </context>\n";
    s += "    <context id=\"directive-line\" end-at-line-end=\"true\" class=\"directive-line\">\n";
    s += "      <start>" + xmlEscaped(literal(lang.directive, d)) + "</start>\n";
    s += "      <include>\n";
    s += "        <context sub-pattern=\"0\" where=\"start\" style-ref=\"directive\" class=\"directive\"/>\n";
    s += "        <context id=\"suffix\" style-ref=\"suffix\" class=\"suffix\">\n";
    s += "          <match>" + xmlEscaped(run(lang.suffix, false, d)) + "</match>\n";
    s += "        </context>\n";
    s += "        <context id=\"dropped\" style-ref=\"dropped\" class=\"dropped\">\n";
    s += "          <match>" + xmlEscaped(run(lang.suffix, true, d)) + "</match>\n";
    s += "        </context>\n";
    s += "      </include>\n";
    s += "    </context>\n";
    s += "    <context id=\"strandel\" class=\"no-spell-check\">\n";
    s += "      <include>\n";
    s += "        <context ref=\"placeholder\"/>\n";
    s += "        <context ref=\"no-placeholder\"/>\n";
    s += "        <context ref=\"directive-line\"/>\n";
    s += "      </include>\n";
    s += "    </context>\n";
    s += "  </definitions>\n";
    s += "</language>\n";
    return s;
}

std::string kate(const Language& lang) {
    const Dialect d = Dialect::Perl;
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<!DOCTYPE language>\n";
    s += "<!-- KSyntaxHighlighting definition of strandel skeletons, " + std::string(kHeader) + ". -->\n";
    s += "<language name=\"strandel skeleton\" section=\"Other\" extensions=\"*.skl\" "
         "mimetype=\"text/x-strandel-skeleton\" version=\"1\" kateversion=\"5.0\" license=\"MIT\">\n";
    s += "  <highlighting>\n";
    s += "    <contexts>\n";
    // Rules are tried in order at each place, the first that matches wins.
    s += "      <context name=\"Text\" attribute=\"Text\" lineEndContext=\"#stay\">\n";
    for (const std::string& p : lang.placeholders)
        s += "        <StringDetect String=\"" + xmlEscaped(p) + "\" attribute=\"Placeholder\"/>\n";
    s += "        <RegExpr String=\"" + xmlEscaped(noPlaceholderPattern(lang, d)) +
         "\" attribute=\"No Placeholder\"/>\n";
    s += "        <StringDetect String=\"" + xmlEscaped(lang.directive) +
         "\" attribute=\"Directive\" context=\"Directive Line\"/>\n";
    s += "      </context>\n";
    // What no rule takes on the directive line has the context's own attribute: dropped.
    s += "      <context name=\"Directive Line\" attribute=\"Dropped\" lineEndContext=\"#pop\">\n";
    s +=
        "        <RegExpr String=\"" + xmlEscaped(run(lang.suffix, false, d)) + "\" attribute=\"Suffix\"/>\n";
    s += "      </context>\n";
    s += "    </contexts>\n";
    s += "    <itemDatas>\n";
    s += "      <itemData name=\"Text\" defStyleNum=\"dsNormal\"/>\n";
    s += "      <itemData name=\"Placeholder\" defStyleNum=\"dsVariable\" spellChecking=\"false\"/>\n";
    s += "      <itemData name=\"Directive\" defStyleNum=\"dsPreprocessor\" spellChecking=\"false\"/>\n";
    s += "      <itemData name=\"Suffix\" defStyleNum=\"dsImport\" spellChecking=\"false\"/>\n";
    s += "      <itemData name=\"Dropped\" defStyleNum=\"dsComment\" spellChecking=\"false\"/>\n";
    s += "      <itemData name=\"No Placeholder\" defStyleNum=\"dsWarning\" spellChecking=\"false\"/>\n";
    s += "    </itemDatas>\n";
    s += "  </highlighting>\n";
    s += "</language>\n";
    return s;
}

std::string textMate(const Language& lang) {
    const Dialect d = Dialect::Perl;
    const auto str = [](std::string_view v) { return "\"" + jsonEscaped(v) + "\""; };
    std::string s = "{\n";
    s += "  \"comment\": " + str("TextMate grammar of strandel skeletons, " + std::string(kHeader)) + ",\n";
    s += "  \"name\": \"strandel skeleton\",\n";
    s += "  \"scopeName\": \"text.strandel\",\n";
    s += "  \"fileTypes\": [\"skl\"],\n";
    // At one place the first pattern in the list wins.
    s += "  \"patterns\": [\n";
    s += "    {\"name\": \"variable.other.placeholder.strandel\", \"match\": " +
         str(placeholderPattern(lang, d)) + "},\n";
    s += "    {\"name\": \"invalid.illegal.no-placeholder.strandel\", \"match\": " +
         str(noPlaceholderPattern(lang, d)) + "},\n";
    s += "    {\n";
    s += "      \"name\": \"meta.directive-line.strandel\",\n";
    s += "      \"begin\": " + str(literal(lang.directive, d)) + ",\n";
    s += "      \"beginCaptures\": {\"0\": {\"name\": \"keyword.control.directive.strandel\"}},\n";
    s += "      \"end\": \"$\",\n";
    s += "      \"patterns\": [\n";
    s += "        {\"name\": \"string.unquoted.suffix.strandel\", \"match\": " +
         str(run(lang.suffix, false, d)) + "},\n";
    s += "        {\"name\": \"comment.other.dropped.strandel\", \"match\": " +
         str(run(lang.suffix, true, d)) + "}\n";
    s += "      ]\n";
    s += "    }\n";
    s += "  ]\n";
    s += "}\n";
    return s;
}

std::string vscodeManifest(std::string_view version) {
    std::string s = "{\n";
    s += "  \"name\": \"strandel-skeleton\",\n";
    s += "  \"displayName\": \"strandel skeletons\",\n";
    s += "  \"description\": \"Highlighting of strandel skeletons (*.skl), " + std::string(kHeader) + "\",\n";
    s += "  \"version\": \"" + jsonEscaped(version) + "\",\n";
    s += "  \"publisher\": \"strandel\",\n";
    s += "  \"license\": \"MIT\",\n";
    s += "  \"engines\": {\"vscode\": \"^1.0.0\"},\n";
    s += "  \"categories\": [\"Programming Languages\"],\n";
    s += "  \"contributes\": {\n";
    s += "    \"languages\": [{\"id\": \"strandel\", \"aliases\": [\"strandel skeleton\"], \"extensions\": "
         "[\".skl\"]}],\n";
    s += "    \"grammars\": [{\"language\": \"strandel\", \"scopeName\": \"text.strandel\", "
         "\"path\": \"./syntaxes/strandel.tmLanguage.json\"}]\n";
    s += "  }\n";
    s += "}\n";
    return s;
}

std::string mimeType() {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<!-- The MIME type of strandel skeletons, by which desktop editors know them. -->\n";
    s += "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    s += "  <mime-type type=\"text/x-strandel-skeleton\">\n";
    s += "    <comment>strandel skeleton</comment>\n";
    s += "    <sub-class-of type=\"text/plain\"/>\n";
    s += "    <glob pattern=\"*.skl\"/>\n";
    s += "  </mime-type>\n";
    s += "</mime-info>\n";
    return s;
}

// Written only when it changes, so that what depends on it is not remade for nothing.
void put(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    {
        std::ifstream in(path, std::ios::binary);
        const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.good() || in.eof())
            if (old == text) return;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) refuse("could not write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_editors OUTPUT_DIR VERSION\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    const Language lang = readRules();
    put(dir / "vim/syntax/strandel.vim", vimSyntax(lang));
    put(dir / "vim/ftdetect/strandel.vim", vimDetect());
    put(dir / "gtksourceview/strandel.lang", gtkSourceView(lang));
    put(dir / "kate/strandel.xml", kate(lang));
    put(dir / "vscode/package.json", vscodeManifest(argv[2]));
    put(dir / "vscode/syntaxes/strandel.tmLanguage.json", textMate(lang));
    put(dir / "mime/strandel.xml", mimeType());
    return 0;
}
